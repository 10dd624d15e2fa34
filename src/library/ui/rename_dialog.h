#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <functional>

class QLineEdit;

namespace heheng {

class FormulaStore;

// "✏️ 修改配方名称": a new name for the stored formula `current_name`,
// checked on confirm; a refused name shows its box and the dialog stays open.
// An accepted name is handed to `apply` (which renames and shows the success
// box while the dialog is still open), then the dialog closes; it stays open
// when `apply` answers false (the rename could not be written).
class RenameDialog : public QDialog {
    Q_OBJECT

public:
    RenameDialog(const QString& current_name, const FormulaStore& store, QSize size,
                 std::function<bool(const QString&)> apply, QWidget* parent);
    // The trimmed new name (valid after the dialog was accepted).
    QString new_name() const { return new_name_; }
    void confirm();

private:
    const FormulaStore& store_;
    QString current_name_;
    std::function<bool(const QString&)> apply_;
    QLineEdit* entry_ = nullptr;
    QString new_name_;
};

}  // namespace heheng
