#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;

namespace heheng {

class FormulaStore;
class FormulaSelectionView;
struct Notice;

// Shows a Notice as its message box through dialogs().
void show_notice(QWidget* parent, const Notice& notice);

// "✏️ 修改配方名称": a new name for the stored formula `current_name`,
// checked on confirm; a refused name shows its box and the dialog stays open.
// An accepted name is handed to `apply` (which renames and shows the success
// box while the dialog is still open), then the dialog closes; it stays open
// when `apply` answers false (the rename could not be written).
class RenameDialog : public QDialog {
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

// "✏️ 重命名配方": chooses the stored formula to rename.
class RenameSelectionDialog : public QDialog {
public:
    RenameSelectionDialog(const FormulaStore& store, const QString& current_formula_name, QWidget* parent);
    QString name() const { return name_; }
    // The rename button: the selected row, or the warning without one.
    void choose();

private:
    void double_clicked(const QPoint& pos);
    FormulaSelectionView* list_ = nullptr;
    QString name_;
};

// "🗑️ 删除配方": chooses one or several stored formulas and confirms their
// deletion; accepted with the names to delete.
class DeleteFormulaDialog : public QDialog {
public:
    DeleteFormulaDialog(const FormulaStore& store, const QString& exclude_formula, QWidget* parent);
    QStringList names() const { return names_; }
    // The batch-delete button.
    void delete_selection();

private:
    void confirm(const QStringList& names);
    void double_clicked(const QPoint& pos);
    FormulaSelectionView* list_ = nullptr;
    QLabel* counter_ = nullptr;
    QStringList names_;
};

}  // namespace heheng
