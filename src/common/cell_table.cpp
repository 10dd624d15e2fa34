/*
 * Serves a grid as records by stepping over its first row, and answers requests outside it with
 * static empty objects, so that the returned references outlive the call.
 */
#include "common/cell_table.h"

namespace heheng {

CellTable::CellTable(CellGrid grid) : grid_(std::move(grid)) {}

const CellRow& CellTable::header() const {
    static const CellRow empty;
    return grid_.empty() ? empty : grid_.front();
}

int CellTable::column(const QString& name) const {
    const CellRow& h = header();
    for (size_t c = 0; c < h.size(); ++c)
        if (h[c].is_text() && h[c].text() == name) return static_cast<int>(c);
    return -1;
}

int CellTable::row_count() const {
    return grid_.empty() ? 0 : static_cast<int>(grid_.size()) - 1;
}

const CellValue& CellTable::value(int row, int column) const {
    static const CellValue missing;
    if (row < 0 || column < 0) return missing;
    // Record 0 is grid row 1; without the test above, row -1 would read the header.
    return grid_value(grid_, row + 1, column);
}

}  // namespace heheng
