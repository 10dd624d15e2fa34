#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/number.h"
#include "formula/label_edition.h"
#include "formula/nutrition_figures.h"

namespace heheng {

// Whether the product is judged per 100 g (a solid) or per 100 mL (a
// liquid of this density in g/mL). Claims are never judged per serving.
struct ProductState {
    bool liquid = false;
    double density = 1.0;
};

// One condition of a claim as the product meets it or not: the condition
// ("脂肪≤3g/100g") and the product's value ("3.1g/100g").
struct ConditionResult {
    QString condition;
    QString value;
    bool met = false;
    bool near = false;  // not met, but missed by at most the edition's near-miss share
};

// A content claim judged on the product: its name and wordings ("无脂肪",
// "不含脂肪"), and its conditions.
struct ClaimResult {
    QString name;
    QStringList wordings;
    bool met = false;
    bool near_miss = false;  // not met, and every condition it fails is near
    std::vector<ConditionResult> conditions;
};

// The content claims of a product in the edition's order: those it meets,
// and the near misses. `refusal` says why there is none when the figures
// cannot be judged (no table, or a liquid without a density above 0).
struct ClaimReport {
    std::vector<ClaimResult> met;
    std::vector<ClaimResult> near_misses;
    QString refusal;
};

// Judges every content claim of the figures' edition on the label values
// per 100 g or per 100 mL.
ClaimReport content_claims(const NutritionFigures& figures, const ProductState& state);

// One nutrient compared with the same nutrient of a reference formula (both
// per 100 g or both per 100 mL): the two label values, the difference
// ("减少33.3%", "增加25.0%", "相同", "参照配方为0，无法比较") and the comparison claim
// offered when the difference is at least the edition's least difference
// ("脂肪减少33%": the whole percent, never more than the difference; empty
// when none is offered).
struct ComparisonRow {
    QString key;
    Number value;
    Number reference;
    QString difference;
    QString claim;
};

// The comparison of a formula with a reference formula, table order; empty
// when either has no table or the state cannot be judged. Both figures must
// come from the same edition.
std::vector<ComparisonRow> comparison_claims(const NutritionFigures& figures,
                                             const NutritionFigures& reference, const ProductState& state);

// Whether a claim the preparer ticked is still met: a content claim by any
// of its wordings, or a comparison claim ("脂肪减少30%") against the reference
// formula's figures (nullptr: none chosen). The reason says why not.
struct ClaimCheck {
    bool met = false;
    QString reason;
};
ClaimCheck check_claim(const QString& claim, const NutritionFigures& figures, const ProductState& state,
                       const NutritionFigures* reference);

}  // namespace heheng
