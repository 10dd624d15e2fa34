/*
 * Checks how the point at which ingredient values are rounded changes a nutrition table: on each
 * line before adding, or once on the sum. The same recipes go through both stages, and the
 * finished rows, the calculated values behind them and the amounts per 100 mL or serving are
 * compared with worked-out texts. The later tests follow the stage into a recipe draft, which has
 * to announce a change, and into the installation settings, which supply it from a JSON file.
 * Expected energies follow from the rounded protein, fat and carbohydrate, so a change in one of
 * those rows usually moves the energy row too.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>

#include "common/installation_settings.h"
#include "common/number_text.h"
#include "formula/formula_draft.h"
#include "formula/formula_fixtures.h"
#include "formula/nutrition_figures.h"
#include "formula/rounding_stage.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

// Joins a row's cells with | and ends it with a line break, so a whole table compares as one
// string, including units and the dash before sub-rows.
std::string table_text(const std::vector<NutritionRow>& rows) {
    std::string out;
    for (const NutritionRow& r : rows) out += r.texts().join(QLatin1Char('|')).toStdString() + "\n";
    return out;
}

// The product of the sugar example: each line's sugar is below 0.5 g and is
// rounded to 0 on the line (the sample table's values).
std::vector<FormulaLine> sugar_example_lines() {
    // The six texts are protein, fat, saturated fat, carbohydrate, sugar and sodium per 100 g,
    // followed by the amount in grams. The sugar per line is 0.48, 0.4, 0.4, 0.45 and 0.3 g,
    // together 2.03 g, or 0.85 g per 100 g of the 240 g output.
    return {
        make_line(QStringLiteral("小麦粉"), {"12.4", "1.7", "0.3", "71.5", "0.8", "3"}, 60),
        make_line(QStringLiteral("鸡蛋"), {"13.1", "8.6", "2.6", "2.4", "0.2", "132"}, 200),
        make_line(QStringLiteral("燕麦片"), {"15.0", "6.7", "1.2", "66.9", "1.0", "4"}, 40),
        make_line(QStringLiteral("马铃薯"), {"2.0", "0.2", "0.0", "17.2", "0.9", "6"}, 50),
        make_line(QStringLiteral("大米"), {"7.4", "0.8", "0.2", "77.9", "0.3", "4"}, 100),
    };
}

// Ten foods of 10 g with 4.9 g fat per 100 g each: 0.49 g of fat per line.
std::vector<FormulaLine> fat_example_lines() {
    std::vector<FormulaLine> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back(make_line(QStringLiteral("油料%1").arg(i), {"0", "4.9", "0", "0", "0", "0"}, 10));
    return lines;
}

// Builds the rows from the figures, a second route to the table that the test compares with
// compute_nutrition_table.
std::vector<NutritionRow> rows_at(const std::vector<FormulaLine>& lines, const QString& output,
                                  RoundingStage stage) {
    return nutrition_rows(nutrition_figures(lines, output, NutritionOptions{Edition::Gb2025, stage}));
}

// "key 计算值 once label differs: foods" per nutrient.
std::vector<std::string> described(const std::vector<CalculatedValue>& values) {
    // Prints the calculated value at full precision and the two others as label numbers. The names
    // after the colon do not depend on the differs mark: a line can lose a value without changing
    // the rounded row.
    std::vector<std::string> out;
    for (const CalculatedValue& v : values)
        out.push_back(
            v.key.toStdString() + " " + double_text(v.value).toStdString() + " " +
            number_text(v.once).toStdString() + " " + number_text(v.label).toStdString() +
            (v.differs ? " differs" : "") +
            (v.rounded_away.isEmpty() ? "" : ": " + v.rounded_away.join(QStringLiteral("、")).toStdString()));
    return out;
}

TEST(RoundingStage, TheTwoStagesOfTheSugarAndFatExamples) {
    struct Case {
        const char* what;
        std::vector<FormulaLine> lines;
        const char* output;
        const char* per_line;
        const char* once;
    };
    // In the sugar example the energy is 20.0 × 17 + 9.0 × 37 + 67.1 × 17 = 1813.7 kJ per line.
    // Rounded once, fat is 9.1 g and the energy 1817.4 kJ, so the 0.1 g of fat lost on the potato
    // line moves two rows.
    const Case cases[] = {
        {"sugar: each line's sugar is rounded to 0", sugar_example_lines(), "240",
         "能量|1814kJ|22%\n蛋白质|20.0g|33%\n脂肪|9.0g|15%\n—饱和脂肪|2.5g|13%\n碳水化合物|67.1g|22%\n—糖|0|"
         "\n钠|110mg|6%\n",
         "能量|1817kJ|22%\n蛋白质|20.0g|33%\n脂肪|9.1g|15%\n—饱和脂肪|2.5g|13%\n碳水化合物|67.1g|22%\n—糖|0."
         "8g|\n钠|114mg|6%\n"},
        {"fat: ten lines of 0.49 g", fat_example_lines(), "",
         "能量|0|0%\n蛋白质|0|0%\n脂肪|0|0%\n—饱和脂肪|0|0%\n碳水化合物|0|0%\n—糖|0|\n钠|0|0%\n",
         "能量|181kJ|2%\n蛋白质|0|0%\n脂肪|4.9g|8%\n—饱和脂肪|0|0%\n碳水化合物|0|0%\n—糖|0|\n钠|0|0%\n"},
        // Rounded once, the butter's 0.3 g protein counts: 9.7 g, and energy 2102 kJ.
        {"the worked example", worked_example_lines(), "260",
         "能量|2098kJ|25%\n蛋白质|9.5g|16%\n脂肪|20.0g|33%\n—饱和脂肪|12.1g|61%\n碳水化合物|70.4g|23%\n—糖|"
         "16.0g|\n钠|232mg|12%\n",
         "能量|2102kJ|25%\n蛋白质|9.7g|16%\n脂肪|20.0g|33%\n—饱和脂肪|12.1g|61%\n碳水化合物|70.4g|23%\n—糖|"
         "16.0g|\n钠|232mg|12%\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString output = QString::fromUtf8(c.output);
        const std::vector<NutritionRow> per_line = rows_at(c.lines, output, RoundingStage::PerLine);
        const std::vector<NutritionRow> once = rows_at(c.lines, output, RoundingStage::Once);
        EXPECT_EQ(table_text(per_line), c.per_line);
        EXPECT_EQ(table_text(once), c.once);
        // The default table is the per-line one, and each table knows its stage.
        EXPECT_EQ(table_text(compute_nutrition_table(c.lines, output)), c.per_line);
        EXPECT_EQ(table_text(compute_nutrition_table(c.lines, output, RoundingStage::Once)), c.once);
        // The rows carry their stage so that a table can be identified after it has left the
        // figures it was made from.
        for (const NutritionRow& r : per_line) EXPECT_EQ(r.stage, RoundingStage::PerLine);
        for (const NutritionRow& r : once) EXPECT_EQ(r.stage, RoundingStage::Once);
    }
}

TEST(RoundingStage, CalculatedValuesMarkWhatTheRoundingPerLineHidAndNameTheLines) {
    struct Case {
        const char* what;
        std::vector<FormulaLine> lines;
        const char* output;
        std::vector<std::string> per_line;
    };
    // The second number for energy is not the first one rounded: it is 20.0 × 17 + 9.1 × 37 + 67.1
    // × 17 = 1817.4, thus 1817, although the calculated value is 1816.5. Sodium loses 1.8, 1.6, 3
    // and 4 mg on four lines, which leaves the egg's 264 mg in 240 g, or 110 mg instead of 114 mg.
    // Energy names the potato alone, because its lost fat is what shifts the energy; sugar and
    // sodium do not enter it.
    const Case cases[] = {
        {"sugar",
         sugar_example_lines(),
         "240",
         {"能量 1816.4999999999995 1817 1814 differs: 马铃薯", "蛋白质 20.016666666666666 20.0 20.0",
          "脂肪 9.083333333333332 9.1 9.0 differs: 马铃薯", "饱和脂肪 2.5249999999999995 2.5 2.5",
          "碳水化合物 67.06666666666665 67.1 67.1",
          "糖 0.8458333333333332 0.8 0 differs: 小麦粉、鸡蛋、燕麦片、马铃薯、大米",
          "钠 114.33333333333336 114 110 differs: 小麦粉、燕麦片、马铃薯、大米"}},
        {"fat",
         fat_example_lines(),
         "",
         {"能量 181.30000000000004 181 0 differs: "
          "油料1、油料2、油料3、油料4、油料5、油料6、油料7、油料8、油料9、油料10",
          "蛋白质 0.0 0 0",
          "脂肪 4.900000000000001 4.9 0 differs: "
          "油料1、油料2、油料3、油料4、油料5、油料6、油料7、油料8、油料9、油料10",
          "饱和脂肪 0.0 0 0", "碳水化合物 0.0 0 0", "糖 0.0 0 0", "钠 0.0 0 0"}},
        // The butter's protein, carbohydrate and sugar are lost on its line;
        // only the protein and energy rows show it.
        {"the worked example",
         worked_example_lines(),
         "260",
         {"能量 2101.638461538462 2102 2098 differs: 黄油", "蛋白质 9.653846153846155 9.7 9.5 differs: 黄油",
          "脂肪 20.023076923076925 20.0 20.0", "饱和脂肪 12.092307692307694 12.1 12.1",
          "碳水化合物 70.3923076923077 70.4 70.4: 黄油", "糖 16.007692307692313 16.0 16.0: 黄油",
          "钠 231.64038461538465 232 232"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString output = QString::fromUtf8(c.output);
        // Default options round per line under the 2025 edition, as the expected texts require.
        EXPECT_EQ(described(calculated_values(c.lines, line_amounts(c.lines), output, NutritionOptions{})),
                  c.per_line);
        // Rounded once, the label is the rounded calculated value and nothing is lost.
        for (const CalculatedValue& v :
             calculated_values(c.lines, line_amounts(c.lines), output,
                               NutritionOptions{Edition::Gb2025, RoundingStage::Once})) {
            EXPECT_EQ(v.label, v.once) << v.key.toStdString();
            EXPECT_FALSE(v.differs);
            EXPECT_TRUE(v.rounded_away.isEmpty());
        }
    }
    // A recipe without lines gives no values, not a list of zeros.
    EXPECT_TRUE(calculated_values({}, {}, QString(), NutritionOptions{}).empty());
}

// The 2011 edition rounds each line with its own rules (inclusive limits:
// 甲's 0.5 g and 5 mg are 0 on its line, and a sum of 0.5 g is 0 in the
// table) and shows only its five rows; a 0 row carries its unit.
TEST(RoundingStage, EachEditionRoundsTheLinesWithItsOwnRules) {
    // The two lines of 50 g add up to 100 g, so the sums are already values per 100 g.
    const std::vector<FormulaLine> lines = {
        make_line(QStringLiteral("甲"), {"1.0", "1.0", "0", "1.0", "0", "10"},
                  50),  // 0.5 g, 5 mg on the line
        make_line(QStringLiteral("乙"), {"4.0", "2.0", "0", "0", "0", "0"}, 50),
    };
    const NutritionOptions per_line_2011{Edition::Gb2011, RoundingStage::PerLine};
    // 甲 contributes nothing after rounding, which leaves 乙's 2.0 g of protein and 1.0 g of fat:
    // 2.0 × 17 + 1.0 × 37 = 71 kJ.
    EXPECT_EQ(table_text(nutrition_rows(nutrition_figures(lines, QString(), per_line_2011))),
              "能量|71kJ|1%\n蛋白质|2.0g|3%\n脂肪|1.0g|2%\n碳水化合物|0g|0%\n钠|0mg|0%\n");
    EXPECT_EQ(table_text(nutrition_rows(nutrition_figures(
                  lines, QString(), NutritionOptions{Edition::Gb2011, RoundingStage::Once}))),
              "能量|98kJ|1%\n蛋白质|2.5g|4%\n脂肪|1.5g|3%\n碳水化合物|0g|0%\n钠|0mg|0%\n");
    // Under the 2025 rules 甲's 0.5 g values survive, so carbohydrate is 0.5 g. The energy is 42.5
    // + 55.5 + 8.5 = 106.5 kJ, and the tie goes to the even 106.
    EXPECT_EQ(
        table_text(compute_nutrition_table(lines, QString())),
        "能量|106kJ|1%\n蛋白质|2.5g|4%\n脂肪|1.5g|3%\n—饱和脂肪|0|0%\n碳水化合物|0.5g|0%\n—糖|0|\n钠|0|0%\n");
    // The 98 kJ leaves out the carbohydrate, whose 0.5 g is 0 in this edition, while the
    // calculated 106.5 kJ includes it.
    EXPECT_EQ(described(calculated_values(lines, line_amounts(lines), QString(), per_line_2011)),
              (std::vector<std::string>{"能量 106.5 98 71 differs: 甲", "蛋白质 2.5 2.5 2.0 differs: 甲",
                                        "脂肪 1.5 1.5 1.0 differs: 甲", "碳水化合物 0.5 0 0: 甲",
                                        "钠 5.0 0 0: 甲"}));
}

TEST(RoundingStage, ValuesFor100mlAndServingsAreRoundedFromTheUnroundedValues) {
    const NutritionFigures figures = nutrition_figures(worked_example_lines(), QStringLiteral("260"));
    // An unusable basis yields an empty optional; the word invalid stands in for it so that both
    // outcomes compare as strings.
    auto texts_of = [&](const LabelBasis& basis) {
        const std::optional<std::vector<Number>> values = basis_label_values(figures, basis);
        if (!values) return std::string("invalid");
        std::string out;
        for (const Number& n : *values) out += number_text(n).toStdString() + " ";
        return out;
    };
    EXPECT_EQ(texts_of(LabelBasis::per_100g()), "2098 9.5 20.0 12.1 70.4 16.0 232 ");
    EXPECT_EQ(texts_of(LabelBasis::per_100ml(1.03)), "2161 9.8 20.6 12.4 72.5 16.5 239 ");
    EXPECT_EQ(texts_of(LabelBasis::serving_g(30)), "630 2.9 6.0 3.6 21.1 4.8 70 ");
    // 250 mL at 1.03 g/mL weigh 257.5 g. Fat is 51.6 g from the unrounded 20.023 g per 100 g; the
    // label's 20.0 g would give 51.5 g. The energy follows from the serving's own rounded values:
    // 24.6 × 17 + 51.6 × 37 + 181.2 × 17 = 5407.8, thus 5408 kJ.
    EXPECT_EQ(texts_of(LabelBasis::serving_ml_of(250, 1.03)), "5408 24.6 51.6 31.1 181.2 41.2 597 ");
    // A density or serving must be finite and above 0. One bad part spoils the basis, as the 250
    // mL serving with a density of 0 shows.
    for (const LabelBasis& invalid :
         {LabelBasis::per_100ml(0), LabelBasis::per_100ml(-1), LabelBasis::serving_g(0),
          LabelBasis::serving_g(std::numeric_limits<double>::infinity()), LabelBasis::serving_ml_of(250, 0)})
        EXPECT_EQ(texts_of(invalid), "invalid");
    EXPECT_FALSE(basis_label_values(NutritionFigures{}, LabelBasis::per_100g()).has_value());
}

TEST(RoundingStage, TheDraftRoundsAtItsStageAndSaysSo) {
    FormulaDraft draft;
    // The lines weigh 450 g in total and yield 240 g of product.
    draft.take_over(sugar_example_lines(), QStringLiteral("450"), QStringLiteral("240"));
    // The spy is created after take_over, so it counts the signals of the stage changes alone.
    QSignalSpy changed(&draft, &FormulaDraft::nutrition_changed);
    EXPECT_EQ(draft.rounding_stage(), RoundingStage::PerLine);
    // Row 5 is sugar, after energy, protein, fat, saturated fat and carbohydrate.
    EXPECT_EQ(draft.nutrition_rows()[5].per_100g, QStringLiteral("0"));
    EXPECT_TRUE(draft.calculated_values()[5].differs);

    draft.set_rounding_stage(RoundingStage::Once);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(draft.nutrition_rows()[5].per_100g, QStringLiteral("0.8g"));
    EXPECT_EQ(draft.nutrition_rows()[5].stage, RoundingStage::Once);
    EXPECT_FALSE(draft.calculated_values()[5].differs);
    // The lines keep their values rounded per line, as the store writes them.
    EXPECT_EQ(draft.lines()[0].result.value(QStringLiteral("糖")), I(0));
    // Setting the stage it already has must not signal again, so the count stays at 1.
    draft.set_rounding_stage(RoundingStage::Once);
    EXPECT_EQ(changed.count(), 1);
}

// Gives these tests their own suite name on the shared fixture, whose files and captured console
// they use.
class RoundingStageSettingTest : public AppDirTest {};

TEST_F(RoundingStageSettingTest, TheSettingChoosesTheStageAndIsNeverWritten) {
    struct Case {
        const char* file;  // nullptr: no settings file
        RoundingStage stage;
        const char* console;
    };
    // A missing file or key quietly means the default. Spaces around the value are ignored, but
    // case is not, and a value of another type is reported as invalid. The last text lacks its
    // closing brace, so reading the file fails as a whole and a different message names its path
    // in place of the @.
    const Case cases[] = {
        {nullptr, RoundingStage::PerLine, ""},
        {"{\"initial_admin_password\": \"qzwek908\"}", RoundingStage::PerLine, ""},
        {"{\"rounding_stage\": \"once\"}", RoundingStage::Once, ""},
        {"{\"rounding_stage\": \" once \"}", RoundingStage::Once, ""},
        {"{\"rounding_stage\": \"per_line\"}", RoundingStage::PerLine, ""},
        {"{\"rounding_stage\": \"ONCE\"}", RoundingStage::PerLine,
         "安装设置 rounding_stage 无效，使用默认设置"},
        {"{\"rounding_stage\": 1}", RoundingStage::PerLine, "安装设置 rounding_stage 无效，使用默认设置"},
        {"{\"rounding_stage\": \"once\"", RoundingStage::PerLine, "读取安装设置失败，使用默认设置: @"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        // The file and the console output of the previous case would otherwise carry over into
        // this one.
        QFile::remove(path(kInstallationSettingsFile));
        console.clear();
        if (c.file) write_file(kInstallationSettingsFile, c.file);
        EXPECT_EQ(installation_rounding_stage(), c.stage);
        QString expected = QString::fromUtf8(c.console);
        expected.replace(QLatin1Char('@'), get_installation_settings_path());
        EXPECT_EQ(console.join(QLatin1Char('\n')).toStdString(), expected.toStdString());
        // Reading the setting must leave the file as it was, byte for byte, and must not create
        // one where none existed.
        if (c.file)
            EXPECT_EQ(read_file(kInstallationSettingsFile), QByteArray(c.file));
        else
            EXPECT_FALSE(QFileInfo::exists(path(kInstallationSettingsFile)));
    }
    EXPECT_EQ(rounding_stage_description(RoundingStage::PerLine), QStringLiteral("各配料逐行修约后相加"));
    EXPECT_EQ(rounding_stage_description(RoundingStage::Once),
              QStringLiteral("各配料未修约值相加后一次修约"));
}

}  // namespace
