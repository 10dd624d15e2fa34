#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "ingredients/ingredient_table.h"

class QTabWidget;
class QTableView;
class QTimer;
class QLineEdit;
class QComboBox;
class QPushButton;
class QShortcut;
class QDialog;
class QPlainTextEdit;
class IngredientTableModel;

// The one application object: the main window, the application state and
// the operations of every tab. Its operations are thin: they read the
// widgets, call the core functions, and show the result. The operations of
// each subsystem are defined in that subsystem's ui/ folder.
class HeHengApp : public QMainWindow {
public:
    HeHengApp(const QString& username, const QString& role, QWidget* parent = nullptr);
    ~HeHengApp() override;

    // ---- application shell (app/ui) ----
    void setup_ui();
    void on_tab_changed(int index);
    void bind_shortcuts();
    void on_close();
    void check_screen_resolution();
    void delete_selected();
    // The screen size used by the screen check; tests replace it.
    static void set_screen_size_provider(std::function<QSize()> provider);

    // The shared column sort of a table view (ingredient view, picker,
    // current-formula table): sorts by one column and sets the heading so
    // that its next click sorts the other way.
    void sort_column(QTableView* tree, int col, bool reverse);
    // Connects a view's heading clicks to sort_column; each heading toggles
    // by itself, the first click ascending.
    void make_sortable(QTableView* tree, const std::vector<int>& sortable_columns = {});

    // ---- application state ----
    QString data_dir;
    QString ingredient_file;
    QString formula_file;
    QString log_file;
    QString backup_dir;
    IngredientTable ingredients;
    QString current_user;
    QString current_user_role;

    // ---- widgets shared by several subsystems ----
    QTabWidget* notebook = nullptr;
    QWidget* ingredients_page = nullptr;
    QWidget* formula_page = nullptr;
    QWidget* log_page = nullptr;
    QWidget* user_page = nullptr;

    // ---- ingredient table, file and tab (ingredients/ui) ----
    void setup_ingredients_tab();
    void setup_query_frame(QWidget* parent_frame);
    void load_data();
    IngredientTable load_ingredients();
    void refresh_data(bool silent = false);
    void save_all_data();
    void update_ingredient_tree(const std::optional<std::vector<int>>& rows = std::nullopt);
    void refresh_formula_ingredients();
    void _load_and_refresh_ingredients();

    QTableView* ingredient_tree = nullptr;
    IngredientTableModel* ingredient_model = nullptr;
    std::map<QString, QLineEdit*> query_entries;  // 食物名称, 食物产地
    QComboBox* data_source_menu = nullptr;
    QComboBox* category_menu = nullptr;
    // True when the ingredient table came from a file that could not be
    // read: the file is set aside before it is next overwritten.
    bool ingredient_file_unreadable = false;

    // ---- ingredient query, editing, import and export (ingredients/ui) ----
    // The input widgets of an ingredient dialog, by field name (a QLineEdit
    // or an editable QComboBox each).
    using FieldWidgets = std::vector<std::pair<QString, QWidget*>>;

    // Runs perform_query 500 ms after the last key release in a query entry.
    void perform_query_delayed();
    void perform_query();
    void reset_query();
    void update_query_dropdowns();

    void add_ingredient();
    void modify_ingredient();
    // Adds a labelled editable dropdown row for a choice field to `parent`
    // (which has a box layout) and returns the dropdown.
    QComboBox* create_combo_field(QWidget* parent, const QString& field_name,
                                  const QString& default_value = QString(), int width = 40);
    // Saving the add dialog; true when the record was added and written.
    bool validate_and_save(QDialog* dialog, const FieldWidgets& entries);
    // Saving the modify dialog for the row with the eleven shown texts.
    bool save_modification(QDialog* dialog, const QStringList& current_values, const FieldWidgets& entries);
    void reset_modify_form(const FieldWidgets& entries, const QStringList& initial_values, QPushButton* save_btn);
    void delete_ingredient();
    void batch_delete_ingredients();
    // The usage lines of the given foods in the stored formulas and the
    // formula being edited.
    QStringList check_ingredients_in_formulas(const QStringList& food_names) const;
    // Backs up swyycf.txt and writes the table; false with the reason when
    // the write failed.
    bool _backup_and_write_ingredients(QString* error);
    // Copies an unreadable ingredient file aside before it is first replaced.
    bool _set_aside_unreadable_ingredient_file(QString* error);

    QTimer* query_delay_timer = nullptr;

    // spreadsheet import and export
    void download_template();
    void import_ingredients();
    void export_data();
    // How long an import runs before it shows its progress dialog (500 ms);
    // tests shorten it.
    static void set_import_progress_delay(int ms);

    // ---- modification log tab (ingredients/ui) ----
    void setup_log_tab();
    // Appends a modification or deletion record to the log.
    void log_modification(const QString& food_name, const QString& username, const std::vector<Field>& old_values,
                          const FieldMap& new_values);
    void log_deletion(const QString& food_name, const FieldMap& old_values);
    void view_modification_log();
    void clear_log();
    void export_log();

    QPlainTextEdit* log_text = nullptr;

    // ---- formula workbench: picker, current formula, output weight (formula/ui) ----

    // ---- formula store and commands: list, new, load, save, save as (library/ui) ----
    void update_formulas_with_updated_ingredient(const QString& food_name);

    // ---- formula rename, delete, export and import (library/ui) ----

    // ---- user management tab (users/ui) ----

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Next sort direction of each heading of each sortable view.
    std::map<const QTableView*, std::map<int, bool>> heading_next_reverse_;
    QPointer<QTimer> refresh_ingredients_timer_;
    bool closing_ = false;
};
