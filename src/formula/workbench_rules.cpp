/*
 * Computes on plain texts and numbers without touching a widget. One function filters what may
 * stand in the output-weight field, one carries the output weight along when the input total
 * changes, and one tests the nutrient totals per 100 g of output. They share no state and need no
 * order of calls. The filter admits unfinished text such as ".", which the redraw then counts as
 * 0.
 */
#include "formula/workbench_rules.h"

#include <cmath>

#include "common/number_text.h"

namespace heheng {

namespace {

bool is_ascii_digits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

bool accepts_output_weight_text(const QString& text) {
    if (text.isEmpty()) return true;
    const qsizetype dots = text.count(QLatin1Char('.'));
    // Digits and one final ".": "12." and "." alone.
    if (text.endsWith(QLatin1Char('.')) && dots == 1) {
        QStringView before = QStringView(text).chopped(1);
        return before.isEmpty() || is_ascii_digits(before);
    }
    // "." followed by digits: ".5".
    if (text.startsWith(QLatin1Char('.')) && dots == 1) return is_ascii_digits(QStringView(text).mid(1));
    // One dot is taken out and the rest must be digits: "12.5" leaves "125", while "1.2.3" leaves
    // "12.3" and is refused, as are signs and exponents.
    QString without_dot = text;
    const qsizetype first_dot = without_dot.indexOf(QLatin1Char('.'));
    if (first_dot >= 0) without_dot.remove(first_dot, 1);
    if (!is_ascii_digits(without_dot)) return false;
    auto v = read_number_plain(text);
    return v && *v > 0;
}

RedrawTotals redraw_totals(const QString& old_input_text, const QString& old_output_text,
                           const Number& new_input) {
    // Unreadable, infinite and NaN texts all become 0, so the arithmetic below works on finite old
    // totals.
    auto number_or_zero = [](const QString& t) {
        const QString s = t.trimmed();
        if (s.isEmpty() || s == QStringLiteral(".")) return 0.0;
        auto v = read_number_broad(s);
        return v && std::isfinite(*v) ? *v : 0.0;
    };
    const double old_input = number_or_zero(old_input_text);
    const double old_output = number_or_zero(old_output_text);
    const double change = new_input.value() - old_input;
    // With an old input of 100, an old output of 90 and a new input of 150, the change is 50 and
    // the output moves to 140, keeping the loss of 10.
    const double moved = old_output + change;
    Number output = Number::of_double(moved);
    if (moved > new_input.value())
        output = new_input;
    else if (moved < 0)
        output = Number::of_int(0);
    // This must follow the bounds, because a result raised to 0 also lands here: an empty output
    // field with the input going from 100 to 80 gives -20, then 0, then 80.
    if (output.value() == 0) output = new_input;
    return RedrawTotals{new_input, output};
}

Per100gPlausibility check_100g_plausibility(double protein_total, double fat_total, double carbohydrate_total,
                                            double sodium_total, double input_total, double output_weight) {
    const double ratio = input_total / output_weight;
    // The input total cancels out: 30 g of protein with input 200 and output 150 gives 30 / 200 *
    // 100 * (200 / 150) = 20 g.
    auto per_100g = [&](double total) { return total / input_total * 100 * ratio; };
    const double protein = per_100g(protein_total);
    const double fat = per_100g(fat_total);
    const double carbohydrate = per_100g(carbohydrate_total);
    // Milligrams become whole grams before they are added, so 500 mg counts as 0 and 1500 mg as 2.
    const double sodium_g = round_half_even(per_100g(sodium_total) / 1000, 0);
    const double sum = protein + fat + carbohydrate + sodium_g;
    // A sum of exactly 100 passes.
    return Per100gPlausibility{!(sum > 100), sum};
}

QString plausibility_title() {
    return QStringLiteral("营养成分超限");
}

QString plausibility_message(double sum) {
    return QStringLiteral("每100克中营养成分总和（蛋白质+脂肪+碳水化合物+round(钠/1000,0)）为 ") +
           fixed_text(sum, 1) + QStringLiteral("g，已超过100g限值！\n\n系统将自动将产出总量重置为投料总量。");
}

}  // namespace heheng
