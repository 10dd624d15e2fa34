#pragma once

#include <QString>
#include <optional>

namespace heheng {

// Where the nutrition table rounds: each line's nutrients are rounded with
// the label rule before the lines are summed (PerLine, the calculation every
// stored formula was made with), or the lines' unrounded nutrients are
// summed and rounded once (Once, the calculation of the standard's own
// example). Energy comes from the rounded protein, fat and carbohydrate in
// both; the lines' stored values are rounded per line in both.
enum class RoundingStage { PerLine, Once };

// The stage's text in heheng_settings.json: "per_line" or "once".
QString rounding_stage_id(RoundingStage stage);
std::optional<RoundingStage> rounding_stage_from_id(const QString& id);

// What the preview and the export say made the figures: "各配料逐行修约后相加"
// or "各配料未修约值相加后一次修约".
QString rounding_stage_description(RoundingStage stage);

// The installation's setting "rounding_stage": PerLine when the file or the
// member is absent; a value other than "per_line" or "once" prints
// "安装设置 rounding_stage 无效，使用默认设置" and gives PerLine.
RoundingStage installation_rounding_stage();

}  // namespace heheng
