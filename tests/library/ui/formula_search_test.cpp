#include <QLabel>
#include <QLineEdit>

#include "library_ui_fixture.h"
#include "users/test_print.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

class FormulaSearchTest : public LibraryUiTest {
protected:
    MainWindow& open_with_names() {
        write_file(QStringLiteral("formulas.txt"), QByteArrayLiteral(R"json({
  "曲奇饼干": {"ingredients": []},
  "黄油曲奇": {"ingredients": []},
  "Cookie 低糖": {"ingredients": []},
  "面包": {"ingredients": []},
  "a.c": {"ingredients": []},
  "abc": {"ingredients": []}
})json"));
        return open_workbench();
    }
    static QStringList all_names() {
        return {QStringLiteral("曲奇饼干"), QStringLiteral("黄油曲奇"), QStringLiteral("Cookie 低糖"),
                QStringLiteral("面包"),     QStringLiteral("a.c"),      QStringLiteral("abc")};
    }
    // Types into a dialog's search field as the user does, after clearing it.
    static void search(QDialog* d, const QString& text) {
        auto* field = child<QLineEdit>(d, "formula_search");
        field->clear();
        type_text(field, text);
    }
};

}  // namespace

// The load, rename and delete lists have a search field above them that
// narrows the names as the user types: the text as it is, letters in
// either case.
TEST_F(FormulaSearchTest, EachListNarrowsToTheNamesHoldingTheTypedText) {
    open_with_names();
    const struct {
        const char* button;
        const char* list;
    } dialogs[] = {{"load_formula_button", "load_formula_list"},
                   {"rename_formula_button", "rename_selection_list"},
                   {"delete_formula_button", "delete_formula_list"}};
    const struct {
        const char* text;
        QStringList names;
    } searches[] = {
        {"曲奇", {QStringLiteral("曲奇饼干"), QStringLiteral("黄油曲奇")}},
        {" 曲奇 ", {QStringLiteral("曲奇饼干"), QStringLiteral("黄油曲奇")}},
        {"COOKIE", {QStringLiteral("Cookie 低糖")}},
        {"kie 低", {QStringLiteral("Cookie 低糖")}},
        {"a.c", {QStringLiteral("a.c")}},  // as it is, not an expression
        {"*", {}},
        {"(", {}},
        {"不存在", {}},
        {"", all_names()},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.button);
        dialogs_->clear();
        dialogs_->handlers.push_back([&](QDialog* d) {
            auto* field = child<QLineEdit>(d, "formula_search");
            auto* list = child<QTableView>(d, dialog.list);
            EXPECT_EQ(field->placeholderText(), QStringLiteral("搜索配方名称"));
            EXPECT_EQ(field->accessibleName(), QStringLiteral("搜索配方名称"));
            EXPECT_LT(field->geometry().bottom(), list->geometry().top());
            EXPECT_EQ(column_texts(list, 0), all_names());
            for (const auto& s : searches) {
                search(d, QString::fromUtf8(s.text));
                EXPECT_EQ(column_texts(list, 0), s.names) << s.text;
            }
            // Return in the field picks nothing and keeps the dialog open.
            search(d, QStringLiteral("面"));
            click_row(list, 0);
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            return static_cast<int>(QDialog::Rejected);
        });
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(dialog.button)), Qt::LeftButton);
        EXPECT_TRUE(dialogs_->handlers.empty());
        EXPECT_EQ(dialogs_->of_kind(Kind::Question).size(), 0u);
        EXPECT_EQ(dialogs_->of_kind(Kind::Warning).size(), 0u);
    }
    EXPECT_EQ(stored_names(), all_names());
}

// Each dialog goes on choosing as it does without a search: the load and
// rename dialogs take the selected row of the narrowed list, the delete
// dialog deletes what is selected and shown, and counts it.
TEST_F(FormulaSearchTest, TheNarrowedListKeepsEachDialogsSelection) {
    open_with_names();
    dialogs_->handlers.push_back([&](QDialog* d) {
        search(d, QStringLiteral("黄油"));
        click_row(child<QTableView>(d, "load_formula_list"), 0);
        QTest::mouseClick(child<QPushButton>(d, "load_formula_confirm"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("load_formula_button")), Qt::LeftButton);
    EXPECT_EQ(draft().name(), QStringLiteral("黄油曲奇"));

    dialogs_->clear();
    dialogs_->handlers.push_back([&](QDialog* d) {
        auto* list = child<QTableView>(d, "rename_selection_list");
        // The formula being edited is left out before any search.
        search(d, QStringLiteral("曲奇"));
        EXPECT_EQ(column_texts(list, 0), QStringList{QStringLiteral("曲奇饼干")});
        double_click_row(list, 0);
        return d->result();
    });
    dialogs_->handlers.push_back([&](QDialog* d) {
        EXPECT_EQ(child<QLabel>(d, "rename_current_name")->text(), QStringLiteral("曲奇饼干"));
        return static_cast<int>(QDialog::Rejected);
    });
    commands().load_formula_dialog_for_rename();
    EXPECT_TRUE(dialogs_->handlers.empty());

    dialogs_->clear();
    QStringList counters;
    dialogs_->answers = {true};
    dialogs_->handlers.push_back([&](QDialog* d) {
        auto* list = child<QTableView>(d, "delete_formula_list");
        auto* counter = child<QLabel>(d, "delete_selection_counter");
        // 曲奇饼干 and 面包 selected; the search hides 面包, which is no
        // longer selected, and shows it again unselected.
        click_row(list, 0);
        click_row(list, 2, Qt::ControlModifier);
        counters << counter->text();
        search(d, QStringLiteral("曲奇"));
        counters << counter->text();
        search(d, QString());
        counters << counter->text();
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
        QTest::mouseClick(child<QPushButton>(d, "delete_formula_confirm"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_formula_button")), Qt::LeftButton);
    EXPECT_EQ(counters, (QStringList{QStringLiteral("已选择: 2 个配方"), QStringLiteral("已选择: 1 个配方"),
                                     QStringLiteral("已选择: 1 个配方")}));
    ASSERT_EQ(dialogs_->of_kind(Kind::Question).size(), 1u);
    EXPECT_EQ(dialogs_->of_kind(Kind::Question)[0].text, QStringLiteral("确定要删除配方 '曲奇饼干' 吗？"));
    EXPECT_EQ(stored_names(),
              (QStringList{QStringLiteral("黄油曲奇"), QStringLiteral("Cookie 低糖"), QStringLiteral("面包"),
                           QStringLiteral("a.c"), QStringLiteral("abc")}));
}
