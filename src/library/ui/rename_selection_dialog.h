#pragma once

#include <QDialog>
#include <QString>

namespace heheng {

class FormulaStore;
class FormulaSelectionView;

// "✏️ 重命名配方": chooses the stored formula to rename.
class RenameSelectionDialog : public QDialog {
    Q_OBJECT

public:
    RenameSelectionDialog(const FormulaStore& store, const QString& current_formula_name, QWidget* parent);
    QString name() const { return name_; }
    // The rename button: the selected row, or the warning without one.
    void choose();

private:
    FormulaSelectionView* list_ = nullptr;
    QString name_;
};

}  // namespace heheng
