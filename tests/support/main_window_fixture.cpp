/*
 * Runs a main window on top of the widget fixture and lets tests wait for it, read its views and
 * change its data from below. SetUp fixes the screen size before open_window builds the window,
 * and TearDown destroys the window before lifting what it ran under. change_field and append_line
 * go to the repository and the draft directly, not through widgets.
 */
#include "support/main_window_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>

using namespace heheng;

void MainWindowTest::SetUp() {
    UiTest::SetUp();
    MainWindow::set_screen_size_provider([] { return QSize(1920, 1080); });
}

void MainWindowTest::TearDown() {
    app_.reset();
    MainWindow::set_screen_size_provider(nullptr);
    CapsLockLetterFilter::set_caps_lock_provider(nullptr);
    UiTest::TearDown();
}

MainWindow& MainWindowTest::open_window(const QString& user, const QString& role) {
    app_ = std::make_unique<MainWindow>(user, role);
    app_->resize(1400, 900);
    app_->show();
    QApplication::processEvents();
    return *app_;
}

void MainWindowTest::settle(int ms) {
    QElapsedTimer t;
    t.start();
    // Waiting in short steps keeps timers firing; the last step may overrun `ms` slightly.
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
}

QStringList MainWindowTest::column_texts(QTableView* view, int column) {
    QStringList out;
    auto* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

void MainWindowTest::change_field(const QString& food_name, const QString& column, const QString& text) {
    const IngredientTable& table = repository().table();
    const long row = table.find_first(food_name);
    // A negative row means an unknown food and must be caught before the cast to size_t.
    ASSERT_GE(row, 0);
    ASSERT_GE(table.column_index(column), 0);
    std::vector<Field> old_values;
    // All columns of the first record in COLUMNS() order, whereas new_values holds only the
    // changed one.
    for (const QString& c : COLUMNS()) old_values.emplace_back(table.text(static_cast<size_t>(row), c));
    FieldMap new_values;
    new_values.set(column, Field(text));
    QString error;
    ASSERT_TRUE(
        repository().apply(IngredientChange::modification(food_name, std::move(old_values),
                                                          std::move(new_values), QStringLiteral("admin")),
                           &error))
        << error.toStdString();
}

void MainWindowTest::append_line(heheng::FormulaDraft& draft, FormulaLine line) {
    std::vector<FormulaLine> lines = draft.lines();
    lines.push_back(std::move(line));
    draft.take_over(std::move(lines), draft.input_total_text(), draft.output_weight_text());
}
