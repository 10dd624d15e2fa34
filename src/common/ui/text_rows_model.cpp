/*
 * Keeps rows of ready-made texts and shows them in stored order, as ids 0 to n - 1; a column past
 * a row's end reads as empty.
 */
#include "common/ui/text_rows_model.h"

#include <numeric>

namespace heheng {

void TextRowsModel::set_rows(std::vector<QStringList> rows) {
    rows_ = std::move(rows);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    set_display(std::move(order));
}

QString TextRowsModel::cell_text(int source_row, int column) const {
    const QStringList& row = rows_[static_cast<size_t>(source_row)];
    return column < row.size() ? row[column] : QString();
}

}  // namespace heheng
