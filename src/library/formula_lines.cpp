#include "library/formula_lines.h"

ordered_json nutrient_values_json(const NutrientValues& values) {
    ordered_json out = ordered_json::object();
    for (const auto& [key, number] : values.entries()) out[key.toStdString()] = number_json(number);
    return out;
}

std::vector<SavedLine> saved_lines(const std::vector<FormulaLine>& lines) {
    std::vector<SavedLine> out;
    out.reserve(lines.size());
    for (const FormulaLine& line : lines)
        out.push_back(SavedLine{line.name, line.amount, nutrient_values_json(line.result)});
    return out;
}
