#pragma once

#include <QGroupBox>

#include "common/ui/event_hook.h"

class QLineEdit;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace heheng {

class FormulaDraft;
class IngredientRepository;
class PickerModel;

// The workbench's left pane "🥗 可选食材列表": the search field with its
// filter, the amount field, the ingredient picker and the command that adds
// the picked food to the formula being edited.
class IngredientPickerPane : public QGroupBox {
    Q_OBJECT

public:
    IngredientPickerPane(FormulaDraft* draft, const IngredientRepository* ingredients, QWidget* parent);

    // Asks for a filter run 300 ms later, dropping a pending one.
    void filter_formula_ingredients();
    // Empties the search field.
    void clear_picker_search();
    // Shows the rows of a replaced ingredient table at once, so that the
    // picker never shows rows of a table that is gone.
    void picker_table_replaced();
    // The same for a table that was read again and kept as it was: its name
    // index still holds.
    void picker_table_kept();
    void add_ingredient_to_formula();

signals:
    // Adding found no formula to add to: the new-formula dialog is wanted.
    void new_formula_requested();

private:
    void build_search_row(QVBoxLayout* layout);
    void build_picker(QVBoxLayout* layout);
    void do_filter_ingredients();

    FormulaDraft* draft_;
    const IngredientRepository* ingredients_;
    // The pending filter run.
    QTimer* filter_job_ = nullptr;
    // Its hooks go with the pane's fields, before the widgets they watch.
    EventHooks event_hooks_;

    QLineEdit* formula_search_entry_ = nullptr;
    QLineEdit* amount_entry_ = nullptr;
    QTableView* formula_ingredient_view_ = nullptr;
    PickerModel* formula_ingredient_model_ = nullptr;
};

}  // namespace heheng
