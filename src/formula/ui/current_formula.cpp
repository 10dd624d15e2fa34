// The middle and right panes of the workbench: the redraw of the current
// formula with its totals, deleting lines, editing an amount, the
// output-weight checks and the nutrition table.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/ui/dialogs.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "formula/label_data.h"
#include "formula/nutrition_table.h"
#include "formula/ui/workbench_dialogs.h"
#include "formula/ui/workbench_models.h"
#include "formula/ui/workbench_tab.h"
#include "formula/workbench_rules.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"

namespace heheng {

namespace {

// Compared with the model's heading text to recognise the amount column, so the two must stay the
// same.
const QString kAmountHeading = QStringLiteral("用量(g)");

// Display rows of a view's selection, top to bottom.
std::vector<int> selected_display_rows(QTableView* view) {
    std::vector<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
    // selectedRows makes no promise about order, and the removal of lines depends on getting the
    // rows from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

// Redraws what depends on the lines in a fixed order: rows, totals, the remembered sort, the
// nutrition table, and last the plausibility check, which may change the output weight and so
// needs a second summary.
void WorkbenchTab::update_current_formula_display() {
    current_formula_model->rebuild();
    const RedrawTotals totals = draft->apply_redraw_totals();
    show_input_total(draft->input_total_text());
    set_output_weight_text(total_output_entry, draft->output_weight_text());
    if (const std::optional<QString>& column = draft->sort_column()) {
        const int col = static_cast<int>(current_formula_model->headings().indexOf(*column));
        // indexOf gives -1 when the remembered heading is not a column of this table, and the sort
        // is then left out.
        if (col >= 0) sort_column(current_formula_tree, col, draft->sort_reverse());
    }
    update_summary();
    // The figures per 100 g need both totals above zero, so an empty formula raises no error here.
    if (totals.input.value() > 0 && totals.output.value() > 0) {
        // The error box takes the focus from the output-weight field; that
        // focus-out must not start a validation while the box is open.
        const bool was_validating = _total_output_validating;
        _total_output_validating = true;
        const bool passed = check_nutrient_sum_per_100g(totals.input.value(), totals.output.value());
        // Restored and not simply cleared, so a redraw made during a running validation leaves the
        // outer guard in place.
        _total_output_validating = was_validating;
        if (!passed) {
            // After a failed check the output weight falls back to the input total, and the table
            // is computed again from that.
            draft->set_output_weight_text(number_text(totals.input));
            update_summary();
        }
    }
}

void WorkbenchTab::_current_formula_sorted(int col, bool reverse) {
    const QString heading = current_formula_model->headings().value(col);
    draft->set_sort(heading, reverse);
    // Only a sort by amount numbers the rows afresh; after a sort by another column each line
    // keeps the number it had.
    if (heading == kAmountHeading) current_formula_model->renumber();
}

void WorkbenchTab::update_summary() {
    std::vector<QStringList> rows;
    for (const NutritionRow& r : compute_nutrition_table(draft->lines(), draft->output_weight_text()))
        rows.push_back(r.texts());
    // Must be read before the move below, after which the content of rows can no longer be relied
    // on.
    const bool shown = !rows.empty();
    formula_nutrition_model->set_rows(std::move(rows));
    const std::vector<MissingNutrient> missing = missing_label_data(draft->lines());
    // A table without rows gets no flags either, so the marks do not outnumber the rows.
    formula_nutrition_model->set_marks(shown ? missing_row_flags(missing) : std::vector<bool>(),
                                       missing_data_note(missing));
    // One line above the limit replaces the whole nutrition table with a notice. The same text
    // goes to the accessible description, and an empty notice brings the table back.
    const QString notice = has_line_above_amount_limit(draft->lines())
                               ? amount_limit_refusal(draft->lines(), QStringLiteral("无法计算营养成分"))
                               : QString();
    nutrition_notice->setText(notice);
    nutrition_notice->setAccessibleDescription(notice);
    nutrition_notice->setVisible(!notice.isEmpty());
    formula_nutrition_table->setVisible(notice.isEmpty());
}

// Only judges and reports; putting the output weight back is left to the callers, which both set
// it to the input total when this gives false.
bool WorkbenchTab::check_nutrient_sum_per_100g(double input_total, double output_weight) {
    const Per100gPlausibility r = draft->check_100g(input_total, output_weight);
    if (r.passed) return true;
    dialogs().error(this, plausibility_title(), plausibility_message(r.sum));
    return false;
}

void WorkbenchTab::delete_formula_ingredient() {
    const std::vector<int> rows = selected_display_rows(current_formula_tree);
    if (rows.empty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请先选中要删除的配料行"));
        return;
    }
    QStringList names;
    // The names are read before a line is removed, while the display rows still match the lines.
    // Column 1 is the food name.
    for (int r : rows) names << current_formula_model->cell_text(current_formula_model->source_row(r), 1);
    // Each selected row removes the last line of its name, walking from the
    // last selected row to the first.
    draft->remove_lines(names);
    update_current_formula_display();
}

void WorkbenchTab::edit_formula_ingredient_amount() {
    const std::vector<int> rows = selected_display_rows(current_formula_tree);
    if (rows.size() != 1) {
        dialogs().warning(this, QStringLiteral("提示"), QStringLiteral("请先选择一个食材"));
        return;
    }
    const int source = current_formula_model->source_row(rows.front());
    const QString name = current_formula_model->cell_text(source, 1);
    // The line is looked up in the draft by its name, and the index found serves both for the
    // amount shown and for the change after the dialog.
    const long index = draft->find_line(name);
    if (index < 0) {
        dialogs().warning(this, QStringLiteral("提示"),
                          QStringLiteral("未找到食材 '") + name + QStringLiteral("'"));
        return;
    }
    AmountDialog dialog(name, number_text(draft->lines()[static_cast<size_t>(index)].amount), this);
    center_over(&dialog, this);
    // Cancelling ends here, with the draft and its saved state untouched.
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const double amount = dialog.amount();
    draft->set_amount(static_cast<size_t>(index), amount);
    update_current_formula_display();
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("已将 ") + name + QStringLiteral(" 的用量修改为 ") +
                              double_text(amount) + QStringLiteral("g"));
}

// Checks the output weight against the input total and corrects the draft. With an input of 500,
// an output of 400 goes on to the 100 g check and 0 is first replaced by 500. An output of 600 or
// -1 shows an error and goes back to 500; blank or unreadable text goes back without one.
void WorkbenchTab::on_total_output_focus_out() {
    if (_total_output_validating) return;
    _total_output_validating = true;
    // The destructor drops the flag on the early returns too; a flag left set would switch off
    // later validations.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{_total_output_validating};

    const QString input_text = draft->input_total_text().trimmed();
    const auto input_value =
        input_text.isEmpty() ? std::optional<double>(0.0) : read_number_broad(input_text);
    // An unreadable or non-finite input total counts as 0, so a positive output weight is then
    // refused as too large.
    const double input = input_value && std::isfinite(*input_value) ? *input_value : 0.0;
    const QString input_shown = double_text(input);
    // A reset to the input total changes the output weight as a typed value
    // does: the nutrition table follows it and the formula is unsaved.
    auto reset_to_input = [&] {
        draft->set_output_weight_text(input_shown);
        draft->set_saved(false);
        update_summary();
    };

    const QString text = draft->output_weight_text().trimmed();
    if (text.isEmpty()) return reset_to_input();
    const auto value = read_number_broad(text);
    if (!value || !std::isfinite(*value)) return reset_to_input();
    double output = *value;
    if (output < 0) {
        dialogs().error(this, QStringLiteral("输入错误"), QStringLiteral("产出总量不能小于0"));
        return reset_to_input();
    }
    if (output > input) {
        dialogs().error(this, QStringLiteral("输入错误"),
                        QStringLiteral("产出总量不能大于投料总量 (") + input_shown + QStringLiteral("g)"));
        return reset_to_input();
    }
    // When both are 0 the text stays as it is, and the check further down is skipped.
    if (output == 0 && input > 0) {
        draft->set_output_weight_text(input_shown);
        output = input;
    }
    draft->set_saved(false);
    update_summary();
    // The check runs after update_summary, so the table behind the error box already shows the
    // figures being refused.
    if (input > 0 && output > 0 && !check_nutrient_sum_per_100g(input, output)) {
        draft->set_output_weight_text(input_shown);
        update_summary();
    }
}

}  // namespace heheng
