#pragma once

#include <QGroupBox>
#include <vector>

#include "common/ui/event_hook.h"

class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;

namespace heheng {

class CurrentFormulaModel;
class FormulaDraft;
class SemiFinishedButtons;
class ViewSort;

// The workbench's middle pane "📝 当前配方": the lines of the formula being
// edited with their amounts, the input total and the output-weight field,
// and the commands that delete lines, edit an amount and check a typed
// output weight. It shows the draft and follows its changes; its commands
// change the draft.
class CurrentFormulaPane : public QGroupBox {
    Q_OBJECT

public:
    CurrentFormulaPane(FormulaDraft* draft, QWidget* parent);

    void delete_formula_ingredient();
    SemiFinishedButtons* semi_finished_buttons() const { return semi_finished_buttons_; }

private:
    void edit_formula_ingredient_amount();
    // Validation of the output weight on focus-out and Enter.
    void on_total_output_focus_out();
    void build_buttons(QVBoxLayout* layout);
    void build_totals(QVBoxLayout* layout);
    void build_table(QVBoxLayout* layout);
    // The table after lines were added, removed or replaced, or after some
    // of them changed: its rows, then the remembered sort.
    void show_lines();
    void show_changed_lines(const std::vector<int>& lines);
    // Sorts the table as the draft remembers (a sort by a heading the table
    // lacks is kept but does nothing).
    void apply_sort();
    // Records the sort of the table after each sort of it.
    void table_sorted(int column, bool reverse);
    // Writes the draft's totals into the fields that show them.
    void show_totals();
    // Shows the input total; a screen reader hears the caption and the value.
    void show_input_total(const QString& text);
    // The error box of a failed 100 g check.
    void show_plausibility_failure(double sum);

    FormulaDraft* draft_;
    // Set while an output-weight validation runs.
    bool total_output_validating_ = false;
    // Set while the table is sorted as the draft remembers, or while a sort
    // of it is recorded in the draft: the one does not start the other.
    bool sorting_ = false;
    // Its hooks go with the pane's fields, before the widgets they watch.
    EventHooks event_hooks_;

    QLabel* total_input_label_ = nullptr;
    QLineEdit* total_output_entry_ = nullptr;
    QTableView* current_formula_view_ = nullptr;
    CurrentFormulaModel* current_formula_model_ = nullptr;
    ViewSort* sort_ = nullptr;
    SemiFinishedButtons* semi_finished_buttons_ = nullptr;
};

}  // namespace heheng
