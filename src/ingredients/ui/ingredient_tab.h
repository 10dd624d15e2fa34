#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/ui/event_hook.h"
#include "ingredients/ingredient_table.h"
#include "library/change_impact.h"
#include "users/session.h"

class QTableView;

namespace heheng {

class FormulaDraft;
class FormulaStore;
class IngredientQueryPane;
class IngredientRepository;
class IngredientSheetCommands;
class IngredientTableModel;
class ViewSort;

// Shows the labels that a modification of `food_name` changes (`impacts`,
// never empty) over `parent` and asks whether to save; true saves.
using ChangeImpactConfirmation =
    std::function<bool(QWidget* parent, const QString& food_name, const std::vector<FormulaImpact>& impacts)>;

// The ingredient tab: the query pane, the view of the ingredient table and
// the commands on it (add, modify, delete, clear, spreadsheet import and
// export). It shows the repository's table and follows its changes; the
// stored formulas and the formula being edited tell it which foods are in
// use and which labels a modification alters, which `confirm_change` shows
// before the modification is saved (without it, nothing is asked).
class IngredientTab : public QWidget {
    Q_OBJECT

public:
    IngredientTab(IngredientRepository* repository, const FormulaStore* formulas, const FormulaDraft* draft,
                  Session session, ChangeImpactConfirmation confirm_change = {}, QWidget* parent = nullptr);

    // Adds to the labels that a modification of a food to `new_values`
    // changes those that follow from it (semi-finished products made of it).
    using ImpactAddition = std::function<void(std::vector<FormulaImpact>* impacts, const QString& food_name,
                                              const FieldMap& new_values)>;
    void set_impact_addition(ImpactAddition add) { add_impacts_ = std::move(add); }

    // The stored formulas' label settings, which the change impact of a
    // modification reads for the labels' statements.
    void set_label_settings_of(LabelSettingsOf settings_of) { label_settings_of_ = std::move(settings_of); }
    // Rebuilds the query dropdowns from the table.
    void update_query_dropdowns();
    // Shows the given rows of the table, or every row (then table_shown).
    void update_ingredient_tree(const std::optional<std::vector<int>>& rows = std::nullopt);
    // Shows the table as another copy's change left it: the rows that an
    // applied query now finds, or every row; the query dropdowns are
    // rebuilt. Then table_shown.
    void show_table_read_again();

    void add_ingredient();
    void modify_ingredient();
    void delete_ingredient();
    void batch_delete_ingredients();
    void download_template();
    void import_ingredients();
    void export_data();

signals:
    // The table was shown after it changed: whole, or as an applied query
    // finds it after another copy's change.
    void table_shown();
    // A modification of the food was written.
    void ingredient_modified(const QString& food_name);
    // The refresh button and the log button.
    void refresh_requested();
    void log_requested();

private:
    QWidget* build_table_view();
    // The usage lines of the given foods in the stored formulas and the
    // formula being edited.
    QStringList check_ingredients_in_formulas(const QStringList& food_names) const;
    QWidget* build_button_row();
    // What giving `food_name` the modify dialog's new values does to the
    // labels of the stored formulas and the formula being edited that use
    // it, asked about when there is anything; nullopt when the user cancelled.
    std::optional<std::vector<FormulaImpact>> check_labels(QWidget* dialog, const QString& food_name,
                                                           const FieldMap& new_values) const;

    IngredientRepository* repository_;
    const FormulaStore* formulas_;
    const FormulaDraft* draft_;
    Session session_;
    ChangeImpactConfirmation confirm_change_;
    ImpactAddition add_impacts_;
    LabelSettingsOf label_settings_of_;

    IngredientQueryPane* query_pane_ = nullptr;
    QTableView* ingredient_view_ = nullptr;
    IngredientTableModel* ingredient_model_ = nullptr;
    ViewSort* ingredient_sort_ = nullptr;
    IngredientSheetCommands* sheet_commands_ = nullptr;
    // Its hooks go with the tab's fields, before the widgets they watch.
    EventHooks event_hooks_;
};

}  // namespace heheng
