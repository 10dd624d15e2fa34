/*
 * Shows the stored formulas as a table whose rows are rebuilt in full from the library's JSON
 * store. The constructor fills the model once and then repeats this at each change signal of the
 * library, so no row is edited in place. A double-click goes the other way: the selection is
 * turned into a formula name and emitted.
 */
#include "library/ui/saved_formula_list.h"

#include <algorithm>

#include "common/code_points.h"
#include "common/share_out.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "common/ui/workbench_style.h"
#include "library/formula_library.h"
#include "library/formula_record.h"
#include "library/ui/formula_list_columns.h"

namespace heheng {

SavedFormulaList::SavedFormulaList(const FormulaLibrary* library, QWidget* parent)
    : QTableView(parent), library_(library) {
    setObjectName(QStringLiteral("formula_list_tree"));
    setAccessibleName(QStringLiteral("已保存的配方列表"));
    setFont(theme::font(9));
    model_ = new TextRowsModel(formula_list_headings(), this);
    setModel(model_);
    setup_workbench_table(this, QAbstractItemView::ExtendedSelection);
    install_proportional_columns(this, {120, 60, 80, 80, 70, 130, 70, 130}, 50);
    set_visible_rows(this, 3, 3);
    connect(this, &QTableView::doubleClicked, this, [this] { on_formula_list_double_click(); });
    connect(library_, &FormulaLibrary::changed, this, [this] { update_formula_list_display(); });
    update_formula_list_display();
}

void SavedFormulaList::update_formula_list_display() {
    // The rows of a large store are made in parts on several threads.
    constexpr size_t kFormulasPerPart = 2048;
    const JsonValue& all = library_->store().json();
    const JsonMember* members = all.members();
    // The vector has its full size before the work is shared out. Each part writes only the slots
    // from begin up to end, so parts need no lock and the rows stay in store order.
    std::vector<QStringList> rows(all.size());
    share_out(rows.size(), kFormulasPerPart, [&](size_t, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            rows[i] = formula_list_row(qstring_of(members[i].key()), members[i].value());
    });
    model_->set_rows(std::move(rows));
}

void SavedFormulaList::on_formula_list_double_click() {
    QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // Selected rows need not come in display order, so they are sorted to make "first" the
    // topmost. That view row goes through source_row before column 0, the name, is read.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    emit formula_chosen(model_->cell_text(model_->source_row(selected.first().row()), 0));
}

}  // namespace heheng
