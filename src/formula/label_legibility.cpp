#include "formula/label_legibility.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/number_text.h"

namespace heheng {

namespace {

constexpr double kSurfaceLimit = 35.0;  // cm²
constexpr double kMinimumHeight = 1.8;  // mm
// The largest surface for which the text format is meant.
constexpr double kTextFormatSurfaceLimit = 100.0;  // cm²

double smallest_at(LabelInput input, double width, const LabelTextMeasure& measure) {
    input.width_mm = width;
    return smallest_text_height_mm(build_label_drawing(input, measure), measure);
}

double clamped_width(double width) {
    if (!(width >= min_label_width_mm())) return min_label_width_mm();
    return std::min(width, max_label_width_mm());
}

// The warning of a smallest text below the minimum.
QString text_height_warning(const LabelLegibility& legibility) {
    const double shown = std::floor(legibility.smallest_mm * 100.0) / 100.0;
    QString text = QStringLiteral("⚠️ 最小文字高度 ") + fixed_text(shown, 2) +
                   QStringLiteral(" mm，低于 ") + double_text(*legibility.required_mm) +
                   QStringLiteral(" mm 的要求（包装最大表面积大于 ") + fixed_text(kSurfaceLimit, 0) +
                   QStringLiteral(" cm²）。");
    if (legibility.min_width_mm)
        text += QStringLiteral("表格宽度至少 ") + fixed_text(*legibility.min_width_mm, 1) +
                QStringLiteral(" mm 时符合要求。");
    else
        text += QStringLiteral("表格宽度在 ") + fixed_text(max_label_width_mm(), 0) +
                QStringLiteral(" mm 以内均不符合要求。");
    return text;
}

}  // namespace

std::optional<double> required_text_height_mm(std::optional<double> surface_cm2) {
    if (surface_cm2 && *surface_cm2 > kSurfaceLimit) return kMinimumHeight;
    return std::nullopt;
}

double smallest_text_height_mm(const LabelDrawing& drawing, const LabelTextMeasure& measure) {
    // The heights grow with the font size, so the least of them over every
    // character is that of the smallest size.
    double smallest = std::numeric_limits<double>::infinity();
    for (const LabelChar& c : drawing.chars) {
        if (c.text.trimmed().isEmpty()) continue;
        smallest = std::min(
            {smallest, measure.digit_height(c.bold, c.size_mm), measure.ideograph_height(c.bold, c.size_mm)});
    }
    return std::isinf(smallest) ? 0.0 : smallest;
}

LabelLegibility check_label_legibility(const LabelInput& input, const LabelTextMeasure& measure,
                                       std::optional<double> surface_cm2) {
    LabelLegibility out;
    const double width = clamped_width(input.width_mm);
    out.smallest_mm = smallest_at(input, width, measure);
    out.required_mm = required_text_height_mm(surface_cm2);
    out.text_format_too_large =
        input.format == LabelFormat::Text && surface_cm2 && *surface_cm2 > kTextFormatSurfaceLimit;
    if (!out.required_mm) return out;
    const double required = *out.required_mm;
    out.meets = out.smallest_mm >= required;
    if (out.smallest_mm <= 0.0) return out;
    // The sizes grow in proportion to the width; the estimate is confirmed
    // (and stepped up past rounding) by laying the label out.
    // Widths are counted in tenths of a millimetre, the width field's step.
    const double estimate = width * required / out.smallest_mm;
    double tenths = std::max(min_label_width_mm() * 10.0, std::ceil(estimate * 10.0));
    for (int step = 0; step < 10 && tenths <= max_label_width_mm() * 10.0; ++step, tenths += 1.0) {
        if (smallest_at(input, tenths / 10.0, measure) >= required) {
            out.min_width_mm = tenths / 10.0;
            break;
        }
    }
    return out;
}

QString legibility_warning_text(const LabelLegibility& legibility) {
    QStringList warnings;
    if (!legibility.meets && legibility.required_mm) warnings << text_height_warning(legibility);
    if (legibility.text_format_too_large)
        warnings << QStringLiteral("⚠️ 包装最大表面积大于 ") +
                        fixed_text(kTextFormatSurfaceLimit, 0) + QStringLiteral(" cm²，不宜使用文字格式。");
    return warnings.join(QLatin1Char('\n'));
}

QString legibility_export_question(const LabelLegibility& legibility) {
    return legibility_warning_text(legibility) + QStringLiteral("\n\n仍要导出吗？");
}

}  // namespace heheng
