#include "formula/formula_draft.h"

#include <algorithm>

#include "common/number_text.h"
#include "formula/nutrition_table.h"

namespace heheng {

long FormulaDraft::find_line(const QString& food_name) const {
    auto it =
        std::find_if(lines_.begin(), lines_.end(), [&](const FormulaLine& l) { return l.name == food_name; });
    return it == lines_.end() ? -1 : static_cast<long>(it - lines_.begin());
}

bool FormulaDraft::has_unsaved_changes() const {
    return !saved_ && !(lines_.empty() && name_text_.trimmed().isEmpty());
}

void FormulaDraft::add_or_replace(const QString& food_name, const FieldMap& copy, double amount) {
    const long existing = find_line(food_name);
    if (existing >= 0) {
        FormulaLine& line = lines_[static_cast<size_t>(existing)];
        line.amount = Number::of_double(amount);
        line.result = calculate_nutrients(line.raw, amount);
    } else {
        FormulaLine line;
        line.name = food_name;
        line.amount = Number::of_double(amount);
        line.raw = copy;
        line.result = calculate_nutrients(line.raw, amount);
        lines_.push_back(std::move(line));
    }
    saved_ = false;
    emit changed();
}

void FormulaDraft::remove_lines(const QStringList& names) {
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
            if (line->name == *it) {
                lines_.erase(std::next(line).base());
                break;
            }
        }
    }
    saved_ = false;
    emit changed();
}

void FormulaDraft::set_amount(size_t index, double amount) {
    FormulaLine& line = lines_.at(index);
    line.amount = Number::of_double(amount);
    line.result = calculate_nutrients(line.raw, amount);
    saved_ = false;
    emit changed();
}

bool FormulaDraft::refresh_lines(const QString& food_name, const FieldMap& copy) {
    bool refreshed = false;
    for (FormulaLine& line : lines_) {
        if (line.name != food_name) continue;
        line.raw = copy;
        line.result = calculate_nutrients(line.raw, line.amount.value());
        refreshed = true;
    }
    if (refreshed) emit changed();
    return refreshed;
}

void FormulaDraft::start_new(const QString& name) {
    lines_.clear();
    name_ = name;
    name_text_ = name;
    saved_ = true;
    sort_column_.reset();
    sort_reverse_ = false;
    emit changed();
}

void FormulaDraft::take_over(std::vector<FormulaLine> lines, const QString& input_total_text,
                             const QString& output_weight_text) {
    lines_ = std::move(lines);
    input_total_text_ = input_total_text;
    output_weight_text_ = output_weight_text;
    emit changed();
}

void FormulaDraft::set_name(const QString& name) {
    name_ = name;
    emit changed();
}

void FormulaDraft::set_name_text(const QString& text) {
    name_text_ = text;
    emit changed();
}

void FormulaDraft::set_saved(bool saved) {
    saved_ = saved;
    emit changed();
}

void FormulaDraft::set_sort(const std::optional<QString>& column, bool reverse) {
    sort_column_ = column;
    sort_reverse_ = reverse;
    emit changed();
}

void FormulaDraft::set_output_weight_text(const QString& text) {
    output_weight_text_ = text;
    emit changed();
}

RedrawTotals FormulaDraft::apply_redraw_totals() {
    const RedrawTotals totals = redraw_totals(input_total_text_, output_weight_text_, total_amount(lines_));
    input_total_text_ = number_text(totals.input);
    output_weight_text_ = number_text(totals.output);
    emit changed();
    return totals;
}

Per100gPlausibility FormulaDraft::check_100g(double input_total, double output_weight) const {
    // A line above the amount limit has no figures to check: the check
    // waits until its amount is corrected.
    if (has_line_above_amount_limit(lines_)) return Per100gPlausibility{};
    const NutrientValues totals = sum_line_totals(lines_);
    return check_100g_plausibility(totals.value(QStringLiteral("蛋白质")).value(),
                                   totals.value(QStringLiteral("脂肪")).value(),
                                   totals.value(QStringLiteral("碳水化合物")).value(),
                                   totals.value(QStringLiteral("钠")).value(), input_total, output_weight);
}

}  // namespace heheng
