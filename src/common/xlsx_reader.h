#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "common/cell_value.h"
#include "common/sheet_file.h"

namespace heheng {

// Reading the cells of an xlsx workbook (libzip + QXmlStreamReader).
//
// Values: numbers as numbers; shared, inline and rich texts as texts;
// booleans as booleans; formula cells as their cached result (a formula
// without one is missing); error cells (t="e", "#DIV/0!") and date cells
// written as text (t="d") as their text. Empty cells and empty texts are
// missing. A number that is not finite is kept as its text. "_xHHHH_"
// escapes in texts are decoded, as Excel does. Styles are not applied:
// a date stored as a number reads as that number.
//
// The grid holds rows up to the last one with a value, each up to its last
// value. Cell positions beyond Excel's limits (1,048,576 rows, 16,384
// columns) are refused, and so are the limits of XlsxReadOptions, which
// keep a hostile file from taking all memory.

struct XlsxSheetData {
    QString name;
    CellGrid rows;
};

struct XlsxReadOptions {
    // Cells the grid may hold (missing cells before a value in its row
    // count too); about 32 bytes each.
    long long max_cells = 8LL * 1024 * 1024;
    // Unpacked size of any one part of the package.
    qint64 max_part_bytes = qint64(1) << 30;
    // Called at the start of every row element of the sheet with the count
    // of rows met so far, so that a long read can show progress and keep
    // its window responsive.
    std::function<void(int rows_read)> on_row;
    // Asked at the start of every row element, after on_row: true ends the
    // read at once with an Other error ("读取已取消"), so that a long read
    // can be cancelled.
    std::function<bool()> stop;
};

// The first sheet of the workbook at path (the first <sheet> of the
// workbook part, whatever its visibility). Errors: PermissionDenied or
// IoError for the file, Format for anything that is not a readable
// workbook; the text says what is wrong.
std::optional<XlsxSheetData> read_xlsx_first_sheet(const QString& path, SheetError* error,
                                                   const XlsxReadOptions& options = XlsxReadOptions());

// The sheet at `index` in workbook order, from the bytes of an xlsx file.
std::optional<XlsxSheetData> read_xlsx_sheet(const QByteArray& bytes, int index, SheetError* error,
                                             const XlsxReadOptions& options = XlsxReadOptions());

}  // namespace heheng
