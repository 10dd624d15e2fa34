#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;
class QTableView;
class FormulaStore;
class TextRowsModel;

// "➕ 新建配方": asks for the name of a new formula and checks it against the
// name rules and the names of the store.
class NewFormulaDialog : public QDialog {
public:
    NewFormulaDialog(const FormulaStore& store, QWidget* parent);
    // The trimmed name (valid after the dialog was accepted).
    QString name() const { return name_; }
    void confirm();

private:
    const FormulaStore& store_;
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
    QString name_;
};

// "另存配方": asks for the name of the copy; a stored name is offered for
// overwriting.
class SaveAsDialog : public QDialog {
public:
    SaveAsDialog(const QString& proposed, const FormulaStore& store, QWidget* parent);
    QString name() const { return name_; }
    void save();

private:
    const FormulaStore& store_;
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
    QString name_;
};

// "📂 选择配方": the stored formulas in store order; the first selected row
// is loaded.
class LoadFormulaDialog : public QDialog {
public:
    LoadFormulaDialog(const FormulaStore& store, QWidget* parent);
    QString name() const { return name_; }
    void choose();

private:
    QTableView* list_ = nullptr;
    TextRowsModel* model_ = nullptr;
    QString name_;
};
