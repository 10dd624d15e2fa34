#pragma once

#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <vector>

namespace heheng {

class TextRowsModel;

// A list of stored formulas, one row each, the name in the first column:
// the load dialog's, the rename selection's and the delete dialog's list.
class FormulaSelectionView : public QTableView {
public:
    FormulaSelectionView(const QStringList& headings, std::vector<QStringList> rows,
                         QAbstractItemView::SelectionMode mode, QWidget* parent);
    // The names of the selected rows, top to bottom.
    QStringList selected_names() const;
    // The name of the row at a viewport position; empty when not over a cell.
    QString name_at(const QPoint& viewport_pos) const;

private:
    TextRowsModel* model_ = nullptr;
};

}  // namespace heheng
