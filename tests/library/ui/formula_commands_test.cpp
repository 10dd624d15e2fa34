/*
 * Runs the commands of the formula page, such as load, save, save as and new, and checks what they
 * show, keep in the draft and write to formulas.txt. The usual path is to write the file, open the
 * window on it, queue the replies for the dialogs, call a command, and then read back the boxes,
 * the widgets and the stored JSON. Replies must be queued before the command, because it goes
 * through its dialogs before it returns. The dialog log grows from one command to the next, so
 * tests that count boxes clear it first.
 */
#include "common/json_text.h"
#include "common/ui/text_rows_model.h"
#include "formula/ui/workbench_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// Two stored formulas: A uses 小麦粉 twice and 黄油, B only 白砂糖.
QByteArray two_formulas() {
    // A's amounts add up to its stored input total: 200 + 60 + 10 = 270. B's entry lacks an amount
    // and 空 has no entries; both also lack the totals, users and times, which brings out the
    // values shown for missing fields.
    return QByteArrayLiteral(R"json({
  "A": {
    "name": "A",
    "ingredients": [
      {"食物名称": "小麦粉", "用量": 200.0, "calculated_nutrients": {}},
      {"食物名称": "黄油", "用量": 60.0, "calculated_nutrients": {}},
      {"食物名称": "小麦粉", "用量": 10.0, "calculated_nutrients": {}}
    ],
    "total_input_weight": 270.0,
    "total_output_weight": 250.0,
    "sort_column": null,
    "sort_reverse": false,
    "created_user": "li",
    "created_time": "2025-01-02 08:00:00",
    "updated_user": "li",
    "updated_time": "2025-01-03 08:00:00"
  },
  "B": {"ingredients": [{"食物名称": "白砂糖"}]},
  "空": {"ingredients": []}
})json");
}

// A text that does not parse fails the test with the parser's message and yields a null value. The
// ordered type keeps the keys as they stand in the file, so the place of a record can be checked
// too.
ordered_json parsed(const QByteArray& bytes) {
    QString error;
    auto j = json_parse(bytes, &error);
    EXPECT_TRUE(j.has_value()) << error.toStdString();
    return j ? *j : ordered_json();
}

}  // namespace

class FormulaCommandsTest : public WorkbenchTest {
protected:
    MainWindow& open_with_formulas() {
        // The file must be there before the window opens, as the list is filled from it without a
        // further reload.
        write_file(QStringLiteral("formulas.txt"), two_formulas());
        return open_workbench();
    }
    // Joins the eight columns of one row. value() gives an empty text past the end of a column, so
    // a missing row shows up as a failed comparison and not as an index error.
    QStringList list_row(int row) {
        QStringList out;
        for (int c = 0; c < 8; ++c)
            out << column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), c).value(row);
        return out;
    }
};

TEST_F(FormulaCommandsTest, ListShowsEveryStoredFormulaInStoreOrder) {
    open_with_formulas();
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("空")}));
    EXPECT_EQ(list_row(0), (QStringList{QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("270.0"),
                                        QStringLiteral("250.0"), QStringLiteral("li"),
                                        QStringLiteral("2025-01-02 08:00:00"), QStringLiteral("li"),
                                        QStringLiteral("2025-01-03 08:00:00")}));
    // Missing fields do not all look alike: the users and the creation time read 未知, while the
    // totals and the update time stay blank. The count is still shown, as 0.
    EXPECT_EQ(list_row(2), (QStringList{QStringLiteral("空"), QStringLiteral("0"), QString(), QString(),
                                        QStringLiteral("未知"), QStringLiteral("未知"),
                                        QStringLiteral("未知"), QString()}));
}

TEST_F(FormulaCommandsTest, LoadAsksBeforeReplacingLinesAndLeavesOutMissingIngredients) {
    MainWindow& app = open_with_formulas();
    commands().load_formula(QStringLiteral("无此配方"));
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 '无此配方' 不存在"));

    // B's line has no amount: 100 g for the line, 0 in the stored total.
    double_click_row(find<QTableView>(QStringLiteral("formula_list_tree")), 1);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 'B' 已加载!"));
    EXPECT_EQ(column_texts(lines_view(), 2), QStringList{QStringLiteral("100")});
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("100"));
    // B stores no output weight, so the field ends up with the input total of 100.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("100.0"));

    // With lines, saved or not, load asks; "no" keeps everything.
    dialogs_->clear();
    dialogs_->answers.push_back(false);
    commands().load_formula(QStringLiteral("A"));
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Question);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("确认"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("加载配方将覆盖当前编辑的配方，是否继续？"));
    EXPECT_EQ(draft().name(), QStringLiteral("B"));

    // 黄油 is gone from the ingredient table: its line is left out and the
    // output weight is lowered by its 60 g.
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file().replace("黄油", "奶油"));
    // The window still holds the old ingredient table until it is refreshed; without this, 黄油
    // would be found and its line kept.
    app.refresh_data(true);
    dialogs_->clear();
    dialogs_->answers.push_back(true);
    commands().load_formula(QStringLiteral("A"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 'A' 已加载!"));
    EXPECT_EQ(column_texts(lines_view(), 1),
              (QStringList{QStringLiteral("小麦粉"), QStringLiteral("小麦粉")}));
    // Of 200, 60 and 10 the two 小麦粉 lines remain: 200 + 10 = 210. The stored output of 250 less
    // the dropped 60 gives 190.
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("210.0"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("190.0"));
    // Leaving out a line does not mark the draft as changed.
    EXPECT_TRUE(draft().saved());
}

TEST_F(FormulaCommandsTest, LoadWithoutStoredSortKeepsTheAmountSort) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("A"));
    // The stored order is 200, 60, 10; one click on the amount heading turns it into 10, 60, 200.
    click_heading(lines_view(), 2);
    EXPECT_EQ(column_texts(lines_view(), 2),
              (QStringList{QStringLiteral("10.0"), QStringLiteral("60.0"), QStringLiteral("200.0")}));
    // The first load left lines in the draft, so the second one asks and needs a yes to go on.
    dialogs_->answers.push_back(true);
    commands().load_formula(QStringLiteral("A"));  // sort_column null
    EXPECT_EQ(column_texts(lines_view(), 2),
              (QStringList{QStringLiteral("10.0"), QStringLiteral("60.0"), QStringLiteral("200.0")}));
    // The first column numbers the rows as shown, so the 10 g line, third in the file, now reads
    // 1.
    EXPECT_EQ(column_texts(lines_view(), 0),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST_F(FormulaCommandsTest, SaveChecksTheNameAndAsksBeforeOverwriting) {
    open_with_formulas();
    // No name, and a name without lines.
    commands().save_current_formula();
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请输入配方名称"));
    // The draft has no lines in any of these cases, yet only the last name gets the message about
    // that: the name is checked first. The full-width １ counts as a digit, and a name made of an
    // ideographic space and a blank counts as no name.
    const struct {
        const char* name;
        Kind kind;
        const char* message;
    } refused[] = {
        {"a/b", Kind::Error, "配方名称不能包含特殊字符: < > : \" / \\ | ? *"},
        {"1号", Kind::Error, "配方名称不能以数字开头，请使用字母或中文开头"},
        {"１号", Kind::Error, "配方名称不能以数字开头，请使用字母或中文开头"},
        {"配方\u202E甲", Kind::Error, "配方名称不能包含控制字符或方向控制字符"},
        {"\u3000 ", Kind::Warning, "请输入配方名称"},
        {"新配方", Kind::Warning, "当前配方为空，无法保存"},
    };
    for (const auto& r : refused) {
        find<QLineEdit>(QStringLiteral("formula_name_entry"))->setText(QString::fromUtf8(r.name));
        commands().save_current_formula();
        EXPECT_EQ(dialogs_->last().kind, r.kind) << r.name;
        EXPECT_EQ(dialogs_->last().text, QString::fromUtf8(r.message)) << r.name;
    }

    // Saving a loaded formula under its own name asks every time.
    commands().load_formula(QStringLiteral("A"));
    // Kept as bytes, so that even a rewrite with other spacing or key order would be noticed after
    // the refusal.
    const QByteArray before = read_file(QStringLiteral("formulas.txt"));
    dialogs_->clear();
    // No answer is queued, and the command goes on as after a no: a second box reports that the
    // save was cancelled.
    commands().save_current_formula();
    // ASSERT, because shown[1] is read below and must exist.
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[0].kind, Kind::Question);
    EXPECT_TRUE(dialogs_->shown[0].warning_icon);
    EXPECT_EQ(dialogs_->shown[0].title, QStringLiteral("配方已存在"));
    // The 3 counts entries and not different foods, as A lists 小麦粉 twice.
    EXPECT_EQ(dialogs_->shown[0].text,
              QStringLiteral("配方 'A' 已存在！\n\n现有配方包含 3 种食材\n更新时间: 2025-01-03 08:00:00"
                             "\n\n是否覆盖现有配方？"));
    EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs_->shown[1].text, QStringLiteral("保存已取消，请修改配方名称后重试。"));
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), before);

    // Yes: the record keeps its place and its creation data.
    dialogs_->answers.push_back(true);
    // Loading left the flag at true. Clearing it here makes the check after the save prove that
    // the save itself sets it.
    draft().set_saved(false);
    commands().save_current_formula();
    EXPECT_TRUE(draft().saved());
    const ordered_json stored = parsed(read_file(QStringLiteral("formulas.txt")));
    // A is still the first key, so the record was replaced in place. The creation fields keep
    // their old values, and only the update fields take the current user and time.
    EXPECT_EQ(stored.begin().key(), "A");
    EXPECT_EQ(stored["A"]["created_user"], "li");
    EXPECT_EQ(stored["A"]["created_time"], "2025-01-02 08:00:00");
    EXPECT_EQ(stored["A"]["updated_user"], "admin");
    EXPECT_EQ(stored["A"]["updated_time"], "2025-03-01 09:30:15");
    EXPECT_EQ(stored["A"]["ingredients"].size(), 3u);
}

// A stored name that the name rules refuse today still lists and loads.
TEST_F(FormulaCommandsTest, AStoredNameWithABidiCharacterStaysLoadable) {
    const QString name = QStringLiteral("饼干\u202Eexe.txt");
    // The file is put together from pieces so that the name goes in as raw UTF-8 and not as an
    // escape. The record holds nothing but its ingredients, which is enough to list and load it.
    write_file(
        QStringLiteral("formulas.txt"),
        QByteArrayLiteral("{\n  \"") + name.toUtf8() +
            QByteArrayLiteral("\": {\"ingredients\": [{\"食物名称\": \"小麦粉\", \"用量\": 50.0}]}\n}"));
    open_workbench();
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0), QStringList{name});
    commands().load_formula(name);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 '") + name + QStringLiteral("' 已加载!"));
    EXPECT_EQ(draft().name(), name);
    EXPECT_EQ(draft().lines().size(), 1u);
}

TEST_F(FormulaCommandsTest, SaveWithAnEmptyOutputFieldWritesZero) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    // Adding the line does not leave the field empty by itself, so it is emptied by hand just
    // before the save.
    find<QLineEdit>(QStringLiteral("total_output_entry"))->clear();
    commands().save_current_formula();
    const QByteArray bytes = read_file(QStringLiteral("formulas.txt"));
    // Checked in the raw bytes, because parsed numbers would treat 0 and 0.0 as equal. The comma
    // is part of the match and rules out "0.0,".
    EXPECT_TRUE(bytes.contains("\"total_output_weight\": 0,")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"sort_column\": null,")) << bytes.toStdString();
}

TEST_F(FormulaCommandsTest, SaveAsProposesACopyAndOverwritesAtTheEnd) {
    open_with_formulas();
    commands().save_formula_as();
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("当前配方为空，无法另存"));

    commands().load_formula(QStringLiteral("A"));
    find<QLineEdit>(QStringLiteral("formula_name_entry"))->clear();  // as when no name is set
    QStringList errors;
    // One answer for each attempt to save as B: no for the Return key, yes for the click on the
    // button.
    dialogs_->answers = {false, true};
    dialogs_->handlers.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("另存配方"));
        auto* entry = d->findChild<QLineEdit*>(QStringLiteral("save_as_entry"));
        auto* error = d->findChild<QLabel*>(QStringLiteral("save_as_error"));
        auto* save = d->findChild<QPushButton*>(QStringLiteral("save_as_save"));
        EXPECT_EQ(entry->text(), QStringLiteral("配方_副本"));
        // The whole proposal is selected, so the first key typed replaces it.
        EXPECT_EQ(entry->selectedText(), QStringLiteral("配方_副本"));
        // Each of these is refused and leaves the dialog open, so a single run of it can collect
        // all five messages.
        for (const char* text : {" ", "a*b", "9号", "配方\n甲", "甲\u2067乙"}) {
            entry->setText(QString::fromUtf8(text));
            QTest::mouseClick(save, Qt::LeftButton);
            errors << error->text();
        }
        // The error line stays while typing.
        QTest::keyClick(entry, Qt::Key_X);
        EXPECT_FALSE(error->text().isEmpty());
        // "B" is stored: the first answer keeps the dialog open, the second
        // overwrites.
        entry->setText(QStringLiteral(" B "));
        QTest::keyClick(entry, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(save, Qt::LeftButton);
        return d->result();
    });
    commands().save_formula_as();
    EXPECT_EQ(errors, (QStringList{QStringLiteral("请输入配方名称！"),
                                   QStringLiteral("配方名称不能包含特殊字符: < > : \" / \\ | ? *"),
                                   QStringLiteral("配方名称不能以数字开头，请使用字母或中文开头"),
                                   QStringLiteral("配方名称不能包含控制字符或方向控制字符"),
                                   QStringLiteral("配方名称不能包含控制字符或方向控制字符")}));
    const auto questions = dialogs_->of_kind(Kind::Question);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].title, QStringLiteral("配方已存在"));
    // Shorter than the question of a plain save: it names neither the number of ingredients nor
    // the update time.
    EXPECT_EQ(questions[0].text, QStringLiteral("配方 'B' 已存在！\n\n是否覆盖现有配方？"));
    EXPECT_TRUE(questions[0].warning_icon);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方已另存为：'B'"));
    // From here on the workbench edits B, so a later plain save would go to B and no longer to A.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("B"));
    EXPECT_EQ(draft().name(), QStringLiteral("B"));
    EXPECT_TRUE(draft().saved());
    // The order was A, B, 空. Unlike a plain save, which keeps the place of the record, this one
    // takes B out and adds it at the end.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
              (QStringList{QStringLiteral("A"), QStringLiteral("空"), QStringLiteral("B")}));
    const ordered_json stored = parsed(read_file(QStringLiteral("formulas.txt")));
    // B now holds A's three entries, but the creation data comes from the current user and is not
    // copied from A, which still has "li".
    EXPECT_EQ(stored["B"]["created_user"], "admin");
    EXPECT_EQ(stored["B"]["ingredients"].size(), 3u);
    EXPECT_EQ(stored["A"]["created_user"], "li");
}

TEST_F(FormulaCommandsTest, NewFormulaChecksTheNameAndAsksOnlyForUnsavedLines) {
    open_with_formulas();
    // The rules match those of saving, with shorter messages and one more check: a stored name
    // such as A is refused outright, with no offer to overwrite.
    const struct {
        const char* name;
        const char* error;
    } refused[] = {
        {"", "⚠️ 配方名称不能为空"},
        {" \u3000", "⚠️ 配方名称不能为空"},
        {"a<b", "⚠️ 不能包含: < > : \" / \\ | ? *"},
        {"1号", "⚠️ 不能以数字开头"},
        {"１号", "⚠️ 不能以数字开头"},
        {"配方\t甲", "⚠️ 不能包含控制字符或方向控制字符"},
        {"exe\u202Etxt", "⚠️ 不能包含控制字符或方向控制字符"},
        {"A", "⚠️ 该名称已存在"},
    };
    for (const auto& r : refused) {
        QString error;
        // The error text is filled in while the dialog runs, so it can be read only after
        // new_formula() has returned.
        queue_new_formula(QString::fromUtf8(r.name), &error);
        commands().new_formula();
        EXPECT_EQ(error, QString::fromUtf8(r.error)) << r.name;
        // A refused name must not reach the draft, or the next round would start from a named
        // formula.
        EXPECT_TRUE(draft().name().isEmpty());
    }
    create_formula(QStringLiteral(" 配方A "));
    EXPECT_EQ(draft().name(), QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    // A name only in the workbench does not count as existing; unsaved
    // lines ask first, and "取消" keeps them.
    dialogs_->clear();
    // No answer is queued for the save question, which acts as a cancel: no second box follows and
    // the line stays.
    commands().new_formula();
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::SaveQuestion);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("当前配方 '配方A' 尚未保存，是否保存？"));
    EXPECT_EQ(draft().lines().size(), 1u);
    // DontSave lets the command go on and drop the old line. The same name is accepted again
    // because 配方A was never stored.
    dialogs_->save_answers.push_back(Dialogs::SaveAnswer::DontSave);
    create_formula(QStringLiteral("配方A"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已创建新配方 '配方A'，请开始添加食材"));
    EXPECT_TRUE(draft().lines().empty());
}

TEST_F(FormulaCommandsTest, ModifiedIngredientRefreshesTheEditedAndTheStoredFormulas) {
    open_with_formulas();
    create_formula(QStringLiteral("编辑中"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    // A second line of the same food, as an import makes it.
    FormulaLine twice = draft().lines()[0];
    twice.amount = Number::of_double(50.0);
    twice.result = calculate_nutrients(twice.raw, 50.0);
    append_line(draft(), twice);
    // The line was put into the draft directly and not through a command, so the totals and the
    // saved flag have to be brought up to date here.
    draft().update_totals();
    draft().set_saved(false);
    // The ingredient's protein becomes 20 g per 100 g.
    change_field(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("20"));
    dialogs_->clear();
    commands().update_formulas_with_updated_ingredient(QStringLiteral("小麦粉"));
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("配方更新通知"));
    // The formula being edited comes first, then the stored ones. A is named once although two of
    // its entries changed, and B is absent because it uses only 白砂糖.
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("食材 [小麦粉] 信息已更新！\n\n以下配方已自动更新：\n• 编辑中\n• A"));
    // Both lines of the food are refreshed: with a stale second line the
    // table would show 17.5 g.
    EXPECT_EQ(number_text(draft().lines()[0].result.value(QStringLiteral("蛋白质"))), QStringLiteral("20.0"));
    EXPECT_EQ(number_text(draft().lines()[1].result.value(QStringLiteral("蛋白质"))), QStringLiteral("10.0"));
    EXPECT_EQ(draft().lines()[1].raw, draft().lines()[0].raw);
    // The table shows values per 100 g: 30 g of protein in 150 g make 20. A stale second line
    // would still add 6.25 g, and (20 + 6.25) / 1.5 gives the 17.5 named above.
    EXPECT_EQ(nutrition_rows().value(1), QStringLiteral("蛋白质|20.0g|33%"));
    EXPECT_FALSE(draft().saved());

    // Both entries of 小麦粉 in A are refreshed, the other line is not;
    // nothing else changes.
    const ordered_json stored = parsed(read_file(QStringLiteral("formulas.txt")));
    const ordered_json& lines = stored["A"]["ingredients"];
    EXPECT_EQ(lines[0]["原始数据"]["蛋白质(g)"], "20");
    // Raw values are kept as text, results as numbers: 200 g at 20 per 100 g give 40, and the
    // entry of 10 g gives 2.
    EXPECT_EQ(lines[0]["计算结果"]["蛋白质"], 40.0);
    EXPECT_FALSE(lines[1].contains("原始数据"));
    EXPECT_EQ(lines[2]["原始数据"]["蛋白质(g)"], "20");
    EXPECT_EQ(lines[2]["计算结果"]["蛋白质"], 2.0);
    // The automatic refresh does not count as an edit of A, so its update time stays.
    EXPECT_EQ(stored["A"]["updated_time"], "2025-01-03 08:00:00");
    EXPECT_EQ(stored["B"], parsed(two_formulas())["B"]);

    // A food that no formula uses: no notice, no write.
    write_file(QStringLiteral("formulas.txt"), "{}");
    dialogs_->clear();
    commands().update_formulas_with_updated_ingredient(QStringLiteral("食盐"));
    EXPECT_TRUE(dialogs_->shown.empty());
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), QByteArray("{}"));
}

TEST_F(FormulaCommandsTest, CtrlSSavesTheFormulaStoreAfterTheTable) {
    MainWindow& app = open_with_formulas();
    // With the file gone, the check below can only pass if the shortcut writes it anew.
    QFile::remove(path(QStringLiteral("formulas.txt")));
    QTest::keyClick(&app, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // Nothing was edited, so the store must give back what it read. No default values may be added
    // to the sparse records B and 空.
    EXPECT_EQ(parsed(read_file(QStringLiteral("formulas.txt"))), parsed(two_formulas()));
}

// Returning to the tab ends the change as every change of the lines ends:
// an output weight of 0 left in the field becomes the input total; the
// saved flag stays.
TEST_F(FormulaCommandsTest, ReturningToTheTabRedrawsTheEditedFormula) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    find<QLineEdit>(QStringLiteral("total_output_entry"))->setText(QStringLiteral("0"));
    // Set by hand so that the last check can tell whether the redraw touches the flag.
    draft().set_saved(true);
    // Leaves the page first, because selecting the tab that is already current changes nothing.
    // The 0 is still there afterwards: it is the return that replaces it, not the leaving.
    find<QTabWidget>(QStringLiteral("notebook"))->setCurrentIndex(0);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("0"));
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("formula_page")));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("100.0"));
    EXPECT_EQ(nutrition_rows().size(), 7);
    EXPECT_TRUE(draft().saved());
}

TEST_F(FormulaCommandsTest, FailedStoreWriteIsShownAndCtrlSReportsNoSuccess) {
    // A folder where formulas.txt should be: no write can succeed.
    ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral("formulas.txt")));
    MainWindow& app = open_workbench();
    dialogs_->clear();
    QTest::keyClick(&app, Qt::Key_S, Qt::ControlModifier);
    // Exactly one box: the message that all data was saved must not follow the error.
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("错误"));
    EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("保存配方数据失败: ")))
        << dialogs_->last().text.toStdString();
    // The same text also goes to the console, so the failure is on record after the box is closed.
    EXPECT_TRUE(console.contains(dialogs_->last().text));

    // Save shows only the error: nothing is stored, the formula stays unsaved.
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    dialogs_->clear();
    // The return value tells a caller that the save failed, so it can stop before it replaces the
    // draft.
    EXPECT_FALSE(commands().save_current_formula());
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_FALSE(draft().saved());
    // The new record must not stay in memory either, or the list would show a formula that the
    // disk does not have.
    EXPECT_TRUE(library().store().empty());
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0), QStringList());
}
