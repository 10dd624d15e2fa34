#pragma once

#include <vector>

#include "formula/nutrients.h"
#include "library/formula_record.h"

namespace heheng {

// Conversions between the lines of the formula being edited and the JSON of
// the formula store.

// A line's NutrientValues as a JSON object, keys in their order, integers
// and doubles each of their own kind.
JsonDocument nutrient_values_json(const NutrientValues& values);

// The lines of the formula being edited as Save writes them, in line order.
std::vector<SavedLine> saved_lines(const std::vector<FormulaLine>& lines);

}  // namespace heheng
