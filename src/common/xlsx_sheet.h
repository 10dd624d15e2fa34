#pragma once

#include <QString>
#include <map>
#include <vector>

#include "common/cell_format.h"
#include "common/cell_value.h"

namespace heheng {

struct XlsxCell {
    CellValue value;  // missing: an empty cell (written only when it has a format)
    CellFormat format;
};

// A merged range, inclusive, 0-based (row 0 is sheet row 1). The value and
// format go into the first cell; every cell of the range gets the format,
// so borders of the format frame each cell.
struct XlsxMerge {
    int first_row = 0;
    int first_column = 0;
    int last_row = 0;
    int last_column = 0;
    CellValue value;
    CellFormat format;
};

struct XlsxSheet {
    QString name;
    // rows[r][c] is the cell at 0-based row r and column c; rows may be
    // ragged. Cells inside a merged range are overwritten by the merge.
    std::vector<std::vector<XlsxCell>> rows;
    std::vector<XlsxMerge> merges;
    // 0-based column → width in characters (as Excel shows it in its
    // column-width dialog).
    std::map<int, double> column_widths;

    // The cell at a position, growing the rows as needed.
    XlsxCell& cell(int row, int column);
    void set(int row, int column, const CellValue& value, const CellFormat& format = CellFormat());
    // Appends a row of values without formats.
    void append_row(const CellRow& values);
};

}  // namespace heheng
