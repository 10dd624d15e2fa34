#include <gtest/gtest.h>

#include <string>

#include "formula/formula_fixtures.h"
#include "formula/label_data.h"
#include "formula/label_legibility.h"
#include "formula/nutrition_table.h"

using namespace heheng;

// The legible-size rule: the smallest text of the label against 1.8 mm on
// packages above 35 cm², and the least width that meets it.

namespace {

LabelInput worked_example(LabelFormat format, double width, bool with_note) {
    const std::vector<FormulaLine> lines = worked_example_lines();
    LabelInput in;
    in.rows = compute_nutrition_table(lines, QStringLiteral("260"));
    in.statement = ingredient_statement(lines);
    in.allergen_line = QStringLiteral("致敏物质提示：含有麸质的谷物及其制品、乳及乳制品");
    if (with_note) {
        in.marked = {false, false, false, false, false, false, true};
        in.note = QStringLiteral("以下营养素含缺失数据，按 0 计算: 钠（黄油）");
    }
    in.format = format;
    in.width_mm = width;
    return in;
}

// The warning for a smallest text of `height` and a least width of `width`.
std::string warning(const char* height, const char* width) {
    return std::string("⚠️ 最小文字高度 ") + height +
           " mm，低于 1.8 mm 的要求（包装最大表面积大于 35 cm²）。表格宽度至少 " + width + " mm 时符合要求。";
}

}  // namespace

TEST(LabelLegibility, TheMinimumAppliesAbove35SquareCentimetres) {
    const struct {
        std::optional<double> surface;
        std::optional<double> required;
    } cases[] = {
        {std::nullopt, std::nullopt}, {0.0, std::nullopt}, {20.0, std::nullopt},
        {35.0, std::nullopt},         {35.01, 1.8},        {600.0, 1.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.surface ? std::to_string(*c.surface) : std::string("none"));
        EXPECT_EQ(required_text_height_mm(c.surface), c.required);
    }
}

// With the fixed measure nothing is set smaller to fit: the smallest text is
// the sentence under the table (0.9 em) or the note (0.8 em); the em is a
// 24th of a vertical table's width and a 42nd of a horizontal one's.
TEST(LabelLegibility, SmallestTextAndTheLeastWidthThatMeetsTheMinimum) {
    struct Case {
        const char* what;
        LabelFormat format;
        double width;
        bool note;
        std::optional<double> surface;
        double smallest;
        bool meets;
        std::optional<double> min_width;
        std::string warning;
    };
    const Case cases[] = {
        {"vertical, wide enough", LabelFormat::Vertical, 60, false, 100.0, 2.25, true, 48.0, ""},
        {"vertical, too narrow", LabelFormat::Vertical, 40, false, 100.0, 1.5, false, 48.0,
         warning("1.50", "48.0")},
        {"vertical, just too narrow", LabelFormat::Vertical, 47.9, false, 100.0, 47.9 * 0.9 / 24, false, 48.0,
         warning("1.79", "48.0")},
        {"the note is the smallest text", LabelFormat::Vertical, 50, true, 36.0, 50 * 0.8 / 24, false, 54.0,
         warning("1.66", "54.0")},
        {"horizontal", LabelFormat::Horizontal, 80, false, 50.0, 80 * 0.9 / 42, false, 84.0,
         warning("1.71", "84.0")},
        {"a small package: no minimum", LabelFormat::Vertical, 30, true, 35.0, 1.0, true, std::nullopt, ""},
        {"no surface given: no minimum", LabelFormat::Vertical, 30, false, std::nullopt, 1.125, true,
         std::nullopt, ""},
        {"the narrowest width meets it", LabelFormat::Vertical, 30, false, 100.0, 1.125, false, 48.0,
         warning("1.12", "48.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LabelInput in = worked_example(c.format, c.width, c.note);
        const LabelLegibility l = check_label_legibility(in, FixedMeasure(), c.surface);
        EXPECT_DOUBLE_EQ(l.smallest_mm, c.smallest);
        EXPECT_EQ(l.meets, c.meets);
        EXPECT_EQ(l.required_mm.has_value(), c.surface && *c.surface > 35.0);
        ASSERT_EQ(l.min_width_mm.has_value(), c.min_width.has_value());
        if (!c.min_width) continue;
        EXPECT_DOUBLE_EQ(*l.min_width_mm, *c.min_width);
        EXPECT_EQ(legibility_warning_text(l).toStdString(), c.warning);
        // The width found meets the minimum, a tenth of a millimetre less does not.
        EXPECT_TRUE(check_label_legibility(worked_example(c.format, *l.min_width_mm, c.note), FixedMeasure(),
                                           c.surface)
                        .meets);
        EXPECT_FALSE(check_label_legibility(worked_example(c.format, *l.min_width_mm - 0.1, c.note),
                                            FixedMeasure(), c.surface)
                         .meets);
    }
}

// A text set smaller to fit its cell is the smallest; the least width
// follows it, since it too grows with the width.
TEST(LabelLegibility, ATextSetSmallerToFitDecidesTheLeastWidth) {
    LabelInput in = worked_example(LabelFormat::Vertical, 60, false);
    in.rows.back().item = QStringLiteral("钠（以氯化钠计算的钠含量）");  // 13 ideographs in an 8.1 em room
    const LabelLegibility l = check_label_legibility(in, FixedMeasure(), 100.0);
    EXPECT_DOUBLE_EQ(l.smallest_mm, 2.5 * 8.1 / 13);
    ASSERT_TRUE(l.min_width_mm);
    EXPECT_DOUBLE_EQ(*l.min_width_mm, 69.4);  // 1.8 / (8.1 / 13 / 24) = 69.33…
    in.width_mm = 69.4;
    EXPECT_TRUE(check_label_legibility(in, FixedMeasure(), 100.0).meets);
    in.width_mm = 69.3;
    EXPECT_FALSE(check_label_legibility(in, FixedMeasure(), 100.0).meets);
}

TEST(LabelLegibility, WarningWhenNoAcceptedWidthMeetsItAndTheExportQuestion) {
    LabelLegibility l;
    l.smallest_mm = 0.7;
    l.required_mm = 1.8;
    l.meets = false;
    EXPECT_EQ(legibility_warning_text(l), QStringLiteral("⚠️ 最小文字高度 0.70 mm，低于 1.8 mm "
                                                         "的要求（包装最大表面积大于 35 cm²）。"
                                                         "表格宽度在 300 mm 以内均不符合要求。"));
    l.min_width_mm = 72.5;
    EXPECT_EQ(
        legibility_export_question(l),
        QStringLiteral(
            "⚠️ 最小文字高度 0.70 mm，低于 1.8 mm 的要求（包装最大表面积大于 35 "
            "cm²）。"
            "表格宽度至少 72.5 mm 时符合要求。\n\n仍要导出吗？"));
    l.meets = true;
    EXPECT_EQ(legibility_warning_text(l), QString());
}

// The text format is meant for packages of at most 100 cm²: above that the
// preview warns, in the format's choice only, with or without a size warning.
TEST(LabelLegibility, TheTextFormatOnALargerPackageIsWarnedOf) {
    const struct {
        LabelFormat format;
        std::optional<double> surface;
        bool too_large;
    } cases[] = {
        {LabelFormat::Text, std::nullopt, false}, {LabelFormat::Text, 35.0, false},
        {LabelFormat::Text, 100.0, false},        {LabelFormat::Text, 100.05, true},
        {LabelFormat::Text, 600.0, true},         {LabelFormat::Vertical, 600.0, false},
        {LabelFormat::Horizontal, 600.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + " " +
                     (c.surface ? std::to_string(*c.surface) : std::string("none")));
        LabelInput in = worked_example(c.format, 60, false);
        if (c.format == LabelFormat::Text)
            in.text = QStringLiteral("营养成分表（每100克）：能量2098千焦（25%）");
        EXPECT_EQ(check_label_legibility(in, FixedMeasure(), c.surface).text_format_too_large, c.too_large);
    }

    const QString text_warning =
        QStringLiteral("⚠️ 包装最大表面积大于 100 cm²，不宜使用文字格式。");
    LabelLegibility l;
    l.smallest_mm = 2.0;
    l.required_mm = 1.8;
    l.text_format_too_large = true;
    EXPECT_EQ(legibility_warning_text(l), text_warning);
    EXPECT_EQ(legibility_export_question(l), text_warning + QStringLiteral("\n\n仍要导出吗？"));
    l.smallest_mm = 0.7;
    l.meets = false;
    l.min_width_mm = 72.5;
    EXPECT_EQ(legibility_warning_text(l), QStringLiteral("⚠️ 最小文字高度 0.70 mm，低于 1.8 mm "
                                                         "的要求（包装最大表面积大于 35 cm²）。"
                                                         "表格宽度至少 72.5 mm 时符合要求。\n") +
                                              text_warning);
}
