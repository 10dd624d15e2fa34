/*
 * Keeps nutrient numbers in a small ordered list searched key by key, so that reading a missing
 * key gives 0 and setting one appends it at the end.
 */
#include "formula/nutrient_values.h"

#include "formula/nutrients.h"

namespace heheng {

NutrientValues::NutrientValues() {
    entries_.reserve(static_cast<size_t>(NUTRIENT_VALUE_KEYS().size()));
    for (const QString& key : NUTRIENT_VALUE_KEYS()) entries_.emplace_back(key, Number::of_int(0));
}

// The pointer refers into entries_; a later set that appends may invalidate it.
const Number* NutrientValues::find(const QString& key) const {
    for (const auto& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

Number NutrientValues::value(const QString& key) const {
    const Number* n = find(key);
    return n ? *n : Number::of_int(0);
}

void NutrientValues::set(const QString& key, const Number& value) {
    for (auto& e : entries_) {
        if (e.first == key) {
            e.second = value;
            return;
        }
    }
    entries_.emplace_back(key, value);
}

}  // namespace heheng
