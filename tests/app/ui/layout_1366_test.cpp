#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <map>
#include <memory>

#include "library/ui/formula_commands.h"
#include "support/main_window_fixture.h"
#include "support/windows_font_metrics.h"

using namespace heheng;

namespace {

// The client area of the main window maximised on the smallest screen the
// program accepts, 1366 × 768 under Windows: the task bar (40 px) and the
// window's title bar (about 31 px) take the rest.
const QSize kSmallestClient(1366, 697);
// A dialog on that screen has all of it but the task bar.
const QSize kSmallestDialogArea(1366, 768 - 40);
const QSize kLargeClient(1920, 1080);

template <typename T>
T* find_in(QWidget* top, const char* name) {
    T* w = top->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QString describe(const QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
           QLatin1Char(' ') + text;
}

// The controls a user works with: texts, buttons, fields, lists and text
// areas, without the parts that make up a list or a dropdown, and without
// what a scroll area scrolls (the area itself counts).
std::vector<QWidget*> controls(QWidget* top) {
    std::vector<QWidget*> out;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const bool control = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QHeaderView*>(w));
        bool part = false;
        for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
            part = part || qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QComboBox*>(p);
        if (control && !part) out.push_back(w);
    }
    return out;
}

// Checks that a control is shown whole: visible, inside `area` of its
// window, cut by none of the widgets it lies in, and a text or a button at
// least as large as its text asks for. Returns the objectNames checked.
QSet<QString> expect_controls_whole(QWidget* top, const QRect& area, const std::string& where) {
    QSet<QString> names;
    for (QWidget* w : controls(top)) {
        const std::string name = where + ": " + describe(w).toStdString();
        names << w->objectName();
        const QWidget* window = w->window();
        const QRect in_window(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(area.contains(in_window)) << name << " at " << in_window.x() << "," << in_window.y()
                                              << " " << in_window.width() << "x" << in_window.height();
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            const QRect in_parent(w->mapTo(p, QPoint(0, 0)), w->size());
            EXPECT_TRUE(p->rect().contains(in_parent)) << name << " cut by " << describe(p).toStdString();
        }
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        } else if (label || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
            EXPECT_GE(w->height(), w->sizeHint().height()) << name;
        }
    }
    return names;
}

void expect_named(const QSet<QString>& checked, const QStringList& required, const std::string& where) {
    for (const QString& name : required)
        EXPECT_TRUE(checked.contains(name)) << where << ": " << name.toStdString();
}

// How many whole rows a table shows under its headings.
int visible_rows(const QTableView* view) {
    return view->viewport()->height() / view->verticalHeader()->defaultSectionSize();
}

QByteArray ingredient_file(int rows) {
    QByteArray bytes = sample_ingredient_file();
    for (int i = 0; i < rows; ++i)
        bytes +=
            QStringLiteral("样品食材%1\t中国\t中国食物成分表\t谷物\t1500\t10.5\t2.1\t0.5\t70.2\t1.0\t5\r\n")
                .arg(i)
                .toUtf8();
    return bytes;
}

struct Tab {
    const char* page;
    QStringList required;
    // The tables that take the height left, with the rows each shows at least
    // on the smallest screen.
    std::vector<std::pair<const char*, int>> stretching;
};

}  // namespace

// The layout with the font metrics of Linux and with the taller ones of a
// Chinese Windows desktop (a 9-point table row 23 px high instead of 20).
class LayoutTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) metrics_ = std::make_unique<WindowsFontMetrics>();
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        metrics_.reset();
    }
    bool windows() const { return GetParam(); }

    MainWindow& open_at(const QString& role, QSize client) {
        write_file(QStringLiteral("swyycf.txt"), ingredient_file(60));
        copy_fixture(QStringLiteral("users/store_team.json"), QStringLiteral(".users.json"));
        const bool admin = role == QStringLiteral("admin");
        MainWindow& app = open_window(admin ? QStringLiteral("admin") : QStringLiteral("张三"), role);
        app.showNormal();
        app.resize(client);
        settle(200);
        return app;
    }

    std::unique_ptr<WindowsFontMetrics> metrics_;
};

// On the smallest screen the program accepts, every column of the current
// formula is in view and no heading of it or of the picker is cut.
TEST_P(LayoutTest, AtTheSmallestScreenEveryCurrentFormulaColumnAndHeadingIsWhole) {
    open_at(QStringLiteral("admin"), kSmallestClient);
    find<QTabWidget>(QStringLiteral("notebook"))->setCurrentIndex(1);
    settle(200);
    auto whole_headings = [](QTableView* view) {
        QHeaderView* header = view->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) {
            const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(heading))
                << heading.toStdString();
        }
    };
    QTableView* lines = find<QTableView>(QStringLiteral("current_formula_tree"));
    int total = 0;
    for (int c = 0; c < lines->horizontalHeader()->count(); ++c)
        total += lines->horizontalHeader()->sectionSize(c);
    EXPECT_LE(total, lines->viewport()->width());
    whole_headings(lines);
    whole_headings(find<QTableView>(QStringLiteral("formula_ingredient_tree")));
}

// Maximised on a 1366 × 768 screen, every tab shows each of its controls
// whole inside the window, and its tables take the height that is left: at
// the smallest size they show a good number of rows, and every further pixel
// of height goes to them.
TEST_P(LayoutTest, EveryTabFitsTheSmallestScreenAndItsTablesTakeTheHeightLeft) {
    const std::vector<Tab> tabs = {
        {"ingredients_page",
         {QStringLiteral("query_name_entry"), QStringLiteral("query_origin_entry"),
          QStringLiteral("data_source_menu"), QStringLiteral("category_menu"), QStringLiteral("query_button"),
          QStringLiteral("reset_query_button"), QStringLiteral("ingredient_tree"),
          QStringLiteral("add_ingredient_button"), QStringLiteral("download_template_button"),
          QStringLiteral("import_ingredients_button"), QStringLiteral("modify_ingredient_button"),
          QStringLiteral("delete_ingredient_button"), QStringLiteral("batch_delete_button"),
          QStringLiteral("view_log_button"), QStringLiteral("refresh_button"),
          QStringLiteral("export_data_button")},
         {{"ingredient_tree", 15}}},
        {"formula_page",
         {QStringLiteral("formula_name_entry"),
          QStringLiteral("rename_formula_button"),
          QStringLiteral("new_formula_button"),
          QStringLiteral("load_formula_button"),
          QStringLiteral("save_formula_button"),
          QStringLiteral("save_formula_as_button"),
          QStringLiteral("delete_formula_button"),
          QStringLiteral("export_formula_button"),
          QStringLiteral("download_import_template_button"),
          QStringLiteral("import_formula_button"),
          QStringLiteral("label_preview_button"),
          QStringLiteral("formula_list_tree"),
          QStringLiteral("formula_search_entry"),
          QStringLiteral("amount_entry"),
          QStringLiteral("add_to_formula_button"),
          QStringLiteral("formula_ingredient_tree"),
          QStringLiteral("picker_warning"),
          QStringLiteral("edit_amount_button"),
          QStringLiteral("delete_line_button"),
          QStringLiteral("set_semi_finished_button"),
          QStringLiteral("open_semi_finished_button"),
          QStringLiteral("total_input_label"),
          QStringLiteral("total_output_entry"),
          QStringLiteral("current_formula_tree"),
          QStringLiteral("formula_nutrition_table"),
          QStringLiteral("nutrition_sentence"),
          QStringLiteral("formula_allergens"),
          QStringLiteral("nrv_scroll")},
         {{"formula_ingredient_tree", 8}, {"current_formula_tree", 8}}},
        {"log_page",
         {QStringLiteral("refresh_log_button"), QStringLiteral("clear_log_button"),
          QStringLiteral("export_log_button"), QStringLiteral("log_text")},
         {}},
        {"user_page",
         {QStringLiteral("user_tree"), QStringLiteral("add_user_button"),
          QStringLiteral("delete_user_button"), QStringLiteral("refresh_users_button"),
          QStringLiteral("change_password_button"), QStringLiteral("user_note")},
         {{"user_tree", 15}}},
    };
    // A formula whose foods record no allergens: the line beside the
    // nutrition table names them all.
    write_file(QStringLiteral("formulas.txt"), R"json({
  "饼干": {"ingredients": [{"食物名称": "小麦粉", "用量": 200.0}, {"食物名称": "黄油", "用量": 60.0},
                           {"食物名称": "白砂糖", "用量": 40.0}, {"食物名称": "食盐", "用量": 1.5}],
           "total_input_weight": 301.5, "total_output_weight": 260.0}
})json");
    MainWindow& app = open_at(QStringLiteral("admin"), kSmallestClient);
    commands().load_formula(QStringLiteral("饼干"));
    settle(50);
    EXPECT_EQ(find<QLabel>(QStringLiteral("formula_allergens"))->text(),
              QStringLiteral("致敏物质：小麦粉、黄油、白砂糖、食盐未录入"));
    if (windows()) {
        ASSERT_GE(find<QTableView>(QStringLiteral("formula_ingredient_tree"))
                      ->verticalHeader()
                      ->defaultSectionSize(),
                  23);
        ASSERT_GE(find<QTableView>(QStringLiteral("ingredient_tree"))->verticalHeader()->defaultSectionSize(),
                  23);
    }
    EXPECT_EQ(app.width(), kSmallestClient.width());
    EXPECT_EQ(app.height(), kSmallestClient.height());
    const QRect client(QPoint(0, 0), kSmallestClient);
    auto* notebook = find<QTabWidget>(QStringLiteral("notebook"));
    std::map<std::string, int> small_heights;
    for (const Tab& tab : tabs) {
        notebook->setCurrentWidget(find<QWidget>(QString::fromLatin1(tab.page)));
        settle(50);
        const QSet<QString> checked = expect_controls_whole(&app, client, tab.page);
        expect_named(checked, tab.required, tab.page);
        expect_named(checked, {QStringLiteral("title_label"), QStringLiteral("hint_label")}, tab.page);
        for (const auto& [name, rows] : tab.stretching) {
            auto* view = find<QTableView>(QString::fromLatin1(name));
            EXPECT_GE(visible_rows(view), rows) << name;
            small_heights[name] = view->height();
        }
    }
    // The saved formulas show three rows and the nutrition table each of its
    // seven; the modification log about twenty lines.
    EXPECT_GE(visible_rows(find<QTableView>(QStringLiteral("formula_list_tree"))), 3);
    EXPECT_GE(visible_rows(find<QTableView>(QStringLiteral("formula_nutrition_table"))), 7);
    auto* log_text = find<QPlainTextEdit>(QStringLiteral("log_text"));
    EXPECT_GE(log_text->viewport()->height() / log_text->fontMetrics().lineSpacing(), 20);
    // The reference values are cut at neither edge of their strip.
    auto* nrv = find<QScrollArea>(QStringLiteral("nrv_scroll"));
    EXPECT_GE(nrv->viewport()->height(), nrv->widget()->height());

    app.resize(kLargeClient);
    settle(50);
    for (const Tab& tab : tabs) {
        notebook->setCurrentWidget(find<QWidget>(QString::fromLatin1(tab.page)));
        settle(50);
        expect_controls_whole(&app, app.rect(), std::string(tab.page) + " large");
        for (const auto& [name, rows] : tab.stretching)
            EXPECT_EQ(find<QTableView>(QString::fromLatin1(name))->height() - small_heights[name],
                      kLargeClient.height() - kSmallestClient.height())
                << name;
    }
}

// An ordinary user's tab has fewer buttons and a note of its own.
TEST_P(LayoutTest, TheOrdinaryUsersTabFitsTheSmallestScreen) {
    MainWindow& app = open_at(QStringLiteral("user"), kSmallestClient);
    EXPECT_EQ(app.height(), kSmallestClient.height());
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("user_page")));
    settle(50);
    const QSet<QString> checked =
        expect_controls_whole(&app, QRect(QPoint(0, 0), kSmallestClient), "user_page");
    expect_named(checked,
                 {QStringLiteral("user_tree"), QStringLiteral("refresh_users_button"),
                  QStringLiteral("change_password_button"), QStringLiteral("user_note")},
                 "user_page");
    EXPECT_GE(visible_rows(find<QTableView>(QStringLiteral("user_tree"))), 15);
}

// The add and modify dialogs fit on the smallest screen, are as tall as
// their contents and show every field and button whole.
TEST_P(LayoutTest, TheIngredientDialogsFitTheSmallestScreenWithoutEmptyRoom) {
    open_at(QStringLiteral("admin"), kSmallestClient);
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    settle(50);
    // Each dialog's own fields and buttons besides those both have.
    const std::map<std::string, QStringList> own = {
        {"add_dialog", {QStringLiteral("食物名称")}},
        {"modify_dialog", {QStringLiteral("name_entry"), QStringLiteral("reset_button")}},
    };
    std::vector<std::string> seen;
    auto check = [&](QDialog* d) {
        const std::string where = d->objectName().toStdString();
        seen.push_back(where);
        EXPECT_LE(d->width(), kSmallestDialogArea.width()) << where;
        EXPECT_LE(d->height(), kSmallestDialogArea.height()) << where;
        EXPECT_EQ(d->height(), d->sizeHint().height()) << where;
        const QSet<QString> checked = expect_controls_whole(d, d->rect(), where);
        expect_named(checked,
                     {QStringLiteral("operator_entry"),
                      QStringLiteral("食物产地"),
                      QStringLiteral("数据来源"),
                      QStringLiteral("食物分类"),
                      QStringLiteral("能量(kJ)"),
                      QStringLiteral("蛋白质(g)"),
                      QStringLiteral("脂肪(g)"),
                      QStringLiteral("饱和脂肪(g)"),
                      QStringLiteral("碳水化合物(g)"),
                      QStringLiteral("糖(g)"),
                      QStringLiteral("钠(mg)"),
                      QStringLiteral("save_button"),
                      QStringLiteral("cancel_button"),
                      QStringLiteral("致敏物质_麸质谷物"),
                      QStringLiteral("致敏物质_坚果"),
                      QStringLiteral("致敏物质_无"),
                      QStringLiteral("可能含有致敏物质_麸质谷物"),
                      QStringLiteral("可能含有致敏物质_无"),
                      QStringLiteral("可能含有致敏物质_state"),
                      QStringLiteral("配料组成")},
                     where);
        if (own.count(where)) expect_named(checked, own.at(where), where);
        return QDialog::Rejected;
    };
    dialogs_->handlers.push_back(check);
    ingredient_tab().add_ingredient();
    find<QTableView>(QStringLiteral("ingredient_tree"))->selectRow(0);
    dialogs_->handlers.push_back(check);
    ingredient_tab().modify_ingredient();
    EXPECT_EQ(seen, (std::vector<std::string>{"add_dialog", "modify_dialog"}));
}

// The label preview fits the smallest screen: its table settings, the
// legible-size check and the statement scroll beside the label, the exports
// stay in view beneath them.
TEST_P(LayoutTest, TheLabelPreviewFitsTheSmallestScreen) {
    write_file(QStringLiteral("formulas.txt"), R"json({
  "饼干": {"ingredients": [{"食物名称": "小麦粉", "用量": 200.0}, {"食物名称": "黄油", "用量": 60.0}],
           "total_input_weight": 260.0, "total_output_weight": 250.0}
})json");
    open_at(QStringLiteral("admin"), kSmallestClient);
    commands().load_formula(QStringLiteral("饼干"));
    bool seen = false;
    dialogs_->handlers.push_back([&](QDialog* d) {
        seen = true;
        d->show();
        settle(50);
        EXPECT_LE(d->width(), kSmallestDialogArea.width());
        EXPECT_LE(d->height(), kSmallestDialogArea.height());
        const QSet<QString> checked = expect_controls_whole(d, d->rect(), "label_preview_dialog");
        expect_named(checked,
                     {QStringLiteral("label_preview_scroll"), QStringLiteral("label_settings_scroll"),
                      QStringLiteral("label_export_pdf"), QStringLiteral("label_export_png"),
                      QStringLiteral("label_copy_image"), QStringLiteral("label_close")},
                     "label_preview_dialog");
        // Inside the scrolled settings, every control is as wide as the column.
        auto* settings = find_in<QScrollArea>(d, "label_settings_scroll");
        for (QWidget* w : settings->widget()->findChildren<QWidget*>()) {
            if (w->isVisible() && w->parentWidget() == settings->widget()) {
                EXPECT_LE(w->geometry().right(), settings->viewport()->width()) << describe(w).toStdString();
            }
        }
        return QDialog::Rejected;
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("label_preview_button")), Qt::LeftButton);
    EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(FontMetrics, LayoutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Windows" : "Linux";
                         });
