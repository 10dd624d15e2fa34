#pragma once

#include <QString>
#include <map>
#include <vector>

#include "common/cell_value.h"
#include "common/sheet_file.h"

namespace heheng {

// A workbook is described in memory and then written in one go by
// write_xlsx (libxlsxwriter underneath).

enum class HorizontalAlign { Default, Left, Center, Right };
enum class VerticalAlign { Default, Top, Center, Bottom };

// The look of a cell. Each side marked true gets a thin line; the others
// are written as explicitly without a line. A default-constructed format
// means "no format": the cell gets the workbook's default style.
struct CellFormat {
    bool bold = false;
    HorizontalAlign horizontal = HorizontalAlign::Default;
    VerticalAlign vertical = VerticalAlign::Default;
    bool border_left = false;
    bool border_right = false;
    bool border_top = false;
    bool border_bottom = false;

    bool is_default() const;
    friend bool operator==(const CellFormat& a, const CellFormat& b);
    friend bool operator!=(const CellFormat& a, const CellFormat& b) { return !(a == b); }
};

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

struct XlsxWorkbook {
    std::vector<XlsxSheet> sheets;
    int active_sheet = 0;  // index of the sheet shown when the file is opened

    XlsxSheet& add_sheet(const QString& name);
};

struct XlsxWriteOptions {
    // Refuse a target whose extension is not ".xlsx" (any letter case).
    bool require_xlsx_extension = true;
};

// Writes the workbook to path. The file is built in a temporary location and
// then replaces the target in one step, so a failure leaves an existing file
// as it was. Numbers are written so that they read back as the same double,
// whatever LC_NUMERIC is. On failure sets *error:
// - PermissionDenied: the target exists and cannot be opened for writing
//   (held open by another program, read-only) or the folder refuses files;
// - IoError: missing folder, a folder in place of the file, write failure;
// - Other: an extension other than .xlsx (unless allowed by the options), an
//   invalid or duplicate sheet name, a non-finite number, a text too long
//   for a cell, overlapping merged ranges, no sheet at all.
bool write_xlsx(const QString& path, const XlsxWorkbook& workbook, SheetError* error,
                const XlsxWriteOptions& options = XlsxWriteOptions());

// The same workbook as the bytes of an xlsx file (no target checks).
std::optional<QByteArray> xlsx_bytes(const XlsxWorkbook& workbook, SheetError* error);

// "A1"-style reference of a 0-based position.
QString cell_reference(int row, int column);

}  // namespace heheng
