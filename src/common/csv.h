#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/sheet_file.h"

namespace heheng {

// Comma-separated tables in UTF-8: fields separated by commas, a field in
// double quotes may hold commas, line breaks and doubled quotes ("").

// Parses CSV bytes into rows of texts. A leading UTF-8 byte-order mark is
// skipped; lines end in CR LF, LF or CR; a final line end is optional. An
// empty line is a row with one empty field. A quote inside an unquoted
// field, and text after a closing quote, are taken literally. Invalid
// UTF-8 and a quoted field still open at the end are Format errors.
std::optional<std::vector<QStringList>> parse_csv(const QByteArray& bytes, SheetError* error);

// Reads and parses a CSV file (file errors as read_sheet_file).
std::optional<std::vector<QStringList>> read_csv_file(const QString& path, SheetError* error);

struct CsvWriteOptions {
    QString line_end = QStringLiteral("\r\n");  // after every line, the last one too
    bool byte_order_mark = true;                // start with the UTF-8 BOM
};

// The bytes of a CSV table. A field holding a comma, a double quote, a CR or
// an LF is enclosed in double quotes with inner quotes doubled; every other
// field is written as it is.
QByteArray csv_bytes(const std::vector<QStringList>& rows,
                     const CsvWriteOptions& options = CsvWriteOptions());

// Writes a CSV file whole (errors as write_sheet_file).
bool write_csv_file(const QString& path, const std::vector<QStringList>& rows, SheetError* error,
                    const CsvWriteOptions& options = CsvWriteOptions());

}  // namespace heheng
