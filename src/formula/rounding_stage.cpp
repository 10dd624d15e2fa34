/*
 * Turns the rounding choice into a setting text, back again and into a display text, and reads it
 * from the installation settings with PerLine as the fallback.
 */
#include "formula/rounding_stage.h"

#include "common/console.h"
#include "common/installation_settings.h"

namespace heheng {

QString rounding_stage_id(RoundingStage stage) {
    return stage == RoundingStage::Once ? QStringLiteral("once") : QStringLiteral("per_line");
}

// Tries each stage's own id, so the two directions cannot drift apart; the match is exact, so
// "Once" with a capital gives nullopt.
std::optional<RoundingStage> rounding_stage_from_id(const QString& id) {
    for (RoundingStage stage : {RoundingStage::PerLine, RoundingStage::Once})
        if (rounding_stage_id(stage) == id) return stage;
    return std::nullopt;
}

QString rounding_stage_description(RoundingStage stage) {
    return stage == RoundingStage::Once ? QStringLiteral("各配料未修约值相加后一次修约")
                                        : QStringLiteral("各配料逐行修约后相加");
}

RoundingStage installation_rounding_stage() {
    const std::optional<QString> text = installation_setting_text("rounding_stage");
    if (!text) return RoundingStage::PerLine;
    const std::optional<RoundingStage> stage = rounding_stage_from_id(*text);
    // An unknown text is reported but does not stop the caller, who still gets a stage.
    if (!stage) console_line(QStringLiteral("安装设置 rounding_stage 无效，使用默认设置"));
    return stage.value_or(RoundingStage::PerLine);
}

}  // namespace heheng
