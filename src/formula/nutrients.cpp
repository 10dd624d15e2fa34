/*
 * Turns the nutrient fields of ingredient records into label values. Field texts are read as
 * finite numbers per 100 g, scaled to the amount used, and rounded by each nutrient's label rule;
 * energy is then computed from the rounded values and rounded in turn. The label edition supplies
 * formats, rules and energy factors. Column lists, key lists and amount arrays share one order,
 * the edition's nutrients without energy, so an index into one is valid in the others.
 */
#include "formula/nutrients.h"

#include <climits>
#include <cmath>

#include "common/number_text.h"

namespace heheng {

namespace {

// The amount per 100 g that a field holds; 0 when it is absent, missing or
// not a finite number.
double field_amount(const FieldMap& record, const QString& column) {
    return nutrient_field_amount(record, column).value_or(0.0);
}

// The positions in NUTRIENT_FORMAT of the nutrients the calculation reads
// from ingredient fields: all but energy, in table order.
const std::vector<size_t>& calculated_positions() {
    // Built once, on first use. With energy at index 0 of a table of four, for example, the result
    // is 1, 2, 3.
    static const std::vector<size_t> positions = [] {
        const LabelEdition& e = label_edition();
        std::vector<size_t> out;
        for (size_t i = 0; i < e.nutrients().size(); ++i)
            if (i != e.energy_index()) out.push_back(i);
        // The same index later addresses both this list and per_100g, so a difference in size
        // would read or write past the end; the program stops instead.
        if (out.size() != NutrientAmounts().per_100g.size())
            qFatal("the label's nutrients do not match the ingredient table's nutrient columns");
        return out;
    }();
    return positions;
}

// Shared by the label values and the table values, which differ only in how value_of finds the
// number for a key.
template <typename ValueOf>
double energy_sum(const LabelEdition& edition, ValueOf value_of) {
    // Separate statements keep the evaluation order and forbid fused
    // multiply-adds: (protein*17 + fat*37) + carbohydrate*17.
    double energy = 0.0;
    for (const EnergyFactor& f : edition.energy_factors()) {
        const double term = value_of(f.key) * f.kj_per_unit.value();
        energy = energy + term;
    }
    return energy;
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
    // The ASCII reader is tried on the raw bytes first. Only when it cannot decide are they
    // decoded into `text`, which otherwise keeps its former content.
    if (!read_number_plain_ascii(bytes, &v)) {
        stored_text_into(bytes, text);
        v = read_number_plain(*text);
    }
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

const std::vector<NutrientFormat>& NUTRIENT_FORMAT() {
    return label_edition().nutrients();
}

const NutrientFormat* nutrient_format(const QString& key) {
    return label_edition().find(key);
}

const QStringList& NUTRIENT_VALUE_KEYS() {
    static const QStringList keys = [] {
        QStringList out;
        for (size_t i : calculated_positions()) out << NUTRIENT_FORMAT()[i].key;
        // Energy goes last, matching the order in which calculate_nutrients builds its entries.
        out << NUTRIENT_FORMAT()[label_edition().energy_index()].key;
        return out;
    }();
    return keys;
}

const QStringList& CALCULATED_COLUMNS() {
    static const QStringList columns = [] {
        QStringList out;
        for (size_t i : calculated_positions()) out << NUTRIENT_FORMAT()[i].column;
        return out;
    }();
    return columns;
}

// The position in per_100g, or -1 when the column is not one of the calculated ones.
int nutrient_amount_index(const QString& column) {
    return static_cast<int>(CALCULATED_COLUMNS().indexOf(column));
}

Number apply_label_rule(const LabelRule& rule, double x) {
    // NaN compares false with everything and would slip past the limit test.
    if (std::isnan(x)) return Number::of_int(0);
    // With a limit of 0.5, x = 0.5 becomes 0 if the limit is inclusive and goes on to rounding if
    // it is not.
    const bool within_limit = rule.limit_inclusive ? x <= rule.zero_limit : x < rule.zero_limit;
    // Infinity is caught here, as it would otherwise come out as infinity or as the largest
    // integer.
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

// A nutrient missing from `values` counts as 0 in the sum.
Number energy_from_label_values(const NutrientValues& values, const LabelEdition& edition) {
    const double energy = energy_sum(edition, [&](const QString& key) { return values.value(key).value(); });
    return apply_label_rule(edition.nutrients()[edition.energy_index()].rule, energy);
}

// `table_values` must be in the edition's nutrient order and reach at least to the last nutrient
// that has an energy factor.
Number energy_from_label_values(const std::vector<Number>& table_values, const LabelEdition& edition) {
    const double energy = energy_sum(edition, [&](const QString& key) {
        return table_values[static_cast<size_t>(edition.index_of(key))].value();
    });
    return apply_label_rule(edition.nutrients()[edition.energy_index()].rule, energy);
}

double energy_before_rounding(const std::vector<double>& table_values, const LabelEdition& edition) {
    return energy_sum(edition, [&](const QString& key) {
        return table_values[static_cast<size_t>(edition.index_of(key))];
    });
}

// Absent or unreadable fields become 0 here, so later steps cannot tell them from a real zero.
NutrientAmounts read_nutrient_amounts(const FieldMap& record) {
    NutrientAmounts amounts;
    const QStringList& columns = CALCULATED_COLUMNS();
    for (qsizetype i = 0; i < columns.size(); ++i)
        amounts.per_100g[static_cast<size_t>(i)] = field_amount(record, columns[i]);
    return amounts;
}

std::vector<NutrientAmounts> line_amounts(const std::vector<FormulaLine>& lines) {
    std::vector<NutrientAmounts> out;
    out.reserve(lines.size());
    for (const FormulaLine& line : lines) out.push_back(read_nutrient_amounts(line.raw));
    return out;
}

// 8 per 100 g in an amount of 50 gives 0.08 * 50 = 4. Dividing first is part of the result:
// another order can change the last bits and tip a value over a rounding boundary.
double line_share(double per_100g, double amount) {
    return per_100g / 100.0 * amount;
}

NutrientValues calculate_nutrients(const NutrientAmounts& amounts, double amount) {
    std::vector<std::pair<QString, Number>> entries;
    entries.reserve(7);
    const auto& format = NUTRIENT_FORMAT();
    const std::vector<size_t>& positions = calculated_positions();
    for (size_t k = 0; k < positions.size(); ++k) {
        const NutrientFormat& f = format[positions[k]];
        entries.emplace_back(f.key, apply_label_rule(f.rule, line_share(amounts.per_100g[k], amount)));
    }
    NutrientValues values(std::move(entries));
    // Energy must come after the loop, since it is computed from the rounded entries already in
    // `values`, not from the raw amounts.
    values.set(format[label_edition().energy_index()].key, energy_from_label_values(values));
    return values;
}

NutrientValues calculate_nutrients(const FieldMap& record, double amount) {
    return calculate_nutrients(read_nutrient_amounts(record), amount);
}

NutrientValues calculate_nutrients(const FormulaLine& line, double amount) {
    return calculate_nutrients(line.raw, amount);
}

}  // namespace heheng
