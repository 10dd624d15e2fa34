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

#include "app/session.h"
#include "formula/formula_draft.h"
#include "formula/nutrients.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ingredient_table.h"
#include "library/change_impact.h"
#include "library/formula_library.h"
#include "library/formula_store.h"

class QEvent;
class QKeyEvent;
class QTabWidget;
class QTableView;
class QTimer;
class QLineEdit;
class QComboBox;
class QPushButton;
class QShortcut;
class QDialog;
class QPlainTextEdit;
class QLabel;
class FormulaCommands;
class IngredientTab;
class LogTab;
class UserTab;
class PickerModel;
class CurrentFormulaModel;
class TextRowsModel;
class ViewSort;
class NutritionTableModel;

// The warning about a data file that cannot be read: what it is, its path,
// the reason, what became of its data (`outcome`, ending in "；") and that it
// is set aside before it is overwritten.
QString unreadable_data_file_text(const QString& what, const QString& path, const QString& error,
                                  const QString& outcome);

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
    // Whether Caps Lock was on for a key event; tests replace it.
    static void set_caps_lock_provider(std::function<bool(const QKeyEvent&)> provider);

    // The column sort of a workbench view (picker, current-formula table):
    // sorts by one column and sets the heading so that its next click sorts
    // the other way.
    void sort_column(QTableView* tree, int col, bool reverse);
    // Gives a view its column sort; each heading toggles by itself, the
    // first click ascending.
    void make_sortable(QTableView* tree, const std::vector<int>& sortable_columns = {});
    // Calls `handler` for the events of a widget of a tab (true consumes the
    // event). The hooks are removed first when the window is destroyed, so
    // that no widget calls back into a half-destroyed object.
    void add_event_hook(QObject* target, std::function<bool(QEvent*)> handler);

    // ---- application state ----
    QString data_dir;
    QString log_file;
    QString backup_dir;
    // The ingredient table and its file.
    heheng::IngredientRepository* ingredient_repository = nullptr;
    // The logged-in account.
    heheng::Session session;

    // ---- widgets shared by several subsystems ----
    QTabWidget* notebook = nullptr;
    IngredientTab* ingredient_tab = nullptr;
    QWidget* formula_page = nullptr;
    LogTab* log_tab = nullptr;
    UserTab* user_tab = nullptr;

    // ---- data loads and writes over the table and the store (app/ui) ----
    // Why a data load could not read a file (empty: read, or absent).
    struct DataLoadErrors {
        QString ingredients;
        QString formulas;
    };
    // Reads the ingredient table and the formula store. A file that cannot
    // be read leaves its data in memory as it was (empty at start-up) and is
    // set aside before it is next overwritten.
    DataLoadErrors load_data();
    void refresh_data(bool silent = false);
    void save_all_data();
    // Reads the ingredient file again 10 ms later for the workbench (a new
    // request replaces a pending one).
    void refresh_formula_ingredients();
    void _load_and_refresh_ingredients();

    // ---- formula workbench: picker, current formula, output weight (formula/ui) ----
    void setup_formula_tab();
    // Asks for a picker filter run 300 ms later, dropping a pending one.
    void filter_formula_ingredients();
    void _do_filter_ingredients();
    // Shows the rows of a replaced ingredient table in the picker at once, so
    // that it never shows rows of a table that is gone.
    void _formula_picker_table_replaced();
    void add_ingredient_to_formula();
    // Redraws the current-formula table, moves the totals with the lines,
    // re-applies the remembered sort, recomputes the nutrition table and
    // applies the 100 g check.
    void update_current_formula_display();
    // Recomputes the nutrition table from the lines and the output weight,
    // and marks its rows that rest on missing data.
    void update_summary();
    // The label preview of the formula being edited (needs lines).
    void show_label_preview();
    void delete_formula_ingredient();
    void edit_formula_ingredient_amount();
    // The keystroke filter of the output-weight field (the whole new text).
    static bool validate_total_output(const QString& new_text);
    // Validation of the output weight on focus-out and Enter.
    void on_total_output_focus_out();
    // The 100 g plausibility check for input total A and output weight O
    // (both above 0) over the lines; shows its error box and returns false
    // when it fails.
    bool check_nutrient_sum_per_100g(double input_total, double output_weight);
    // Records the sort of the current-formula table (after each sort of it).
    void _current_formula_sorted(int col, bool reverse);

    // The formula being edited; the workbench's fields show it.
    heheng::FormulaDraft* draft = nullptr;
    // Writes the draft's name and totals into the fields that show them.
    void _show_draft();
    QPointer<QTimer> _filter_job;
    bool _total_output_validating = false;

    QLineEdit* formula_name_entry = nullptr;  // formula_name_var
    QTableView* formula_list_tree = nullptr;
    TextRowsModel* formula_list_model = nullptr;
    QLineEdit* formula_search_entry = nullptr;  // formula_search_var
    QLineEdit* amount_entry = nullptr;          // amount_var
    QTableView* formula_ingredient_tree = nullptr;
    PickerModel* formula_ingredient_model = nullptr;
    QLabel* total_input_label = nullptr;      // total_input_var
    QLineEdit* total_output_entry = nullptr;  // total_output_var
    QTableView* current_formula_tree = nullptr;
    CurrentFormulaModel* current_formula_model = nullptr;
    QTableView* formula_nutrition_table = nullptr;
    NutritionTableModel* formula_nutrition_model = nullptr;
    // The toolbar's command buttons.
    QPushButton* rename_formula_button = nullptr;
    QPushButton* new_formula_button = nullptr;
    QPushButton* load_formula_button = nullptr;
    QPushButton* save_formula_button = nullptr;
    QPushButton* save_formula_as_button = nullptr;
    QPushButton* delete_formula_button = nullptr;
    QPushButton* export_formula_button = nullptr;
    QPushButton* download_import_template_button = nullptr;
    QPushButton* import_formula_button = nullptr;
    QPushButton* label_preview_button = nullptr;

    // ---- formula store and commands: list, new, load, save, save as (library/ui) ----
    // Reads formulas.txt into the store; answers why it could not be read
    // (the store then stays as it was), or an empty text.
    QString load_formulas();
    // Writes the whole store; a failure is shown to the user here. Returns
    // false when the write failed (save-all then shows no success).
    bool save_formulas();
    void update_formula_list_display();
    void on_formula_list_double_click();
    void update_formulas_with_updated_ingredient(const QString& food_name);
    void refresh_formula_on_focus();

    // The stored formulas and their file.
    heheng::FormulaLibrary* formula_library = nullptr;
    // The commands new, load, save, save as, rename, delete, export and
    // import of formulas.
    FormulaCommands* formula_commands = nullptr;

    // The nutrition-table view's rows as shown.
    std::vector<QStringList> _shown_nutrition_rows() const;
    // The workbench's NRV reference texts by nutrient key.
    std::vector<std::pair<QString, QString>> _shown_nrv_texts() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The column sort of each sortable view.
    std::map<const QTableView*, ViewSort*> view_sorts_;
    QTimer* refresh_ingredients_timer_ = nullptr;
    // The hooks of add_event_hook.
    std::vector<QPointer<QObject>> event_hooks_;

    bool closing_ = false;
};
