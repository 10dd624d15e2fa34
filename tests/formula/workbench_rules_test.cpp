#include <gtest/gtest.h>

#include "common/number_text.h"
#include "formula/picker_name_index.h"
#include "formula/workbench_rules.h"

using namespace heheng;

namespace {

struct KeystrokeCase {
    const char* text;
    bool accepted;
};

// Text is judged as a possibly unfinished entry, so a lone or trailing point passes: "0." is
// accepted while "0" is refused as not positive. The trailing point excuses nothing before it, so
// ".5." and "1a." fail.
TEST(OutputWeightKeystrokes, AcceptsOnlyPositiveDecimalsWhileTyping) {
    const KeystrokeCase cases[] = {
        {"", true},     {".", true},     {"12.", true},     {"0.", true},    {".5", true},
        {"12", true},   {"12.5", true},  {"00.5", true},    {"301.5", true}, {"0", false},
        {"00", false},  {"0.0", false},  {"12.5.3", false}, {"..", false},   {".5.", false},
        {"-3", false},  {"+3", false},   {" 1", false},     {"1 ", false},   {"1a", false},
        {"1a.", false}, {"abc.", false}, {"1e3", false},    {"１２", false}, {"nan", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accepts_output_weight_text(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

struct TotalsCase {
    const char* old_input;
    const char* old_output;
    Number new_input;
    const char* input_text;
    const char* output_text;
};

// The loss is old input minus old output, and the new output is the new input minus that loss: 300
// - 260 = 40, so 350 gives 310. With 100 and 500 the loss is -400, and 150 + 400 = 550 is cut to
// 150.
TEST(RedrawTotals, OutputFollowsTheInputAndKeepsTheProcessLoss) {
    const TotalsCase cases[] = {
        // 300/260 plus a 50 g line, then minus a 200 g line.
        {"300.0", "260.0", Number::of_double(350.0), "350.0", "310.0"},
        {"350.0", "310.0", Number::of_double(150.0), "150.0", "110.0"},
        // The loss is larger than the new input: 0, which becomes the input.
        {"100.0", "30.0", Number::of_double(50.0), "50.0", "50.0"},
        // Above the new input: bounded by it.
        {"100.0", "500", Number::of_double(150.0), "150.0", "150.0"},
        // No lines left.
        {"301.5", "260.0", Number::of_int(0), "0", "0"},
        {"0", "0", Number::of_int(0), "0", "0"},
        // The first line: output empty, ".", "0" or unreadable counts 0.
        {"0", "", Number::of_double(100.0), "100.0", "100.0"},
        {"0", ".", Number::of_double(100.0), "100.0", "100.0"},
        {"0", "0", Number::of_double(100.0), "100.0", "100.0"},
        {"0", "abc", Number::of_double(100.0), "100.0", "100.0"},
        // Load: both totals set first, nothing moves.
        {"301.5", "260.0", Number::of_double(301.5), "301.5", "260.0"},
    };
    for (const auto& c : cases) {
        const RedrawTotals t =
            redraw_totals(QString::fromUtf8(c.old_input), QString::fromUtf8(c.old_output), c.new_input);
        // Comparing texts also fixes the number's form: 350.0 keeps its decimal, while the integer
        // zero prints as "0".
        EXPECT_EQ(number_text(t.input), QString::fromUtf8(c.input_text))
            << c.old_input << " " << c.old_output;
        EXPECT_EQ(number_text(t.output), QString::fromUtf8(c.output_text))
            << c.old_input << " " << c.old_output;
    }
}

TEST(NutrientSumPer100g, FailsAbove100GramsWithSodiumRoundedToWholeGrams) {
    // One line of 100 g with 10 g protein, 30 g fat and 50 g carbohydrate.
    Per100gPlausibility r = check_100g_plausibility(10.0, 30.0, 50.0, 0, 100.0, 95.0);
    // The 90 g of nutrients are spread over the last argument, the output weight: 90 * 100 / 95 =
    // 94.7 passes, and 90 * 100 / 85 = 105.9 fails.
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(fixed_text(r.sum, 1), QStringLiteral("94.7"));
    r = check_100g_plausibility(10.0, 30.0, 50.0, 0, 100.0, 85.0);
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(plausibility_title(), QStringLiteral("营养成分超限"));
    EXPECT_EQ(
        plausibility_message(r.sum),
        QStringLiteral(
            "每100克中营养成分总和（蛋白质+脂肪+碳水化合物+round(钠/1000,0)）为 105.9g，已超过100g限值！"
            "\n\n系统将自动将产出总量重置为投料总量。"));
    // Exactly 100 passes.
    EXPECT_TRUE(check_100g_plausibility(60.0, 40.0, 0, 0, 100.0, 100.0).passed);
    // Sodium per 100 g: 500 mg adds 0, 1500 and 2500 mg add 2, 2501 mg adds 3.
    const struct {
        double sodium_mg;
        double grams;
    } sodium[] = {{500, 0}, {1500, 2}, {2500, 2}, {2501, 3}};
    // Halves round to the even gram: 0.5 gives 0, while 1.5 and 2.5 both give 2. Rounding halves
    // up would break the first and third cases.
    for (const auto& s : sodium)
        EXPECT_EQ(check_100g_plausibility(0, 0, 0, s.sodium_mg, 100.0, 100.0).sum, s.grams) << s.sodium_mg;
    // 99 g plus 2 g from the rounded sodium makes 101.
    EXPECT_FALSE(check_100g_plausibility(99.0, 0, 0, 1500, 100.0, 100.0).passed);
}

// The expected row numbers are positions in this list, so inserting or reordering names shifts
// them. The nameless record is row 8.
IngredientTable picker_table() {
    IngredientTable t = IngredientTable::empty_with_columns();
    for (const char* name : {"小米", "大米粥", "ABC", "abc", "aXc", "面粉", "İSTANBUL", "ΣOFÍA 𐐀"}) {
        IngredientRecord r;
        r.set(QStringLiteral("食物名称"), QString::fromUtf8(name));
        t.append(r);
    }
    t.append(IngredientRecord());  // a missing name
    return t;
}

// A food name typed as it is finds that food, whatever characters with a
// meaning in regular expressions it holds; a text that is no valid
// expression is searched as it is.
TEST(PickerFilter, TheTextAsItIsMatchesBesidesTheExpression) {
    IngredientTable t = IngredientTable::empty_with_columns();
    for (const char* name : {"猪肉(瘦)", "猪肉", "牛肉(肥瘦)", "C++面包", "Cxx面包", "维生素C?", "a.c", "abc",
                             "[特级]茶", "特茶", "100%果汁", "鸡蛋|鸭蛋", "鸡蛋"}) {
        IngredientRecord r;
        r.set(QStringLiteral("食物名称"), QString::fromUtf8(name));
        t.append(r);
    }
    const struct {
        const char* search;
        std::vector<int> rows;
    } cases[] = {
        {"猪肉(瘦)", {0}},  // "(瘦)" as a group would also take 猪肉瘦, of which there is none
        {"(瘦)", {0, 2}},   // literally in 猪肉(瘦); as a group in 牛肉(肥瘦)
        {"(", {0, 2}},      // no valid expression: as it is only
        {"(瘦", {0}},
        {"c++", {3, 4, 5, 6, 7}},  // as an expression (a possessive c+) every name with a c
        {"维生素c?", {5}},         // the literal text and the expression "维生素" + optional c
        {"a.c", {6, 7}},           // literal a.c, and abc through "."
        {"[特级]", {8, 9}},        // the literal brackets, and 特 of 特茶 through the class
        {"[特级]茶", {8, 9}},
        {"[特级", {8}},  // no valid expression
        {"100%", {10}},
        {"鸡蛋|鸭蛋", {11, 12}},  // both alternatives, and the literal text
        {"\\", {}},               // a backslash pattern with no match either way
    };
    PickerNameIndex index;
    index.rebuild(t);
    for (const auto& c : cases) EXPECT_EQ(index.filter(QString::fromUtf8(c.search)), c.rows) << c.search;
}

TEST(PickerFilter, LowerCasedRegularExpressionAnywhereInTheName) {
    const IngredientTable t = picker_table();
    const struct {
        const char* search;
        std::vector<int> rows;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"   ", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Letters of other scripts lower-case as well.
        {"i̇stanbul", {6}},
        {"σofía", {7}},
        {"𐐨", {7}},
        {"米", {0, 1}},
        {" 米 ", {0, 1}},
        {"ABC", {2, 3}},
        {"a.c", {2, 3, 4}},
        {"^大|粉$", {1, 5}},
        {"(", {}},
        {"nan", {}},
        {"a", {2, 3, 4, 6, 7}},
        {"x", {4}},
    };
    PickerNameIndex index;
    EXPECT_FALSE(index.built_for(t));
    index.rebuild(t);
    EXPECT_TRUE(index.built_for(t));
    for (const auto& c : cases) EXPECT_EQ(index.filter(QString::fromUtf8(c.search)), c.rows) << c.search;
    // Another table, or another row count, needs a rebuild.
    IngredientTable other = t;
    EXPECT_FALSE(index.built_for(other));
    IngredientTable longer = t;
    longer.append(IngredientRecord());
    EXPECT_FALSE(index.built_for(longer));
}

}  // namespace
