#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "formula/formula_draft.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/ui/log_tab.h"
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
    ASSERT_EQ(repository.load(), QString());
    tab.update_ingredient_tree();
    EXPECT_EQ(shown.count(), 1);
    auto* view = tab.findChild<QTableView*>(QStringLiteral("ingredient_tree"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 4);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("小麦粉"));

    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs_->answers.push_back(true);
    tab.delete_ingredient();
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(repository.table().rows.size(), 3u);
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), serialize_ingredient_file(repository.table()));
    EXPECT_EQ(view->model()->rowCount(), 3);
    EXPECT_TRUE(read_file(QStringLiteral("modification_log.txt")).contains("小麦粉"));
    EXPECT_EQ(shown.count(), 2);

    // The view follows every written change of the repository, whoever made it.
    QString error;
    ASSERT_TRUE(repository.apply(
        IngredientChange::deletion({repository.table().text(0, COLUMNS()[0])}, QStringLiteral("li")),
        &error));
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(shown.count(), 3);
}

TEST_F(TabsAloneTest, LogTabShowsTheFileAndAsksToBeShown) {
    write_file(QStringLiteral("modification_log.txt"), "old records\r\n");
    LogTab tab(path(QStringLiteral("modification_log.txt")),
               heheng::Session(QStringLiteral("u"), QStringLiteral("user")));
    QSignalSpy show(&tab, &LogTab::show_requested);
    auto* text = tab.findChild<QPlainTextEdit*>(QStringLiteral("log_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("old records\n"));
    text->setPlainText(QStringLiteral("typed"));
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("refresh_log_button")), Qt::LeftButton);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("old records\n"));
    EXPECT_EQ(show.count(), 1);
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("clear_log_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("此操作仅限管理员"));
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), QByteArray("old records\r\n"));
}
