#pragma once

#include <QString>
#include <map>

#include "ingredients/ingredient_table.h"

namespace heheng {

// One value handed to the plausibility check: not given at all, a missing
// value (an empty sheet cell, a missing field), a text (typed into a dialog
// or a text cell) or a number (a numeric sheet cell).
struct NutrientInput {
    enum class Kind { Absent, Missing, Text, Number };
    Kind kind = Kind::Absent;
    QString text;
    double number = 0.0;

    static NutrientInput absent() { return NutrientInput{}; }
    static NutrientInput missing() { return NutrientInput{Kind::Missing, QString(), 0.0}; }
    static NutrientInput of_text(const QString& t) { return NutrientInput{Kind::Text, t, 0.0}; }
    static NutrientInput of_number(double v) { return NutrientInput{Kind::Number, QString(), v}; }
};

// Column name to value; a column that is not in the map counts as absent.
using NutrientData = std::map<QString, NutrientInput>;

struct PlausibilityResult {
    bool ok = true;
    QString message;  // empty when ok
};

// The data of a record's fields: a text as text, a missing field as missing.
NutrientData nutrient_data_from_fields(const FieldMap& fields);

// Tests nutrient values per 100 g against the physical limits: protein + fat
// + carbohydrate + sodium in whole grams at most 100 g, saturated fat at most
// fat, sugar at most carbohydrate. Energy is not examined. A text that reads
// by the broad rule but that the calculation could not read, even with its
// full-width digits made ASCII (digits of other scripts, underscores), fails
// with the format message. Then the two allergen fields (致敏物质,
// 可能含有致敏物质), when given as texts: only the eight short names joined by
// "、", "无" or nothing pass; the message names the field and the word at
// fault. On failure the message is the text to show.
PlausibilityResult validate_nutrient_logic(const NutrientData& data, const QString& food_name = QString());

}  // namespace heheng
