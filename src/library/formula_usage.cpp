#include "library/formula_usage.h"

#include "library/formula_store.h"

std::vector<FormulaUsage> formula_usages(const FormulaStore& store) {
    std::vector<FormulaUsage> out;
    for (const auto& [name, record] : store.json().items()) {
        FormulaUsage usage;
        usage.name = QString::fromStdString(name);
        if (record.is_object()) {
            const auto lines = record.find("ingredients");
            if (lines != record.end() && lines->is_array() && !lines->empty()) {
                usage.has_ingredient_list = true;
                for (const ordered_json& line : *lines) {
                    if (!line.is_object()) continue;
                    const auto food = line.find("食物名称");
                    if (food != line.end() && food->is_string())
                        usage.line_food_names.push_back(json_qstring(*food));
                }
            }
        }
        out.push_back(std::move(usage));
    }
    return out;
}
