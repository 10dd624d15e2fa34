#include "library/formula_lines.h"

namespace heheng {

JsonDocument nutrient_values_json(const NutrientValues& values) {
    JsonDocument doc = JsonDocument::object();
    JsonRef out = doc.root();
    for (const auto& [key, number] : values.entries()) set_number(out[stored_bytes(key)], number);
    return doc;
}

std::vector<SavedLine> saved_lines(const std::vector<FormulaLine>& lines) {
    std::vector<SavedLine> out;
    out.reserve(lines.size());
    for (const FormulaLine& line : lines)
        out.push_back(SavedLine{line.name, line.amount, nutrient_values_json(line.result)});
    return out;
}

}  // namespace heheng
