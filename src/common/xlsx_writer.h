#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/sheet_file.h"
#include "common/xlsx_workbook.h"

namespace heheng {

// A workbook described in memory (xlsx_workbook.h) is written in one go
// (libxlsxwriter underneath).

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
