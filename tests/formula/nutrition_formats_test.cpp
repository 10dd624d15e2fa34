/*
 * Checks how the nutrition figures of a formula are written as a one-line text and as a table
 * column. Formula lines and an output weight go into nutrition_figures; text_format then takes the
 * result with a list of bases, basis_column with a single one. Both return an optional, which the
 * helpers turn into "none" when empty, so a test can compare plain strings.
 */
#include <gtest/gtest.h>

#include "formula/formula_fixtures.h"
#include "formula/nutrition_formats.h"

using namespace heheng;

namespace {

// Each line holds 10 g at 4.9 g of fat per 100 g, so 0.49 g: rounded per line it becomes 0, while
// the ten unrounded values add up to 4.9 g in 100 g.
std::vector<FormulaLine> fat_example_lines() {
    std::vector<FormulaLine> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back(make_line(QStringLiteral("油料%1").arg(i), {"0", "4.9", "0", "0", "0", "0"}, 10));
    return lines;
}

std::string text_of(const NutritionFigures& figures, const std::vector<LabelBasis>& bases) {
    const std::optional<QString> text = text_format(figures, bases);
    return text ? text->toStdString() : "none";
}

TEST(TextFormat, TheTableInOneLineInItsOrderAndRounding) {
    const NutritionFigures bakery = nutrition_figures(worked_example_lines(), QStringLiteral("260"));
    const char* per_100g =
        "能量2098千焦（25%）、蛋白质9.5克（16%）、脂肪20.0克（33%）、饱和脂肪12.1克（61%）、碳水化合物70."
        "4克（23%）、"
        "糖16.0克、钠232毫克（12%）";
    // Scaled from the totals, not from the rounded values per 100 g: 52.1 g of fat in 260 g of
    // output is 6.01 g in 30 g.
    const char* per_serving =
        "能量630千焦（8%）、蛋白质2.9克（5%）、脂肪6.0克（10%）、饱和脂肪3.6克（18%）、碳水化合物21.1克（7%"
        "）、"
        "糖4.8克、钠70毫克（4%）";
    const std::string sentence = "。儿童青少年应避免过量摄入盐油糖。";
    EXPECT_EQ(text_of(bakery, {LabelBasis::per_100g()}),
              "营养成分表（每100克）：" + std::string(per_100g) + sentence);
    EXPECT_EQ(text_of(bakery, {LabelBasis::serving_g(30)}),
              "营养成分表（每份30克）：" + std::string(per_serving) + sentence);
    // A second basis follows after "；" without the table's title, and the sentence comes once, at
    // the end.
    EXPECT_EQ(text_of(bakery, {LabelBasis::per_100g(), LabelBasis::serving_g(30)}),
              "营养成分表（每100克）：" + std::string(per_100g) + "；每份30克：" + per_serving + sentence);
    // A volume is turned into grams by the density: 100 mL at 1.03 is 103 g and 250 mL is 257.5 g.
    // Energy is worked out from the rounded nutrients of that basis: 9.8 × 17 + 20.6 × 37 + 72.5 ×
    // 17 = 2161.3, where unrounded ones would give 2163.
    EXPECT_EQ(
        text_of(bakery, {LabelBasis::per_100ml(1.03), LabelBasis::serving_ml_of(250, 1.03)}),
        "营养成分表（每100毫升）：能量2161千焦（26%）、蛋白质9.8克（16%）、脂肪20.6克（34%）、饱和脂肪12."
        "4克（62%）、"
        "碳水化合物72.5克（24%）、糖16.5克、钠239毫克（12%）；每份250毫升：能量5408千焦（64%）、蛋白质24."
        "6克（41%）、"
        "脂肪51.6克（86%）、饱和脂肪31.1克（156%）、碳水化合物181.2克（60%）、糖41.2克、钠597毫克（30%）" +
            sentence);
}

TEST(TextFormat, ZeroRowsAsTheEditionWritesThem) {
    // 2025: "0" alone; 2011: "0" with the unit, and no sentence.
    const std::vector<FormulaLine> lines = fat_example_lines();
    EXPECT_EQ(text_of(nutrition_figures(lines, QString()), {LabelBasis::per_100g()}),
              "营养成分表（每100克）：能量0（0%）、蛋白质0（0%）、脂肪0（0%）、饱和脂肪0（0%"
              "）、碳水化合物0（0%）、糖0、"
              "钠0（0%）。儿童青少年应避免过量摄入盐油糖。");
    EXPECT_EQ(text_of(nutrition_figures(lines, QString(),
                                        NutritionOptions{Edition::Gb2011, RoundingStage::PerLine}),
                      {LabelBasis::per_100g()}),
              "营养成分表（每100克）：能量0千焦（0%）、蛋白质0克（0%）、脂肪0克（0%）、碳水化合物0克（0%"
              "）、钠0毫克（0%）。");
    // Rounded once, the fat survives as 4.9 g, and 4.9 × 37 = 181.3 gives the energy.
    EXPECT_EQ(
        text_of(nutrition_figures(lines, QString(), NutritionOptions{Edition::Gb2011, RoundingStage::Once}),
                {LabelBasis::per_100g()}),
        "营养成分表（每100克）：能量181千焦（2%）、蛋白质0克（0%）、脂肪4.9克（8%）、碳水化合物0克（0%"
        "）、钠0毫克（0%）。");
}

TEST(TextFormat, NoTextWithoutFiguresOrWithAnInvalidBasis) {
    const NutritionFigures bakery = nutrition_figures(worked_example_lines(), QStringLiteral("260"));
    EXPECT_EQ(text_of(bakery, {}), "none");
    // One invalid basis refuses the whole text, even though the first basis could be written.
    EXPECT_EQ(text_of(bakery, {LabelBasis::per_100g(), LabelBasis::serving_g(0)}), "none");
    EXPECT_EQ(text_of(NutritionFigures{}, {LabelBasis::per_100g()}), "none");
}

// The sugar row has no NRV%, so its empty entry shows up as two spaces in the joined text.
std::string column_text(const std::optional<BasisColumn>& c) {
    if (!c) return "none";
    return c->heading.toStdString() + ": " + c->amounts.join(QLatin1Char(' ')).toStdString() + " | " +
           c->nrv.join(QLatin1Char(' ')).toStdString();
}

TEST(ServingColumn, EachBasisWithItsHeadingAmountsAndNrvRoundedByTheSameRules) {
    const NutritionFigures bakery = nutrition_figures(worked_example_lines(), QStringLiteral("260"));
    EXPECT_EQ(column_text(basis_column(bakery, LabelBasis::per_100g())),
              "每100克: 2098kJ 9.5g 20.0g 12.1g 70.4g 16.0g 232mg | 25% 16% 33% 61% 23%  12%");
    EXPECT_EQ(column_text(basis_column(bakery, LabelBasis::serving_g(30))),
              "每份（30克）: 630kJ 2.9g 6.0g 3.6g 21.1g 4.8g 70mg | 8% 5% 10% 18% 7%  4%");
    EXPECT_EQ(column_text(basis_column(bakery, LabelBasis::per_100ml(1.03))),
              "每100毫升: 2161kJ 9.8g 20.6g 12.4g 72.5g 16.5g 239mg | 26% 16% 34% 62% 24%  12%");
    EXPECT_EQ(column_text(basis_column(bakery, LabelBasis::serving_ml_of(250, 1.03))),
              "每份（250毫升）: 5408kJ 24.6g 51.6g 31.1g 181.2g 41.2g 597mg | 64% 41% 86% 156% 60%  30%");
    // A small serving: its values fall under the "0" limits.
    EXPECT_EQ(column_text(basis_column(bakery, LabelBasis::serving_g(2.5))),
              "每份（2.5克）: 49kJ 0 0.5g 0.3g 1.8g 0 6mg | 1% 0% 1% 2% 1%  0%");
    // A negative serving gives no column at all, just as a zero serving gives no text.
    EXPECT_EQ(column_text(basis_column(bakery, LabelBasis::serving_g(-3))), "none");
    EXPECT_EQ(
        column_text(basis_column(nutrition_figures(fat_example_lines(), QString(),
                                                   NutritionOptions{Edition::Gb2011, RoundingStage::PerLine}),
                                 LabelBasis::serving_g(25))),
        "每份（25克）: 0kJ 0g 0g 0g 0mg | 0% 0% 0% 0% 0%");
}

}  // namespace
