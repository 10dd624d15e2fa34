/*
 * Reads one worksheet of an xlsx workbook into a grid of cell values. The bytes are opened as a
 * zip archive by Package; read_workbook_info then follows the relationships from the package root
 * to the workbook, its sheets and its shared strings. The shared strings are loaded whole before
 * the sheet, because its cells refer to them by index, and SheetReader then streams the sheet's
 * XML once and fills the grid. A failing step fills the caller's SheetError and ends the read with
 * nullopt, so a partly filled grid is never returned.
 */
#include "common/xlsx_reader.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "common/number_text.h"
#include "common/zip_archive.h"

namespace heheng {

namespace {

// Excel's own limits, 2^20 rows and 2^14 columns (the last column is XFD). Positions are checked
// against them before the grid grows.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Total characters of the shared-string table.
constexpr qint64 kMaxSharedChars = qint64(256) * 1024 * 1024;

// Callers return this result directly as their own failure, or call it for the message alone and
// return an empty value.
bool format_error(SheetError* error, const QString& text) {
    return set_sheet_error(error, SheetErrorKind::Format, text);
}

// Compares the local name only, so an element matches whether or not the file writes it with a
// namespace prefix.
bool is_name(const QXmlStreamReader& xml, const char* local) {
    return xml.name() == QLatin1String(local);
}

// An absent attribute gives the empty text, so callers cannot tell it from an empty one.
QString attribute(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1String(name)).toString();
}

// The relationship id of a <sheet> element: r:id, whatever the prefix.
QString relationship_id(const QXmlStreamReader& xml) {
    // An attribute without a prefix has no namespace, so a plain "id" is passed over and only a
    // namespaced one counts.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty()) return a.value().toString();
    return QString();
}

// Decodes Excel's "_xHHHH_" escapes ("_x000D_" is a CR, "_x005F_" an
// underscore).
QString decode_escapes(const QString& text) {
    // Most texts hold no escape and leave here without being copied character by character.
    if (!text.contains(QLatin1String("_x"))) return text;
    auto hex = [](QChar c) -> int {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
        if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
        if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
        return -1;
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // An escape is seven characters long, so the last one, at i + 6, has to exist. Anything
        // that does not fit the pattern is copied as it stands.
        if (text[i] == QLatin1Char('_') && i + 6 < text.size() && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6 && ok; ++k) {
                const int h = hex(text[i + k]);
                ok = h >= 0;
                code = code * 16 + h;
            }
            if (ok) {
                // The code is one UTF-16 unit, so a character written as two surrogate escapes
                // comes out whole once both units are appended.
                out += QChar(static_cast<char16_t>(code));
                // Stepping over the whole escape keeps its result from being decoded again:
                // "_x005F_x000D_" gives an underscore, then copies "x000D_", which ends as the
                // literal text "_x000D_".
                i += 7;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// The folder of a part name ("xl/workbook.xml" → "xl/").
QString part_folder(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// The relationships part of a part ("xl/workbook.xml" →
// "xl/_rels/workbook.xml.rels"; the package itself → "_rels/.rels").
QString rels_part(const QString& part) {
    // Without a slash lastIndexOf gives -1, so left(0) is empty and mid(0) is the whole name; that
    // is how the empty part name turns into "_rels/.rels".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels");
}

// A relationship target resolved against the folder of its source part:
// absolute targets ("/xl/worksheets/sheet1.xml") from the package root,
// relative ones ("worksheets/sheet1.xml", "../xl/x.xml") from the folder.
QString resolve_target(const QString& source_part, const QString& target) {
    // Targets are URIs and may be percent-encoded; they are decoded and given forward slashes so
    // that the result has the form of an archive entry name.
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString joined = t.startsWith(QLatin1Char('/')) ? t.mid(1) : part_folder(source_part) + t;
    QStringList out;
    for (const QString& seg : joined.split(QLatin1Char('/'))) {
        if (seg.isEmpty() || seg == QLatin1String(".")) continue;
        if (seg == QLatin1String("..")) {
            // A ".." at the root has nothing to remove and is dropped, so the result cannot climb
            // out of the package. From "xl/workbook.xml", "../xl/x.xml" becomes "xl/../xl/x.xml"
            // and then "xl/x.xml".
            if (!out.isEmpty()) out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(QLatin1Char('/'));
}

// One link from a package part to another. Code that follows a link tests the target for being
// empty first, which passes over external ones.
struct Relationship {
    QString id;
    QString type;
    QString target;  // resolved part name; empty for external targets
};

// Parses "A1"-style references: letters give the column, digits the row.
// Returns false for anything else or for positions beyond Excel's limits.
// A reference without digits leaves *row at -1.
bool parse_reference(const QString& ref, int* row, int* column) {
    // The outputs are zero-based and written only on success. "AB12" gives column 1 * 26 + 2 = 28,
    // stored as 27, and row 11.
    qsizetype i = 0;
    long long col = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // Checking inside the loop stops a long run of letters before the number can overflow; the
        // digits below are treated the same way.
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0) return false;
    long long r = 0;
    const qsizetype digits_start = i;
    while (i < ref.size() && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9')) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > kMaxRows) return false;
        ++i;
    }
    // Anything left over, such as the "$" in "A$1" or the colon of a range, makes the reference
    // invalid.
    if (i != ref.size()) return false;
    // Rows count from 1, so "A0" is refused, while a plain "A" passes without a row.
    if (i > digits_start && r < 1) return false;
    *column = static_cast<int>(col - 1);
    *row = i > digits_start ? static_cast<int>(r - 1) : -1;
    return true;
}

// The opened workbook file: finds parts by name, streams them and reads their relationships. The
// other methods use zip_ unchecked, so open must have succeeded before they are called.
class Package {
public:
    explicit Package(const XlsxReadOptions& options) : options_(options) {}

    bool open(const QByteArray& bytes, SheetError* error) {
        bytes_ = bytes;
        if (bytes_.isEmpty())
            return format_error(
                error, QStringLiteral("文件不是有效的 xlsx 工作簿，或文件已损坏、不完整（文件为空）"));
        QString zip_error;
        zip_ = ZipArchive::open(bytes_, &zip_error);
        if (!zip_)
            return format_error(
                error,
                QStringLiteral("文件不是有效的 xlsx 工作簿，或文件已损坏、不完整（%1）").arg(zip_error));
        return true;
    }

    bool has(const QString& part) const { return zip_->locate(part) >= 0; }

    // A streaming XML reader over a part; nullptr (and *error) when the
    // part is absent or cannot be opened.
    std::unique_ptr<ZipEntryDevice> open_part(const QString& part, SheetError* error) const {
        // A negative index means that the archive has no such entry.
        const long long index = zip_->locate(part);
        if (index < 0) {
            format_error(error, QStringLiteral("xlsx 工作簿缺少部件 %1").arg(part));
            return nullptr;
        }
        QString zip_error;
        // The size limit from the options applies to each part separately.
        std::unique_ptr<ZipEntryDevice> device = zip_->open_entry(index, options_.max_part_bytes, &zip_error);
        if (!device) format_error(error, QStringLiteral("无法读取工作簿部件 %1（%2）").arg(part, zip_error));
        return device;
    }

    // The relationships of a part; an absent relationships part gives none.
    std::optional<std::vector<Relationship>> relationships(const QString& part, SheetError* error) const {
        std::vector<Relationship> rels;
        const QString name = rels_part(part);
        // Many parts have no relationships, so this is an empty list; nullopt is kept for a
        // relationships part that exists but cannot be read.
        if (!has(name)) return rels;
        std::unique_ptr<ZipEntryDevice> device = open_part(name, error);
        if (!device) return std::nullopt;
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || !is_name(xml, "Relationship")) continue;
            Relationship r;
            r.id = attribute(xml, "Id");
            r.type = attribute(xml, "Type");
            // An external target keeps the empty text, as it names nothing inside the archive. A
            // missing TargetMode counts as internal.
            if (attribute(xml, "TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) != 0)
                r.target = resolve_target(part, attribute(xml, "Target"));
            rels.push_back(r);
        }
        if (!check_xml(xml, *device, name, error)) return std::nullopt;
        return rels;
    }

    // Reports an XML or unpacking error of a finished parse.
    static bool check_xml(const QXmlStreamReader& xml, const ZipEntryDevice& device, const QString& part,
                          SheetError* error) {
        // The device is asked first, because broken unpacking also reaches the XML reader as a
        // document that ends early, and that message would hide the real cause.
        if (device.failed())
            return format_error(
                error, QStringLiteral("无法读取工作簿部件 %1（%2）").arg(part, device.errorString()));
        if (!xml.hasError()) return true;
        return format_error(error, QStringLiteral("工作簿部件 %1 的 XML 格式错误（第 %2 行: %3）")
                                       .arg(part)
                                       .arg(xml.lineNumber())
                                       .arg(xml.errorString()));
    }

    const XlsxReadOptions& options() const { return options_; }

private:
    XlsxReadOptions options_;
    // Declared before zip_, so that the archive is destroyed before the bytes it was opened from.
    QByteArray bytes_;
    std::unique_ptr<ZipArchive> zip_;
};

// Compares only the end of the type, because the transitional and strict forms of the format use
// different URI prefixes before the same last segment.
bool type_is(const Relationship& r, const char* suffix) {
    return r.type.endsWith(QLatin1String(suffix));
}

struct SheetEntry {
    QString name;
    QString part;
};

// What the workbook part tells about the file; the sheets stand in the order of their <sheet>
// elements, which is what a sheet index refers to.
struct WorkbookInfo {
    QString part;
    std::vector<SheetEntry> sheets;
    QString shared_strings;  // empty when there is none
};

std::optional<WorkbookInfo> read_workbook_info(const Package& pkg, SheetError* error) {
    WorkbookInfo info;
    // The usual name, kept when the root relationships name no workbook part that exists.
    info.part = QStringLiteral("xl/workbook.xml");
    auto root_rels = pkg.relationships(QString(), error);
    if (!root_rels) return std::nullopt;
    for (const Relationship& r : *root_rels)
        if (type_is(r, "/officeDocument") && !r.target.isEmpty() && pkg.has(r.target)) {
            info.part = r.target;
            break;
        }

    auto rels = pkg.relationships(info.part, error);
    if (!rels) return std::nullopt;
    std::unique_ptr<ZipEntryDevice> device = pkg.open_part(info.part, error);
    if (!device) return std::nullopt;
    QXmlStreamReader xml(device.get());
    int position = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || !is_name(xml, "sheet")) continue;
        // Every <sheet> counts, with or without a relationship, so the second one falls back on
        // "worksheets/sheet2.xml". Whether that part exists only matters once the sheet is opened,
        // so one missing sheet does not block the others.
        ++position;
        SheetEntry entry;
        entry.name = attribute(xml, "name");
        const QString id = relationship_id(xml);
        // The loop runs to the end, so among relationships with the same id the last one with a
        // target counts.
        for (const Relationship& r : *rels)
            if (r.id == id && !r.target.isEmpty()) entry.part = r.target;
        // Without a usable relationship, fall back on the usual part name.
        if (entry.part.isEmpty() || !pkg.has(entry.part))
            entry.part = part_folder(info.part) + QStringLiteral("worksheets/sheet%1.xml").arg(position);
        info.sheets.push_back(entry);
    }
    if (!Package::check_xml(xml, *device, info.part, error)) return std::nullopt;

    for (const Relationship& r : *rels)
        if (type_is(r, "/sharedStrings") && !r.target.isEmpty() && pkg.has(r.target))
            info.shared_strings = r.target;
    // Without a relationship the usual name beside the workbook is tried. If that is absent too
    // the name stays empty, which read_shared_strings takes as an empty table.
    if (info.shared_strings.isEmpty()) {
        const QString fallback = part_folder(info.part) + QLatin1String("sharedStrings.xml");
        if (pkg.has(fallback)) info.shared_strings = fallback;
    }
    return info;
}

// The text of a rich-text container (<si> or <is>), the reader standing on
// its start element: every <t>, directly or in runs (<r>), concatenated;
// phonetic runs (<rPh>) left out.
QString rich_text(QXmlStreamReader& xml) {
    QString text;
    // Counts the open elements, starting with the container itself, so the loop ends exactly on
    // the container's end tag and the caller goes on behind it.
    int depth = 1;
    int skip_depth = 0;
    while (!xml.atEnd() && depth > 0) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (skip_depth == 0 && is_name(xml, "rPh")) {
                    // Remembers the level of the phonetic run; until its end tag brings the depth
                    // back here, each <t> inside it is passed over.
                    skip_depth = depth;
                } else if (skip_depth == 0 && is_name(xml, "t")) {
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    // readElementText has consumed the end tag of <t>, so no EndElement will
                    // follow to undo the increment above.
                    --depth;
                }
                break;
            case QXmlStreamReader::EndElement:
                // Compared before the decrement, since the end tag of <rPh> arrives at the depth
                // its start tag had set.
                if (skip_depth == depth) skip_depth = 0;
                --depth;
                break;
            default:
                break;
        }
    }
    return decode_escapes(text);
}

// Returns the table in file order, one entry for each <si>. Empty entries are kept as well,
// because cells address the table by position and a dropped one would shift all that follow.
std::optional<std::vector<QString>> read_shared_strings(const Package& pkg, const QString& part,
                                                        SheetError* error) {
    std::vector<QString> strings;
    if (part.isEmpty()) return strings;
    std::unique_ptr<ZipEntryDevice> device = pkg.open_part(part, error);
    if (!device) return std::nullopt;
    QXmlStreamReader xml(device.get());
    qint64 chars = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || !is_name(xml, "si")) continue;
        strings.push_back(rich_text(xml));
        // Counts UTF-16 units over the whole table, so that many short strings reach the limit
        // just as one long string does.
        chars += strings.back().size();
        if (chars > kMaxSharedChars) {
            format_error(error, QStringLiteral("工作簿的共享文本过大"));
            return std::nullopt;
        }
    }
    if (!Package::check_xml(xml, *device, part, error)) return std::nullopt;
    return strings;
}

// An empty text becomes a missing value, which SheetReader::read does not store.
CellValue text_value(const QString& text) {
    return text.isEmpty() ? CellValue() : CellValue::from_text(text);
}

// Walks the sheet's XML once and places the cells in the grid. It keeps references to the strings,
// the grid and both callbacks, so these have to outlive it. The cell count runs on between calls,
// so one reader serves one sheet.
class SheetReader {
public:
    SheetReader(const std::vector<QString>& strings, CellGrid& grid, long long max_cells,
                const std::function<void(int)>& on_row, const std::function<bool()>& stop)
        : strings_(strings), grid_(grid), max_cells_(max_cells), on_row_(on_row), stop_(stop) {}

    bool read(QXmlStreamReader& xml, SheetError* error) {
        // The position before the first row, so that a first row without a number becomes row 0.
        int row = -1;
        bool row_has_number = false;
        int column = -1;
        bool in_data = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            // Rows and cells count only inside <sheetData>; elements before and after it are
            // passed over.
            if (token == QXmlStreamReader::EndElement && is_name(xml, "sheetData")) in_data = false;
            if (token != QXmlStreamReader::StartElement) continue;
            if (is_name(xml, "sheetData")) {
                in_data = true;
            } else if (!in_data) {
                continue;
            } else if (is_name(xml, "row")) {
                // Reports how many <row> elements have been met, counting from 1, not the row's
                // number in the sheet.
                if (on_row_) on_row_(++rows_read_);
                // Asked once for each row. The kind Other tells a cancelled read from a damaged
                // file.
                if (stop_ && stop_())
                    return set_sheet_error(error, SheetErrorKind::Other, QStringLiteral("读取已取消"));
                const QString r = attribute(xml, "r");
                row_has_number = !r.isEmpty();
                if (row_has_number) {
                    bool ok = false;
                    const long long n = r.toLongLong(&ok);
                    if (!ok || n < 1 || n > kMaxRows)
                        return format_error(
                            error, QStringLiteral("工作表中的行号 %1 无效或超出 Excel 的范围").arg(r));
                    row = static_cast<int>(n - 1);
                } else {
                    // A row without a number follows the one before it: after a row with r="5"
                    // (index 4) it gets index 5.
                    ++row;
                    if (row >= kMaxRows)
                        return format_error(error, QStringLiteral("工作表的行数超出 Excel 的范围"));
                }
                column = -1;
            } else if (is_name(xml, "c")) {
                if (row < 0) row = 0;  // a cell outside any row: take the first
                const QString ref = attribute(xml, "r");
                if (ref.isEmpty()) {
                    // A cell without a reference stands right of the one before it, and the first
                    // of a row in column 0.
                    ++column;
                } else {
                    int ref_row = -1;
                    // Sets the column directly. The row in the reference is used only when the row
                    // element had no number, so a cell "B7" inside row 3 lands in row 3.
                    if (!parse_reference(ref, &ref_row, &column))
                        return format_error(
                            error,
                            QStringLiteral("工作表中的单元格位置 %1 无效或超出 Excel 的范围").arg(ref));
                    // Rows written without a number take it from their cells.
                    if (!row_has_number && ref_row >= 0) row = ref_row;
                }
                // Needed for columns reached by counting; parse_reference has already limited the
                // written ones.
                if (column >= kMaxColumns)
                    return format_error(error, QStringLiteral("工作表的列数超出 Excel 的范围"));
                std::optional<CellValue> value = read_cell(xml, error);
                // No value at all means an error that is already reported; a missing value is
                // simply an empty cell.
                if (!value) return false;
                // Empty cells, such as those that carry only a format, do not enlarge the grid,
                // yet they have moved the column on for the next cell.
                if (!value->is_missing() && !store(row, column, std::move(*value), error)) return false;
            }
        }
        // Also reached when broken XML ended the loop, so the caller has to run check_xml before
        // it uses the grid.
        return true;
    }

private:
    // Reads one <c> element to its end.
    std::optional<CellValue> read_cell(QXmlStreamReader& xml, SheetError* error) {
        // Read before the loop, because the attributes belong to the current token and are gone
        // after the next readNext.
        const QString type = attribute(xml, "t");
        QString v;
        bool has_v = false;
        std::optional<QString> inline_text;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && is_name(xml, "c")) break;
            if (token != QXmlStreamReader::StartElement) continue;
            if (is_name(xml, "v")) {
                v = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                has_v = true;
            } else if (is_name(xml, "is")) {
                inline_text = rich_text(xml);
            } else {
                // Skipping the whole element keeps anything nested in it from being taken for the
                // cell's own <v> or <is>.
                xml.skipCurrentElement();  // <f>, <extLst>
            }
        }
        if (xml.hasError()) return CellValue();  // reported by the caller
        if (type == QLatin1String("inlineStr")) {
            // Some cells marked as inline text carry it in <v> instead of <is>; both are accepted.
            if (inline_text) return text_value(*inline_text);
            return text_value(decode_escapes(v));
        }
        // A type alone is no value: <c t="s"/> is a missing cell, not a reference to string 0.
        if (!has_v) return inline_text ? text_value(*inline_text) : CellValue();
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qulonglong index = v.trimmed().toULongLong(&ok);
            // The index counts from 0. One that is no number or lies past the table fails the
            // whole read, as the cell's text cannot be known.
            if (!ok || index >= strings_.size()) {
                format_error(error, QStringLiteral("工作表引用了不存在的共享文本（序号 %1）").arg(v));
                return std::nullopt;
            }
            // Already decoded by rich_text; decoding again would turn a literal "_x000D_" into a
            // CR.
            return text_value(strings_[static_cast<size_t>(index)]);
        }
        if (type == QLatin1String("b")) {
            const QString t = v.trimmed();
            if (t == QLatin1String("1") || t == QLatin1String("true")) return CellValue::from_bool(true);
            if (t == QLatin1String("0") || t == QLatin1String("false")) return CellValue::from_bool(false);
            return text_value(v);
        }
        // A cell without a type is a number by the format's default.
        if (type.isEmpty() || type == QLatin1String("n")) {
            // The plain decimal reading, as for number texts: a value too
            // small for a double reads as 0; one that does not read as a
            // finite number (too large, or no number at all) stays its text.
            const std::optional<double> d = read_number_plain(v);
            if (d && std::isfinite(*d)) return CellValue::from_number(*d);
            return text_value(v.trimmed());
        }
        // "str" (a formula's text result), "e" (an error such as #N/A),
        // "d" (an ISO 8601 date) and anything unknown: the text.
        return text_value(decode_escapes(v));
    }

    // Puts a value at a zero-based position and lets the grid grow to it, so rows may differ in
    // length. A second value for the same position replaces the first.
    bool store(int row, int column, CellValue value, SheetError* error) {
        const auto r = static_cast<size_t>(row);
        const auto c = static_cast<size_t>(column);
        // Rows skipped on the way stay empty and do not count as cells.
        if (grid_.size() <= r) grid_.resize(r + 1);
        CellRow& cells = grid_[r];
        if (cells.size() <= c) {
            // Counts the cells left blank in between as well: a row of 3 cells that gets one in
            // column 9 adds 10 - 3 = 7. The limit is checked before the row is enlarged, so an
            // oversized row is never allocated.
            cells_ += static_cast<long long>(c + 1 - cells.size());
            if (cells_ > max_cells_)
                return format_error(error, QStringLiteral("工作表过大（超过 %1 个单元格）").arg(max_cells_));
            cells.resize(c + 1);
        }
        cells[c] = std::move(value);
        return true;
    }

    const std::vector<QString>& strings_;
    CellGrid& grid_;
    long long max_cells_;
    long long cells_ = 0;
    const std::function<void(int)>& on_row_;
    const std::function<bool()>& stop_;
    int rows_read_ = 0;
};

std::optional<XlsxSheetData> read_sheet(const Package& pkg, int index, SheetError* error) {
    auto info = read_workbook_info(pkg, error);
    if (!info) return std::nullopt;
    if (info->sheets.empty()) {
        format_error(error, QStringLiteral("工作簿中没有工作表"));
        return std::nullopt;
    }
    // The index counts from 0, the message from 1. The check comes before the shared strings are
    // unpacked, so a wrong index costs little.
    if (index < 0 || static_cast<size_t>(index) >= info->sheets.size()) {
        format_error(error, QStringLiteral("工作簿中没有第 %1 个工作表").arg(index + 1));
        return std::nullopt;
    }
    auto strings = read_shared_strings(pkg, info->shared_strings, error);
    if (!strings) return std::nullopt;

    const SheetEntry& entry = info->sheets[static_cast<size_t>(index)];
    XlsxSheetData data;
    data.name = entry.name;
    std::unique_ptr<ZipEntryDevice> device = pkg.open_part(entry.part, error);
    if (!device) return std::nullopt;
    QXmlStreamReader xml(device.get());
    SheetReader reader(*strings, data.rows, pkg.options().max_cells, pkg.options().on_row,
                       pkg.options().stop);
    // A failure found by the reader has its own message. When the reader is content, check_xml
    // still has to rule out that the XML or the unpacking broke off early.
    if (!reader.read(xml, error)) return std::nullopt;
    if (!Package::check_xml(xml, *device, entry.part, error)) return std::nullopt;
    return data;
}

}  // namespace

// Each call opens the package and loads the shared strings anew; nothing is kept between calls for
// several sheets of one workbook.
std::optional<XlsxSheetData> read_xlsx_sheet(const QByteArray& bytes, int index, SheetError* error,
                                             const XlsxReadOptions& options) {
    Package pkg(options);
    if (!pkg.open(bytes, error)) return std::nullopt;
    return read_sheet(pkg, index, error);
}

std::optional<XlsxSheetData> read_xlsx_first_sheet(const QString& path, SheetError* error,
                                                   const XlsxReadOptions& options) {
    std::optional<QByteArray> bytes = read_sheet_file(path, error);
    if (!bytes) return std::nullopt;
    // Index 0 is the first sheet in the workbook's own list, whatever the name of its part.
    return read_xlsx_sheet(*bytes, 0, error, options);
}

}  // namespace heheng
