/*
 * Drives the ingredient tab and the log tab through their own widgets and checks the view, the
 * repository and the files on disk after each step. A change made in the tab or straight on the
 * repository goes into the table, the data file and the modification log, and the view then
 * follows the repository. A dialog blocks the call that opens it, so a test queues its answer or
 * handler in dialogs_ before that call. Widgets are found by object name, which makes those names
 * part of what the tests rely on.
 */
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "formula/formula_draft.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/ui/log_tab.h"
#include "ingredients/ui/typing.h"
#include "library/formula_store.h"
#include "support/ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

// The ingredient tab and the log tab built alone, over their models only.
class TabsAloneTest : public UiTest {};

TEST_F(TabsAloneTest, IngredientTabShowsTheRepositoryAndDeletesThroughIt) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    heheng::IngredientRepository repository(path(QStringLiteral("swyycf.txt")),
                                            path(QStringLiteral("modification_log.txt")));
    FormulaStore formulas;
    heheng::FormulaDraft draft;
    IngredientTab tab(&repository, &formulas, &draft,
                      heheng::Session(QStringLiteral("li"), QStringLiteral("admin")));
    QSignalSpy shown(&tab, &IngredientTab::table_shown);
    // The spy stands before the load, so the single table_shown counted below covers the load and
    // the refresh together.
    ASSERT_EQ(repository.load(), QString());
    tab.update_ingredient_tree();
    EXPECT_EQ(shown.count(), 1);
    auto* view = tab.findChild<QTableView*>(QStringLiteral("ingredient_tree"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 4);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("小麦粉"));

    // delete_ingredient takes no argument: the food to delete comes from the selection of the
    // view, here 小麦粉.
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The yes has to wait in the queue before the call, as the question is asked while
    // delete_ingredient runs.
    dialogs_->answers.push_back(true);
    tab.delete_ingredient();
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(repository.table().rows.size(), 3u);
    // The file has to match the serialized table byte for byte, so a row dropped only in memory
    // would fail here.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), serialize_ingredient_file(repository.table()));
    EXPECT_EQ(view->model()->rowCount(), 3);
    EXPECT_TRUE(read_file(QStringLiteral("modification_log.txt")).contains("小麦粉"));
    EXPECT_EQ(shown.count(), 2);

    // The view follows every written change of the repository, whoever made it.
    QString error;
    // The name is read from row 0 of what is left, so one more row goes, 3 to 2, without passing
    // through the tab or its dialogs.
    ASSERT_TRUE(repository.apply(
        IngredientChange::deletion({repository.table().text(0, COLUMNS()[0])}, QStringLiteral("li")),
        &error));
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(shown.count(), 3);
}

// The question about the labels that a modification changes is the one the
// tab was given: asked with the food and the formulas whose label changes,
// "no" keeps the dialog open and writes nothing, "yes" saves; a tab given
// none saves without asking.
TEST_F(TabsAloneTest, IngredientTabAsksTheGivenQuestionAboutChangedLabels) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    // 甲 is butter alone, so its fat per 100 g follows the figure of the food; 乙 has only flour and
    // must stay out of the question.
    write_file(QStringLiteral("formulas.txt"),
               R"({"甲": {"name": "甲", "ingredients": [{"食物名称": "黄油", "用量": 60.0}],)"
               R"( "total_input_weight": 60.0, "total_output_weight": 60.0},)"
               R"( "乙": {"name": "乙", "ingredients": [{"食物名称": "小麦粉", "用量": 100.0}]}})");
    heheng::IngredientRepository repository(path(QStringLiteral("swyycf.txt")),
                                            path(QStringLiteral("modification_log.txt")));
    ASSERT_EQ(repository.load(), QString());
    QString error;
    const FormulaStore formulas =
        load_formulas(read_file_contents(path(QStringLiteral("formulas.txt"))), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    heheng::FormulaDraft draft;
    struct Asked {
        QString food;
        QStringList changed;
    };
    std::vector<Asked> asked;
    // Captured by reference in the question and in the dialog handler, so the handler can turn the
    // no into a yes between two clicks while the same dialog stays open.
    bool answer = false;
    IngredientTab tab(&repository, &formulas, &draft,
                      heheng::Session(QStringLiteral("li"), QStringLiteral("admin")),
                      [&](QWidget* parent, const QString& food, const std::vector<FormulaImpact>& impacts) {
                          // The question belongs to the open modify dialog, not to the tab behind
                          // it.
                          EXPECT_EQ(parent->objectName(), QStringLiteral("modify_dialog"));
                          asked.push_back({food, formulas_with_changed_label(impacts)});
                          return answer;
                      });
    tab.update_ingredient_tree();
    auto* view = tab.findChild<QTableView*>(QStringLiteral("ingredient_tree"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->index(1, 0).data().toString(), QStringLiteral("黄油"));
    view->selectionModel()->select(view->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The entry of a column has the column's name as its object name. Selecting all first makes
    // the typed figure replace the old one; otherwise the digits would join the text already
    // there.
    auto set_fat = [](QDialog* d, const char* fat) {
        auto* entry = d->findChild<QLineEdit*>(QStringLiteral("脂肪(g)"));
        entry->selectAll();
        type_text(entry, QString::fromUtf8(fat));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
    };
    // Runs while modify_ingredient holds its dialog open. The first save meets the no, so the
    // files are checked before the second click, which sends the same 70 again.
    dialogs_->handlers.push_back([&](QDialog* d) {
        set_fat(d, "70");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("modification_log.txt"))));
        answer = true;
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        return d->result();
    });
    tab.modify_ingredient();
    // One question for each click on save: the refused one and the accepted one.
    ASSERT_EQ(asked.size(), 2u);
    for (const Asked& a : asked) {
        EXPECT_EQ(a.food, QStringLiteral("黄油"));
        EXPECT_EQ(a.changed, QStringList{QStringLiteral("甲")});
    }
    EXPECT_EQ(repository.table().text(1, QStringLiteral("脂肪(g)")), QStringLiteral("70"));
    EXPECT_TRUE(read_file(QStringLiteral("modification_log.txt")).contains("标签变化的配方: 甲"));

    // Works on the same repository, where the fat is now 70, so 60 is a change again; what differs
    // is the question left out of the constructor.
    IngredientTab unasked(&repository, &formulas, &draft,
                          heheng::Session(QStringLiteral("li"), QStringLiteral("admin")));
    unasked.update_ingredient_tree();
    auto* unasked_view = unasked.findChild<QTableView*>(QStringLiteral("ingredient_tree"));
    unasked_view->selectionModel()->select(unasked_view->model()->index(1, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs_->handlers.push_back([&](QDialog* d) {
        set_fat(d, "60");
        return d->result();
    });
    unasked.modify_ingredient();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(repository.table().text(1, QStringLiteral("脂肪(g)")), QStringLiteral("60"));
}

TEST_F(TabsAloneTest, LogTabShowsTheFileAndAsksToBeShown) {
    write_file(QStringLiteral("modification_log.txt"), "old records\r\n");
    LogTab tab(path(QStringLiteral("modification_log.txt")),
               heheng::Session(QStringLiteral("u"), QStringLiteral("user")));
    QSignalSpy show(&tab, &LogTab::show_requested);
    auto* text = tab.findChild<QPlainTextEdit*>(QStringLiteral("log_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("old records\n"));
    // Text that is not in the file has to vanish on refresh, which shows that the button reads the
    // file again besides asking to be shown.
    text->setPlainText(QStringLiteral("typed"));
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("refresh_log_button")), Qt::LeftButton);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("old records\n"));
    EXPECT_EQ(show.count(), 1);
    // The session has the role user, so the clear ends in an error dialog and the file keeps its
    // bytes, the \r\n included.
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("clear_log_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("此操作仅限管理员"));
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), QByteArray("old records\r\n"));
}
