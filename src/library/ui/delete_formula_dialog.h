#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;

namespace heheng {

class FormulaStore;
class FormulaSelectionView;

// "🗑️ 删除配方": chooses one or several stored formulas and confirms their
// deletion; accepted with the names to delete.
class DeleteFormulaDialog : public QDialog {
    Q_OBJECT

public:
    DeleteFormulaDialog(const FormulaStore& store, const QString& exclude_formula, QWidget* parent);
    QStringList names() const { return names_; }
    // The batch-delete button.
    void delete_selection();

private:
    void confirm(const QStringList& names);
    FormulaSelectionView* list_ = nullptr;
    QLabel* counter_ = nullptr;
    QStringList names_;
};

}  // namespace heheng
