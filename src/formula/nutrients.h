#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/number.h"
#include "formula/nutrient_values.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The label rule of one nutrient: the value is the integer 0 within the zero
// limit, otherwise it is rounded half to even to `decimals` places (0: an
// integer, 1: a double with one decimal).
struct LabelRule {
    double zero_limit = 0.0;
    bool limit_inclusive = false;  // true: x <= limit is 0; false: x < limit is 0
    int decimals = 0;
};

// One nutrient of the label: key, the ingredient column holding its amount
// per 100 g, its unit and its label rule.
struct NutrientFormat {
    QString key;
    QString column;
    QString unit;
    LabelRule rule;
};

// The seven nutrients in label order: 能量, 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠.
const std::vector<NutrientFormat>& NUTRIENT_FORMAT();
// The entry of NUTRIENT_FORMAT with this key, or nullptr.
const NutrientFormat* nutrient_format(const QString& key);

// The keys of NutrientValues in their order: energy last, since it is
// computed from the others.
const QStringList& NUTRIENT_VALUE_KEYS();

// Applies a label rule to x. NaN and negative values give the integer 0;
// +infinity also gives 0 (no label value exists for it); whole-number
// results beyond the integer range saturate.
Number apply_label_rule(const LabelRule& rule, double x);
// The label rule of the nutrient `key`; an unknown key gives the integer 0.
Number apply_label_rule(const QString& key, double x);

// One line of the formula being edited.
struct FormulaLine {
    QString name;           // 食物名称
    Number amount;          // 用量 in grams
    FieldMap raw;           // 原始数据: copy of the ingredient record
    NutrientValues result;  // 计算结果

    friend bool operator==(const FormulaLine& a, const FormulaLine& b) {
        return a.name == b.name && a.amount == b.amount && a.raw == b.raw && a.result == b.result;
    }
    friend bool operator!=(const FormulaLine& a, const FormulaLine& b) { return !(a == b); }
};

// The amount per 100 g that a record's field holds, or nullopt when the field
// is absent, missing or not a finite number (the calculation counts it 0).
std::optional<double> nutrient_field_amount(const FieldMap& record, const QString& column);
// The same for one field.
std::optional<double> nutrient_field_amount(const Field& field);

// The same for a field held as stored bytes (IngredientRows::bytes), read
// from the bytes when they decide it and otherwise decoded into `text`.
std::optional<double> nutrient_stored_amount(std::string_view bytes, QString* text);

// The amounts per 100 g that the calculation reads from a record, in the
// order of NUTRIENT_FORMAT without energy; 0 for a field that is absent,
// missing or not a finite number.
struct NutrientAmounts {
    std::array<double, 6> per_100g{};
};
NutrientAmounts read_nutrient_amounts(const FieldMap& record);

// The label-rounded nutrients of `amount` grams of an ingredient, read from
// the record's fields: b / 100 * amount per nutrient, each rounded by its
// label rule; a field that is absent or not a finite number counts 0.
// Energy = protein * 17 + fat * 37 + carbohydrate * 17 from the rounded values.
NutrientValues calculate_nutrients(const FieldMap& record, double amount);
// The same from amounts already read (many lines of one ingredient).
NutrientValues calculate_nutrients(const NutrientAmounts& amounts, double amount);
// The same for a line, read from its ingredient copy (原始数据).
NutrientValues calculate_nutrients(const FormulaLine& line, double amount);

// Energy in kJ from label values of protein, fat and carbohydrate, left to
// right, then the energy label rule.
Number energy_from_label_values(const Number& protein, const Number& fat, const Number& carbohydrate);

}  // namespace heheng
