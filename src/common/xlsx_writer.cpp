/*
 * Turns an in-memory workbook into the bytes of an xlsx file and can write them to a path. The
 * workbook is checked, built by libxlsxwriter in a temporary folder and read back. Numbers whose
 * 16-digit text does not read back as the same double are collected while cells are written, and
 * their exact texts are then patched into the sheet parts. A failing step ends the work, so the
 * caller gets a complete package or none.
 */
#include "common/xlsx_writer.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/zip_archive.h"

namespace heheng {

// Column letters are base 26 without a zero digit, so 1 is taken off before each division. For row
// 0, column 27, c starts at 28: rem 1 gives 'B' and leaves c at 1, then rem 0 gives 'A' and ends
// the loop, so the result is "AB1".
QString cell_reference(int row, int column) {
    QString letters;
    int c = column + 1;
    while (c > 0) {
        const int rem = (c - 1) % 26;
        letters.prepend(QChar(QLatin1Char(static_cast<char>('A' + rem))));
        c = (c - 1) / 26;
    }
    return letters + QString::number(row + 1);
}

namespace {

// libxlsxwriter prints numbers with printf in the current LC_NUMERIC; a
// decimal-comma locale would give "0,35". Hold "C" while it runs.
class NumericLocaleGuard {
public:
    NumericLocaleGuard() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        // The name is copied because the next setlocale call may overwrite the string that current
        // points to.
        saved_ = current ? current : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    // The locale normally belongs to the whole process, so other threads also see "C" until this
    // restores it.
    ~NumericLocaleGuard() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
    NumericLocaleGuard(const NumericLocaleGuard&) = delete;
    NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;

private:
    std::string saved_;
};

// Excel reads "_xHHHH_" in a text as an escaped character. libxlsxwriter
// uses that escape for control characters but leaves a literal "_xHHHH_"
// alone, so escape its underscore ("_x005F_") to keep such texts as typed.
// A NUL would end libxlsxwriter's C string: it is escaped too.
QString escape_literal_escapes(const QString& text) {
    if (!text.contains(QLatin1String("_x")) && !text.contains(QChar(0))) return text;
    auto is_hex = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The pattern takes seven characters, i to i + 6. Only its first underscore is replaced
        // and the rest follows unchanged: "_x0041_" becomes "_x005F_x0041_", which reads back as
        // "_x0041_". The closing underscore is examined in its own turn, since it may open another
        // pattern, as in "_x0041_x0042_".
        const bool escape_here = text[i] == QLatin1Char('_') && i + 6 < text.size() &&
                                 text[i + 1] == QLatin1Char('x') && is_hex(text[i + 2]) &&
                                 is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]) &&
                                 text[i + 6] == QLatin1Char('_');
        if (escape_here)
            out += QLatin1String("_x005F_");
        else if (text[i] == QChar(0))
            out += QLatin1String("_x0000_");
        else
            out += text[i];
    }
    return out;
}

// The text libxlsxwriter writes for a number, and the shortest text that
// reads back as the same double. Where the first loses precision (its 16
// significant digits are one short for some doubles, 0.1 + 0.2 among them)
// the written sheet is corrected afterwards.
struct NumberFix {
    int row;
    int column;
    // Must match the library's text exactly, because apply_number_fixes compares it before
    // replacing anything.
    std::string written;
    std::string exact;
};

// Returns nothing when the 16-digit text already gives the same double. For 0.1 + 0.2 that text is
// "0.3", which reads back as a different double, so the fix pairs "0.3" with
// "0.30000000000000004". This relies on the "C" locale held by libxlsxwriter_bytes, since snprintf
// and strtod both follow LC_NUMERIC.
std::optional<NumberFix> number_fix(int row, int column, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16G", value);
    const double back = std::strtod(buf, nullptr);
    if (back == value) return std::nullopt;
    char exact[64];
    // Without a precision, to_chars gives the shortest text that round-trips, whatever the locale.
    // It writes no terminating NUL, so res.ptr marks the end.
    const auto res = std::to_chars(exact, exact + sizeof exact, value);
    return NumberFix{row, column, std::string(buf), std::string(exact, res.ptr)};
}

// Replaces the <v> texts of the listed cells in a sheet XML written by
// libxlsxwriter ("<c r="A1" s="1"><v>0.3</v></c>"); fixes are in row, then
// column order, as the cells stand in the XML.
bool apply_number_fixes(QByteArray& xml, const std::vector<NumberFix>& fixes) {
    // The result is assembled separately, so xml stays unchanged when a fix cannot be applied.
    QByteArray out;
    out.reserve(xml.size() + 32 * static_cast<qsizetype>(fixes.size()));
    // Everything before pos is already dealt with. The search only moves forward from there, which
    // is why the fixes must be sorted and may name a cell only once.
    qsizetype pos = 0;
    for (const NumberFix& fix : fixes) {
        // The closing quote is part of the searched text, so a search for A1 does not stop at A10.
        const QByteArray start = "<c r=\"" + cell_reference(fix.row, fix.column).toLatin1() + '"';
        qsizetype at = xml.indexOf(start, pos);
        while (at >= 0) {
            const char next = at + start.size() < xml.size() ? xml[at + start.size()] : '\0';
            if (next == ' ' || next == '>' || next == '/') break;
            at = xml.indexOf(start, at + 1);
        }
        if (at < 0) return false;
        // The value follows the cell's start tag directly.
        const qsizetype tag_end = xml.indexOf('>', at);
        // A self-closed cell, or one whose content does not begin with a v element, cannot take
        // the fix.
        if (tag_end < 0 || xml[tag_end - 1] == '/' || xml.mid(tag_end + 1, 3) != "<v>") return false;
        const qsizetype text_start = tag_end + 4;
        const qsizetype v_end = xml.indexOf("</v>", text_start);
        if (v_end < 0) return false;
        // Any other text means that the wrong place was found or that number_fix and the library
        // format differently, so the fix is refused.
        if (xml.mid(text_start, v_end - text_start) != QByteArray::fromStdString(fix.written)) return false;
        // Copies up to the old digits and adds the exact ones. Moving pos to the closing v tag
        // skips the old digits, so "0.3" drops out and "0.30000000000000004" takes its place.
        out.append(xml.constData() + pos, text_start - pos);
        out.append(fix.exact.data(), static_cast<qsizetype>(fix.exact.size()));
        pos = v_end;
    }
    out.append(xml.constData() + pos, xml.size() - pos);
    xml = out;
    return true;
}

// Gives cells with equal formats one shared library format, found by a linear scan over the
// distinct formats so far. The pointers belong to the workbook and must not be used after it is
// closed. One cache serves all sheets of a workbook.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* get(const CellFormat& f) {
        // A null format tells the library to write the cell unformatted; write_value also takes it
        // as the sign to skip a missing value.
        if (f.is_default()) return nullptr;
        for (const auto& entry : formats_)
            if (entry.first == f) return entry.second;
        lxw_format* fmt = workbook_add_format(wb_);
        if (!fmt) return nullptr;
        if (f.bold) format_set_bold(fmt);
        switch (f.horizontal) {
            case HorizontalAlign::Default:
                break;
            case HorizontalAlign::Left:
                format_set_align(fmt, LXW_ALIGN_LEFT);
                break;
            case HorizontalAlign::Center:
                format_set_align(fmt, LXW_ALIGN_CENTER);
                break;
            case HorizontalAlign::Right:
                format_set_align(fmt, LXW_ALIGN_RIGHT);
                break;
        }
        switch (f.vertical) {
            case VerticalAlign::Default:
                break;
            case VerticalAlign::Top:
                format_set_align(fmt, LXW_ALIGN_VERTICAL_TOP);
                break;
            case VerticalAlign::Center:
                format_set_align(fmt, LXW_ALIGN_VERTICAL_CENTER);
                break;
            case VerticalAlign::Bottom:
                format_set_align(fmt, LXW_ALIGN_VERTICAL_BOTTOM);
                break;
        }
        // A side without a line is written as an empty <left/> etc., which
        // is "no border" to every reader.
        format_set_left(fmt, f.border_left ? LXW_BORDER_THIN : LXW_BORDER_NONE);
        format_set_right(fmt, f.border_right ? LXW_BORDER_THIN : LXW_BORDER_NONE);
        format_set_top(fmt, f.border_top ? LXW_BORDER_THIN : LXW_BORDER_NONE);
        format_set_bottom(fmt, f.border_bottom ? LXW_BORDER_THIN : LXW_BORDER_NONE);
        formats_.emplace_back(f, fmt);
        return fmt;
    }

private:
    lxw_workbook* wb_;
    std::vector<std::pair<CellFormat, lxw_format*>> formats_;
};

struct WorkbookHandle {
    lxw_workbook* wb = nullptr;
    ~WorkbookHandle() {
        // An unclosed workbook still owns its memory; closing it writes the
        // (temporary) file, which is discarded with its folder.
        if (wb) workbook_close(wb);
    }
};

QString lxw_text(lxw_error e) {
    return QString::fromUtf8(lxw_strerror(e));
}

bool other_error(SheetError* error, const QString& text) {
    return set_sheet_error(error, SheetErrorKind::Other, text);
}

bool cell_error(SheetError* error, const XlsxSheet& sheet, int row, int column, lxw_error e) {
    QString reason = lxw_text(e);
    if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        reason = QStringLiteral("文本超过单元格的长度上限 32767 个字符");
    if (e == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE) reason = QStringLiteral("位置超出工作表的范围");
    return other_error(error, QStringLiteral("写入工作表“%1”的单元格 %2 失败: %3")
                                  .arg(sheet.name, cell_reference(row, column), reason));
}

// Writes one value with its format; a missing value only when it has one.
lxw_error write_value(lxw_worksheet* ws, int row, int column, const CellValue& value, lxw_format* fmt,
                      std::vector<NumberFix>& fixes) {
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return fmt ? worksheet_write_blank(ws, r, c, fmt) : LXW_NO_ERROR;
        case CellValue::Kind::Text: {
            // An empty text is written as an empty cell (libxlsxwriter's rule).
            const QByteArray utf8 = escape_literal_escapes(value.text()).toUtf8();
            return worksheet_write_string(ws, r, c, utf8.constData(), fmt);
        }
        case CellValue::Kind::Number: {
            const double v = value.number();
            // A sheet has no number text for infinity or NaN, so these are refused before the
            // library is called.
            if (!std::isfinite(v)) return LXW_ERROR_PARAMETER_VALIDATION;
            lxw_error e = worksheet_write_number(ws, r, c, v, fmt);
            if (e == LXW_NO_ERROR) {
                if (auto fix = number_fix(row, column, v)) fixes.push_back(*fix);
            }
            return e;
        }
        case CellValue::Kind::Boolean:
            return worksheet_write_boolean(ws, r, c, value.boolean() ? 1 : 0, fmt);
    }
    return LXW_NO_ERROR;
}

// Bounds are inclusive: rows 0 to 2 and rows 2 to 4 meet at row 2, since 0 <= 4 and 2 <= 2. Ranges
// overlap only if their columns meet as well.
bool merges_overlap(const XlsxMerge& a, const XlsxMerge& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_column <= b.last_column &&
           b.first_column <= a.last_column;
}

bool inside_merge(const XlsxSheet& sheet, int row, int column) {
    for (const XlsxMerge& m : sheet.merges)
        if (row >= m.first_row && row <= m.last_row && column >= m.first_column && column <= m.last_column)
            return true;
    return false;
}

// Rejects what can be judged from the description alone, before a temporary folder or library
// workbook exists. Other rules for names are left to add_sheet.
bool check_workbook(const XlsxWorkbook& workbook, SheetError* error) {
    if (workbook.sheets.empty()) return other_error(error, QStringLiteral("工作簿中没有工作表"));
    if (workbook.active_sheet < 0 || static_cast<size_t>(workbook.active_sheet) >= workbook.sheets.size())
        return other_error(error, QStringLiteral("活动工作表的序号无效"));
    for (size_t i = 0; i < workbook.sheets.size(); ++i) {
        const XlsxSheet& sheet = workbook.sheets[i];
        if (sheet.name.isEmpty()) return other_error(error, QStringLiteral("工作表名称不能为空"));
        // Excel treats names that differ only in case as the same, so "Data" and "data" clash.
        // Comparing with earlier sheets covers each pair once.
        for (size_t j = 0; j < i; ++j)
            if (workbook.sheets[j].name.compare(sheet.name, Qt::CaseInsensitive) == 0)
                return other_error(error, QStringLiteral("工作表名称“%1”重复").arg(sheet.name));
        for (size_t m = 0; m < sheet.merges.size(); ++m) {
            const XlsxMerge& a = sheet.merges[m];
            if (a.first_row < 0 || a.first_column < 0 || a.last_row < a.first_row ||
                a.last_column < a.first_column)
                return other_error(error, QStringLiteral("工作表“%1”的合并区域无效").arg(sheet.name));
            // Excel reports a file with overlapping merges as damaged. Ruling them out also keeps
            // two merges from writing the same cell, which could then appear twice in the fixes.
            for (size_t n = 0; n < m; ++n)
                if (merges_overlap(a, sheet.merges[n]))
                    return other_error(error,
                                       QStringLiteral("工作表“%1”的合并区域 %2 与其他合并区域重叠")
                                           .arg(sheet.name, cell_reference(a.first_row, a.first_column)));
        }
    }
    return true;
}

// Adds the sheet to the workbook with its column widths, cells and merged
// ranges; numbers that libxlsxwriter writes inexactly go to `fixes`.
bool add_sheet(lxw_workbook* wb, const XlsxSheet& sheet, bool active, FormatCache& formats,
               std::vector<NumberFix>& fixes, SheetError* error) {
    const QByteArray name = sheet.name.toUtf8();
    const lxw_error name_error = workbook_validate_sheet_name(wb, name.constData());
    if (name_error != LXW_NO_ERROR)
        return other_error(error,
                           QStringLiteral("工作表名称“%1”无效: %2").arg(sheet.name, lxw_text(name_error)));
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
    if (!ws) return other_error(error, QStringLiteral("无法添加工作表“%1”").arg(sheet.name));
    for (const auto& width : sheet.column_widths) {
        const lxw_error e = worksheet_set_column(ws, static_cast<lxw_col_t>(width.first),
                                                 static_cast<lxw_col_t>(width.first), width.second, nullptr);
        if (e != LXW_NO_ERROR)
            return other_error(error,
                               QStringLiteral("工作表“%1”的列宽无效: %2").arg(sheet.name, lxw_text(e)));
    }
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto& cells = sheet.rows[r];
        for (size_t c = 0; c < cells.size(); ++c) {
            const XlsxCell& cell = cells[c];
            const int row = static_cast<int>(r), column = static_cast<int>(c);
            // A skipped cell gets no entry in the fixes either, so only the merge's own value can
            // be listed for that position.
            if (inside_merge(sheet, row, column)) continue;  // the merge writes these cells
            const lxw_error e = write_value(ws, row, column, cell.value, formats.get(cell.format), fixes);
            if (e == LXW_NO_ERROR) continue;
            if (cell.value.is_number() && !std::isfinite(cell.value.number()))
                return other_error(error, QStringLiteral("工作表“%1”的单元格 %2 不能写入非有限数值")
                                              .arg(sheet.name, cell_reference(row, column)));
            return cell_error(error, sheet, row, column, e);
        }
    }
    for (const XlsxMerge& m : sheet.merges) {
        // The same format goes to the whole range and again to the value, because writing the
        // first cell a second time replaces its format too.
        lxw_format* fmt = formats.get(m.format);
        lxw_error e = worksheet_merge_range(
            ws, static_cast<lxw_row_t>(m.first_row), static_cast<lxw_col_t>(m.first_column),
            static_cast<lxw_row_t>(m.last_row), static_cast<lxw_col_t>(m.last_column), "", fmt);
        // The merge wrote an empty first cell; the value goes there.
        if (e == LXW_NO_ERROR && !m.value.is_missing())
            e = write_value(ws, m.first_row, m.first_column, m.value, fmt, fixes);
        if (e != LXW_NO_ERROR) return cell_error(error, sheet, m.first_row, m.first_column, e);
    }
    if (active) worksheet_activate(ws);
    return true;
}

// The bytes of the workbook as libxlsxwriter writes it, built in a temporary
// folder; the numbers it writes inexactly go to `fixes`, one list per sheet.
std::optional<QByteArray> libxlsxwriter_bytes(const XlsxWorkbook& workbook,
                                              std::vector<std::vector<NumberFix>>* fixes, SheetError* error) {
    // The order of the locals matters, as they are destroyed in reverse. On an early return the
    // handle closes the workbook first, while the locale is still "C" and the folder still exists;
    // then the locale is restored and the folder removed.
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        set_sheet_error(error, SheetErrorKind::IoError,
                        QStringLiteral("无法创建临时文件夹: %1").arg(tmp.errorString()));
        return std::nullopt;
    }
    const QString file_path = tmp.filePath(QStringLiteral("workbook.xlsx"));
    const QByteArray file_utf8 = QDir::toNativeSeparators(file_path).toUtf8();
    QByteArray tmpdir_utf8 = QDir::toNativeSeparators(tmp.path()).toUtf8();

    NumericLocaleGuard locale_guard;
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_FALSE;  // its constant-memory mode drops out-of-order writes
    opts.tmpdir = tmpdir_utf8.data();
    opts.use_zip64 = LXW_FALSE;
    WorkbookHandle handle;
    handle.wb = workbook_new_opt(file_utf8.constData(), &opts);
    if (!handle.wb) {
        set_sheet_error(error, SheetErrorKind::Other, QStringLiteral("无法创建工作簿"));
        return std::nullopt;
    }
    FormatCache formats(handle.wb);
    fixes->assign(workbook.sheets.size(), {});
    for (size_t s = 0; s < workbook.sheets.size(); ++s)
        if (!add_sheet(handle.wb, workbook.sheets[s], static_cast<int>(s) == workbook.active_sheet, formats,
                       (*fixes)[s], error))
            return std::nullopt;

    // Closing frees the workbook even when it fails, so the handle gives it up first; otherwise
    // its destructor would close it again.
    lxw_workbook* wb = handle.wb;
    handle.wb = nullptr;
    const lxw_error close_error = workbook_close(wb);
    if (close_error != LXW_NO_ERROR) {
        set_sheet_error(error, SheetErrorKind::IoError,
                        QStringLiteral("生成工作簿失败: %1").arg(lxw_text(close_error)));
        return std::nullopt;
    }
    // The library writes the package on closing, so the file can be read only now. It is read into
    // memory before tmp deletes it.
    QFile f(file_path);
    if (!f.open(QIODevice::ReadOnly)) {
        set_sheet_error(error, SheetErrorKind::IoError,
                        QStringLiteral("读取临时文件失败: %1").arg(f.errorString()));
        return std::nullopt;
    }
    return f.readAll();
}

// Puts the exact texts of the listed numbers into the sheets of the package.
bool apply_package_number_fixes(QByteArray& bytes, std::vector<std::vector<NumberFix>>& fixes,
                                SheetError* error) {
    // Changed parts are gathered first and put into the package in one step, so bytes stays as it
    // was if a sheet fails.
    std::vector<std::pair<QString, QByteArray>> replaced;
    for (size_t s = 0; s < fixes.size(); ++s) {
        if (fixes[s].empty()) continue;
        std::vector<NumberFix>& list = fixes[s];
        // A merge may have written its number after the plain cells.
        std::stable_sort(list.begin(), list.end(), [](const NumberFix& a, const NumberFix& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        QString zip_error;
        auto archive = ZipArchive::open(bytes, &zip_error);
        // libxlsxwriter numbers the sheet parts from 1 in the order the sheets were added, so list
        // 0 belongs to sheet1.xml.
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1);
        const long long index = archive ? archive->locate(part) : -1;
        std::optional<QByteArray> xml;
        if (index >= 0) xml = archive->read_entry(index, qint64(1) << 31, &zip_error);
        // A package that does not open, a part that cannot be read and a fix that does not fit all
        // end here: the export fails rather than deliver rounded numbers.
        if (!xml || !apply_number_fixes(*xml, list))
            return other_error(error, QStringLiteral("无法写入精确的数值（%1）").arg(part));
        replaced.emplace_back(part, *xml);
    }
    if (replaced.empty()) return true;
    QString zip_error;
    auto patched = ZipArchive::replace_entries(bytes, replaced, &zip_error);
    if (!patched) return other_error(error, QStringLiteral("无法写入精确的数值: %1").arg(zip_error));
    bytes = *patched;
    return true;
}

}  // namespace

std::optional<QByteArray> xlsx_bytes(const XlsxWorkbook& workbook, SheetError* error) {
    if (!check_workbook(workbook, error)) return std::nullopt;
    // Number cells whose libxlsxwriter text must be corrected, per sheet.
    std::vector<std::vector<NumberFix>> fixes;
    std::optional<QByteArray> bytes = libxlsxwriter_bytes(workbook, &fixes, error);
    if (!bytes || !apply_package_number_fixes(*bytes, fixes, error)) return std::nullopt;
    return bytes;
}

bool write_xlsx(const QString& path, const XlsxWorkbook& workbook, SheetError* error,
                const XlsxWriteOptions& options) {
    if (options.require_xlsx_extension && !check_xlsx_extension(path, error)) return false;
    // The package is complete in memory before path is written, so a failed check or build leaves
    // an existing file there as it was.
    std::optional<QByteArray> bytes = xlsx_bytes(workbook, error);
    if (!bytes) return false;
    return write_sheet_file(path, *bytes, error);
}

}  // namespace heheng
