/*
 * Answers the program's dialogs while an object of the class lives, so that tests run without a
 * user. Each call first goes through record, which stores the box and runs on_shown, and only then
 * looks at its queue; a hook can therefore still queue the answer to the box it is told about.
 * Answers are used up from the front, and open_file and save_file share one queue.
 */
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>

using namespace heheng;

ScriptedDialogs::ScriptedDialogs() {
    set_dialogs(this);
}
ScriptedDialogs::~ScriptedDialogs() {
    set_dialogs(nullptr);
}

std::vector<ScriptedDialogs::Shown> ScriptedDialogs::of_kind(Kind kind) const {
    std::vector<Shown> out;
    for (const auto& s : shown)
        if (s.kind == kind) out.push_back(s);
    return out;
}

void ScriptedDialogs::record(Kind kind, const QString& title, const QString& text, bool warning_icon) {
    shown.push_back(Shown{kind, title, text, warning_icon});
    // The reference points into `shown`, so it is valid only until the vector grows or is cleared.
    if (on_shown) on_shown(shown.back());
}

void ScriptedDialogs::information(QWidget*, const QString& title, const QString& text) {
    record(Kind::Information, title, text);
}
void ScriptedDialogs::warning(QWidget*, const QString& title, const QString& text) {
    record(Kind::Warning, title, text);
}
void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
    record(Kind::Error, title, text);
}
bool ScriptedDialogs::question(QWidget*, const QString& title, const QString& text, bool warning_icon) {
    record(Kind::Question, title, text, warning_icon);
    if (answers.empty()) return false;
    bool a = answers.front();
    answers.pop_front();
    return a;
}
Dialogs::SaveAnswer ScriptedDialogs::save_question(QWidget*, const QString& title, const QString& text) {
    record(Kind::SaveQuestion, title, text);
    if (save_answers.empty()) return SaveAnswer::Cancel;
    const SaveAnswer a = save_answers.front();
    save_answers.pop_front();
    return a;
}
int ScriptedDialogs::choice(QWidget*, const QString& title, const QString& text, const QStringList& buttons) {
    // Set before record so that an on_shown hook can already read the buttons.
    last_buttons = buttons;
    record(Kind::Choice, title, text);
    // With three buttons this is index 2.
    if (choices.empty()) return static_cast<int>(buttons.size()) - 1;
    const int a = choices.front();
    choices.pop_front();
    return a;
}
std::optional<QString> ScriptedDialogs::get_text(QWidget*, const QString& title, const QString& label,
                                                 const QString& initial) {
    last_text_label = label;
    last_text_initial = initial;
    record(Kind::TextInput, title, label);
    // A queued nullopt cancels as an empty queue does, while a queued empty string is returned as
    // text.
    if (texts.empty()) return std::nullopt;
    auto t = texts.front();
    texts.pop_front();
    return t;
}
QString ScriptedDialogs::open_file(QWidget*, const QString& title, const QStringList& filters,
                                   const QString& folder) {
    last_filters = filters;
    last_folder = folder;
    record(Kind::OpenFile, title, QString());
    if (files.empty()) return QString();
    QString f = files.front();
    files.pop_front();
    return f;
}
QString ScriptedDialogs::save_file(QWidget*, const QString& title, const QStringList& filters,
                                   const QString& default_suffix, const QString& folder,
                                   const QString& proposed_name, bool) {
    last_filters = filters;
    last_folder = folder;
    last_default_suffix = default_suffix;
    last_proposed_name = proposed_name;
    record(Kind::SaveFile, title, QString());
    if (files.empty()) return QString();
    QString f = files.front();
    files.pop_front();
    return f;
}
int ScriptedDialogs::exec(QDialog* dialog) {
    record(Kind::Exec, dialog->windowTitle(), QString());
    if (handlers.empty()) {
        // Called besides returning the code, so that the dialog's own rejection signals are
        // emitted.
        dialog->reject();
        return QDialog::Rejected;
    }
    auto h = handlers.front();
    // Taken off before it runs, so that a dialog opened inside the handler gets the next handler,
    // not this one again.
    handlers.pop_front();
    // show() returns at once, unlike a modal loop; the events are processed so that the handler
    // meets a dialog already on display.
    dialog->show();
    QApplication::processEvents();
    int r = h(dialog);
    // The handler may have closed the dialog itself. Its return value is the result, whatever code
    // the dialog holds.
    if (dialog->isVisible()) dialog->hide();
    return r;
}
