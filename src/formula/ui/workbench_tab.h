#pragma once

#include <QWidget>
#include <utility>

#include "formula/ui/label_preview_context.h"

class QLineEdit;

namespace heheng {

class CurrentFormulaPane;
class FormulaDraft;
class IngredientPickerPane;
class IngredientRepository;
class NutritionPane;

// The formula workbench tab: a toolbar with the name of the formula being
// edited and the formula commands, the saved-formula list, and three panes
// side by side: the ingredient picker, the formula being edited with its
// totals, and the nutrition table. The list is a widget of the formula
// library's that the tab places; the toolbar's formula commands are asked
// for through signals, which whoever builds the tab connects.
class WorkbenchTab : public QWidget {
    Q_OBJECT

public:
    WorkbenchTab(FormulaDraft* draft, const IngredientRepository* ingredients, QWidget* formula_list,
                 QWidget* parent = nullptr);

    // The ingredient picker's filter and table (IngredientPickerPane).
    void filter_formula_ingredients();
    void clear_picker_search();
    void picker_table_replaced();
    void picker_table_kept();
    void add_ingredient_to_formula();
    // The commands of the formula being edited (CurrentFormulaPane).
    void delete_formula_ingredient();
    // The end of a change when the tab is selected (a formula with lines
    // only).
    void refresh_formula_on_focus();
    // A refused name: the name field takes the focus.
    void focus_name_entry();
    // What the label preview reads and writes beyond the draft.
    void set_label_preview_context(LabelPreviewContext context) { label_context_ = std::move(context); }

signals:
    // The toolbar's formula commands.
    void rename_formula_requested();
    void new_formula_requested();
    void load_formula_requested();
    void save_formula_requested();
    void save_formula_as_requested();
    void delete_formula_requested();
    void export_formula_requested();
    void import_template_requested();
    void import_formula_requested();
    // The current formula's commands of semi-finished products.
    void set_semi_finished_requested();
    void open_formula_requested(const QString& formula_name);

private:
    QWidget* build_toolbar();
    QWidget* build_formula_list_frame(QWidget* formula_list);
    // The label preview of the formula being edited (needs lines).
    void show_label_preview();

    FormulaDraft* draft_;
    const IngredientRepository* ingredients_;
    QLineEdit* formula_name_entry_ = nullptr;
    IngredientPickerPane* picker_pane_ = nullptr;
    CurrentFormulaPane* current_formula_pane_ = nullptr;
    NutritionPane* nutrition_pane_ = nullptr;
    LabelPreviewContext label_context_;
};

}  // namespace heheng
