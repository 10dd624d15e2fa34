/*
 * Turns the lines of a formula into the nutrient values of its label. table_output decides whether
 * there is a table and how input relates to output weight, stage_totals adds up the lines,
 * unrounded or rounded line by line, and figures_from_totals scales the totals and applies the
 * edition's rules. Label energy comes last, from the rounded values of the other nutrients, so its
 * slot in the totals is not read. calculated_values follows this path twice to show what rounding
 * by line changes, and basis_label_values rescales finished figures to 100 mL or a serving.
 */
#include "formula/nutrition_figures.h"

#include <QSet>
#include <cmath>

namespace heheng {

namespace {

// Input total and ratio (input total / output weight) of a formula with a
// table; nullopt for one without.
struct Output {
    double amount = 0.0;
    double ratio = 1.0;
};

// The total must be finite and above 0 because the ratio and the scaling to 100 g rest on it. An
// output weight that is not usable falls back to the input total, a ratio of 1. With 200 g of
// input and 160 g of output the ratio is 1.25.
std::optional<Output> table_output(const std::vector<FormulaLine>& lines, const QString& output_text) {
    if (lines.empty() || has_line_above_amount_limit(lines)) return std::nullopt;
    const double amount = total_amount(lines).value();
    if (!(amount > 0) || !std::isfinite(amount)) return std::nullopt;
    double output = effective_output_weight(output_text, amount);
    if (!(output > 0) || !std::isfinite(output)) output = amount;
    return Output{amount, amount / output};
}

// Compares addresses, not contents, so it holds only for the very object that label_edition()
// returns. The results stored on the lines follow that edition's rules and may be used for no
// other.
bool is_default(const LabelEdition& edition) {
    return &edition == &label_edition();
}

// Where each nutrient of an edition stands in NutrientAmounts (-1 for energy).
std::vector<int> amount_positions(const LabelEdition& edition) {
    std::vector<int> positions;
    for (size_t i = 0; i < edition.nutrients().size(); ++i)
        positions.push_back(
            i == edition.energy_index() ? -1 : nutrient_amount_index(edition.nutrients()[i].column));
    return positions;
}

// The lines' amounts of the nutrients of an edition, each line's share of
// its food (unrounded), and the same rounded by the line's label rule.
class LineShares {
public:
    // Keeps references to the edition, lines and amounts, which must outlive it. Only the
    // positions are its own, looked up once instead of for each line. amounts may be empty when
    // just the stored results are read.
    LineShares(const LabelEdition& edition, const std::vector<FormulaLine>& lines,
               const std::vector<NutrientAmounts>& amounts)
        : edition_(edition), lines_(lines), amounts_(amounts), positions_(amount_positions(edition)) {}

    double unrounded(size_t line, size_t nutrient) const {
        const int p = positions_[nutrient];
        // Energy has no position, and a line without amounts counts as 0 instead of reading past
        // the end.
        if (p < 0 || line >= amounts_.size()) return 0.0;
        return line_share(amounts_[line].per_100g[static_cast<size_t>(p)], lines_[line].amount.value());
    }

    // The line's label value: the stored one with the rules of the 2025
    // edition (what every line carries), else the edition's rule applied.
    Number rounded(size_t line, size_t nutrient) const {
        const NutrientFormat& f = edition_.nutrients()[nutrient];
        if (is_default(edition_)) return lines_[line].result.value(f.key);
        return apply_label_rule(f.rule, unrounded(line, nutrient));
    }

private:
    const LabelEdition& edition_;
    const std::vector<FormulaLine>& lines_;
    const std::vector<NutrientAmounts>& amounts_;
    std::vector<int> positions_;
};

// Each nutrient's total over the lines at a stage, in table order.
std::vector<double> stage_totals(const LabelEdition& edition, RoundingStage stage,
                                 const std::vector<FormulaLine>& lines, const LineShares& shares) {
    const size_t count = edition.nutrients().size();
    std::vector<double> totals(count, 0.0);
    // The stored line results already follow these rules, so their sums serve directly and the
    // ingredient amounts are not needed.
    if (stage == RoundingStage::PerLine && is_default(edition)) {
        const NutrientValues sums = sum_line_totals(lines);
        for (size_t i = 0; i < count; ++i) totals[i] = sums.value(edition.nutrients()[i].key).value();
        return totals;
    }
    for (size_t i = 0; i < count; ++i) {
        if (i == edition.energy_index()) continue;
        // Summing before rounding keeps small shares. Under a rule to one decimal, ten lines of
        // 0.04 g give 0.4 g here, but 0 when each line is rounded first.
        if (stage == RoundingStage::Once) {
            double sum = 0.0;
            for (size_t l = 0; l < lines.size(); ++l) sum = sum + shares.unrounded(l, i);
            totals[i] = sum;
        } else {
            Number sum = Number::of_int(0);
            for (size_t l = 0; l < lines.size(); ++l) sum = add_numbers(sum, shares.rounded(l, i));
            totals[i] = sum.value();
        }
    }
    return totals;
}

// The label values of values before the rule: each nutrient's rule, energy
// from the resulting label values.
std::vector<Number> label_values_of(const LabelEdition& edition, const std::vector<double>& values) {
    std::vector<Number> label(values.size(), Number::of_int(0));
    for (size_t i = 0; i < values.size(); ++i)
        if (i != edition.energy_index()) label[i] = apply_label_rule(edition.nutrients()[i].rule, values[i]);
    // Must follow the loop, since energy is computed from the finished label values; the entry for
    // energy in values is ignored. Protein 10, fat 5 and carbohydrate 20 give 170 + 185 + 340 =
    // 695 kJ before the energy rule.
    label[edition.energy_index()] = energy_from_label_values(label, edition);
    return label;
}

std::vector<double> values_of(const std::vector<Number>& numbers) {
    std::vector<double> out;
    out.reserve(numbers.size());
    for (const Number& n : numbers) out.push_back(n.value());
    return out;
}

// Must be true for every choice that makes stage_totals call LineShares::unrounded. Otherwise the
// amounts passed on are empty and the nutrients come out as 0.
bool needs_copies(const NutritionOptions& options) {
    return options.stage == RoundingStage::Once || options.edition != Edition::Gb2025;
}

}  // namespace

// total_amount must be above 0, which table_output ensures for the callers here. The result keeps
// a pointer to the edition, so the edition must outlive it.
NutritionFigures figures_from_totals(const LabelEdition& edition, RoundingStage stage,
                                     const std::vector<double>& totals, double total_amount, double ratio) {
    NutritionFigures f{&edition, stage, std::vector<double>(totals.size(), 0.0), {}};
    for (size_t i = 0; i < totals.size(); ++i)
        if (i != edition.energy_index()) f.unrounded[i] = per_100g_value(totals[i], total_amount, ratio);
    f.label = label_values_of(edition, f.unrounded);
    // Unrounded energy is taken from the rounded label values, so it is the sum behind the printed
    // energy. This needs f.label, hence the order of the steps.
    f.unrounded[edition.energy_index()] = energy_before_rounding(values_of(f.label), edition);
    return f;
}

NutritionFigures nutrition_figures(const std::vector<FormulaLine>& lines, const QString& output_text,
                                   const NutritionOptions& options) {
    // The ingredient copies are read only when the results stored on the lines are not enough.
    return nutrition_figures(lines,
                             needs_copies(options) ? line_amounts(lines) : std::vector<NutrientAmounts>(),
                             output_text, options);
}

NutritionFigures nutrition_figures(const std::vector<FormulaLine>& lines,
                                   const std::vector<NutrientAmounts>& amounts, const QString& output_text,
                                   const NutritionOptions& options) {
    const LabelEdition& edition = label_edition(options.edition);
    const std::optional<Output> output = table_output(lines, output_text);
    // Without a table both value lists stay empty, while the edition and the stage are still set.
    if (!output) return NutritionFigures{&edition, options.stage, {}, {}};
    const LineShares shares(edition, lines, amounts);
    return figures_from_totals(edition, options.stage, stage_totals(edition, options.stage, lines, shares),
                               output->amount, output->ratio);
}

std::vector<NutritionRow> nutrition_rows(const NutritionFigures& figures) {
    std::vector<NutritionRow> rows;
    if (figures.empty()) return rows;
    const std::vector<NutrientFormat>& nutrients = figures.edition->nutrients();
    rows.reserve(nutrients.size());
    // The label values are in the edition's table order, so one index serves both lists.
    for (size_t i = 0; i < nutrients.size(); ++i) {
        const NutrientFormat& f = nutrients[i];
        rows.push_back(NutritionRow{
            nutrition_row_item(f), label_amount_text(f, figures.label[i], figures.edition->zero_shows_unit()),
            nrv_percent_text(figures.label[i], parse_nrv_value(f.nrv)), figures.stage});
    }
    return rows;
}

// The amounts must be filled in for each line whatever the options, because the unrounded path is
// followed in any case; a line without them would count as 0 there and never be named as rounded
// away.
std::vector<CalculatedValue> calculated_values(const std::vector<FormulaLine>& lines,
                                               const std::vector<NutrientAmounts>& amounts,
                                               const QString& output_text, const NutritionOptions& options) {
    const LabelEdition& edition = label_edition(options.edition);
    const std::optional<Output> output = table_output(lines, output_text);
    if (!output) return {};
    const LineShares shares(edition, lines, amounts);
    const NutritionFigures shown =
        figures_from_totals(edition, options.stage, stage_totals(edition, options.stage, lines, shares),
                            output->amount, output->ratio);
    const NutritionFigures once = figures_from_totals(
        edition, RoundingStage::Once, stage_totals(edition, RoundingStage::Once, lines, shares),
        output->amount, output->ratio);
    const std::vector<NutrientFormat>& nutrients = edition.nutrients();
    const size_t energy = edition.energy_index();

    std::vector<double> computed = once.unrounded;
    // Replaces the energy derived from label values with one from the unrounded nutrients, so the
    // computed column is free of rounding throughout.
    computed[energy] = energy_before_rounding(computed, edition);
    std::vector<CalculatedValue> out;
    for (size_t i = 0; i < nutrients.size(); ++i)
        out.push_back(CalculatedValue{nutrients[i].key,
                                      computed[i],
                                      once.label[i],
                                      shown.label[i],
                                      once.label[i].value() != shown.label[i].value(),
                                      {}});
    // With this stage both sets of figures are the same and no line is rounded, so nothing can be
    // rounded away.
    if (options.stage == RoundingStage::Once) return out;

    // A line's contribution is rounded away when it is above 0 unrounded and
    // 0 on the line; energy loses what its factors lose.
    std::vector<bool> is_factor(nutrients.size(), false);
    for (const EnergyFactor& f : edition.energy_factors())
        is_factor[static_cast<size_t>(edition.index_of(f.key))] = true;
    // One set per nutrient, so a food used on several lines is named once, in the order of first
    // appearance.
    std::vector<QSet<QString>> named(nutrients.size());
    const auto name = [&](size_t nutrient, const QString& food) {
        if (named[nutrient].contains(food)) return;
        named[nutrient].insert(food);
        out[nutrient].rounded_away << food;
    };
    for (size_t l = 0; l < lines.size(); ++l) {
        bool energy_lost = false;
        for (size_t i = 0; i < nutrients.size(); ++i) {
            if (i == energy || !(shares.unrounded(l, i) > 0) || shares.rounded(l, i).value() != 0) continue;
            name(i, lines[l].name);
            energy_lost = energy_lost || is_factor[i];
        }
        // Named after the line's nutrients are done, and only if one of them is an energy factor;
        // losing a nutrient outside the factors leaves energy unaffected.
        if (energy_lost) name(energy, lines[l].name);
    }
    return out;
}

bool valid_basis(const LabelBasis& basis) {
    // The comparison is false for NaN, so only infinity needs a check of its own.
    const auto positive = [](double v) { return v > 0 && std::isfinite(v); };
    switch (basis.kind) {
        case LabelBasis::Kind::Per100g:
            return true;
        case LabelBasis::Kind::Per100ml:
            return positive(basis.density);
        case LabelBasis::Kind::Serving:
            // A serving in grams does not use the density, so the density matters only for one in
            // millilitres.
            return positive(basis.serving) && (!basis.serving_ml || positive(basis.density));
    }
    return false;
}

std::optional<std::vector<Number>> basis_label_values(const NutritionFigures& figures,
                                                      const LabelBasis& basis) {
    if (figures.empty() || !valid_basis(basis)) return std::nullopt;
    if (basis.kind == LabelBasis::Kind::Per100g) return figures.label;
    const LabelEdition& edition = *figures.edition;
    std::vector<double> values = figures.unrounded;
    for (size_t i = 0; i < values.size(); ++i) {
        double v = values[i];
        // Density comes first, turning per 100 g into per 100 mL, and the serving is then a share
        // of that. At 1.05 g/mL, 10 g per 100 g becomes 10.5 g per 100 mL and 26.25 g in a 250 mL
        // serving.
        if (basis.kind == LabelBasis::Kind::Per100ml || basis.serving_ml) v = v * basis.density;
        if (basis.kind == LabelBasis::Kind::Serving) v = line_share(v, basis.serving);
        values[i] = v;
    }
    // Rounding starts afresh from the scaled unrounded values, so rounding errors of the 100 g
    // label are not multiplied. The scaled energy is discarded and computed anew from the new
    // label values.
    return label_values_of(edition, values);
}

}  // namespace heheng
