/*
 * Links a view's heading clicks to the column sort of its model and keeps each column's next
 * direction in a map; a column not yet in it sorts ascending.
 */
#include "common/ui/view_sort.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

#include "common/ui/row_table_model.h"

namespace heheng {

ViewSort::ViewSort(QTableView* view, std::vector<int> sortable_columns)
    : QObject(view), view_(view), sortable_columns_(std::move(sortable_columns)) {
    view->horizontalHeader()->setSectionsClickable(true);
    connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!sortable_columns_.empty() &&
            std::find(sortable_columns_.begin(), sortable_columns_.end(), column) == sortable_columns_.end())
            return;
        const auto next = next_reverse_.find(column);
        sort(column, next != next_reverse_.end() && next->second);
    });
}

void ViewSort::sort(int column, bool reverse) {
    auto* model = dynamic_cast<RowTableModel*>(view_->model());
    if (!model) return;
    model->sort_by(column, reverse);
    emit sorted(column, reverse);
    // Calls from code count too: after sort(2, false) a click on column 2 sorts it descending,
    // while other columns keep their direction.
    next_reverse_[column] = !reverse;
}

}  // namespace heheng
