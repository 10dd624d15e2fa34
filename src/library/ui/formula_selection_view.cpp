#include "library/ui/formula_selection_view.h"

#include <QBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <set>

#include "common/code_points.h"
#include "common/ui/event_hook.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "common/ui/workbench_style.h"
#include "library/formula_rename_delete.h"

namespace heheng {

FormulaSelectionView::FormulaSelectionView(const QStringList& headings, std::vector<QStringList> rows,
                                           QAbstractItemView::SelectionMode mode, QWidget* parent)
    : QTableView(parent) {
    setFont(theme::font(9));
    model_ = new TextRowsModel(headings, this);
    model_->set_rows(std::move(rows));
    setModel(model_);
    setup_workbench_table(this, mode);

    search_ = new QLineEdit(parent);
    search_->setObjectName(QStringLiteral("formula_search"));
    search_->setAccessibleName(QStringLiteral("搜索配方名称"));
    search_->setPlaceholderText(QStringLiteral("搜索配方名称"));
    search_->setFont(theme::font(9));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { filter_names(text); });
    // Return in the field only ends the typing: it picks, renames or deletes
    // nothing by itself.
    new EventHook(search_, [](QEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    });
}

FormulaSelectionView* FormulaSelectionView::of_stored_formulas(const FormulaStore& store,
                                                               const QString& exclude,
                                                               QAbstractItemView::SelectionMode mode,
                                                               QWidget* parent) {
    auto* list = new FormulaSelectionView(SELECTION_HEADINGS(), selection_rows(store, exclude), mode, parent);
    for (size_t c = 0; c < SELECTION_WIDTHS().size(); ++c)
        list->setColumnWidth(static_cast<int>(c), SELECTION_WIDTHS()[c]);
    return list;
}

void FormulaSelectionView::add_to(QBoxLayout* layout) {
    layout->addWidget(search_);
    layout->addWidget(this, 1);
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

void FormulaSelectionView::on_double_click(std::function<void(const QStringList& names)> chosen) {
    new EventHook(viewport(), [this, chosen = std::move(chosen)](QEvent* e) {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        QStringList names = selected_names();
        if (names.isEmpty()) {
            const QString at = name_at(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (at.isEmpty()) return false;
            names << at;
        }
        chosen(names);
        return false;
    });
}

void FormulaSelectionView::filter_names(const QString& text) {
    const QString search = trimmed_text(text);
    std::set<int> selected;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        selected.insert(model_->source_row(i.row()));
    // Cleared before the rows change, so that whoever counts the selection
    // hears of it.
    selectionModel()->clearSelection();
    std::vector<int> shown;
    const int count = static_cast<int>(model_->rows().size());
    for (int r = 0; r < count; ++r)
        if (model_->cell_text(r, 0).contains(search, Qt::CaseInsensitive)) shown.push_back(r);
    model_->set_display(std::move(shown));
    QItemSelection kept;
    for (int row = 0; row < model_->rowCount(); ++row)
        if (selected.count(model_->source_row(row)))
            kept.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    if (!kept.isEmpty())
        selectionModel()->select(kept, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace heheng
