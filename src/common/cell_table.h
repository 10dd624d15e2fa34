#pragma once

#include <QString>
#include <vector>

#include "common/cell_value.h"

namespace heheng {

// A grid read as a table: its first row holds the column names, every
// further row is one record. Only text cells of the first row name a
// column; names are matched exactly (letter case and blanks count), and
// the first of two equal names wins.
class CellTable {
public:
    explicit CellTable(CellGrid grid);

    // The cells of the header row, as read (texts, numbers, missing).
    const CellRow& header() const;
    // The column of a name, -1 when no header text cell equals it.
    int column(const QString& name) const;
    bool has_column(const QString& name) const { return column(name) >= 0; }

    // Number of records (the rows after the header).
    int row_count() const;
    // The value of record `row` (0-based, after the header) in a column;
    // missing outside the grid or for column -1.
    const CellValue& value(int row, int column) const;
    const CellValue& value(int row, const QString& name) const { return value(row, column(name)); }

    const CellGrid& grid() const { return grid_; }

private:
    CellGrid grid_;
};

}  // namespace heheng
