/*
 * Converts between the lines being edited and the stored record. Saving carries over the nutrients
 * each line already has, whereas loading ignores the stored nutrients and computes them anew from
 * the ingredient table, so a loaded line can show other values than those saved.
 */
#include "library/formula_lines.h"

#include "common/number_text.h"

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

LoadedFormula loaded_formula(const JsonValue& record, const IngredientTable& table) {
    const std::vector<StoredLineView> stored = stored_lines(record);
    QStringList food_names;
    for (const StoredLineView& stored_line : stored) food_names << stored_line.food_name;
    // rows runs parallel to food_names and so to stored; a negative entry marks a name without a
    // row.
    const std::vector<long> rows = table.find_first_of_each(food_names);
    LoadedFormula loaded;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (rows[i] < 0) continue;  // the ingredient is gone: the line is left out
        FormulaLine line;
        line.name = stored[i].food_name;
        line.amount = stored[i].amount;
        line.raw = table.columns_text_copy(static_cast<size_t>(rows[i]));
        line.result = calculate_nutrients(line.raw, line.amount.value());
        loaded.lines.push_back(std::move(line));
    }
    // Lines skipped above still count: with stored amounts 60 and 40 and the second food gone,
    // this reads 100.
    loaded.input_total_text = number_text(stored_input_total(record));
    loaded.output_weight_text = number_text(stored_output_weight(record));
    return loaded;
}

}  // namespace heheng
