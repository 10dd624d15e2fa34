#pragma once

#include <QDialog>
#include <QString>

namespace heheng {

class FormulaStore;
class FormulaSelectionView;

// "📂 选择配方": the stored formulas in store order; the first selected row
// is loaded.
class LoadFormulaDialog : public QDialog {
    Q_OBJECT

public:
    LoadFormulaDialog(const FormulaStore& store, QWidget* parent);
    QString name() const { return name_; }
    void choose();

private:
    FormulaSelectionView* list_ = nullptr;
    QString name_;
};

}  // namespace heheng
