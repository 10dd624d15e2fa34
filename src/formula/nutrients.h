#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/number.h"
#include "formula/label_edition.h"
#include "formula/nutrient_values.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The seven nutrients in label order: 能量, 蛋白质, 脂肪, 饱和脂肪, 碳水化合物, 糖, 钠
// (the nutrients of the GB 28050-2025 edition, whose rules the lines of every
// formula are computed with).
const std::vector<NutrientFormat>& NUTRIENT_FORMAT();
// The entry of NUTRIENT_FORMAT with this key, or nullptr.
const NutrientFormat* nutrient_format(const QString& key);

// The keys of NutrientValues in their order: energy last, since it is
// computed from the others.
const QStringList& NUTRIENT_VALUE_KEYS();

// The ingredient columns that the calculation reads, in the order of
// NutrientAmounts: those of NUTRIENT_FORMAT without energy.
const QStringList& CALCULATED_COLUMNS();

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
// order of CALCULATED_COLUMNS; 0 for a field that is absent, missing or not
// a finite number.
struct NutrientAmounts {
    std::array<double, 6> per_100g{};
};
// The position of an ingredient column in NutrientAmounts, or -1.
int nutrient_amount_index(const QString& column);
// The amounts of the lines' ingredient copies (原始数据), in line order.
std::vector<NutrientAmounts> line_amounts(const std::vector<FormulaLine>& lines);
NutrientAmounts read_nutrient_amounts(const FieldMap& record);

// The unrounded amount of a nutrient in `amount` grams of a food holding
// `per_100g` of it: per_100g / 100 * amount, dividing first.
double line_share(double per_100g, double amount);

// The label-rounded nutrients of `amount` grams of an ingredient, read from
// the record's fields: b / 100 * amount per nutrient, each rounded by its
// label rule; a field that is absent or not a finite number counts 0.
// Energy = protein * 17 + fat * 37 + carbohydrate * 17 from the rounded values.
NutrientValues calculate_nutrients(const FieldMap& record, double amount);
// The same from amounts already read (many lines of one ingredient).
NutrientValues calculate_nutrients(const NutrientAmounts& amounts, double amount);
// The same for a line, read from its ingredient copy (原始数据).
NutrientValues calculate_nutrients(const FormulaLine& line, double amount);

// Energy in kJ from label values: the value of each of the edition's energy
// factors times the factor (protein * 17 + fat * 37 + carbohydrate * 17),
// summed left to right, then the energy label rule. The values are keyed by
// nutrient, or given in the edition's table order.
Number energy_from_label_values(const NutrientValues& values, const LabelEdition& edition = label_edition());
Number energy_from_label_values(const std::vector<Number>& table_values, const LabelEdition& edition);
// The same sum before the energy label rule, from unrounded values in the
// edition's table order.
double energy_before_rounding(const std::vector<double>& table_values, const LabelEdition& edition);

}  // namespace heheng
