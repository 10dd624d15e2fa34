/*
 * Walks the store's JSON object once, in store order, and reduces each record to its name, a flag
 * and the food names of its lines, without changing the store.
 */
#include "library/formula_usage.h"

#include "library/formula_store.h"

namespace heheng {

std::vector<FormulaUsage> formula_usages(const FormulaStore& store) {
    std::vector<FormulaUsage> out;
    const JsonValue& all = store.json();
    for (auto it = all.begin(); it != all.end(); ++it) {
        FormulaUsage usage;
        usage.name = qstring_of(it.key());
        const JsonValue* lines = it->find("ingredients");
        // An empty array leaves the flag false, as a missing member does; the formula still gets
        // its entry.
        if (lines && lines->is_array() && !lines->empty()) {
            usage.has_ingredient_list = true;
            for (const JsonValue& line : *lines) {
                const JsonValue* food = line.find("食物名称");
                if (food && food->is_string()) usage.line_food_names.push_back(food->qstring());
            }
        }
        out.push_back(std::move(usage));
    }
    return out;
}

}  // namespace heheng
