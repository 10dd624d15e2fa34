/*
 * Reads and writes comma-separated tables. Reading takes a file's bytes, decodes them as UTF-8 and
 * walks the text once, collecting characters into a field, fields into a row and rows into the
 * result. Writing builds the whole text first and hands its bytes to write_sheet_file.
 */
#include "common/csv.h"

#include <QStringDecoder>

namespace heheng {

std::optional<std::vector<QStringList>> parse_csv(const QByteArray& bytes, SheetError* error) {
    // Keep the byte-order mark in the decoded text, so that exactly one is
    // skipped below.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        set_sheet_error(error, SheetErrorKind::Format, QStringLiteral("CSV 文件不是有效的 UTF-8 编码"));
        return std::nullopt;
    }
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype n = text.size();

    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    int line = 1;
    while (i < n) {
        // At the start of a field.
        if (text[i] == QLatin1Char('"')) {
            // Kept because line moves on while the quoted part is read, and the message names the
            // line where the quote opened.
            const int quote_line = line;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text[i];
                if (c == QLatin1Char('"')) {
                    // A doubled quote stands for one quote and the field goes on, so "a""b" gives
                    // a"b.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (c == QLatin1Char('\n')) ++line;
                field += c;
                ++i;
            }
            if (!closed) {
                set_sheet_error(
                    error, SheetErrorKind::Format,
                    QStringLiteral("CSV 文件格式错误：第 %1 行开始的引号没有闭合").arg(quote_line));
                return std::nullopt;
            }
        }
        // The rest of the field up to a comma or a line end, taken literally.
        while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\n') &&
               text[i] != QLatin1Char('\r')) {
            field += text[i];
            ++i;
        }
        // Every field ends here, quoted or not, so an empty line yields a row with one empty
        // field.
        row << field;
        field.clear();
        if (i >= n) break;
        if (text[i] == QLatin1Char(',')) {
            ++i;
            if (i >= n) row << QString();  // a final comma ends with an empty field
            continue;
        }
        // A line end: CR LF, LF or CR.
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        ++i;
        ++line;
        rows.push_back(row);
        row.clear();
    }
    // Only text without a final line end leaves a row open. After "a\r\n" the row is empty and
    // nothing is added, and empty input gives no rows.
    if (!row.isEmpty()) rows.push_back(row);
    return rows;
}

std::optional<std::vector<QStringList>> read_csv_file(const QString& path, SheetError* error) {
    std::optional<QByteArray> bytes = read_sheet_file(path, error);
    if (!bytes) return std::nullopt;
    return parse_csv(*bytes, error);
}

// A row without fields is written as a bare line end, which parse_csv reads back as a row with one
// empty field.
QByteArray csv_bytes(const std::vector<QStringList>& rows, const CsvWriteOptions& options) {
    QString out;
    if (options.byte_order_mark) out += QChar(0xFEFF);
    for (const QStringList& row : rows) {
        for (qsizetype f = 0; f < row.size(); ++f) {
            if (f > 0) out += QLatin1Char(',');
            const QString& field = row[f];
            // Line breaks need quotes because they would otherwise end the row when the file is
            // read.
            const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                               field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
            if (quote) {
                QString inner = field;
                inner.replace(QLatin1String("\""), QLatin1String("\"\""));
                out += QLatin1Char('"') + inner + QLatin1Char('"');
            } else {
                out += field;
            }
        }
        out += options.line_end;
    }
    return out.toUtf8();
}

bool write_csv_file(const QString& path, const std::vector<QStringList>& rows, SheetError* error,
                    const CsvWriteOptions& options) {
    return write_sheet_file(path, csv_bytes(rows, options), error);
}

}  // namespace heheng
