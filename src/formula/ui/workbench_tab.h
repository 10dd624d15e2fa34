#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

#include "common/ui/event_hook.h"

class QLabel;
class QLineEdit;
class QTableView;
class QTimer;

namespace heheng {

class CurrentFormulaModel;
class FormulaCommands;
class NutritionTableModel;
class PickerModel;
class TextRowsModel;
class ViewSort;

class FormulaDraft;
class FormulaLibrary;
class IngredientRepository;

// The formula workbench tab: the saved-formula list, the ingredient picker,
// the formula being edited with its totals and the nutrition table. It shows
// the draft and redraws it after each change; the list follows the formula
// library; its toolbar runs the formula commands, whose results it follows.
class WorkbenchTab : public QWidget {
    Q_OBJECT

public:
    WorkbenchTab(FormulaDraft* draft, const IngredientRepository* ingredients, FormulaLibrary* library,
                 FormulaCommands* commands, QWidget* parent = nullptr);

    // Asks for a picker filter run 300 ms later, dropping a pending one.
    void filter_formula_ingredients();
    // Empties the picker's search entry.
    void clear_picker_search();
    // Shows the rows of a replaced ingredient table in the picker at once, so
    // that it never shows rows of a table that is gone.
    void _formula_picker_table_replaced();
    void add_ingredient_to_formula();
    // Redraws the current-formula table, moves the totals with the lines,
    // re-applies the remembered sort, recomputes the nutrition table and
    // applies the 100 g check.
    void update_current_formula_display();
    void delete_formula_ingredient();
    void edit_formula_ingredient_amount();
    // Validation of the output weight on focus-out and Enter.
    void on_total_output_focus_out();
    void update_formulas_with_updated_ingredient(const QString& food_name);
    // The redraw when the tab is selected (a formula with lines only).
    void refresh_formula_on_focus();

private:
    void setup_formula_tab();
    void _do_filter_ingredients();
    // Recomputes the nutrition table from the lines and the output weight,
    // and marks its rows that rest on missing data; a line above the amount
    // limit leaves it empty, with the reason shown under it.
    void update_summary();
    // The 100 g plausibility check for input total A and output weight O
    // (both above 0) over the lines; shows its error box and returns false
    // when it fails.
    bool check_nutrient_sum_per_100g(double input_total, double output_weight);
    void update_formula_list_display();
    void on_formula_list_double_click();
    // The label preview of the formula being edited (needs lines).
    void show_label_preview();
    // Records the sort of the current-formula table (after each sort of it).
    void _current_formula_sorted(int col, bool reverse);
    // Writes the draft's name and totals into the fields that show them.
    void _show_draft();
    // Shows the input total; a screen reader hears the caption and the value.
    void show_input_total(const QString& text);
    // The column sort of a view: sorts by one column and sets the heading so
    // that its next click sorts the other way.
    void sort_column(QTableView* tree, int col, bool reverse);
    // Gives a view its column sort; each heading toggles by itself, the
    // first click ascending.
    void make_sortable(QTableView* tree, const std::vector<int>& sortable_columns = {});
    // The nutrition table's rows as shown and the NRV reference texts by
    // nutrient key, for the export.
    std::vector<QStringList> _shown_nutrition_rows() const;
    std::vector<std::pair<QString, QString>> _shown_nrv_texts() const;

    // The models the tab shows and the commands its toolbar runs.
    FormulaDraft* draft;
    const IngredientRepository* ingredient_repository;
    FormulaLibrary* formula_library;
    FormulaCommands* formula_commands;

    // The pending picker filter run.
    QTimer* _filter_job = nullptr;
    // Set while an output-weight validation runs.
    bool _total_output_validating = false;
    std::map<const QTableView*, ViewSort*> view_sorts;
    // Its hooks go with the tab's fields, before the widgets they watch.
    EventHooks event_hooks;

    // The widgets that show the models, with their table models.
    QLineEdit* formula_name_entry = nullptr;
    QTableView* formula_list_tree = nullptr;
    TextRowsModel* formula_list_model = nullptr;
    QLineEdit* formula_search_entry = nullptr;
    QLineEdit* amount_entry = nullptr;
    QTableView* formula_ingredient_tree = nullptr;
    PickerModel* formula_ingredient_model = nullptr;
    QLabel* total_input_label = nullptr;
    QLineEdit* total_output_entry = nullptr;
    QTableView* current_formula_tree = nullptr;
    CurrentFormulaModel* current_formula_model = nullptr;
    QTableView* formula_nutrition_table = nullptr;
    NutritionTableModel* formula_nutrition_model = nullptr;
    // Shown in place of the figures when they cannot be computed.
    QLabel* nutrition_notice = nullptr;
};

}  // namespace heheng
