#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "ingredients/ingredient_table.h"

class QTabWidget;
class QTableView;
class QTimer;
class QLineEdit;
class QComboBox;
class QPushButton;
class QShortcut;
class IngredientTableModel;
class TextRowsModel;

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

    // ---- modification log tab (ingredients/ui) ----

    // ---- formula workbench: picker, current formula, output weight (formula/ui) ----

    // ---- formula store and commands: list, new, load, save, save as (library/ui) ----

    // ---- formula rename, delete, export and import (library/ui) ----

    // ---- user management tab (users/ui) ----
    void setup_user_tab();
    void refresh_user_list();
    void show_add_user_dialog();
    void delete_selected_user();
    void show_change_password_dialog();
    QTableView* user_tree = nullptr;
    TextRowsModel* user_model = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Next sort direction of each heading of each sortable view.
    std::map<const QTableView*, std::map<int, bool>> heading_next_reverse_;
    QPointer<QTimer> refresh_ingredients_timer_;
    bool closing_ = false;
};
