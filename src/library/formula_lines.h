#pragma once

#include <QString>
#include <vector>

#include "formula/nutrients.h"
#include "ingredients/ingredient_table.h"
#include "library/formula_record.h"

namespace heheng {

// Conversions between the lines of the formula being edited and the JSON of
// the formula store.

// A line's NutrientValues as a JSON object, keys in their order, integers
// and doubles each of their own kind.
JsonDocument nutrient_values_json(const NutrientValues& values);

// The lines of the formula being edited as Save writes them, in line order.
std::vector<SavedLine> saved_lines(const std::vector<FormulaLine>& lines);

// A stored formula as Load takes it into the formula being edited: each
// stored line whose food the ingredient table holds (the first row of that
// name), with its amount (100 when absent), that row's fields in their text
// form as its ingredient copy and the nutrients computed from them; a line
// whose food the table lacks is left out. The input total and output weight
// are the stored ones, which the end of the load (FormulaDraft::update_totals)
// then moves by the amounts left out.
struct LoadedFormula {
    std::vector<FormulaLine> lines;
    QString input_total_text;
    QString output_weight_text;
};
LoadedFormula loaded_formula(const JsonValue& record, const IngredientTable& table);

}  // namespace heheng
