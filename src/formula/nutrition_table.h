#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "common/number.h"
#include "formula/nutrients.h"
#include "formula/rounding_stage.h"

namespace heheng {

// The NRV reference texts, key -> text, in label order: 能量 "8400",
// 蛋白质 "60", 脂肪 "60", 饱和脂肪 "20", 碳水化合物 "300", 糖 "-", 钠 "2000"
// (those of NUTRIENT_FORMAT).
const std::vector<std::pair<QString, QString>>& formula_nrv_values();

struct NrvValue {
    bool valid = false;
    double value = 0.0;
    bool compute = false;  // false: the nutrient has no NRV%
};

// Reads a reference text (trimmed): "-" is valid without NRV%, a decimal
// number above 0 is valid with NRV%, anything else is invalid.
NrvValue parse_nrv_value(const QString& text);

// One row of the nutrition table: 项目, 每100克, NRV%, and the stage whose
// calculation made the figures.
struct NutritionRow {
    QString item;
    QString per_100g;
    QString nrv;
    RoundingStage stage = RoundingStage::PerLine;

    QStringList texts() const { return {item, per_100g, nrv}; }
    friend bool operator==(const NutritionRow& a, const NutritionRow& b) {
        return a.item == b.item && a.per_100g == b.per_100g && a.nrv == b.nrv && a.stage == b.stage;
    }
    friend bool operator!=(const NutritionRow& a, const NutritionRow& b) { return !(a == b); }
};

// The 项目 text of a nutrient's row ("—饱和脂肪", "—糖" for the sub-items).
QString nutrition_row_item(const NutrientFormat& nutrient);

// The amount text of a label value: "0" for 0 (with the unit after it where
// the edition writes it: "0g"), else the number and the unit ("9.5g",
// "2098kJ").
QString label_amount_text(const NutrientFormat& nutrient, const Number& value, bool zero_shows_unit);

// Sum of the lines' amounts in line order, from the integer 0.
Number total_amount(const std::vector<FormulaLine>& lines);

// Per nutrient, the sum of the lines' values in line order from the integer
// 0 (a line without the key adds 0); keys in NutrientValues order.
NutrientValues sum_line_totals(const std::vector<FormulaLine>& lines);

// The output weight the table uses: the text read as a plain number, or the
// input total when the text is empty, does not read as a finite number or
// reads as 0 or less.
double effective_output_weight(const QString& output_text, double total_amount);

// An unrounded value per 100 g of output: total / amount * 100 * ratio, in
// exactly this order (ratio = input total / output weight).
double per_100g_value(double total, double amount, double ratio);

// The NRV% text of a label value: "" without a reference, else the percentage
// rounded half up with "%" ("61%", "0%").
QString nrv_percent_text(const Number& label_value, const NrvValue& reference);

// The rows of the nutrition table from line totals, input total and output
// weight: no rows when the input total is not above 0 (or not finite);
// an output weight that is not above 0 (or not finite) counts as the input total.
std::vector<NutritionRow> auto_update_formula_nutrition_table(const NutrientValues& totals,
                                                              double total_amount, double total_output);

// True when a line's amount is above kMaxLineAmount, the largest amount a
// line takes. Only a stored formula brings such a line in. Its label values
// and the sums over it are held at the end of the integer range and give
// wrong figures, so a formula that holds one has no nutrition table, label
// or export until the amount is corrected.
bool has_line_above_amount_limit(const std::vector<FormulaLine>& lines);
// Why a formula's figures are refused: "以下配料的用量超过100000g，{what}：\n{foods}
// \n请先修改用量。", the foods of those lines once each, joined by "、".
QString amount_limit_refusal(const std::vector<FormulaLine>& lines, const QString& what);
// The warning after loading such a formula: its lines above the limit with
// their amounts, and that they are kept.
QString amount_limit_load_warning(const QString& formula_name, const std::vector<FormulaLine>& lines);

// The whole nutrition table of a formula and the output-weight field's text,
// rounded at the given stage; no rows for a formula without lines or with a
// line above the amount limit.
std::vector<NutritionRow> compute_nutrition_table(const std::vector<FormulaLine>& lines,
                                                  const QString& output_text,
                                                  RoundingStage stage = RoundingStage::PerLine);

}  // namespace heheng
