#pragma once

#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <vector>

class QBoxLayout;
class QLineEdit;

namespace heheng {

class FormulaStore;
class TextRowsModel;

// A list of stored formulas, one row each, the name in the first column:
// the load dialog's, the rename selection's and the delete dialog's list.
// Its search field, above it, narrows the rows to the names that contain the
// typed text (as it is, letters in either case) while the user types.
class FormulaSelectionView : public QTableView {
    Q_OBJECT

public:
    FormulaSelectionView(const QStringList& headings, std::vector<QStringList> rows,
                         QAbstractItemView::SelectionMode mode, QWidget* parent);
    // The rename selection's and the delete dialog's list: the stored
    // formulas but the excluded one, in five columns of fixed widths.
    static FormulaSelectionView* of_stored_formulas(const FormulaStore& store, const QString& exclude,
                                                    QAbstractItemView::SelectionMode mode, QWidget* parent);
    // Adds the search field and, below it, the list to the dialog's layout.
    void add_to(QBoxLayout* layout);
    // The names of the selected rows, top to bottom.
    QStringList selected_names() const;
    // The name of the row at a viewport position; empty when not over a cell.
    QString name_at(const QPoint& viewport_pos) const;
    // Calls `chosen` with what a double-click picks: the selected rows, or
    // without a selection the row under the pointer (no call when the
    // pointer is over no cell).
    void on_double_click(std::function<void(const QStringList& names)> chosen);

private:
    // Shows the rows whose names contain the text; selected rows that stay
    // shown stay selected, the others are deselected, so that no command
    // acts on a formula the user no longer sees.
    void filter_names(const QString& text);

    TextRowsModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
};

}  // namespace heheng
