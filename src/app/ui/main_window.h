#pragma once

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <functional>

#include "common/text_file.h"
#include "users/session.h"

class QDir;
class QTabWidget;
class QTimer;

namespace heheng {

class ConflictQuestions;
class FormulaCommands;
class IngredientTab;
class LockWaitNotice;
class SharedFileWatch;
class LogTab;
class SemiFinishedCommands;
class UserTab;
class WorkbenchTab;

class FormulaDraft;
class FormulaLibrary;
class IngredientRepository;
class UserDirectory;

// The main window: it builds the models (ingredient table, stored formulas,
// the formula being edited, the session) and the four tabs over them, binds
// the shortcuts and runs the start sequence. The data loads and writes that
// span both data files (refresh, save-all) are its own; every other command
// belongs to a tab or to the formula commands.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(const QString& username, const QString& role, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The window's close button: asks about unsaved work of the formula
    // being edited first; false when the window stays open.
    bool on_close();
    void check_screen_resolution();
    // Delete runs the delete command of the current tab once.
    void delete_selected();
    // The screen size used by the screen check; tests replace it.
    static void set_screen_size_provider(std::function<QSize()> provider);

    // Reads both data files again (F5, the refresh button); `silent` shows
    // no box.
    void refresh_data(bool silent = false);
    void save_all_data();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Becoming the active window again looks for other copies' writes.
    void changeEvent(QEvent* event) override;

private:
    // Why a data load could not read a file (empty: read, or absent).
    struct DataLoadErrors {
        QString ingredients;
        QString formulas;
    };
    // The window icon, from "岚石图标.ico" in the application directory when
    // it is there.
    void set_window_icon();
    // The models over the data files in `dir`, and the formula commands;
    // the ingredient repository appends its changes to `log_file`.
    void build_models(const QDir& dir, const QString& log_file);
    // The questions, notices and reads of several copies on one folder.
    void build_shared_folder();
    // The start-up load of the data files (the ingredient table, the
    // formula store and its label settings): the view shows the table 100 ms
    // later, and a file that could not be read is told once the window
    // stands.
    void load_at_start();
    // Reads the ingredient table and the formula store. A file that cannot
    // be read leaves its data in memory as it was (empty at start-up) and is
    // set aside before it is next overwritten.
    DataLoadErrors load_data();
    // Builds the title bars and the four tabs; the log tab shows and clears
    // `log_file`, which the ingredient repository appends to.
    void setup_ui(const QString& log_file);
    void build_tabs(const QString& log_file);
    // The saved-formula list under the notice of another copy's change of
    // the formula being edited.
    QWidget* with_notice_above(QWidget* formula_list);
    void on_tab_changed(int index);
    void bind_shortcuts();
    // Reads the ingredient file again 10 ms later for the workbench (a new
    // request replaces a pending one).
    void refresh_formula_ingredients();
    void load_and_refresh_ingredients();
    // Shows the whole table in the view and rebuilds the query lists.
    void show_ingredient_table();
    // Offers to convert a table file of another encoding that the last load
    // found (the question names the encoding); true when the user agreed
    // and its table is now the program's (and shown), also when writing it
    // failed (said in a box). False when there is nothing to offer, the
    // user declined, or the original could not be kept (said in a box).
    bool offer_table_conversion();
    // Tells of a table file that could not be read at start-up: the
    // conversion is offered when it reads in another encoding; otherwise the
    // file is set aside now and the warning names the file and its copy.
    void report_unreadable_table_at_start(const QString& error);
    // Reads formulas.txt into the store; answers why it could not be read
    // (the store then stays as it was), or an empty text.
    QString load_formulas();
    // Writes the whole store; a failure is shown to the user here. Returns
    // false when the write failed (save-all then shows no success).
    bool save_formulas();

    QTabWidget* notebook_ = nullptr;
    Session session_;
    // The models: the ingredient table and its file, the stored formulas and
    // their file, the formula being edited, the user accounts.
    IngredientRepository* ingredient_repository_ = nullptr;
    FormulaLibrary* formula_library_ = nullptr;
    FormulaDraft* draft_ = nullptr;
    UserDirectory* user_directory_ = nullptr;
    // The commands new, load, save, save as, rename, delete, export and
    // import of formulas.
    FormulaCommands* formula_commands_ = nullptr;
    SemiFinishedCommands* semi_finished_ = nullptr;
    // The tabs.
    IngredientTab* ingredient_tab_ = nullptr;
    WorkbenchTab* workbench_tab_ = nullptr;
    LogTab* log_tab_ = nullptr;
    UserTab* user_tab_ = nullptr;

    // Several copies on one folder: the conflict questions, the notice of a
    // lock wait, the look at other copies' writes.
    ConflictQuestions* conflict_questions_ = nullptr;
    LockWaitNotice* lock_wait_notice_ = nullptr;
    SharedFileWatch* shared_file_watch_ = nullptr;

    QTimer* refresh_ingredients_timer_ = nullptr;
    bool closing_ = false;
};

}  // namespace heheng
