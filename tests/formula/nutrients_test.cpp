/*
 * Checks how raw nutrient amounts become the values printed on a label. Fields given per 100 g are
 * read as numbers, scaled to the line's amount and put through the rounding and zero-limit rule;
 * energy is then computed from the rounded protein, fat and carbohydrate and goes through the rule
 * itself. The tests take these steps in turn: the format table that holds the limits, the rule,
 * the container of results, whole lines, unreadable or absent fields, and energy alone. Results
 * are mostly compared through describe(), whose text names the kind of number as well as its
 * value, so an integer 0 and a double 0.0 count as different.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "formula/formula_fixtures.h"
#include "formula/nutrients.h"

using namespace heheng;

namespace {

// One expected row of the format table. With `inclusive` set, an amount equal to `zero_limit`
// already counts as 0; without it, only amounts below the limit do.
struct FormatCase {
    const char16_t* key;
    const char16_t* column;
    const char16_t* unit;
    double zero_limit;
    bool inclusive;
    int decimals;
};

TEST(NutrientFormat, SevenNutrientsInLabelOrder) {
    const FormatCase expected[] = {
        {u"能量", u"能量(kJ)", u"kJ", 17.0, true, 0},
        {u"蛋白质", u"蛋白质(g)", u"g", 0.5, false, 1},
        {u"脂肪", u"脂肪(g)", u"g", 0.5, false, 1},
        {u"饱和脂肪", u"饱和脂肪(g)", u"g", 0.1, false, 1},
        {u"碳水化合物", u"碳水化合物(g)", u"g", 0.5, false, 1},
        {u"糖", u"糖(g)", u"g", 0.5, false, 1},
        {u"钠", u"钠(mg)", u"mg", 5.0, true, 0},
    };
    const auto& format = NUTRIENT_FORMAT();
    // The sizes must agree before the loop runs, since it indexes `expected` by the table's
    // length; ASSERT ends the test here instead of reading past the array.
    ASSERT_EQ(format.size(), std::size(expected));
    for (size_t i = 0; i < format.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(format[i].key, QString::fromUtf16(expected[i].key));
        EXPECT_EQ(format[i].column, QString::fromUtf16(expected[i].column));
        // The column name has to match an entry of COLUMNS() exactly, unit and brackets included.
        EXPECT_TRUE(COLUMNS().contains(format[i].column));
        EXPECT_EQ(format[i].unit, QString::fromUtf16(expected[i].unit));
        EXPECT_EQ(format[i].rule.zero_limit, expected[i].zero_limit);
        EXPECT_EQ(format[i].rule.limit_inclusive, expected[i].inclusive);
        EXPECT_EQ(format[i].rule.decimals, expected[i].decimals);
    }
    // The value keys run in another order than the label: energy comes last here, first in the
    // format table. The seven-number lists further down follow this order, so a change to it
    // shifts their meaning.
    EXPECT_EQ(NUTRIENT_VALUE_KEYS(),
              (QStringList{QStringLiteral("蛋白质"), QStringLiteral("脂肪"), QStringLiteral("饱和脂肪"),
                           QStringLiteral("碳水化合物"), QStringLiteral("糖"), QStringLiteral("钠"),
                           QStringLiteral("能量")}));
}

struct LabelCase {
    const char16_t* key;
    double x;
    Number expected;
};

TEST(LabelRule, RoundsHalfToEvenOnTheBinaryValueWithZeroLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The limit is tested on the raw amount, before rounding: 0.49999 g of protein gives 0 though
    // it would round to 0.5, and 17.2 kJ passes the limit and rounds to 17. An amount zeroed this
    // way is the integer 0 even for nutrients in grams, whose other values are doubles. Infinity
    // gives 0, while a finite amount too large for the integer is held at its maximum.
    const LabelCase cases[] = {
        // Whole numbers, halves to even.
        {u"能量", 17.5, I(18)},
        {u"能量", 18.5, I(18)},
        {u"钠", 6.5, I(6)},
        {u"钠", 7.5, I(8)},
        {u"能量", 2098.3, I(2098)},
        // One decimal, halves to even on the stored value.
        {u"蛋白质", 1.25, D(1.2)},
        {u"蛋白质", 1.75, D(1.8)},
        {u"脂肪", 12.25, D(12.2)},
        {u"饱和脂肪", 0.35, D(0.3)},      // stored a little below 0.35
        {u"饱和脂肪", 0.45, D(0.5)},      // stored a little above 0.45
        {u"碳水化合物", 12.05, D(12.1)},  // stored a little above 12.05
        {u"糖", 20.0, D(20.0)},           // a whole value stays a double
        {u"碳水化合物", 70.38461538461539, D(70.4)},
        // Zero limits: inclusive for energy and sodium, exclusive for grams.
        {u"能量", 17.0, I(0)},
        {u"能量", 17.2, I(17)},
        {u"钠", 5.0, I(0)},
        {u"钠", 5.4, I(5)},
        {u"钠", 5.5, I(6)},
        {u"蛋白质", 0.5, D(0.5)},
        {u"蛋白质", 0.49999, I(0)},
        {u"糖", 0.3, I(0)},
        {u"饱和脂肪", 0.1, D(0.1)},
        {u"饱和脂肪", 0.09, I(0)},
        // Values that have no label value count as 0.
        {u"蛋白质", -3.0, I(0)},
        {u"钠", -6.5, I(0)},
        {u"能量", nan, I(0)},
        {u"脂肪", nan, I(0)},
        {u"脂肪", inf, I(0)},
        {u"钠", -inf, I(0)},
        {u"钠", 1e30, I(LLONG_MAX)},
        {u"未知", 12.0, I(0)},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString() + " " + std::to_string(c.x));
        // The text comparison pins the kind and gives a readable failure; the next one checks the
        // equality operator on the same pair.
        EXPECT_EQ(describe(apply_label_rule(QString::fromUtf16(c.key), c.x)), describe(c.expected));
        EXPECT_TRUE(apply_label_rule(QString::fromUtf16(c.key), c.x) == c.expected);
    }
}

TEST(NutrientValuesTest, DefaultHoldsSevenIntegerZerosAndLooksUpByKey) {
    NutrientValues v;
    EXPECT_EQ(describe(v), describe(values_of({I(0), I(0), I(0), I(0), I(0), I(0), I(0)})));
    // Setting a key that is already there replaces its value in place: the count stays at seven
    // and 脂肪 keeps its position.
    v.set(QStringLiteral("脂肪"), D(3.4));
    EXPECT_EQ(describe(v.value(QStringLiteral("脂肪"))), "double 3.4");
    EXPECT_EQ(v.entries().size(), 7u);
    EXPECT_EQ(v.entries()[1].first, QStringLiteral("脂肪"));

    // value() answers integer 0 for an absent key, just as for a stored zero; only contains()
    // tells the two apart.
    NutrientValues partial({{QStringLiteral("钠"), I(7)}});
    EXPECT_FALSE(partial.contains(QStringLiteral("能量")));
    EXPECT_EQ(describe(partial.value(QStringLiteral("能量"))), "int 0");
    EXPECT_EQ(describe(partial.value(QStringLiteral("钠"))), "int 7");

    // The copy has to be independent: if both shared their entries, the set() below would change
    // both and they would still be equal.
    NutrientValues copy = v;
    EXPECT_EQ(copy, v);
    copy.set(QStringLiteral("脂肪"), I(3));  // same value, other kind
    EXPECT_NE(copy, v);
}

// Six fields but seven results, since energy is computed and not read. The fields are per 100 g,
// in the order of `expected` without its last entry.
struct LineCase {
    const char16_t* name;
    std::array<const char*, 6> fields;
    double amount;
    std::array<Number, 7> expected;  // 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠, 能量
};

// The bakery example's four lines: the butter's 0.3 g protein and
// 0.06 g carbohydrate and sugar fall under the limit on the line itself.
TEST(CalculateNutrients, LineValuesWithTheirKinds) {
    // Energy shows that the rounded values are used. The sugar line has 39.96 g of carbohydrate,
    // rounded to 40.0, so 40.0 * 17 = 680 where the raw amount would give 679. For the butter,
    // 48.7 * 37 = 1801.9 gives 1802; its protein and carbohydrate, already 0, add nothing.
    const LineCase cases[] = {
        {u"小麦粉",
         {"12.4", "1.7", "0.3", "71.5", "0.8", "3"},
         200,
         {D(24.8), D(3.4), D(0.6), D(143.0), D(1.6), I(6), I(2978)}},
        {u"黄油",
         {"0.5", "81.1", "51.4", "0.1", "0.1", "11"},
         60,
         {I(0), D(48.7), D(30.8), I(0), I(0), I(7), I(1802)}},
        {u"白砂糖",
         {"0", "0", "0", "99.9", "99.9", "0"},
         40,
         {I(0), I(0), I(0), D(40.0), D(40.0), I(0), I(680)}},
        {u"食盐", {"0", "0", "0", "0", "0", "39311"}, 1.5, {I(0), I(0), I(0), I(0), I(0), I(590), I(0)}},
        // Divide first, then multiply: 0.9 / 100 * 250 is 2.2500000000000004 (2.3) and
        // 0.7 / 100 * 250 is 1.7499999999999998 (1.7), where 0.9 * 250 / 100 gives 2.2.
        {u"试验", {"0.9", "0.7", "0", "0", "0", "0"}, 250, {D(2.3), D(1.7), I(0), I(0), I(0), I(0), I(102)}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        const FieldMap record = make_record(QString::fromUtf16(c.name), c.fields);
        EXPECT_EQ(describe(calculate_nutrients(record, c.amount)), describe(values_of(c.expected)));
        // The overload taking a formula line must give the same values as the one taking the
        // record, here set as the line's `raw`.
        FormulaLine line;
        line.name = QString::fromUtf16(c.name);
        line.raw = record;
        EXPECT_EQ(calculate_nutrients(line, c.amount), values_of(c.expected));
    }
}

struct FieldCase {
    std::optional<QString> protein;  // 蛋白质(g) per 100 g; nullopt: missing field
    Number expected_protein;
};

// A field that does not read as a finite number counts 0 for its nutrient
// only; the rest of the line is computed as usual.
TEST(CalculateNutrients, UnreadableFieldCountsZeroForThatNutrientOnly) {
    // Surrounding blanks, an exponent and a leading plus sign are accepted; a decimal comma and
    // full-width digits are not. An empty field and a missing one are separate cases with the same
    // result.
    const FieldCase cases[] = {
        {QStringLiteral("12.5"), D(12.5)}, {QStringLiteral("  12.5\t"), D(12.5)},
        {QStringLiteral("1e1"), D(10.0)},  {QStringLiteral("+3"), D(3.0)},
        {QStringLiteral(""), I(0)},        {std::nullopt, I(0)},
        {QStringLiteral("abc"), I(0)},     {QStringLiteral("nan"), I(0)},
        {QStringLiteral("inf"), I(0)},     {QStringLiteral("-inf"), I(0)},
        {QStringLiteral("1,5"), I(0)},     {QStringLiteral("１２"), I(0)},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.protein ? c.protein->toStdString() : std::string("(missing)"));
        const FieldMap record =
            make_record(QStringLiteral("测试"),
                        NutrientFields{c.protein, QStringLiteral("10"), QStringLiteral("2"),
                                       QStringLiteral("30"), QStringLiteral("5"), QStringLiteral("400")});
        // An amount of 100 g makes the scale 1, so the field's own number reaches the rule.
        const NutrientValues v = calculate_nutrients(record, 100.0);
        // Energy: protein*17 + 10.0*37 + 30.0*17 = protein*17 + 880.
        const Number energy =
            apply_label_rule(QStringLiteral("能量"), c.expected_protein.value() * 17 + 880.0);
        // Only protein and energy differ between cases. For "12.5" energy is 212.5 + 880 = 1092.5,
        // a half that goes to the even 1092; for an unreadable field it is 880.
        EXPECT_EQ(
            describe(v),
            describe(values_of({c.expected_protein, D(10.0), D(2.0), D(30.0), D(5.0), I(400), energy})));
    }
}

// Were the energy column read, 5000 kJ at 50 g would give 2500. The expected 185 comes from the
// 5.0 g of fat alone, times 37.
TEST(CalculateNutrients, AbsentColumnsReadAsZeroAndEnergyColumnIsNotRead) {
    FieldMap record;
    record.set(QStringLiteral("能量(kJ)"), QStringLiteral("5000"));
    record.set(QStringLiteral("脂肪(g)"), QStringLiteral("10"));
    EXPECT_EQ(describe(calculate_nutrients(record, 50.0)),
              describe(values_of({I(0), D(5.0), I(0), I(0), I(0), I(0), I(185)})));
}

struct EnergyCase {
    Number protein, fat, carbohydrate;
    Number expected;
};

TEST(EnergyFromLabelValues, UsesRoundedValuesThenEnergyRule) {
    // Factors are 17 for protein and carbohydrate and 37 for fat. In the second case 0.5 * 17 +
    // 0.5 * 17 = 17.0, which the inclusive limit turns into 0.
    const EnergyCase cases[] = {
        {D(2.5), I(0), I(0), I(42)},          // 42.5 kJ, half to even
        {D(0.5), I(0), D(0.5), I(0)},         // 17.0 kJ is within the limit
        {I(0), D(0.5), I(0), I(18)},          // 18.5 kJ
        {D(9.5), D(20.0), D(70.4), I(2098)},  // 2098.3 kJ
        {D(8.5), D(5.8), D(45.7), I(1136)},  {I(0), I(0), I(0), I(0)},
    };
    for (const EnergyCase& c : cases) {
        SCOPED_TRACE(describe(c.protein) + " " + describe(c.fat) + " " + describe(c.carbohydrate));
        // Three keys are enough: the energy sum needs none of the other nutrients.
        const NutrientValues values({{QStringLiteral("蛋白质"), c.protein},
                                     {QStringLiteral("脂肪"), c.fat},
                                     {QStringLiteral("碳水化合物"), c.carbohydrate}});
        EXPECT_EQ(describe(energy_from_label_values(values)), describe(c.expected));
    }
}

}  // namespace
