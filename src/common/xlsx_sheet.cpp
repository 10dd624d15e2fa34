/*
 * Grows a sheet's ragged grid on demand, so cells can be written in any order.
 */
#include "common/xlsx_sheet.h"

#include <algorithm>

namespace heheng {

// Negative positions are clamped to 0. The reference lasts only until a later call makes the rows
// or this row grow.
XlsxCell& XlsxSheet::cell(int row, int column) {
    const auto r = static_cast<size_t>(std::max(row, 0));
    const auto c = static_cast<size_t>(std::max(column, 0));
    if (rows.size() <= r) rows.resize(r + 1);
    std::vector<XlsxCell>& cells = rows[r];
    if (cells.size() <= c) cells.resize(c + 1);
    return cells[c];
}

void XlsxSheet::set(int row, int column, const CellValue& value, const CellFormat& format) {
    XlsxCell& c = cell(row, column);
    c.value = value;
    c.format = format;
}

void XlsxSheet::append_row(const CellRow& values) {
    std::vector<XlsxCell> cells;
    cells.reserve(values.size());
    for (const CellValue& v : values) cells.push_back(XlsxCell{v, CellFormat()});
    rows.push_back(std::move(cells));
}

}  // namespace heheng
