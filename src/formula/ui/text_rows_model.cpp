/*
 * Holds rows of finished text; set_rows() replaces them and passes set_display() the order 0, 1, 2
 * and so on.
 */
#include "formula/ui/text_rows_model.h"

#include <numeric>

void TextRowsModel::set_rows(std::vector<QStringList> rows) {
    rows_ = std::move(rows);
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    set_display(std::move(order));
}

QString TextRowsModel::cell_text(int source_row, int column) const {
    if (source_row < 0 || static_cast<size_t>(source_row) >= rows_.size()) return QString();
    const QStringList& r = rows_[static_cast<size_t>(source_row)];
    // Rows may be shorter than the table is wide; their missing cells read as empty.
    return column >= 0 && column < r.size() ? r[column] : QString();
}
