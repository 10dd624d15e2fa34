/*
 * Turns a formula's lines into the rows of its nutrition table, and words the messages for lines
 * whose amount is above the limit. compute_nutrition_table chooses the path: rounding once hands
 * the lines to nutrition_figures, while rounding per line sums the lines' stored results, settles
 * the output weight and passes both on to be scaled to 100 g and rounded. The small text helpers
 * work on label values that are already rounded.
 */
#include "formula/nutrition_table.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "formula/nutrition_figures.h"
#include "formula/workbench_rules.h"

namespace heheng {

const std::vector<std::pair<QString, QString>>& formula_nrv_values() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<std::pair<QString, QString>> values = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const NutrientFormat& f : NUTRIENT_FORMAT()) out.emplace_back(f.key, f.nrv);
        return out;
    }();
    return values;
}

NrvValue parse_nrv_value(const QString& text) {
    const QString t = text.trimmed();
    if (t == QLatin1String("-")) return NrvValue{true, 0.0, false};
    const std::optional<double> v = read_number_plain(t);
    // Refusing 0, negative and infinite numbers means a reference marked for computing can be
    // divided by.
    if (v && std::isfinite(*v) && *v > 0) return NrvValue{true, *v, true};
    return NrvValue{false, 0.0, false};
}

QString nutrition_row_item(const NutrientFormat& nutrient) {
    // The sub-items' dash is U+2014 EM DASH, directly before the name.
    return nutrient.sub_item ? QChar(0x2014) + nutrient.key : nutrient.key;
}

QString label_amount_text(const NutrientFormat& nutrient, const Number& value, bool zero_shows_unit) {
    if (value.value() == 0)
        return zero_shows_unit ? QStringLiteral("0") + nutrient.unit : QStringLiteral("0");
    return number_text(value) + nutrient.unit;
}

Number total_amount(const std::vector<FormulaLine>& lines) {
    Number sum = Number::of_int(0);
    for (const FormulaLine& line : lines) sum = add_numbers(sum, line.amount);
    return sum;
}

NutrientValues sum_line_totals(const std::vector<FormulaLine>& lines) {
    const QStringList& keys = NUTRIENT_VALUE_KEYS();
    std::vector<std::pair<QString, Number>> sums;
    sums.reserve(static_cast<size_t>(keys.size()));
    for (const QString& key : keys) sums.emplace_back(key, Number::of_int(0));
    for (const FormulaLine& line : lines) {
        const auto& entries = line.result.entries();
        for (size_t i = 0; i < sums.size(); ++i) {
            // Values made by the calculation hold the keys in this very order.
            const Number* n = nullptr;
            // Comparing the key at the same position saves a search per nutrient; results in
            // another order or with keys left out still add up correctly through find.
            if (i < entries.size() && entries[i].first == sums[i].first)
                n = &entries[i].second;
            else
                n = line.result.find(sums[i].first);
            if (n != nullptr) sums[i].second = add_numbers(sums[i].second, *n);
        }
    }
    return NutrientValues(std::move(sums));
}

double effective_output_weight(const QString& output_text, double total_amount) {
    if (output_text.isEmpty()) return total_amount;  // the empty text counts as 0
    const std::optional<double> v = read_number_plain(output_text);
    // Falling back to the input total makes the ratio 1, so a text such as "abc" or "-5" gives
    // figures per 100 g of input.
    if (!v || !std::isfinite(*v) || *v <= 0) return total_amount;
    return *v;
}

// A total of 50 over an amount of 200 at ratio 1.25 goes 0.25, 25, 31.25. Regrouping the steps
// could change the last bits of the result, and with them a value that lies on a rounding edge.
// The amount must not be 0, which is not checked here.
double per_100g_value(double total, double amount, double ratio) {
    double v = total / amount;
    v = v * 100.0;
    v = v * ratio;
    return v;
}

QString nrv_percent_text(const Number& label_value, const NrvValue& reference) {
    if (!reference.compute || !(reference.value > 0)) return QString();
    // A label value of 9.5 against 60 gives 15.83; adding 0.5 makes 16.33, cut to "16%".
    const double p = label_value.value() / reference.value * 100.0;
    if (p == 0) return QStringLiteral("0%");
    // Half up: the integer part of p + 0.5.
    const double whole = std::trunc(p + 0.5);
    // Casting a double outside the range of long long is undefined, so larger values are written
    // from the double itself.
    const QString digits =
        std::fabs(whole) < 9e18 ? int_text(static_cast<long long>(whole)) : fixed_text(whole, 0);
    return digits + QLatin1Char('%');
}

std::vector<NutritionRow> auto_update_formula_nutrition_table(const NutrientValues& totals,
                                                              double total_amount, double total_output) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(total_amount > 0) || !std::isfinite(total_amount)) return {};
    if (!(total_output > 0) || !std::isfinite(total_output)) total_output = total_amount;
    const LabelEdition& edition = label_edition();
    std::vector<double> table_totals;
    // figures_from_totals takes its totals by position, so they are put in the edition's order
    // here. Energy keeps its place although its entry is not read.
    for (const NutrientFormat& f : edition.nutrients()) table_totals.push_back(totals.value(f.key).value());
    return nutrition_rows(figures_from_totals(edition, RoundingStage::PerLine, table_totals, total_amount,
                                              total_amount / total_output));
}

namespace {

// An amount of exactly kMaxLineAmount is still accepted.
bool above_amount_limit(const FormulaLine& line) {
    return line.amount.value() > kMaxLineAmount;
}

QString amount_limit_head() {
    return QStringLiteral("以下配料的用量超过") + int_text(static_cast<long long>(kMaxLineAmount)) +
           QStringLiteral("g");
}

}  // namespace

bool has_line_above_amount_limit(const std::vector<FormulaLine>& lines) {
    return std::any_of(lines.begin(), lines.end(), above_amount_limit);
}

QString amount_limit_refusal(const std::vector<FormulaLine>& lines, const QString& what) {
    QStringList foods;
    // A food on several such lines is named once, at its first place; names are compared, not
    // amounts.
    for (const FormulaLine& line : lines)
        if (above_amount_limit(line) && !foods.contains(line.name)) foods << line.name;
    return amount_limit_head() + QStringLiteral("，") + what + QStringLiteral("：\n") +
           foods.join(QStringLiteral("、")) + QStringLiteral("\n请先修改用量。");
}

QString amount_limit_load_warning(const QString& formula_name, const std::vector<FormulaLine>& lines) {
    QString text = QStringLiteral("配方 '") + formula_name + QStringLiteral("' 中") + amount_limit_head() +
                   QStringLiteral("：\n");
    // Unlike the refusal, this lists a food again for each of its lines, since each has an amount
    // of its own to correct.
    for (const FormulaLine& line : lines)
        if (above_amount_limit(line))
            text += QStringLiteral("  • ") + line.name + QStringLiteral(": ") + number_text(line.amount) +
                    QStringLiteral("g\n");
    return text + QStringLiteral("\n这些配料已保留；修改用量之前，不显示营养成分表，也不能预览标签或导出。");
}

std::vector<NutritionRow> compute_nutrition_table(const std::vector<FormulaLine>& lines,
                                                  const QString& output_text, RoundingStage stage) {
    // This path returns before the checks below because nutrition_figures makes the same ones
    // itself.
    if (stage == RoundingStage::Once)
        return nutrition_rows(
            nutrition_figures(lines, output_text, NutritionOptions{Edition::Gb2025, stage}));
    if (lines.empty() || has_line_above_amount_limit(lines)) return {};
    const double amount = total_amount(lines).value();
    // With 200 g of input, the text "160" gives an output of 160 and a ratio of 1.25, so the
    // figures rise by a quarter; an empty text gives 200 and a ratio of 1.
    const double output = effective_output_weight(output_text, amount);
    return auto_update_formula_nutrition_table(sum_line_totals(lines), amount, output);
}

}  // namespace heheng
