#pragma once

#include <QString>
#include <optional>

#include "formula/label_layout.h"

namespace heheng {

// The legible-size rule of the label: on a package whose largest surface is
// above 35 cm², letters, numbers and symbols are at least 1.8 mm high. The
// rule sets no minimum on smaller packages, nor while the surface is not
// given.
std::optional<double> required_text_height_mm(std::optional<double> surface_cm2);

// The height of the smallest text of a drawing as a ruler measures it on the
// print: for the characters of the smallest font size (blanks left out), the
// ink height of its digits or of its ideographs, whichever is smaller; 0 for
// a drawing without characters.
double smallest_text_height_mm(const LabelDrawing& drawing, const LabelTextMeasure& measure);

// The label's text sizes against the rule.
struct LabelLegibility {
    double smallest_mm = 0.0;           // at the label's width
    std::optional<double> required_mm;  // none: the rule sets no minimum
    bool meets = true;
    // The least table width, in steps of 0.1 mm within the accepted widths,
    // whose smallest text meets the minimum: none when no accepted width
    // does, or when there is no minimum.
    std::optional<double> min_width_mm;
    // The text format chosen for a package whose largest surface is above
    // 100 cm², which that format is not meant for.
    bool text_format_too_large = false;
};

// Lays the label out as `input` says and measures it. Every size of the
// layout follows the table's width, so the least width is worked out from
// the smallest text at this width and then laid out to confirm it.
LabelLegibility check_label_legibility(const LabelInput& input, const LabelTextMeasure& measure,
                                       std::optional<double> surface_cm2);

// The preview's warning when the label does not meet the minimum, the
// empty text otherwise: "⚠️ 最小文字高度 {h} mm，低于 1.8 mm 的要求
// （包装最大表面积大于 35 cm²）。" ({h} rounded down to 0.01 mm), then
// "表格宽度至少 {w} mm 时符合要求。", or, when no accepted width meets it,
// "表格宽度在 {max} mm 以内均不符合要求。"; for the text format on a package
// above 100 cm² (after the former on a line of its own)
// "⚠️ 包装最大表面积大于 100 cm²，不宜使用文字格式。"
QString legibility_warning_text(const LabelLegibility& legibility);
// The export's confirmation when there is a warning: the warning, then
// "\n\n仍要导出吗？".
QString legibility_export_question(const LabelLegibility& legibility);

}  // namespace heheng
