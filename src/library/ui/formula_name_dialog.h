#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

#include "library/formula_name.h"

class QLineEdit;
class QLabel;

namespace heheng {

class FormulaStore;

// What tells the new-formula dialog and the save-as dialog apart: names,
// texts, sizes, and what a refused or a stored name does.
struct FormulaNameDialogSetup {
    QString name;     // objectName; the parts are name + "_entry", "_error", ok_name, "_cancel"
    QString ok_name;  // suffix of the confirm button's objectName
    QString title;
    QSize size;
    int margin = 0;  // above and below; 20 px at the sides
    int spacing = 0;
    QString heading;  // a bold line above the prompt; none when empty
    QString prompt;
    bool prompt_beside_entry = false;  // else centred above it
    QString entry_accessible_name;
    QString proposed;  // the entry's text at the start, selected
    int entry_chars = 0;
    QString ok_text;
    int ok_chars = 0;
    QString cancel_text;
    int cancel_chars = 0;
    bool stretch_below = false;
    // A refusal stands in the error line as error_prefix + the rule's text.
    FormulaNameRefusals refusals;
    QString error_prefix;
    bool focus_entry_on_refusal = false;
    bool clear_error_on_edit = false;
    // A stored name is refused with this text in the error line; when empty,
    // it is offered for overwriting in a question box.
    QString stored_name_refusal;
};

// "➕ 新建配方": a name for a new formula; a stored name is refused.
FormulaNameDialogSetup new_formula_dialog_setup();
// "另存配方": the name of the copy, `proposed` at the start; a stored name is
// offered for overwriting.
FormulaNameDialogSetup save_as_dialog_setup(const QString& proposed);

// Asks for a formula name and checks it against the name rules and the names
// of the store; accepted with the trimmed name.
class FormulaNameDialog : public QDialog {
    Q_OBJECT

public:
    FormulaNameDialog(FormulaNameDialogSetup setup, const FormulaStore& store, QWidget* parent);
    // The trimmed name (valid after the dialog was accepted).
    QString name() const { return name_; }
    void confirm();

private:
    void refuse(const QString& text);

    FormulaNameDialogSetup setup_;
    const FormulaStore& store_;
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
    QString name_;
};

}  // namespace heheng
