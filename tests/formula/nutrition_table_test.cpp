/*
 * Checks the path from formula lines to the rows of the nutrition table, with exact values at each
 * stage. Line results are summed by sum_line_totals, scaled to 100 g of output, rounded, and given
 * an NRV%; compute_nutrition_table runs the whole path, while auto_update_formula_nutrition_table
 * starts from ready totals and an input weight. Sums keep the difference between integer and
 * double, which describe makes visible. Rounding on the line comes before the sum, so how a food
 * is split into lines can change the label.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "formula/formula_fixtures.h"
#include "formula/nutrition_table.h"

using namespace heheng;

namespace {

std::string table_text(const std::vector<NutritionRow>& rows) {
    std::string out;
    for (const NutritionRow& r : rows) out += r.texts().join(QLatin1Char('|')).toStdString() + "\n";
    return out;
}

TEST(NutritionTable, BakeryExamplePer100gOfOutput) {
    const std::vector<FormulaLine> lines = worked_example_lines();
    EXPECT_EQ(describe(total_amount(lines)), "double 301.5");
    // The order is protein, fat, saturated fat, carbohydrate, sugar, sodium, energy. The doubles
    // are written as sums so that they carry the same floating-point error as the code's own
    // addition. The 5460 kJ would give 2100 per 100 g; the table below shows 2098, taken from its
    // rounded nutrients: 9.5 × 17 + 20.0 × 37 + 70.4 × 17 = 2098.3.
    EXPECT_EQ(describe(sum_line_totals(lines)),
              describe(values_of(
                  {D(24.8), D(3.4 + 48.7), D(0.6 + 30.8), D(183.0), D(1.6 + 40.0), I(603), I(5460)})));
    EXPECT_EQ(table_text(compute_nutrition_table(lines, QStringLiteral("260"))),
              "能量|2098kJ|25%\n"
              "蛋白质|9.5g|16%\n"
              "脂肪|20.0g|33%\n"
              "—饱和脂肪|12.1g|61%\n"
              "碳水化合物|70.4g|23%\n"
              "—糖|16.0g|\n"
              "钠|232mg|12%\n");
}

TEST(NutritionTable, OutputWeightThatIsEmptyUnreadableOrNotPositiveIsTheInputTotal) {
    struct Case {
        const char* text;
        double expected;
    };
    // Surrounding spaces and exponents are accepted. "nan" and "inf" read as floating-point words
    // but are no usable weight, so they fall back to the input total like plain garbage.
    const Case cases[] = {
        {"", 301.5},   {"abc", 301.5}, {"0", 301.5},   {"-5", 301.5},  {"0.0", 301.5},   {".", 301.5},
        {"  ", 301.5}, {"nan", 301.5}, {"inf", 301.5}, {"260", 260.0}, {" 260 ", 260.0}, {"2.6e2", 260.0},
    };
    const std::vector<FormulaLine> lines = worked_example_lines();
    const auto per_input = compute_nutrition_table(lines, QStringLiteral("301.5"));
    const auto per_output = compute_nutrition_table(lines, QStringLiteral("260"));
    // If both tables were equal, the comparison in the loop could not tell which weight was used.
    ASSERT_NE(table_text(per_input), table_text(per_output));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(effective_output_weight(text, 301.5), c.expected);
        EXPECT_EQ(table_text(compute_nutrition_table(lines, text)),
                  table_text(c.expected == 260.0 ? per_output : per_input));
    }
    EXPECT_EQ(table_text(per_input),
              "能量|1811kJ|22%\n"
              "蛋白质|8.2g|14%\n"
              "脂肪|17.3g|29%\n"
              "—饱和脂肪|10.4g|52%\n"
              "碳水化合物|60.7g|20%\n"
              "—糖|13.8g|\n"
              "钠|200mg|10%\n");
}

TEST(NutritionTable, NoRowsWithoutLinesOrWithoutAPositiveInputTotal) {
    EXPECT_TRUE(compute_nutrition_table({}, QStringLiteral("100")).empty());
    FormulaLine zero = make_line(QStringLiteral("水"), {"0", "0", "0", "0", "0", "0"}, 0);
    // Replaces the amount by an integer zero, so the total is an integer 0 as well.
    zero.amount = I(0);
    EXPECT_TRUE(compute_nutrition_table({zero}, QStringLiteral("100")).empty());
    EXPECT_TRUE(auto_update_formula_nutrition_table(NutrientValues(), -10.0, 100.0).empty());
    // NaN compares false with everything, so a plain "total <= 0" test would let it through.
    EXPECT_TRUE(
        auto_update_formula_nutrition_table(NutrientValues(), std::numeric_limits<double>::quiet_NaN(), 100.0)
            .empty());
}

TEST(NutritionTable, EnergyComesFromTheLabelValues) {
    struct Case {
        Number protein, fat, carbohydrate;
        const char* energy;
    };
    // Protein and carbohydrate count 17 kJ per gram, fat 37. 2.5 g of protein is 42.5 and 0.5 g of
    // fat is 18.5; both ties go to the even number, 42 and 18. 0.5 g each of protein and
    // carbohydrate is exactly 17 kJ, which is still written as "0".
    const Case cases[] = {
        {D(2.5), I(0), I(0), "42kJ"},
        {D(0.5), I(0), D(0.5), "0"},
        {I(0), D(0.5), I(0), "18kJ"},
    };
    for (const Case& c : cases) {
        NutrientValues totals;  // per 100 g of a 100 g formula: the totals are the values
        totals.set(QStringLiteral("蛋白质"), c.protein);
        totals.set(QStringLiteral("脂肪"), c.fat);
        totals.set(QStringLiteral("碳水化合物"), c.carbohydrate);
        totals.set(QStringLiteral("能量"), I(99999));  // summed line energies are not used
        const auto rows = auto_update_formula_nutrition_table(totals, 100.0, 100.0);
        // Stops the test here on a wrong size, since the next lines index into the rows.
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0].item, QStringLiteral("能量"));
        EXPECT_EQ(rows[0].per_100g.toStdString(), c.energy);
    }
}

// T / A * 100 * R in exactly this order: 0.5 g over 150 g with 40 g of output
// is 1.2500000000000002 and rounds to 1.3; T * 100 / A * R or T / O * 100
// would give 1.25 and round to 1.2.
TEST(NutritionTable, Per100gIsEvaluatedInTheGivenOrder) {
    // The third argument is the ratio of input to output, here 3.75. The comparison is exact on
    // purpose: the last digit decides the rounding.
    EXPECT_EQ(per_100g_value(0.5, 150.0, 150.0 / 40.0), 1.2500000000000002);
    NutrientValues totals;
    totals.set(QStringLiteral("蛋白质"), D(0.5));
    const auto rows = auto_update_formula_nutrition_table(totals, 150.0, 40.0);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1].texts(),
              (QStringList{QStringLiteral("蛋白质"), QStringLiteral("1.3g"), QStringLiteral("2%")}));
    // The energy shows the effect too: 1.3 × 17 = 22.1, whereas 1.2 would give 20. The NRV% does
    // not, as both values come to 2%.
    EXPECT_EQ(rows[0].per_100g, QStringLiteral("22kJ"));
}

TEST(NutritionTable, NrvPercentRoundsHalfUp) {
    struct Case {
        Number value;
        const char* reference;
        const char* expected;
    };
    // 60.5 becomes 61 here, while label amounts round ties to even, which would give 60. A
    // reference of "-" and an unreadable one both leave the percentage empty.
    const Case cases[] = {
        {D(12.1), "20", "61%"},  // 60.5
        {I(2098), "8400", "25%"}, {D(70.4), "300", "23%"}, {I(0), "60", "0%"},
        {D(0.2), "60", "0%"},     {D(40.0), "-", ""},      {D(40.0), "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(nrv_percent_text(c.value, parse_nrv_value(QString::fromUtf8(c.reference))).toStdString(),
                  c.expected);
    }
}

TEST(NutritionTable, ZeroLimitsActPerLine) {
    // Ten lines of 100 g with 0.3 g of fat each. Every line falls to 0 before the sum, although 3
    // g of fat are in the formula.
    std::vector<FormulaLine> lines(10,
                                   make_line(QStringLiteral("米"), {"1", "0.3", "0", "1", "0", "0"}, 100));
    EXPECT_EQ(describe(sum_line_totals(lines).value(QStringLiteral("脂肪"))), "int 0");
    EXPECT_EQ(compute_nutrition_table(lines, QString())[2].texts(),
              (QStringList{QStringLiteral("脂肪"), QStringLiteral("0"), QStringLiteral("0%")}));
    // The same fat in one line of 1000 g is above the limit on the line.
    const FormulaLine one = make_line(QStringLiteral("米"), {"1", "0.3", "0", "1", "0", "0"}, 1000);
    EXPECT_EQ(describe(sum_line_totals({one}).value(QStringLiteral("脂肪"))), "double 3.0");
    EXPECT_EQ(compute_nutrition_table({one}, QStringLiteral("500"))[2].per_100g, QStringLiteral("0.6g"));
    // Same food, same total and same output as the single line above, yet 0 instead of 0.6 g,
    // because the limit was applied before adding.
    EXPECT_EQ(compute_nutrition_table(lines, QStringLiteral("500"))[2].per_100g, QStringLiteral("0"));
}

// Floating-point addition depends on its order, so the totals differ in the last digit. Rounding
// removes that again: 0.6 g in 300 g is 0.2 g per 100 g either way. A line value of exactly 0.1 g
// of saturated fat is kept, not taken to 0; without it the sums would be 0.5.
TEST(NutritionTable, LineOrderDecidesTheSumsAndNothingElse) {
    const FormulaLine a = make_line(QStringLiteral("甲"), {"0", "0", "0.1", "0", "0", "0"}, 100);
    const FormulaLine b = make_line(QStringLiteral("乙"), {"0", "0", "0.2", "0", "0", "0"}, 100);
    const FormulaLine c = make_line(QStringLiteral("丙"), {"0", "0", "0.3", "0", "0", "0"}, 100);
    const NutrientValues forward = sum_line_totals({a, b, c});
    const NutrientValues backward = sum_line_totals({c, b, a});
    EXPECT_EQ(describe(forward.value(QStringLiteral("饱和脂肪"))), "double 0.6000000000000001");
    EXPECT_EQ(describe(backward.value(QStringLiteral("饱和脂肪"))), "double 0.6");
    EXPECT_EQ(table_text(compute_nutrition_table({a, b, c}, QString())),
              table_text(compute_nutrition_table({c, b, a}, QString())));
}

TEST(NutritionTable, TotalsStartFromIntegerZeroAndSkipMissingKeys) {
    FormulaLine hand_written;  // loaded from a file: integer amount, only sodium
    hand_written.name = QStringLiteral("手写");
    hand_written.amount = I(50);
    hand_written.result = NutrientValues({{QStringLiteral("钠"), I(7)}});
    const FormulaLine salt = make_line(QStringLiteral("食盐"), {"0", "0", "0", "0", "0", "39311"}, 1.5);
    // Salt gives 39311 × 1.5 / 100 = 589.7, rounded to 590 on its line, plus 7 is 597. Keys absent
    // from the hand-written line count as nothing, and the total stays an integer.
    EXPECT_EQ(describe(sum_line_totals({hand_written, salt})),
              describe(values_of({I(0), I(0), I(0), I(0), I(0), I(597), I(0)})));
    EXPECT_EQ(describe(total_amount({hand_written})), "int 50");
    // One double among the amounts makes the total a double; integers alone keep it an integer.
    EXPECT_EQ(describe(total_amount({hand_written, salt})), "double 51.5");
    EXPECT_EQ(describe(total_amount({})), "int 0");
}

TEST(NutritionTable, IntegerSumsHoldAtTheEndsOfTheRangeInsteadOfWrapping) {
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    struct Case {
        Number a, b;
        const char* sum;
    };
    // Integer sums stop at the nearer end of the range. Opposite extremes cannot overflow and give
    // the exact -1, and a double operand moves the sum to floating point, where the range is no
    // concern.
    const Case cases[] = {
        {I(max), I(1), "int 9223372036854775807"},
        {I(max), I(max), "int 9223372036854775807"},
        {I(min), I(-1), "int -9223372036854775808"},
        {I(min), I(min), "int -9223372036854775808"},
        {I(max), I(min), "int -1"},
        {I(max - 1), I(1), "int 9223372036854775807"},
        {I(5), I(-3), "int 2"},
        {I(max), D(1.0), "double 9.223372036854776e+18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        EXPECT_EQ(describe(add_numbers(c.a, c.b)), c.sum);
        // Swapped operands must give the same result, whichever side holds the extreme value.
        EXPECT_EQ(describe(add_numbers(c.b, c.a)), c.sum);
    }

    // Two lines whose sodium is beyond the integer range on the line: the
    // total stays at the top of the range and the label shows a vast
    // amount, never 0 or a negative one.
    const FormulaLine vast = make_line(QStringLiteral("盐块"), {"0", "0", "0", "0", "0", "1e300"}, 100);
    EXPECT_EQ(describe(vast.result.value(QStringLiteral("钠"))), "int 9223372036854775807");
    const std::vector<FormulaLine> lines = {vast, vast};
    EXPECT_EQ(describe(sum_line_totals(lines).value(QStringLiteral("钠"))), "int 9223372036854775807");
    // The total of about 2^63 mg in 200 g is 2^62 per 100 g. Divided by 2000 and times 100 that is
    // near 2.3e17, printed as the closest double, which explains the odd last digits.
    EXPECT_EQ(compute_nutrition_table(lines, QString())[6].texts(),
              (QStringList{QStringLiteral("钠"), QStringLiteral("4611686018427387904mg"),
                           QStringLiteral("230584300921369408%")}));
    // Integer amounts of a stored formula are summed the same way.
    FormulaLine stored = vast;
    stored.amount = I(max);
    EXPECT_EQ(describe(total_amount({stored, stored})), "int 9223372036854775807");
}

TEST(NutritionTable, ALineAboveTheAmountLimitGivesNoFiguresAndIsNamed) {
    // Takes a Number so that a case can choose an integer or a double amount. The result must be
    // calculated again after the amount is set, because make_line worked it out for 0 g.
    auto salt = [](Number amount) {
        FormulaLine line = make_line(QStringLiteral("食盐"), {"0", "0", "0", "0", "0", "39311"}, 0);
        line.amount = amount;
        line.result = calculate_nutrients(line.raw, amount.value());
        return line;
    };
    auto flour = [](double amount) {
        return make_line(QStringLiteral("小麦粉"), {"12.4", "1.7", "0.3", "71.5", "0.8", "3"}, amount);
    };
    struct Case {
        const char* what;
        std::vector<FormulaLine> lines;
        const char* refused_foods;  // nullptr: the table has its seven rows
    };
    // The limit applies to a line, not to the formula: two lines of exactly 100000 g pass, while
    // 100000.5 g in one line is refused. A food on two refused lines is named once.
    const Case cases[] = {
        {"the limit itself", {salt(D(100000)), flour(100000)}, nullptr},
        {"just above it", {salt(D(100000.5)), flour(200)}, "食盐"},
        // Summed, the two lines would show 钠 4612mg 231%.
        {"two lines of 食盐 at 1e17 g", {salt(D(1e17)), salt(D(1e17))}, "食盐"},
        // Summed, these would show 钠 50mg.
        {"食盐 and 小麦粉 at 9.3e18 g", {salt(D(9.3e18)), flour(9.3e18)}, "食盐、小麦粉"},
        {"an integer amount of a stored formula", {flour(100), salt(I(100001))}, "食盐"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<NutritionRow> rows = compute_nutrition_table(c.lines, QString());
        EXPECT_EQ(has_line_above_amount_limit(c.lines), c.refused_foods != nullptr);
        EXPECT_EQ(rows.size(), c.refused_foods ? 0u : 7u);
        if (c.refused_foods) {
            // The second argument is the action being refused; it is placed in the middle of the
            // message, so callers can word it for their own case.
            EXPECT_EQ(amount_limit_refusal(c.lines, QStringLiteral("无法预览标签")),
                      QStringLiteral("以下配料的用量超过100000g，无法预览标签：\n") +
                          QString::fromUtf8(c.refused_foods) + QStringLiteral("\n请先修改用量。"));
        }
    }

    // The sums over such lines still hold at the end of the range: the
    // line values and totals that a save writes never wrap around.
    const std::vector<FormulaLine> vast = {salt(D(9.3e18)), flour(9.3e18)};
    EXPECT_EQ(describe(vast[0].result.value(QStringLiteral("钠"))), "int 9223372036854775807");
    EXPECT_EQ(describe(vast[1].result.value(QStringLiteral("能量"))), "int 9223372036854775807");
    // Here the addition itself would overflow: salt already stands at the maximum, and flour adds
    // 3 mg per 100 g, about 2.8e17 mg.
    EXPECT_EQ(describe(sum_line_totals(vast).value(QStringLiteral("钠"))), "int 9223372036854775807");
    EXPECT_EQ(describe(sum_line_totals(vast).value(QStringLiteral("能量"))), "int 9223372036854775807");
    // Unlike the refusal, this warning lists each line with its amount, so salt appears twice. The
    // 200 g of flour is within the limit and left out.
    EXPECT_EQ(
        amount_limit_load_warning(QStringLiteral("巨量"), {salt(D(9.3e18)), flour(200), salt(I(100001))}),
        QStringLiteral("配方 '巨量' 中以下配料的用量超过100000g：\n  • 食盐: 9.3e+18g\n  • 食盐: 100001g\n\n"
                       "这些配料已保留；修改用量之前，不显示营养成分表，也不能预览标签或导出。"));
}

TEST(NrvValues, ReferenceTextsAndTheirReading) {
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("能量"), QStringLiteral("8400")},
        {QStringLiteral("蛋白质"), QStringLiteral("60")},
        {QStringLiteral("脂肪"), QStringLiteral("60")},
        {QStringLiteral("饱和脂肪"), QStringLiteral("20")},
        {QStringLiteral("碳水化合物"), QStringLiteral("300")},
        {QStringLiteral("糖"), QStringLiteral("-")},
        {QStringLiteral("钠"), QStringLiteral("2000")},
    };
    // Compares a list of pairs, so the order of the nutrients is checked along with their texts.
    EXPECT_EQ(formula_nrv_values(), expected);

    struct Case {
        const char* text;
        bool valid;
        double value;
        bool compute;
    };
    // "-" is a valid entry that means no percentage: valid is true but compute is false. Zero,
    // negative, non-finite and unreadable texts are invalid, and their value stays 0.0, so a
    // caller has to look at compute before dividing.
    const Case cases[] = {
        {"8400", true, 8400.0, true}, {" 60 ", true, 60.0, true}, {"1e3", true, 1000.0, true},
        {"-", true, 0.0, false},      {" - ", true, 0.0, false},  {"0", false, 0.0, false},
        {"-5", false, 0.0, false},    {"", false, 0.0, false},    {"abc", false, 0.0, false},
        {"inf", false, 0.0, false},   {"nan", false, 0.0, false}, {"--", false, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NrvValue v = parse_nrv_value(QString::fromUtf8(c.text));
        EXPECT_EQ(v.valid, c.valid);
        EXPECT_EQ(v.value, c.value);
        EXPECT_EQ(v.compute, c.compute);
    }
}

}  // namespace
