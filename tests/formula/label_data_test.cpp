/*
 * Checks what the label takes straight from the formula's lines: the foods in descending order
 * with their summed amounts, the hint about that order, and the nutrients whose data are missing.
 * The first two tests pass lines through statement_foods and compare names, amounts and the mark
 * for small foods. The last one damages single fields of the records and follows each gap to the
 * flagged table rows and the note that names the food.
 */
#include <gtest/gtest.h>

#include "formula/formula_fixtures.h"
#include "formula/label_data.h"
#include "formula/nutrition_table.h"
#include "users/test_print.h"

using namespace heheng;

namespace {

// A line of a food without nutrients (the statement reads names and amounts only).
FormulaLine food(const char* name, double amount) {
    return make_line(QString::fromUtf8(name), {"0", "0", "0", "0", "0", "0"}, amount);
}

// The foods as "name amount" with a trailing "≤2%" for the small ones.
QStringList described(const std::vector<StatementFood>& foods) {
    QStringList out;
    // QString::number writes up to six significant digits and no trailing zeros, so 200.0 reads
    // 200 and 1.5 stays 1.5 in the expected texts.
    for (const StatementFood& f : foods)
        out << f.name + QLatin1Char(' ') + QString::number(f.amount) +
                   (f.small ? QStringLiteral(" ≤2%") : QString());
    return out;
}

TEST(IngredientStatement, FoodsInDescendingOrderOfTheirSummedAmounts) {
    struct Case {
        const char* what;
        std::vector<FormulaLine> lines;
        const char* statement;
        std::initializer_list<const char*> foods;
    };
    // A food is small when it has at most 2 % of the summed amounts: 2 of 95.5 + 2 + 2.5 = 100 is,
    // 2.5 is not. Summing comes before sorting, so two lines of 10 make 糖 20 and put it ahead of
    // 面粉 at 15. 乙 and 丙 tie at 20 and keep the order of their lines.
    const Case cases[] = {
        {"worked example, salt under 2 %",
         worked_example_lines(),
         "配料：小麦粉、黄油、白砂糖、食盐",
         {"小麦粉 200", "黄油 60", "白砂糖 40", "食盐 1.5 ≤2%"}},
        {"descending, whatever the line order",
         {food("水", 10), food("面粉", 60), food("糖", 30)},
         "配料：面粉、糖、水",
         {"面粉 60", "糖 30", "水 10"}},
        {"equal amounts keep the formula's order",
         {food("乙", 20), food("甲", 50), food("丙", 20), food("丁", 10)},
         "配料：甲、乙、丙、丁",
         {"甲 50", "乙 20", "丙 20", "丁 10"}},
        {"the same food on two lines adds up and is named once",
         {food("糖", 10), food("面粉", 15), food("糖", 10)},
         "配料：糖、面粉",
         {"糖 20", "面粉 15"}},
        {"exactly 2 % is small, a little more is not",
         {food("面粉", 95.5), food("盐", 2), food("酵母", 2.5)},
         "配料：面粉、酵母、盐",
         {"面粉 95.5", "酵母 2.5", "盐 2 ≤2%"}},
        {"one food", {food("小麦粉", 100)}, "配料：小麦粉", {"小麦粉 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ingredient_statement(c.lines), QString::fromUtf8(c.statement));
        EXPECT_EQ(described(statement_foods(c.lines)), texts(c.foods));
    }
}

// The sentence on small foods depends on there being one. 食盐 has 1.5 of 301.5, about 0.5 %, and is
// named; with 60 and 40 the sentence is dropped and the rest of the hint stays.
TEST(IngredientStatement, HintNamesTheFoodsOfAtMostTwoPercent) {
    EXPECT_EQ(
        statement_order_hint(statement_foods(worked_example_lines())),
        QStringLiteral("配料按用量递减排列，同一配料的用量已合并。用量不超过 2% 的配料（食盐）"
                       "可不按递减顺序排列，这里也按递减排列。可直接修改配料表；勾选“保存修改后的配料表”"
                       "后，修改随此配方的标签设置保存。"));
    EXPECT_EQ(
        statement_order_hint(statement_foods({food("面粉", 60), food("糖", 40)})),
        QStringLiteral("配料按用量递减排列，同一配料的用量已合并。可直接修改配料表；勾选“保存修改后的配料表”"
                       "后，修改随此配方的标签设置保存。"));
}

TEST(MissingLabelData, AFieldThatCountsAsZeroFlagsItsRowAndNamesTheFood) {
    // Rows: 能量, 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠.
    using Flags = std::vector<bool>;
    // The butter of the worked example with its sodium left open. make_line takes plain texts and
    // cannot express an absent field, so the record is made here from optional ones.
    const auto butter = [](const std::optional<QString>& sodium) {
        NutrientFields fields = {QStringLiteral("0.5"), QStringLiteral("81.1"), QStringLiteral("51.4"),
                                 QStringLiteral("0.1"), QStringLiteral("0.1"),  sodium};
        FormulaLine line;
        line.name = QStringLiteral("黄油");
        line.amount = D(60);
        line.raw = make_record(line.name, fields);
        line.result = calculate_nutrients(line.raw, 60);
        return line;
    };
    // An empty text, an absent field and a text that is no number are treated alike, and so are
    // nan and inf: a value must be finite to count.
    const std::vector<std::optional<QString>> unusable = {QString(), QStringLiteral("nan"), std::nullopt,
                                                          QStringLiteral("abc"), QStringLiteral("inf")};
    for (const auto& sodium : unusable) {
        SCOPED_TRACE(sodium ? sodium->toStdString() : "missing");
        std::vector<FormulaLine> lines = worked_example_lines();
        // Index 1 has to be the butter of worked_example_lines(), because the comparison below
        // expects sodium to be the one difference.
        lines[1] = butter(sodium);
        const auto missing = missing_label_data(lines);
        // Only the last row is flagged; energy is not, since sodium does not enter into it.
        EXPECT_EQ(missing_row_flags(missing), (Flags{false, false, false, false, false, false, true}));
        EXPECT_EQ(missing_data_note(missing), QStringLiteral("以下营养素含缺失数据，按 0 计算: 钠（黄油）"));
        // The figures are those of a sodium of 0.
        std::vector<FormulaLine> zero = worked_example_lines();
        zero[1] = butter(QStringLiteral("0"));
        const auto rows = compute_nutrition_table(lines, QStringLiteral("260"));
        const auto zero_rows = compute_nutrition_table(zero, QStringLiteral("260"));
        EXPECT_TRUE(rows == zero_rows);
    }

    // Energy rests on protein, fat and carbohydrate; a food on two lines is
    // named once; an absent column is missing too.
    std::vector<FormulaLine> lines = {
        make_line(QStringLiteral("奶粉"), {"", "20", "12", "38", "38", "nan"}, 30),
        make_line(QStringLiteral("面粉"), {"11", "1.5", "0.2", "", "0.5", "2"}, 100),
        make_line(QStringLiteral("奶粉"), {"", "20", "12", "38", "38", "nan"}, 10),
    };
    FormulaLine oil = make_line(QStringLiteral("油"), {"0", "99", "15", "0", "0", "0"}, 5);
    // The record is replaced after make_line has computed the result. That 油 is then named in each
    // row shows that gaps are found in raw and not in the computed values.
    oil.raw = FieldMap({{QStringLiteral("食物名称"), QStringLiteral("油")}});
    lines.push_back(oil);
    const auto missing = missing_label_data(lines);
    EXPECT_EQ(missing_row_flags(missing), (Flags{true, true, true, true, true, true, true}));
    // Energy names 奶粉 for its protein, 面粉 for its carbohydrate and 油 for having neither. Foods
    // appear in the order of their lines.
    EXPECT_EQ(missing_data_note(missing),
              QStringLiteral(
                  "以下营养素含缺失数据，按 0 计算: 能量（奶粉、面粉、油）；蛋白质（奶粉、油）；脂肪（油）；"
                  "饱和脂肪（油）；碳水化合物（面粉、油）；糖（油）；钠（奶粉、油）"));

    const auto complete = missing_label_data(worked_example_lines());
    EXPECT_TRUE(complete.empty());
    // A list without gaps still gives seven flags, one for each row. The parentheses matter:
    // braces would mean a list of two elements.
    EXPECT_EQ(missing_row_flags(complete), Flags(7, false));
    EXPECT_EQ(missing_data_note(complete), QString());
}

}  // namespace
