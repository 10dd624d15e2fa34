/*
 * Drives the main window's formula page with mouse, key and focus events and compares tables,
 * fields, draft and dialogs afterwards. Every test starts with open_workbench, on the sample foods
 * or on a longer list. The answer to a dialog is queued in dialogs_->handlers before the click
 * that opens it, because that click returns only after the dialog is done. What was shown is
 * collected in dialogs_->shown, so a test clears it before a step whose messages it counts, and
 * sets the draft to saved before a step that must mark it unsaved.
 */
#include <QAccessible>
#include <QSignalSpy>
#include <QTabWidget>

#include "formula/ui/workbench_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The rows as nutrition_rows() joins them: name, amount per 100 g of output, share. The 200 g of
// flour alone bring 24.8 g of protein, and 24.8 / 260 × 100 gives the 9.5 g. The energy fits 17 kJ
// per gram of protein and carbohydrate and 37 per gram of fat: 161.5 + 740 + 1196.8 is 2098. The
// sugar row has an empty share, hence its trailing bar.
const QStringList kBakeryTable = {
    QStringLiteral("能量|2098kJ|25%"),      QStringLiteral("蛋白质|9.5g|16%"),
    QStringLiteral("脂肪|20.0g|33%"),       QStringLiteral("—饱和脂肪|12.1g|61%"),
    QStringLiteral("碳水化合物|70.4g|23%"), QStringLiteral("—糖|16.0g|"),
    QStringLiteral("钠|232mg|12%"),
};

// One extra ingredient of 10 g protein, 30 g fat and 50 g carbohydrate.
QByteArray file_with_test_flour() {
    // With sodium at 0 the three nutrients add up to 90 g in 100 g, so 100 g of it exceeds the
    // limit of 100 g per 100 g as soon as the output falls below 90 g. The row is simply appended,
    // which needs the sample file to end with a line break.
    return sample_ingredient_file() +
           QByteArrayLiteral("测试粉\t中国\t示例数据\t谷物\t0\t10\t30\t0\t50\t0\t0\r\n");
}

}  // namespace

// One session in which each step builds on the state the step before it left: the sort, the saved
// file and the saved flag are all used again further down.
TEST_F(WorkbenchTest, TypicalEventComposeSaveNewAndLoadBackWithItsSort) {
    open_workbench();
    ASSERT_EQ(picker()->model()->rowCount(), 4);

    // The blanks around the name are typed on purpose; the message and the name field must both
    // show it trimmed.
    create_formula(QStringLiteral("  曲奇饼干  "));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已创建新配方 '曲奇饼干'，请开始添加食材"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("曲奇饼干"));

    // The amounts 60, 200, 1.5, 40 are in neither rising nor falling order, so a later sort is
    // visible in the rows.
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("60"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
    add_by_double_click(QStringLiteral("食盐"), QStringLiteral(" 1.5 "));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("40"));
    EXPECT_FALSE(draft().saved());
    EXPECT_EQ(column_texts(lines_view(), 2), (QStringList{QStringLiteral("60.0"), QStringLiteral("200.0"),
                                                          QStringLiteral("1.5"), QStringLiteral("40.0")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("301.5"));
    // No output weight has been entered yet, so it follows the input: 60 + 200 + 1.5 + 40 = 301.5.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("301.5"));
    // A screen reader hears the caption and the value of the input total.
    QAccessibleInterface* input_total =
        QAccessible::queryAccessibleInterface(find<QLabel>(QStringLiteral("total_input_label")));
    ASSERT_NE(input_total, nullptr);
    EXPECT_EQ(input_total->text(QAccessible::Name), QStringLiteral("投料总量"));
    EXPECT_EQ(input_total->text(QAccessible::Description), QStringLiteral("301.5"));

    type_output_weight(QStringLiteral("260"));
    // The field keeps the text as typed. The form "260.0" appears only after the formula is saved
    // and loaded back.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("260"));
    EXPECT_EQ(nutrition_rows(), kBakeryTable);

    // Sort by amount, descending: 序号 counts from the largest amount.
    click_heading(lines_view(), 2);
    // The first click sorts ascending, this second one turns the order round.
    click_heading(lines_view(), 2);
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("小麦粉"), QStringLiteral("黄油"),
                                                          QStringLiteral("白砂糖"), QStringLiteral("食盐")}));
    EXPECT_EQ(column_texts(lines_view(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                          QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(draft().sort_column(), QStringLiteral("用量(g)"));
    EXPECT_TRUE(draft().sort_reverse());
    // Sorting the screen changes no value.
    EXPECT_EQ(nutrition_rows(), kBakeryTable);

    dialogs_->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("save_formula_button")), Qt::LeftButton);
    EXPECT_TRUE(dialogs_->shown.empty());  // a save shows nothing
    EXPECT_TRUE(draft().saved());
    // The file is compared as a whole, so a change in its layout, number format, sort or time
    // stamps shows up here.
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")),
              test_data(QStringLiteral("workbench/typical_event_formulas.txt")));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
              QStringList{QStringLiteral("曲奇饼干")});
    QStringList row;
    // Reads the first row across the eight columns. value(0) yields an empty string for a column
    // without rows, so a missing row fails the comparison below instead of stopping the program.
    for (int c = 0; c < 8; ++c)
        row << column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), c).value(0);
    // The 4 is the number of lines. The two pairs of user and time are equal because the formula
    // was saved once; matching them exactly needs a clock that stands still.
    EXPECT_EQ(row, (QStringList{QStringLiteral("曲奇饼干"), QStringLiteral("4"), QStringLiteral("301.5"),
                                QStringLiteral("260.0"), QStringLiteral("admin"),
                                QStringLiteral("2025-03-01 09:30:15"), QStringLiteral("admin"),
                                QStringLiteral("2025-03-01 09:30:15")}));

    // A new formula asks nothing (the lines are saved) and clears the sort.
    create_formula(QStringLiteral("面包"));
    EXPECT_EQ(dialogs_->of_kind(Kind::Question).size(), 0u);
    EXPECT_EQ(lines_view()->model()->rowCount(), 0);
    // Without lines the totals read "0", not "0.0".
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(nutrition_rows().isEmpty());
    EXPECT_FALSE(draft().sort_column().has_value());

    // Load it back through the load dialog.
    dialogs_->handlers.push_back([](QDialog* d) {
        auto* list = d->findChild<QTableView*>(QStringLiteral("load_formula_list"));
        EXPECT_EQ(list->model()->rowCount(), 1);
        list->selectRow(0);
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("load_formula_confirm")), Qt::LeftButton);
        // The click on confirm has set the dialog's result; returning it hands the program the
        // answer as if the user had closed the dialog.
        return d->result();
    });
    dialogs_->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("load_formula_button")), Qt::LeftButton);
    // Two entries: the load dialog itself and the success message after it.
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[0].title, QStringLiteral("📂 选择配方"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 '曲奇饼干' 已加载!"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("曲奇饼干"));
    // The foods were added with butter first; they come back in the descending order they had when
    // saved.
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("小麦粉"), QStringLiteral("黄油"),
                                                          QStringLiteral("白砂糖"), QStringLiteral("食盐")}));
    EXPECT_EQ(column_texts(lines_view(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2"),
                                                          QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("301.5"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("260.0"));
    EXPECT_EQ(nutrition_rows(), kBakeryTable);
    // Loading leaves the formula saved, which is why the next new formula below asks no question.
    EXPECT_TRUE(draft().saved());
    EXPECT_TRUE(draft().sort_reverse());

    // Adding keeps the descending order and its numbering; the next click
    // on the heading sorts ascending.
    create_formula(QStringLiteral("蛋糕"));  // saved: no question
    add_by_double_click(QStringLiteral("食盐"), QStringLiteral("5"));
    click_heading(lines_view(), 2);
    // With a single line the two clicks move nothing, but they set the descending sort. It shows
    // in the next step, where 50 g of flour goes above 5 g of salt.
    click_heading(lines_view(), 2);
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("50"));
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("小麦粉"), QStringLiteral("食盐")}));
    EXPECT_EQ(column_texts(lines_view(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    click_heading(lines_view(), 2);
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("食盐"), QStringLiteral("小麦粉")}));
    // The other headings do not sort this table.
    click_heading(lines_view(), 1);
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("食盐"), QStringLiteral("小麦粉")}));
}

// Return (and the keypad's Enter) in the picker adds the selected food with
// the amount field's amount, as a double-click does.
TEST_F(WorkbenchTest, ReturnInThePickerAddsTheSelectedFood) {
    // The focus has to be in the picker for its own key handling to be the thing tested; the
    // amount is set directly in its field.
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    dialogs_->clear();
    const struct {
        const char* food;
        const char* amount;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
    } presses[] = {
        {"食盐", "25", Qt::NoModifier, Qt::Key_Return},
        {"小麦粉", "200", Qt::KeypadModifier, Qt::Key_Enter},
        {"食盐", "3", Qt::NoModifier, Qt::Key_Return},  // already there: the amount is replaced
    };
    // The third press finds salt already in the formula, so three presses leave two lines, salt
    // still first but with 3.0 in place of 25.0.
    for (const auto& p : presses) {
        find<QLineEdit>(QStringLiteral("amount_entry"))->setText(QString::fromUtf8(p.amount));
        click_row(picker(), picker_row_of(QString::fromUtf8(p.food)));
        picker()->setFocus();
        // A widget has the focus only in an active window; create_formula gave the main window its
        // activation back after the dialog.
        ASSERT_TRUE(picker()->hasFocus());
        QTest::keyClick(picker(), p.key, p.modifiers);
    }
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("食盐"), QStringLiteral("小麦粉")}));
    EXPECT_EQ(column_texts(lines_view(), 2), (QStringList{QStringLiteral("3.0"), QStringLiteral("200.0")}));
    EXPECT_TRUE(dialogs_->shown.empty());

    // Without a selection Return says so, as the button does.
    picker()->clearSelection();
    QTest::keyClick(picker(), Qt::Key_Return);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请先在左侧食材列表中选择要添加的食材"));
    // The refused press left both lines in place.
    EXPECT_EQ(draft().lines().size(), 2u);
}

// Goes through the checks in the order the program makes them: a formula name, then a selected
// food, then a valid amount. Each part satisfies the check before it, so that the next one
// answers.
TEST_F(WorkbenchTest, AddingChecksTheFormulaTheSelectionAndTheAmount) {
    MainWindow& app = open_workbench();
    // No formula yet: the new-formula dialog opens, nothing is added.
    click_row(picker(), 0);
    // The key goes to the main window, not to a table, since Ctrl+N is a shortcut of the window.
    QTest::keyClick(&app, Qt::Key_N, Qt::ControlModifier);
    // First the message, then the new-formula dialog. No answer is queued for the dialog; what
    // counts is that it opens.
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[0].kind, Kind::Information);
    EXPECT_EQ(dialogs_->shown[0].text, QStringLiteral("当前配方名称为空，需要先创建新配方"));
    EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("➕ 新建配方"));
    EXPECT_TRUE(draft().lines().empty());

    create_formula(QStringLiteral("配方A"));
    picker()->clearSelection();
    dialogs_->clear();
    workbench().add_ingredient_to_formula();
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("警告"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请先在左侧食材列表中选择要添加的食材"));

    // This selection serves the whole loop and the successful Ctrl+N after it, so a refused amount
    // must not drop it.
    click_row(picker(), 0);
    // Text that gives no finite number is an error; a number outside the range above 0 and up to
    // 100000 is a warning. "nan" and "inf" are listed because number parsers often accept them.
    const struct {
        const char* amount;
        Kind kind;
        const char* message;
    } refused[] = {
        {"abc", Kind::Error, "请输入有效的用量数值"},
        {"nan", Kind::Error, "请输入有效的用量数值"},
        {"inf", Kind::Error, "请输入有效的用量数值"},
        {"", Kind::Error, "请输入有效的用量数值"},
        {"0", Kind::Warning, "用量必须大于0"},
        {"-5", Kind::Warning, "用量必须大于0"},
        // The limit of the amount dialog holds here too: 1e17 g of a food
        // would push its integer label values beyond their range.
        {"100000.5", Kind::Warning, "用量不能超过100000g"},
        {"1e17", Kind::Warning, "用量不能超过100000g"},
    };
    for (const auto& r : refused) {
        dialogs_->clear();
        find<QLineEdit>(QStringLiteral("amount_entry"))->setText(QString::fromUtf8(r.amount));
        QTest::keyClick(&app, Qt::Key_N, Qt::ControlModifier);
        // Exactly one message for each refused amount; a check that went on after the first
        // refusal would show more.
        ASSERT_EQ(dialogs_->shown.size(), 1u) << r.amount;
        EXPECT_EQ(dialogs_->last().kind, r.kind) << r.amount;
        EXPECT_EQ(dialogs_->last().text, QString::fromUtf8(r.message)) << r.amount;
    }
    EXPECT_TRUE(draft().lines().empty());

    // Ctrl+N adds; adding the food again replaces its amount in its place.
    find<QLineEdit>(QStringLiteral("amount_entry"))->setText(QStringLiteral(" 25 "));
    dialogs_->clear();
    // Adds the flour of picker row 0, which is still selected. The blanks around the 25 are
    // ignored.
    QTest::keyClick(&app, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(dialogs_->shown.empty());
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("10"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("1e2"));
    // Flour was added first with 25 and then again with 1e2, which is 100. It keeps the first
    // place, and the total is 100 + 10 = 110.
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("小麦粉"), QStringLiteral("黄油")}));
    EXPECT_EQ(column_texts(lines_view(), 2), (QStringList{QStringLiteral("100.0"), QStringLiteral("10.0")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("110.0"));
    // The line's nutrients follow the new amount; its ingredient copy stays.
    EXPECT_EQ(number_text(draft().lines()[0].result.value(QStringLiteral("蛋白质"))), QStringLiteral("12.4"));
    // The raw fields are the ingredient's own values and do not scale with the amount, unlike the
    // result above.
    EXPECT_EQ(field_text(*draft().lines()[0].raw.find(QStringLiteral("能量(kJ)"))), QStringLiteral("100"));
    // The limit itself is accepted.
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("100000"));
    // Butter was in the formula with 10 g, so the accepted 100000 replaces it and no third line
    // appears.
    EXPECT_EQ(column_texts(lines_view(), 2),
              (QStringList{QStringLiteral("100.0"), QStringLiteral("100000.0")}));
}

// The search text is taken as a regular expression once typing has paused for 300 ms. The waits of
// 450 ms leave a margin above that pause.
TEST_F(WorkbenchTest, FilterRunsOnce300msAfterTypingAndAnInvalidExpressionFindsOnlyItsOwnText) {
    open_workbench(sample_ingredient_file() +
                   QByteArrayLiteral("小米\t中国\t示例数据\t谷物\t0\t1\t1\t0\t1\t0\t0\r\n"));
    ASSERT_EQ(picker()->model()->rowCount(), 5);
    // The filter resets the picker's model when it runs, so the number of resets is the number of
    // runs.
    QSignalSpy resets(picker()->model(), &QAbstractItemModel::modelReset);
    // type_text is used because QTest::keyClicks sends Latin-1 characters only. Two characters
    // mean two changes of the text, which must lead to one run.
    type_text(find<QLineEdit>(QStringLiteral("formula_search_entry")), QStringLiteral("小麦"));
    // Nothing happens until the pause.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(picker()->model()->rowCount(), 5);
    settle(450);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(column_texts(picker(), 0), QStringList{QStringLiteral("小麦粉")});

    find<QLineEdit>(QStringLiteral("formula_search_entry"))->clear();
    type_text(find<QLineEdit>(QStringLiteral("formula_search_entry")), QStringLiteral("米|盐"));
    settle(450);
    // The bar means "or": salt matches the second part and millet the first, while flour, sugar
    // and butter match neither.
    EXPECT_EQ(column_texts(picker(), 0), (QStringList{QStringLiteral("食盐"), QStringLiteral("小米")}));
    // "米|盐(" is no valid expression, and no name holds it as it is.
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("formula_search_entry")), QStringLiteral("("));
    // The bracket was added to the text already in the field, so the search is now for the three
    // earlier characters and the bracket.
    settle(450);
    EXPECT_EQ(picker()->model()->rowCount(), 0);
    EXPECT_TRUE(dialogs_->shown.empty());

    // Returning to the tab clears the search text and shows every row.
    find<QTabWidget>(QStringLiteral("notebook"))->setCurrentIndex(0);
    // The page was left first, because choosing the page that is already current would change
    // nothing and so trigger nothing.
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("formula_page")));
    settle(450);
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("formula_search_entry"))->text().isEmpty());
    EXPECT_EQ(picker()->model()->rowCount(), 5);
}

// Delete reaches the lines both from the table and through the button, and the totals, numbering
// and nutrition table have to follow.
TEST_F(WorkbenchTest, DeleteKeyInTheTableDeletesTheSelectedLinesOnce) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("50"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("20"));
    // Adding has marked the draft unsaved; it is set to saved so that the check further down shows
    // what deleting does.
    draft().set_saved(true);
    click_row(lines_view(), 0);
    lines_view()->setFocus();
    dialogs_->clear();
    QTest::keyClick(lines_view(), Qt::Key_Delete);
    // This is the proof of "once": the redraw after a deletion drops the selection, so a second
    // handling of the same key would find nothing selected and show the warning.
    EXPECT_TRUE(dialogs_->shown.empty());
    EXPECT_EQ(column_texts(lines_view(), 1), (QStringList{QStringLiteral("黄油"), QStringLiteral("白砂糖")}));
    // The numbers are counted anew from 1; the total is 50 + 20 = 70.
    EXPECT_EQ(column_texts(lines_view(), 0), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("70.0"));
    EXPECT_FALSE(draft().saved());

    // Two rows with Ctrl, then the button; nothing selected: a warning.
    click_row(lines_view(), 0);
    click_row(lines_view(), 1, Qt::ControlModifier);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("delete_line_button")), Qt::LeftButton);
    // Both lines go in one step. With none left the totals return to "0" and the nutrition table
    // is empty.
    EXPECT_EQ(lines_view()->model()->rowCount(), 0);
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("0"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("0"));
    EXPECT_TRUE(nutrition_rows().isEmpty());
    QTest::keyClick(lines_view(), Qt::Key_Delete);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请先选中要删除的配料行"));
}

// The picker has no deletion of its own: the key must take away a line of the formula and never a
// food of the ingredient table.
TEST_F(WorkbenchTest, DeleteKeyWithTheFocusInThePickerDeletesTheSelectedLineOnce) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    add_by_double_click(QStringLiteral("黄油"), QStringLiteral("50"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("20"));
    draft().set_saved(true);
    click_row(lines_view(), 1);
    // Clicking in the picker selects a food there but must leave butter, the second line, selected
    // in the other table.
    click_row(picker(), picker_row_of(QStringLiteral("食盐")));
    picker()->setFocus();
    ASSERT_TRUE(picker()->hasFocus());
    dialogs_->clear();
    QTest::keyClick(picker(), Qt::Key_Delete);
    // The window's Delete acts on the formula tab: the selected formula
    // line goes, once and without a message; the picker keeps its rows.
    EXPECT_TRUE(dialogs_->shown.empty());
    EXPECT_EQ(column_texts(lines_view(), 1),
              (QStringList{QStringLiteral("小麦粉"), QStringLiteral("白砂糖")}));
    // 100 + 20, with the 50 g of butter gone.
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("120.0"));
    EXPECT_FALSE(draft().saved());
    EXPECT_EQ(picker()->model()->rowCount(), 4);
    // The repository is checked as well, since the picker could show four rows while the table
    // behind it had changed.
    EXPECT_EQ(repository().table().rows.size(), 4u);
}

// Adding through the window replaces the amount of a food already there, so two lines of one name
// have to be put into the draft directly.
TEST_F(WorkbenchTest, TwoLinesOfOneNameDeleteBothAndEditTheFirst) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("100"));
    // As after an import: the same food twice.
    FormulaLine second = draft().lines()[0];
    second.amount = Number::of_double(30.0);
    append_line(draft(), second);
    // The line was appended past the window's own path, so the totals are brought up to date by
    // hand.
    draft().update_totals();
    click_row(lines_view(), 1);
    dialogs_->handlers.push_back([](QDialog* d) {
        auto* entry = d->findChild<QLineEdit*>(QStringLiteral("amount_dialog_entry"));
        EXPECT_EQ(entry->text(), QStringLiteral("100.0"));  // the first line's amount
        entry->setText(QStringLiteral("80"));
        QTest::keyClick(entry, Qt::Key_Return);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("edit_amount_button")), Qt::LeftButton);
    // The second row was selected, yet the first changed from 100 to 80 and the second kept its
    // 30: the edit finds its line by the food's name.
    EXPECT_EQ(column_texts(lines_view(), 2), (QStringList{QStringLiteral("80.0"), QStringLiteral("30.0")}));
    click_row(lines_view(), 0);
    click_row(lines_view(), 1, Qt::ControlModifier);
    workbench().delete_formula_ingredient();
    EXPECT_TRUE(draft().lines().empty());
}

// The dialog stays open on a refused amount and reports it in a line of its own, without a message
// box. The range is the one that adding uses: above 0 and up to 100000.
TEST_F(WorkbenchTest, AmountDialogRefusesWithItsErrorLineAndAcceptsUpTo100000) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
    draft().set_saved(true);
    dialogs_->clear();
    // Several selected rows, or none: a hint.
    lines_view()->clearSelection();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("edit_amount_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请先选择一个食材"));

    QStringList errors;
    bool stayed_open = true;
    // The lambda runs inside the double-click further down, while the local variables it captures
    // by reference still exist.
    dialogs_->handlers.push_back([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("✏️ 修改用量"));
        EXPECT_EQ(d->size(), QSize(400, 220));
        auto* entry = d->findChild<QLineEdit*>(QStringLiteral("amount_dialog_entry"));
        auto* error = d->findChild<QLabel*>(QStringLiteral("amount_dialog_error"));
        auto* confirm = d->findChild<QPushButton*>(QStringLiteral("amount_dialog_confirm"));
        EXPECT_EQ(entry->text(), QStringLiteral("200.0"));
        // The old amount is selected on opening, so the first key typed replaces it.
        EXPECT_EQ(entry->selectedText(), QStringLiteral("200.0"));
        // The order of these texts is the order of the expected messages below; an added text
        // needs its message at the same place.
        for (const char* text : {"", "   ", "abc", "nan", "inf", "0", "-5", "100000.5"}) {
            entry->setText(QString::fromUtf8(text));
            QTest::mouseClick(confirm, Qt::LeftButton);
            errors << error->text();
            // A result of 0 is what a dialog has until it is accepted, so a refused text must
            // leave it visible with that value.
            stayed_open = stayed_open && d->isVisible() && d->result() == 0;
        }
        // Typing empties the error line.
        QTest::keyClick(entry, Qt::Key_1);
        EXPECT_TRUE(error->text().isEmpty());
        entry->setText(QStringLiteral("100000"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        return d->result();
    });
    double_click_row(lines_view(), 0);
    // Collected in a flag over all eight texts and checked here, after the dialog has closed.
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(errors,
              (QStringList{
                  QStringLiteral("⚠️ 用量不能为空"), QStringLiteral("⚠️ 用量不能为空"),
                  QStringLiteral("⚠️ 请输入有效的数字"),
                  QStringLiteral("⚠️ 请输入有效的数字"),
                  QStringLiteral("⚠️ 请输入有效的数字"),
                  QStringLiteral("⚠️ 用量必须大于0"), QStringLiteral("⚠️ 用量必须大于0"),
                  QStringLiteral("⚠️ 用量不能超过100000g")}));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已将 小麦粉 的用量修改为 100000.0g"));
    EXPECT_EQ(column_texts(lines_view(), 2), QStringList{QStringLiteral("100000.0")});
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("100000.0"));
    EXPECT_FALSE(draft().saved());

    // 1e3 is 1000.0; cancel changes nothing. The redraw dropped the selection.
    click_row(lines_view(), 0);
    dialogs_->handlers.push_back([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("amount_dialog_entry"))->setText(QStringLiteral("1e3"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("amount_dialog_confirm")),
                          Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(find<QPushButton>(QStringLiteral("edit_amount_button")), Qt::LeftButton);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("已将 小麦粉 的用量修改为 1000.0g"));
    // A valid 5 is entered before cancelling, so the 1000.0 that remains shows that cancel
    // discards the text and not that the text was refused.
    dialogs_->handlers.push_back([](QDialog* d) {
        d->findChild<QLineEdit*>(QStringLiteral("amount_dialog_entry"))->setText(QStringLiteral("5"));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("amount_dialog_cancel")), Qt::LeftButton);
        return d->result();
    });
    click_row(lines_view(), 0);
    dialogs_->clear();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("edit_amount_button")), Qt::LeftButton);
    // Only the amount dialog itself is recorded; a success message would make it two.
    EXPECT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(column_texts(lines_view(), 2), QStringList{QStringLiteral("1000.0")});
}

// Three stages are tested in turn: the filter on each key, the limit by the input total, and the
// limit of 100 g of nutrients per 100 g of output. Enter or loss of focus starts the last two.
TEST_F(WorkbenchTest, OutputWeightIsFilteredValidatedAndCheckedPer100g) {
    open_workbench(file_with_test_flour());
    QLineEdit* out = find<QLineEdit>(QStringLiteral("total_output_entry"));
    create_formula(QStringLiteral("配方A"));
    // Keystrokes: "0" cannot start the text, signs and a second "." cannot
    // be typed.
    out->clear();
    QTest::keyClicks(out, QStringLiteral("0"));
    EXPECT_EQ(out->text(), QString());
    QTest::keyClicks(out, QStringLiteral("-12.5.3"));
    // The sign and the second point are dropped and the digits around them stay: "-12.5.3" becomes
    // 12.53.
    EXPECT_EQ(out->text(), QStringLiteral("12.53"));
    out->clear();
    QTest::keyClicks(out, QStringLiteral(".5"));
    EXPECT_EQ(out->text(), QStringLiteral(".5"));
    // Without lines: above the input total of 0.0.
    dialogs_->clear();
    QTest::keyClick(out, Qt::Key_Return);
    // 0.5 g is more than an input of 0.0 g, so it is refused and the field goes back to the input
    // total.
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("输入错误"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("产出总量不能大于投料总量 (0.0g)"));
    EXPECT_EQ(out->text(), QStringLiteral("0.0"));
    // The program's text "0.0" is one the filter refuses; the keys after it
    // are still filtered.
    QTest::keyClicks(out, QStringLiteral("-x."));
    EXPECT_EQ(out->text(), QStringLiteral("0.0"));

    add_by_double_click(QStringLiteral("测试粉"), QStringLiteral("100"));
    EXPECT_EQ(out->text(), QStringLiteral("100.0"));
    dialogs_->clear();
    type_output_weight(QStringLiteral("400"));
    // The comparison with the input total is the check that answers here: 400 g cannot come out of
    // 100 g.
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("产出总量不能大于投料总量 (100.0g)"));
    EXPECT_EQ(out->text(), QStringLiteral("100.0"));

    // 95 g passes (sum 94.7), 85 g fails with the sum 105.9.
    draft().set_saved(true);
    dialogs_->clear();
    type_output_weight(QStringLiteral("95"));
    EXPECT_TRUE(dialogs_->shown.empty());
    EXPECT_EQ(out->text(), QStringLiteral("95"));
    EXPECT_FALSE(draft().saved());
    // 10 g of protein in 95 g of output is 10.5 g per 100 g.
    EXPECT_EQ(nutrition_rows().value(1), QStringLiteral("蛋白质|10.5g|18%"));

    // A second validation while the error box is open does nothing.
    int nested = 0;
    dialogs_->on_shown = [&](const ScriptedDialogs::Shown&) {
        // Presses Enter again from within the error box, as a focus change could. The counter
        // limits it to the first box, so that a failure would not open boxes without end.
        if (nested++ == 0) QTest::keyClick(out, Qt::Key_Return);
    };
    type_output_weight(QStringLiteral("85"));
    // The callback refers to local variables and must not stay behind for later dialogs.
    dialogs_->on_shown = nullptr;
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("营养成分超限"));
    // 90 / 85 × 100 is 105.9. The sodium term adds nothing, as the test food has none.
    EXPECT_EQ(
        dialogs_->last().text,
        QStringLiteral(
            "每100克中营养成分总和（蛋白质+脂肪+碳水化合物+round(钠/1000,0)）为 105.9g，已超过100g限值！"
            "\n\n系统将自动将产出总量重置为投料总量。"));
    EXPECT_EQ(out->text(), QStringLiteral("100.0"));
    EXPECT_EQ(nutrition_rows().value(1), QStringLiteral("蛋白质|10.0g|17%"));

    // "0." leaves as the input total; leaving the field unchanged still
    // marks the formula unsaved.
    type_output_weight(QStringLiteral("."));
    // A point alone may be typed, as the start of ".5", but it is no weight when Enter comes, so
    // the input total takes its place.
    EXPECT_EQ(out->text(), QStringLiteral("100.0"));
    // setText passes by the key filter, which would refuse a leading 0; this is how the field
    // comes to hold "0.".
    out->setText(QStringLiteral("0"));
    QTest::keyClicks(out, QStringLiteral("."));
    EXPECT_EQ(out->text(), QStringLiteral("0."));
    draft().set_saved(true);
    QTest::keyClick(out, Qt::Key_Return);
    EXPECT_EQ(out->text(), QStringLiteral("100.0"));
    EXPECT_FALSE(draft().saved());

    // The focus leaving the field validates it too, but not the field's
    // own context menu opening over it (to paste into the emptied field).
    type_output_weight(QStringLiteral("92"));
    out->setFocus();
    out->clear();
    // Sent by hand with the reason Qt gives for a popup, so no real menu has to open. The emptied
    // field must stay empty.
    QFocusEvent to_menu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(out, &to_menu);
    EXPECT_EQ(out->text(), QString());
    out->setText(QStringLiteral("150"));
    dialogs_->clear();
    // A real change of focus. The 150 exceeds the input of 100 g, so the message shows that the
    // field was validated.
    find<QLineEdit>(QStringLiteral("amount_entry"))->setFocus();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("产出总量不能大于投料总量 (100.0g)"));
}

// When lines change, the redraw keeps the difference between input and output rather than the
// output itself, and then applies the 100 g check to the new values.
TEST_F(WorkbenchTest, RedrawKeepsTheLossAndAppliesThe100gCheck) {
    open_workbench(file_with_test_flour());
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("300"));
    type_output_weight(QStringLiteral("260"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("50"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("350.0"));
    // The loss is 300 - 260 = 40 g, so an input of 350 g gives an output of 310 g.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("310.0"));
    // Deleting the 300 g line leaves 50 g with a loss of 40 g. The focus
    // leaving the output-weight field for the error box validates nothing.
    click_row(lines_view(), 0);
    dialogs_->clear();
    // Imitates the focus moving to the error box. Validating at that moment would open a second
    // box, which the count below would show.
    dialogs_->on_shown = [&](const ScriptedDialogs::Shown&) {
        QFocusEvent to_box(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(find<QLineEdit>(QStringLiteral("total_output_entry")), &to_box);
    };
    workbench().delete_formula_ingredient();
    dialogs_->on_shown = nullptr;
    EXPECT_EQ(dialogs_->shown.size(), 1u)
        << dialogs_->shown.back().title.toStdString() << " " << dialogs_->shown.back().text.toStdString();
    EXPECT_EQ(find<QLabel>(QStringLiteral("total_input_label"))->text(), QStringLiteral("50.0"));
    // The output would be 10 g: 50 g of sugar in 10 g of output is 500 g
    // per 100 g, so the redraw's check resets the output to the input.
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("营养成分超限"));
    EXPECT_TRUE(dialogs_->last().text.contains(QStringLiteral("为 500.0g，")));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(), QStringLiteral("50.0"));
    // With the output reset to 50 g the formula is pure sugar again: 100 g of carbohydrate at 17
    // kJ per gram.
    EXPECT_EQ(nutrition_rows().value(0), QStringLiteral("能量|1700kJ|20%"));
}

// The new file has one row and one column in place of four rows and many columns, so a view that
// held on to the old size would ask for cells that are gone.
TEST_F(WorkbenchTest, TabSwitchAfterTheFileChangedShowsTheNewTableEverywhere) {
    open_workbench();
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    settle(50);
    // The file loses rows behind the program's back; the switch re-reads it.
    write_file(QStringLiteral("swyycf.txt"), QByteArrayLiteral("食物名称\r\n甲\r\n"));
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("formula_page")));
    settle(50);
    // Arriving on the formula page is enough for the picker to show the file's new content.
    EXPECT_EQ(column_texts(picker(), 0), QStringList{QStringLiteral("甲")});
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    find<QTableView>(QStringLiteral("ingredient_tree"))->grab();  // paints every shown row
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0),
              QStringList{QStringLiteral("甲")});
    // The file no longer has a second column; its cell must come out empty.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 1), QStringList{QString()});
}

// The input total is shown whole at every length, and the output weight's
// caption stays behind it: at its distance where the pane has room, and
// never over it on the smallest screen.
TEST_F(WorkbenchTest, TheInputTotalIsShownWholeWithTheOutputCaptionBehindIt) {
    open_workbench(file_with_test_flour());
    create_formula(QStringLiteral("配方A"));
    auto* total = find<QLabel>(QStringLiteral("total_input_label"));
    QLabel* caption = nullptr;
    // The caption is looked up by its text among the labels beside the total, so a changed wording
    // makes the assertion below fail.
    for (QLabel* l : total->parentWidget()->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("产出总量:")) caption = l;
    ASSERT_NE(caption, nullptr);
    // From the right edge of the total to the left edge of the caption; zero or less would mean
    // that they touch or overlap.
    auto gap = [&] { return caption->x() - (total->x() + total->width()); };
    // The fractions .125 and .0625 are exact in binary, so the sums print without rounding: 5 +
    // 99990.125 = 99995.125, then + 0.0625 = 99995.1875. The last step lowers the flour from 5 to
    // 1, which takes off 4.
    const struct {
        const char* food;
        const char* amount;
        const char* shown;
    } steps[] = {
        {"小麦粉", "5", "5.0"},
        {"白砂糖", "99990.125", "99995.125"},
        {"测试粉", "0.0625", "99995.1875"},
        {"小麦粉", "1", "99991.1875"},
    };
    for (const QSize window : {QSize(1920, 1080), QSize(1366, 768)}) {
        app_->resize(window);
        QApplication::processEvents();
        // Measured before the first line is added, as the distance that the wide window must keep
        // for every length of the total.
        const int empty_gap = gap();
        for (const auto& step : steps) {
            add_by_double_click(QString::fromUtf8(step.food), QString::fromUtf8(step.amount));
            QApplication::processEvents();
            EXPECT_EQ(total->text(), QString::fromUtf8(step.shown));
            // The label's inner width must hold the whole text in its current font; otherwise
            // digits would be cut off.
            EXPECT_GE(total->contentsRect().width(), total->fontMetrics().horizontalAdvance(total->text()))
                << window.width() << " " << step.shown;
            EXPECT_GT(gap(), 0) << window.width() << " " << step.shown;
            if (window.width() == 1920) {
                EXPECT_EQ(gap(), empty_gap) << step.shown;
            }
        }
        // Empties the formula so that the same steps give the same totals at the next window size.
        draft().start_new(QStringLiteral("配方A"));
    }
}

// The amount dialog and the label preview stand centred over the main
// window: its position plus half the difference of the sizes.
TEST_F(WorkbenchTest, ItsDialogsStandCentredOverTheMainWindow) {
    MainWindow& app = open_workbench();
    // Away from the corner of the screen, so that a dialog placed without regard to the window's
    // position would be noticed.
    app.move(40, 30);
    QApplication::processEvents();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("200"));
    const struct {
        const char* button;
        const char* dialog;
    } cases[] = {{"edit_amount_button", "amount_dialog"}, {"label_preview_button", "label_preview_dialog"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Selected anew in each round, because the amount dialog needs exactly one selected line.
        click_row(lines_view(), 0);
        QPoint pos, expected;
        dialogs_->handlers.push_back([&](QDialog* d) {
            EXPECT_EQ(d->objectName(), QString::fromLatin1(c.dialog));
            pos = d->pos();
            // Computed inside the handler, where the dialog and its size exist. The halves are
            // whole numbers: a difference of 5 shifts by 2.
            expected =
                QPoint(app.x() + (app.width() - d->width()) / 2, app.y() + (app.height() - d->height()) / 2);
            // Closes the dialog without accepting it, so the formula stays as it is for the next
            // case.
            return static_cast<int>(QDialog::Rejected);
        });
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(c.button)), Qt::LeftButton);
        // A handler that is used up proves that the dialog opened. Had it not, both points would
        // still be (0, 0) and the comparison would pass.
        EXPECT_TRUE(dialogs_->handlers.empty());
        EXPECT_EQ(pos, expected);
    }
}
