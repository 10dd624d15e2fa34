#pragma once

#include <QString>
#include <QTableView>

namespace heheng {

class FormulaLibrary;
class TextRowsModel;

// The workbench's saved-formula list: one row per stored formula in store
// order, in the eight columns of the formula lists. It follows each load and
// each written change of the formula library; a double-click asks for the
// formula of the first selected row.
class SavedFormulaList : public QTableView {
    Q_OBJECT

public:
    explicit SavedFormulaList(const FormulaLibrary* library, QWidget* parent = nullptr);

signals:
    // A double-click on a row: the name of the first selected row.
    void formula_chosen(const QString& name);

private:
    void update_formula_list_display();
    void on_formula_list_double_click();

    const FormulaLibrary* library_;
    TextRowsModel* model_ = nullptr;
};

}  // namespace heheng
