#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/ui/event_hook.h"
#include "ingredients/ingredient_table.h"
#include "library/change_impact.h"
#include "users/session.h"

class QComboBox;
class QDialog;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace heheng {

class FormulaStore;
class IngredientTableModel;
class ViewSort;

class FormulaDraft;
class IngredientRepository;

// The ingredient tab: the query frame, the view of the ingredient table and
// the commands on it (add, modify, delete, clear, spreadsheet import and
// export). It shows the repository's table and follows its changes; the
// stored formulas and the formula being edited tell it which foods are in
// use and which labels a change alters.
class IngredientTab : public QWidget {
    Q_OBJECT

public:
    // The input widgets of an ingredient dialog, by field name (a QLineEdit
    // or an editable QComboBox each).
    using FieldWidgets = std::vector<std::pair<QString, QWidget*>>;

    IngredientTab(IngredientRepository* repository, const FormulaStore* formulas, const FormulaDraft* draft,
                  Session session, QWidget* parent = nullptr);

    // Runs perform_query 500 ms after the last key release in a query entry.
    void perform_query_delayed();
    void perform_query();
    void reset_query();
    void update_query_dropdowns();
    // Shows the given rows of the table, or every row (then table_shown).
    void update_ingredient_tree(const std::optional<std::vector<int>>& rows = std::nullopt);

    void add_ingredient();
    void modify_ingredient();
    void delete_ingredient();
    void batch_delete_ingredients();
    void download_template();
    void import_ingredients();
    void export_data();
    // How long an import runs before it shows its progress dialog (500 ms);
    // tests shorten it.
    static void set_import_progress_delay(int ms);

    // The usage lines of the given foods in the stored formulas and the
    // formula being edited.
    QStringList check_ingredients_in_formulas(const QStringList& food_names) const;

signals:
    // The whole table was shown after it changed.
    void table_shown();
    // A modification of the food was written.
    void ingredient_modified(const QString& food_name);
    // The refresh button and the log button.
    void refresh_requested();
    void log_requested();

private:
    void setup_query_frame(QWidget* holder);
    // Adds a labelled editable dropdown row for a choice field to `parent`
    // (which has a box layout) and returns the dropdown.
    QComboBox* create_combo_field(QWidget* parent, const QString& field_name,
                                  const QString& default_value = QString(), int width = 40);
    // Saving the add dialog; true when the record was added and written.
    bool validate_and_save(QDialog* dialog, const FieldWidgets& entries);
    // Saving the modify dialog for the row with the eleven shown texts.
    bool save_modification(QDialog* dialog, const QStringList& current_values, const FieldWidgets& entries);
    void reset_modify_form(const FieldWidgets& entries, const QStringList& initial_values,
                           QPushButton* save_btn);
    // What giving `food_name` the modify dialog's new values does to the
    // labels of the stored formulas and the formula being edited that use it.
    std::vector<FormulaImpact> ingredient_change_impact(const QString& food_name,
                                                        const FieldMap& new_values) const;

    IngredientRepository* repository_;
    const FormulaStore* formulas_;
    const FormulaDraft* draft_;
    Session session_;

    QTableView* ingredient_tree_ = nullptr;
    IngredientTableModel* ingredient_model_ = nullptr;
    ViewSort* ingredient_sort_ = nullptr;
    std::map<QString, QLineEdit*> query_entries_;  // 食物名称, 食物产地
    QComboBox* data_source_menu_ = nullptr;
    QComboBox* category_menu_ = nullptr;
    QTimer* query_delay_timer_ = nullptr;
    // Its hooks go with the tab's fields, before the widgets they watch.
    EventHooks event_hooks_;
};

}  // namespace heheng
