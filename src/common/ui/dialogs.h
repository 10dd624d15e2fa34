#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class QDialog;

namespace heheng {

// Every message box, text-input dialog, file dialog and the running of every
// modal dialog goes through this interface. Production shows Qt dialogs;
// tests install a scripted implementation that records what was shown and
// hands back queued answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // A yes/no question; true for yes. `warning_icon` shows the warning icon.
    virtual bool question(QWidget* parent, const QString& title, const QString& text,
                          bool warning_icon = false) = 0;
    // The answers of the question about unsaved work.
    enum class SaveAnswer { Save, DontSave, Cancel };
    // A question about unsaved work with the buttons "保存", "不保存" and
    // "取消"; Escape and the close box answer Cancel.
    virtual SaveAnswer save_question(QWidget* parent, const QString& title, const QString& text) = 0;
    // A warning box with one button for each text of `buttons`; the answer
    // is the index of the button clicked. The last button is the default,
    // and Escape and the close box answer it too.
    virtual int choice(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& buttons) = 0;
    // A one-line text input; nullopt when cancelled.
    virtual std::optional<QString> get_text(QWidget* parent, const QString& title, const QString& label,
                                            const QString& initial) = 0;
    // File dialogs; the empty text when cancelled. `filters` are Qt name
    // filters ("Excel文件 (*.xlsx)"); `default_suffix` without the dot. Both
    // start in `folder`; the save dialog proposes `proposed_name` there.
    // The save dialog asks before an existing file is chosen unless
    // `confirm_overwrite` is false (for callers that ask themselves).
    virtual QString open_file(QWidget* parent, const QString& title, const QStringList& filters,
                              const QString& folder) = 0;
    virtual QString save_file(QWidget* parent, const QString& title, const QStringList& filters,
                              const QString& default_suffix, const QString& folder,
                              const QString& proposed_name, bool confirm_overwrite = true) = 0;
    // Runs a modal dialog and returns its result code.
    virtual int exec(QDialog* dialog) = 0;
};

// The installed implementation (the Qt one unless a test installed another).
Dialogs& dialogs();
// Installs an implementation; nullptr restores the Qt one. Not owned.
void set_dialogs(Dialogs* d);

// The file dialog of every open command: dialogs().open_file, started in
// dialog_start_folder; the chosen file's folder is remembered for the next
// dialog.
QString choose_open_file(QWidget* parent, const QString& title, const QStringList& filters);

// The file dialog of every save and export: shows dialogs().save_file in
// dialog_start_folder and refuses a target that is one of the program's own
// data files (is_program_data_file) with an error box, answering the empty
// text as if cancelled, so that nothing is written there. The folder of an
// accepted target is remembered for the next dialog.
QString choose_save_target(QWidget* parent, const QString& title, const QStringList& filters,
                           const QString& default_suffix, const QString& proposed_name,
                           bool confirm_overwrite = true);

}  // namespace heheng
