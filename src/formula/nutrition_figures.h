#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/number.h"
#include "formula/label_edition.h"
#include "formula/nutrients.h"
#include "formula/nutrition_table.h"
#include "formula/rounding_stage.h"

namespace heheng {

// Which edition's rules make a formula's figures, and where they round.
struct NutritionOptions {
    Edition edition = Edition::Gb2025;
    RoundingStage stage = RoundingStage::PerLine;
};

// The figures of a formula's label per 100 g of output, per nutrient of the
// edition in table order: the value before the label rule (by the stage:
// from the lines' rounded values or from their unrounded ones) and the
// label value. Energy's value before the rule is the sum of the energy
// factors over the label values. Empty for a formula without a table.
struct NutritionFigures {
    const LabelEdition* edition = nullptr;
    RoundingStage stage = RoundingStage::PerLine;
    std::vector<double> unrounded;
    std::vector<Number> label;

    bool empty() const { return label.empty(); }
};

// The figures from each nutrient's total over the lines (table order;
// energy's entry is not read), the input total and the ratio of input total
// to output weight: per 100 g each total is per_100g_value, then its label
// rule; energy comes from the label values.
NutritionFigures figures_from_totals(const LabelEdition& edition, RoundingStage stage,
                                     const std::vector<double>& totals, double total_amount, double ratio);

// The figures of a formula for the output-weight field's text; empty
// without lines, with a line above the amount limit or without a positive
// input total. Rounding per line with the 2025 edition sums the lines'
// stored values (计算结果); any other choice reads the amounts of the lines'
// ingredient copies, which `amounts` gives (one per line, in line order) or
// the lines' own copies do.
NutritionFigures nutrition_figures(const std::vector<FormulaLine>& lines, const QString& output_text,
                                   const NutritionOptions& options = {});
NutritionFigures nutrition_figures(const std::vector<FormulaLine>& lines,
                                   const std::vector<NutrientAmounts>& amounts, const QString& output_text,
                                   const NutritionOptions& options);

// The rows of the nutrition table: 项目, the amount per 100 g ("0" or the
// value with its unit), NRV% (rounded half up), and the stage.
std::vector<NutritionRow> nutrition_rows(const NutritionFigures& figures);

// What the rounding hides, for one nutrient of the table: the value per
// 100 g computed from the lines' unrounded values (计算值; for energy, the
// energy factors over those unrounded values), the label value that rounding
// it once gives, the label value shown, whether the two differ, and the
// foods of the lines whose contribution their line's rounding took to 0
// (for energy, to protein, fat or carbohydrate), each once, in line order.
struct CalculatedValue {
    QString key;
    double value = 0.0;
    Number once;
    Number label;
    bool differs = false;
    QStringList rounded_away;
};

// The calculated values of a formula's table, in table order; empty when it
// has no table. Lines rounded once have nothing rounded away.
std::vector<CalculatedValue> calculated_values(const std::vector<FormulaLine>& lines,
                                               const std::vector<NutrientAmounts>& amounts,
                                               const QString& output_text, const NutritionOptions& options);

// A quantity of the product that figures are given for: 100 g, 100 mL of a
// liquid of a density in g/mL, or a serving in g or in mL.
struct LabelBasis {
    enum class Kind { Per100g, Per100ml, Serving };
    Kind kind = Kind::Per100g;
    double density = 1.0;     // g/mL: Per100ml, and a serving in mL
    double serving = 0.0;     // the serving size: Serving
    bool serving_ml = false;  // the serving size is in mL (of the liquid per 100 mL)

    static LabelBasis per_100g() { return LabelBasis{}; }
    static LabelBasis per_100ml(double density) { return LabelBasis{Kind::Per100ml, density, 0.0, false}; }
    static LabelBasis serving_g(double grams) { return LabelBasis{Kind::Serving, 1.0, grams, false}; }
    static LabelBasis serving_ml_of(double millilitres, double density) {
        return LabelBasis{Kind::Serving, density, millilitres, true};
    }
};

// Whether a basis can be computed: a density and a serving size above 0
// and finite where it needs them.
bool valid_basis(const LabelBasis& basis);

// The label values for a basis, table order: each nutrient's value per
// 100 g before the rule taken to the basis (100 mL: times the density; a
// serving: / 100 * its grams, or of a liquid the value per 100 mL / 100 *
// its millilitres), then its label rule; energy from those label values.
// Per 100 g they are the figures' label values. Nullopt for an invalid basis
// or empty figures.
std::optional<std::vector<Number>> basis_label_values(const NutritionFigures& figures,
                                                      const LabelBasis& basis);

}  // namespace heheng
