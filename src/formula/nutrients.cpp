#include "formula/nutrients.h"

#include <climits>
#include <cmath>

#include "common/number_text.h"

namespace heheng {

namespace {

// Keys of the nutrients computed from ingredient fields, in calculation order.
const QString& key_protein() {
    static const QString k = QStringLiteral("蛋白质");
    return k;
}
const QString& key_fat() {
    static const QString k = QStringLiteral("脂肪");
    return k;
}
const QString& key_carbohydrate() {
    static const QString k = QStringLiteral("碳水化合物");
    return k;
}
const QString& key_energy() {
    static const QString k = QStringLiteral("能量");
    return k;
}

// The amount per 100 g that a field holds; 0 when it is absent, missing or
// not a finite number.
double field_amount(const FieldMap& record, const QString& column) {
    return nutrient_field_amount(record, column).value_or(0.0);
}

}  // namespace

std::optional<double> nutrient_field_amount(const FieldMap& record, const QString& column) {
    const Field* f = record.find(column);
    return f ? nutrient_field_amount(*f) : std::nullopt;
}

std::optional<double> nutrient_field_amount(const Field& field) {
    if (!field) return std::nullopt;
    std::optional<double> v = read_number_plain(*field);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<double> nutrient_stored_amount(std::string_view bytes, QString* text) {
    std::optional<double> v;
    if (!read_number_plain_ascii(bytes, &v)) {
        stored_text_into(bytes, text);
        v = read_number_plain(*text);
    }
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

const std::vector<NutrientFormat>& NUTRIENT_FORMAT() {
    static const std::vector<NutrientFormat> format = {
        {QStringLiteral("能量"), QStringLiteral("能量(kJ)"), QStringLiteral("kJ"), {17.0, true, 0}},
        {QStringLiteral("蛋白质"), QStringLiteral("蛋白质(g)"), QStringLiteral("g"), {0.5, false, 1}},
        {QStringLiteral("脂肪"), QStringLiteral("脂肪(g)"), QStringLiteral("g"), {0.5, false, 1}},
        {QStringLiteral("饱和脂肪"), QStringLiteral("饱和脂肪(g)"), QStringLiteral("g"), {0.1, false, 1}},
        {QStringLiteral("碳水化合物"), QStringLiteral("碳水化合物(g)"), QStringLiteral("g"), {0.5, false, 1}},
        {QStringLiteral("糖"), QStringLiteral("糖(g)"), QStringLiteral("g"), {0.5, false, 1}},
        {QStringLiteral("钠"), QStringLiteral("钠(mg)"), QStringLiteral("mg"), {5.0, true, 0}},
    };
    return format;
}

const NutrientFormat* nutrient_format(const QString& key) {
    for (const NutrientFormat& f : NUTRIENT_FORMAT())
        if (f.key == key) return &f;
    return nullptr;
}

const QStringList& NUTRIENT_VALUE_KEYS() {
    static const QStringList keys = {QStringLiteral("蛋白质"),   QStringLiteral("脂肪"),
                                     QStringLiteral("饱和脂肪"), QStringLiteral("碳水化合物"),
                                     QStringLiteral("糖"),       QStringLiteral("钠"),
                                     QStringLiteral("能量")};
    return keys;
}

Number apply_label_rule(const LabelRule& rule, double x) {
    // NaN compares false with everything and would slip past the limit test.
    if (std::isnan(x)) return Number::of_int(0);
    const bool within_limit = rule.limit_inclusive ? x <= rule.zero_limit : x < rule.zero_limit;
    if (within_limit || std::isinf(x)) return Number::of_int(0);
    const double rounded = round_half_even(x, rule.decimals);
    if (rule.decimals > 0) return Number::of_double(rounded);
    // 2^63 is the first double outside the range of long long.
    if (rounded >= 9223372036854775808.0) return Number::of_int(LLONG_MAX);
    return Number::of_int(static_cast<long long>(rounded));
}

Number apply_label_rule(const QString& key, double x) {
    const NutrientFormat* f = nutrient_format(key);
    if (f == nullptr) return Number::of_int(0);
    return apply_label_rule(f->rule, x);
}

Number energy_from_label_values(const Number& protein, const Number& fat, const Number& carbohydrate) {
    // Separate statements keep the evaluation order and forbid fused
    // multiply-adds: (protein*17 + fat*37) + carbohydrate*17.
    const double from_protein = protein.value() * 17.0;
    const double from_fat = fat.value() * 37.0;
    const double from_carbohydrate = carbohydrate.value() * 17.0;
    double energy = from_protein + from_fat;
    energy = energy + from_carbohydrate;
    return apply_label_rule(NUTRIENT_FORMAT().front().rule, energy);
}

NutrientAmounts read_nutrient_amounts(const FieldMap& record) {
    NutrientAmounts amounts;
    // NUTRIENT_FORMAT without its first entry (energy) is the calculation order.
    const auto& format = NUTRIENT_FORMAT();
    for (size_t i = 1; i < format.size(); ++i)
        amounts.per_100g[i - 1] = field_amount(record, format[i].column);
    return amounts;
}

NutrientValues calculate_nutrients(const NutrientAmounts& amounts, double amount) {
    std::vector<std::pair<QString, Number>> entries;
    entries.reserve(7);
    const auto& format = NUTRIENT_FORMAT();
    for (size_t i = 1; i < format.size(); ++i) {
        const double x = amounts.per_100g[i - 1] / 100.0 * amount;
        entries.emplace_back(format[i].key, apply_label_rule(format[i].rule, x));
    }
    NutrientValues values(std::move(entries));
    values.set(key_energy(), energy_from_label_values(values.value(key_protein()), values.value(key_fat()),
                                                      values.value(key_carbohydrate())));
    return values;
}

NutrientValues calculate_nutrients(const FieldMap& record, double amount) {
    return calculate_nutrients(read_nutrient_amounts(record), amount);
}

NutrientValues calculate_nutrients(const FormulaLine& line, double amount) {
    return calculate_nutrients(line.raw, amount);
}

}  // namespace heheng
