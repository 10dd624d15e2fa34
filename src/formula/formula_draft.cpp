/*
 * Holds the formula being edited and tells views what changed. An operation changes the lines, the
 * texts or the flags and emits the matching signal; changes that touch the nutrition figures also
 * go through figures_changed, which drops three cached tables that are computed again on the next
 * read. Operations on lines do not adjust the totals themselves: update_totals has to follow them,
 * and it may correct the output weight.
 */
#include "formula/formula_draft.h"

#include <algorithm>

#include "common/number_text.h"

namespace heheng {

long FormulaDraft::find_line(const QString& food_name) const {
    auto it =
        std::find_if(lines_.begin(), lines_.end(), [&](const FormulaLine& l) { return l.name == food_name; });
    return it == lines_.end() ? -1 : static_cast<long>(it - lines_.begin());
}

bool FormulaDraft::has_unsaved_changes() const {
    // A name made only of spaces counts as no name.
    return !saved_ && !(lines_.empty() && name_text_.trimmed().isEmpty());
}

// The reference points into the cache, so it holds only until the next figures_changed. The same
// goes for the two getters below.
const std::vector<NutritionRow>& FormulaDraft::nutrition_rows() const {
    if (!nutrition_rows_)
        nutrition_rows_ = compute_nutrition_table(lines_, output_weight_text_, rounding_stage_);
    return *nutrition_rows_;
}

const std::vector<CalculatedValue>& FormulaDraft::calculated_values() const {
    // The heheng:: prefix is needed because the member function of the same name hides the free
    // one.
    if (!calculated_values_)
        calculated_values_ = heheng::calculated_values(lines_, line_amounts(lines_), output_weight_text_,
                                                       NutritionOptions{Edition::Gb2025, rounding_stage_});
    return *calculated_values_;
}

const std::vector<MissingNutrient>& FormulaDraft::missing_data() const {
    if (!missing_data_) missing_data_ = missing_label_data(lines_);
    return *missing_data_;
}

// The caches are cleared before the signal, so a slot that reads the tables at once gets new
// figures. Whatever feeds the tables (lines, output weight, rounding stage) must end up here when
// it changes.
void FormulaDraft::figures_changed() {
    nutrition_rows_.reset();
    calculated_values_.reset();
    missing_data_.reset();
    emit nutrition_changed();
}

void FormulaDraft::mark_unsaved() {
    set_saved(false);
}

void FormulaDraft::add_or_replace(const QString& food_name, const FieldMap& copy, double amount) {
    const long existing = find_line(food_name);
    // A food already in the formula keeps its own ingredient copy and the copy argument goes
    // unused; only its amount and results change. Its place stays too, so views need to redraw one
    // row and not the whole list.
    if (existing >= 0) {
        FormulaLine& line = lines_[static_cast<size_t>(existing)];
        line.amount = Number::of_double(amount);
        line.result = calculate_nutrients(line, amount);
        emit lines_changed({static_cast<int>(existing)});
    } else {
        FormulaLine line;
        line.name = food_name;
        line.amount = Number::of_double(amount);
        line.raw = copy;
        line.result = calculate_nutrients(line.raw, amount);
        lines_.push_back(std::move(line));
        emit lines_reset();
    }
    figures_changed();
    mark_unsaved();
}

void FormulaDraft::remove_lines(const QStringList& names) {
    // Each name takes away one line. With lines A, B, A, the names {A} remove the last A and leave
    // A, B, while {A, A} leave only B. A name without a line is skipped.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
            if (line->name == *it) {
                // A reverse iterator's base() points one element further on, so it is advanced
                // first to erase the line it refers to. The erase invalidates the iterators, hence
                // the break.
                lines_.erase(std::next(line).base());
                break;
            }
        }
    }
    emit lines_reset();
    figures_changed();
    mark_unsaved();
}

void FormulaDraft::set_amount(size_t index, double amount) {
    // at() throws std::out_of_range for a bad index before anything is changed.
    FormulaLine& line = lines_.at(index);
    line.amount = Number::of_double(amount);
    line.result = calculate_nutrients(line, amount);
    emit lines_changed({static_cast<int>(index)});
    figures_changed();
    mark_unsaved();
}

bool FormulaDraft::refresh_lines(const QString& food_name, const FieldMap& copy) {
    std::vector<int> refreshed;
    for (size_t i = 0; i < lines_.size(); ++i) {
        FormulaLine& line = lines_[i];
        if (line.name != food_name) continue;
        line.raw = copy;
        // The line's amount stays; only its nutrients are worked out again from the new copy.
        line.result = calculate_nutrients(line.raw, line.amount.value());
        refreshed.push_back(static_cast<int>(i));
    }
    // With no matching line, no signal goes out and the caches stay.
    if (refreshed.empty()) return false;
    emit lines_changed(refreshed);
    figures_changed();
    return true;
}

void FormulaDraft::start_new(const QString& name) {
    lines_.clear();
    emit lines_reset();
    figures_changed();
    set_name(name);
    set_name_text(name);
    // Set after the lines and names are in place. The setters emit only on a real change, so a
    // draft that was already saved and unsorted sends no Saved or Sort signal here.
    set_saved(true);
    set_sort(std::nullopt, false);
}

void FormulaDraft::take_over(std::vector<FormulaLine> lines, const QString& input_total_text,
                             const QString& output_weight_text) {
    // Lines and both texts are stored before the first signal, so slots do not see new lines
    // beside old totals. The texts then serve as the previous totals for the next redraw_totals.
    lines_ = std::move(lines);
    input_total_text_ = input_total_text;
    output_weight_text_ = output_weight_text;
    emit lines_reset();
    emit field_changed(Field::Totals);
    figures_changed();
}

void FormulaDraft::set_name(const QString& name) {
    if (name == name_) return;
    name_ = name;
    emit field_changed(Field::Name);
}

void FormulaDraft::set_name_text(const QString& text) {
    // Setting the same text again is silent, so a view that writes back what it was just told does
    // not start a signal loop.
    if (text == name_text_) return;
    name_text_ = text;
    emit field_changed(Field::NameText);
}

void FormulaDraft::set_saved(bool saved) {
    if (saved == saved_) return;
    saved_ = saved;
    emit field_changed(Field::Saved);
}

void FormulaDraft::set_sort(const std::optional<QString>& column, bool reverse) {
    if (column == sort_column_ && reverse == sort_reverse_) return;
    sort_column_ = column;
    sort_reverse_ = reverse;
    emit field_changed(Field::Sort);
}

void FormulaDraft::set_rounding_stage(RoundingStage stage) {
    if (stage == rounding_stage_) return;
    rounding_stage_ = stage;
    // No field_changed here: the stage is not a Field, and views learn of it through
    // nutrition_changed.
    figures_changed();
}

void FormulaDraft::set_output_weight_text(const QString& text) {
    if (text == output_weight_text_) return;
    output_weight_text_ = text;
    emit field_changed(Field::Totals);
    figures_changed();
}

RedrawTotals FormulaDraft::apply_redraw_totals() {
    // The texts still hold the previous totals here, and redraw_totals needs them beside the new
    // sum to move the output weight.
    const RedrawTotals totals = redraw_totals(input_total_text_, output_weight_text_, total_amount(lines_));
    const QString input_text = number_text(totals.input);
    const QString output_text = number_text(totals.output);
    // Compared as shown texts, so a difference that number_text does not show changes nothing.
    if (input_text == input_total_text_ && output_text == output_weight_text_) return totals;
    const bool output_changed = output_text != output_weight_text_;
    input_total_text_ = input_text;
    output_weight_text_ = output_text;
    emit field_changed(Field::Totals);
    // The tables depend on the output weight but not on the input total, so a new input total
    // alone keeps the caches.
    if (output_changed) figures_changed();
    return totals;
}

Per100gPlausibility FormulaDraft::check_100g(double input_total, double output_weight) const {
    // A line above the amount limit has no figures to check: the check
    // waits until its amount is corrected.
    if (has_line_above_amount_limit(lines_)) return Per100gPlausibility{};
    // The check uses the summed protein, fat, carbohydrate and sodium of the lines.
    const NutrientValues totals = sum_line_totals(lines_);
    return check_100g_plausibility(totals.value(QStringLiteral("蛋白质")).value(),
                                   totals.value(QStringLiteral("脂肪")).value(),
                                   totals.value(QStringLiteral("碳水化合物")).value(),
                                   totals.value(QStringLiteral("钠")).value(), input_total, output_weight);
}

bool FormulaDraft::apply_100g_check(const Number& input_total, double output_weight) {
    const Per100gPlausibility check = check_100g(input_total.value(), output_weight);
    if (check.passed) return true;
    // Emitted before the correction, so a slot can still read the output weight that failed. After
    // it the output weight equals the input total, and the check is not run again.
    emit plausibility_failed(check.sum);
    set_output_weight_text(number_text(input_total));
    return false;
}

void FormulaDraft::update_totals() {
    const RedrawTotals totals = apply_redraw_totals();
    // check_100g needs both totals above 0, so an empty formula, whose sum is 0, skips it.
    if (totals.input.value() > 0 && totals.output.value() > 0)
        apply_100g_check(totals.input, totals.output.value());
}

}  // namespace heheng
