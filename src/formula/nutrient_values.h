#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "common/number.h"

namespace heheng {

// The label-rounded nutrients of one amount of one ingredient: an ordered
// map key -> number. Made by default with the seven keys in the order of
// NUTRIENT_VALUE_KEYS, each the integer 0. Values read from a file may lack
// keys; a missing key reads as the integer 0.
class NutrientValues {
public:
    NutrientValues();
    explicit NutrientValues(std::vector<std::pair<QString, Number>> entries) : entries_(std::move(entries)) {}

    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value, or nullptr when the key is absent.
    const Number* find(const QString& key) const;
    // The value, or the integer 0 when the key is absent.
    Number value(const QString& key) const;
    // Sets a value, appending the key when it is new.
    void set(const QString& key, const Number& value);
    const std::vector<std::pair<QString, Number>>& entries() const { return entries_; }

    friend bool operator==(const NutrientValues& a, const NutrientValues& b) {
        return a.entries_ == b.entries_;
    }
    friend bool operator!=(const NutrientValues& a, const NutrientValues& b) { return !(a == b); }

private:
    std::vector<std::pair<QString, Number>> entries_;
};

}  // namespace heheng
