#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace heheng {

// What went wrong when a spreadsheet file was read or written.
enum class SheetErrorKind {
    None,
    // The file exists but cannot be opened: no permission, or another
    // program (Excel) holds it open.
    PermissionDenied,
    // Any other input/output failure: missing folder or file, disk full,
    // a folder in place of the file.
    IoError,
    // The file was read but is not a readable workbook or CSV table.
    Format,
    // Everything else: a name the writer refuses, an invalid sheet name, a
    // value the format cannot hold.
    Other,
};

struct SheetError {
    SheetErrorKind kind = SheetErrorKind::None;
    QString text;
};

// Sets *error (when given) and returns false, for one-line failure returns.
bool set_sheet_error(SheetError* error, SheetErrorKind kind, const QString& text);

// True when the path's extension is ".xlsx" in any letter case. Otherwise
// sets an Other error naming the extension. libxlsxwriter itself writes any
// name, so callers that must refuse other names check here (write_xlsx does
// it unless told not to).
bool check_xlsx_extension(const QString& path, SheetError* error);

// Reads a whole spreadsheet file. A file that exists but cannot be opened
// is PermissionDenied; a missing file or a read failure IoError.
std::optional<QByteArray> read_sheet_file(const QString& path, SheetError* error);

// Replaces a file whole with the bytes, through a temporary file in the same
// folder, so a failed write leaves an existing file as it was. A symbolic
// link there is replaced by the file (LinkWrite::Replace). An existing
// file that cannot be opened for writing (read-only, or held open by another
// program) and a folder that refuses a new file are PermissionDenied; a
// missing folder and write failures are IoError.
bool write_sheet_file(const QString& path, const QByteArray& bytes, SheetError* error);

}  // namespace heheng
