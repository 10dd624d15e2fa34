#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "common/ui/dialogs.h"

using namespace heheng;

// A Dialogs implementation for tests: records every box and dialog that the
// code shows and answers from queues. Unanswered questions say "no";
// unanswered questions about unsaved work, text inputs and file dialogs are
// cancelled; a modal dialog without a queued handler is rejected.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind {
        Information,
        Warning,
        Error,
        Question,
        SaveQuestion,
        Choice,
        TextInput,
        OpenFile,
        SaveFile,
        Exec
    };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
        bool warning_icon = false;
    };

    ScriptedDialogs();            // installs itself
    ~ScriptedDialogs() override;  // restores the Qt dialogs

    std::vector<Shown> shown;
    std::deque<bool> answers;                  // for question()
    std::deque<SaveAnswer> save_answers;       // for save_question()
    std::deque<int> choices;                   // for choice(); unanswered: the last button
    std::deque<std::optional<QString>> texts;  // for get_text()
    std::deque<QString> files;                 // for open_file() and save_file()
    // Handlers run instead of a modal dialog's event loop; each gets the
    // dialog (already shown) and returns its result code.
    std::deque<std::function<int(QDialog*)>> handlers;
    // Handlers run when a box is shown (after it is recorded), for example
    // to act as the user would while a box is open.
    std::function<void(const Shown&)> on_shown;

    // Boxes of one kind only, and the last one shown.
    std::vector<Shown> of_kind(Kind kind) const;
    const Shown& last() const { return shown.back(); }
    void clear() { shown.clear(); }

    void information(QWidget*, const QString& title, const QString& text) override;
    void warning(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool question(QWidget*, const QString& title, const QString& text, bool warning_icon) override;
    SaveAnswer save_question(QWidget*, const QString& title, const QString& text) override;
    int choice(QWidget*, const QString& title, const QString& text, const QStringList& buttons) override;
    std::optional<QString> get_text(QWidget*, const QString& title, const QString& label,
                                    const QString& initial) override;
    QString open_file(QWidget*, const QString& title, const QStringList& filters,
                      const QString& folder) override;
    QString save_file(QWidget*, const QString& title, const QStringList& filters,
                      const QString& default_suffix, const QString& folder, const QString& proposed_name,
                      bool confirm_overwrite = true) override;
    int exec(QDialog* dialog) override;

    // What the last file dialog and text input were asked with.
    QStringList last_filters;
    QString last_default_suffix;
    QString last_proposed_name;
    QString last_folder;  // where the last file dialog started
    QString last_text_label;
    QString last_text_initial;
    QStringList last_buttons;  // of the last choice()

private:
    void record(Kind kind, const QString& title, const QString& text, bool warning_icon = false);
};
