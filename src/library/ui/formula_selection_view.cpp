/*
 * Shows stored formulas as rows of text and turns a selection or a mouse position back into
 * formula names. The rows are handed to the model once, on construction; both lookups pass the
 * view's row through source_row() before reading column 0, so a view row must not be used directly
 * as a model text row.
 */
#include "library/ui/formula_selection_view.h"

#include <QItemSelectionModel>
#include <algorithm>

#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "formula/ui/workbench_style.h"

namespace heheng {

FormulaSelectionView::FormulaSelectionView(const QStringList& headings, std::vector<QStringList> rows,
                                           QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QTableView(parent) {
    setFont(theme::font(9));
    model_ = new TextRowsModel(headings, this);
    model_->set_rows(std::move(rows));
    setModel(model_);
    setup_workbench_table(this, mode);
}

QStringList FormulaSelectionView::selected_names() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows() promises no order, and callers take the first name as the topmost row.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList names;
    for (const QModelIndex& i : rows) names << model_->cell_text(model_->source_row(i.row()), 0);
    return names;
}

QString FormulaSelectionView::name_at(const QPoint& viewport_pos) const {
    const QModelIndex i = indexAt(viewport_pos);
    return i.isValid() ? model_->cell_text(model_->source_row(i.row()), 0) : QString();
}

}  // namespace heheng
