#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "common/cell_value.h"
#include "common/number_text.h"
#include "common/xlsx_reader.h"
#include "common/zip_archive.h"

using namespace heheng;

// Texts compared as std::string print readably in failure messages.
inline std::string u8(const QString& text) {
    return text.toStdString();
}

// Cells in short: a text (UTF-8), a number, a boolean, an empty cell.
inline CellValue T(const char* s) {
    return CellValue::from_text(QString::fromUtf8(s));
}
inline CellValue N(double d) {
    return CellValue::from_number(d);
}
inline CellValue B(bool b) {
    return CellValue::from_bool(b);
}
// Being inline, this is one object shared by all files that include the header.
inline const CellValue M;

// Bytes of a zip archive holding the given (name, content) entries.
inline QByteArray make_zip(const std::vector<std::pair<QString, QByteArray>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    // With no initial data the source is a buffer that grows in memory, so no file is touched.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    // zip_close gives up the archive's hold on the source. This extra reference keeps the finished
    // bytes readable afterwards and is released by zip_source_free below.
    zip_source_keep(src);
    for (const auto& e : entries) {
        // The final 0 leaves ownership of the bytes with the caller. libzip reads them only in
        // zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* data =
            zip_source_buffer(za, e.second.constData(), static_cast<zip_uint64_t>(e.second.size()), 0);
        zip_file_add(za, e.first.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written at this point; asking for its size any earlier would not see the
    // entries.
    zip_close(za);
    zip_stat_t st;
    zip_source_stat(src, &st);
    // The size comes from the finished archive, so the single read below fills the array exactly.
    QByteArray out(static_cast<qsizetype>(st.size), '\0');
    zip_source_open(src);
    zip_source_read(src, out.data(), st.size);
    zip_source_close(src);
    zip_source_free(src);
    zip_error_fini(&err);
    return out;
}

// A minimal workbook package around one sheet XML (and optional shared
// strings), with relative part names.
inline QByteArray make_workbook(const QByteArray& sheet_xml,
                                const QByteArray& shared_strings = QByteArray()) {
    // Serves both as the namespace of the r:id attribute and as the prefix of the relationship
    // types.
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The relationship and the part itself, added further down, depend on the same condition, so
    // the package never names a shared strings part that it does not hold.
    if (!shared_strings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    std::vector<std::pair<QString, QByteArray>> entries = {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
             sheet_xml + "</sheetData></worksheet>"},
    };
    if (!shared_strings.isEmpty())
        entries.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                                 shared_strings + "</sst>");
    return make_zip(entries);
}

// A cell in test messages: missing, "text", 1.5, true.
inline QString cell_debug_text(const CellValue& value) {
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return QStringLiteral("missing");
        case CellValue::Kind::Text:
            return QLatin1Char('"') + value.text() + QLatin1Char('"');
        case CellValue::Kind::Number:
            return double_text(value.number());
        case CellValue::Kind::Boolean:
            return value.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

// One line per row, cells joined by " | ": missing as "-", texts quoted
// (CR and LF shown as \r and \n), numbers as their shortest text, booleans
// as true/false. Comparing these texts gives readable failure messages.
inline QString grid_dump(const CellGrid& grid) {
    QStringList lines;
    for (const CellRow& row : grid) {
        QStringList cells;
        for (const CellValue& v : row) {
            QString t = v.is_missing() ? QStringLiteral("-") : cell_debug_text(v);
            // Raw line breaks inside a cell would look like further rows, so "a\nb" in one cell
            // must not dump like two lines.
            t.replace(QLatin1Char('\r'), QLatin1String("\\r"))
                .replace(QLatin1Char('\n'), QLatin1String("\\n"));
            cells << t;
        }
        lines << cells.join(QLatin1String(" | "));
    }
    return lines.join(QLatin1Char('\n'));
}

inline QString lines(const QStringList& l) {
    return l.join(QLatin1Char('\n'));
}

// The bytes of one part of an xlsx package ("xl/styles.xml"), found by name
// as the reader finds parts; nullopt when the package has no such part.
inline std::optional<QByteArray> xlsx_part(const QByteArray& xlsx, const QString& name) {
    QString error;
    const std::unique_ptr<ZipArchive> archive = ZipArchive::open(xlsx, &error);
    EXPECT_TRUE(archive) << error.toStdString();
    if (!archive) return std::nullopt;
    const long long index = archive->locate(name);
    if (index < 0) return std::nullopt;
    auto bytes = archive->read_entry(index, qint64(1) << 30, &error);
    EXPECT_TRUE(bytes) << error.toStdString();
    return bytes;
}

// One part that the package must have.
inline QByteArray part(const QByteArray& xlsx, const char* name) {
    auto bytes = xlsx_part(xlsx, QString::fromUtf8(name));
    EXPECT_TRUE(bytes) << "no part " << name;
    return bytes.value_or(QByteArray());
}

// The names of a workbook's sheets in workbook order, as the reader reads
// them.
inline QStringList sheet_names(const QByteArray& xlsx) {
    QStringList names;
    SheetError error;
    for (int i = 0;; ++i) {
        const std::optional<XlsxSheetData> sheet = read_xlsx_sheet(xlsx, i, &error);
        if (!sheet) break;
        names << sheet->name;
    }
    return names;
}

// The look of styled cells, read from styles.xml and a sheet part.
struct Look {
    // Filled by cell_looks in the order in which the border elements occur; empty for a cell
    // without borders.
    QString sides;  // of "LRTB", in that order
    bool bold = false;
    // Empty when the style has no alignment element or the element lacks the attribute; the same
    // goes for vertical.
    QString horizontal;
    QString vertical;
    friend bool operator==(const Look& a, const Look& b) {
        return a.sides == b.sides && a.bold == b.bold && a.horizontal == b.horizontal &&
               a.vertical == b.vertical;
    }
};

// Gives for example "sides=LRTB bold h=center v=center"; the word bold is left out for a regular
// font.
inline std::string look_text(const Look& l) {
    return (QStringLiteral("sides=") + l.sides + (l.bold ? QStringLiteral(" bold") : QString()) +
            QStringLiteral(" h=") + l.horizontal + QStringLiteral(" v=") + l.vertical)
        .toStdString();
}

// The look of every cell of a sheet with a style, from styles.xml.
inline std::map<QString, Look> cell_looks(const QByteArray& xlsx, const char* sheet_part) {
    // The three lists follow the order of styles.xml, since styles refer to fonts and borders, and
    // cells to styles, by position.
    std::vector<bool> fonts;
    std::vector<QString> borders;
    std::vector<Look> xfs;
    QXmlStreamReader styles(part(xlsx, "xl/styles.xml"));
    // The last container element entered. It tells apart equal element names: xf occurs in
    // cellStyleXfs as well as in cellXfs, and only the latter are numbered by cells.
    QString section;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = styles.name();
        if (name == QLatin1String("fonts") || name == QLatin1String("borders") ||
            name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))
            section = name.toString();
        else if (section == QLatin1String("fonts") && name == QLatin1String("font"))
            fonts.push_back(false);
        else if (section == QLatin1String("fonts") && name == QLatin1String("b"))
            fonts.back() = true;
        else if (section == QLatin1String("borders") && name == QLatin1String("border"))
            borders.emplace_back();
        else if (section == QLatin1String("borders") &&
                 !styles.attributes().value(QLatin1String("style")).isEmpty()) {
            // Any other element with a style, such as a diagonal, becomes "?" and so shows up as a
            // difference in the compared look.
            const QChar side = name == QLatin1String("left")     ? QLatin1Char('L')
                               : name == QLatin1String("right")  ? QLatin1Char('R')
                               : name == QLatin1String("top")    ? QLatin1Char('T')
                               : name == QLatin1String("bottom") ? QLatin1Char('B')
                                                                 : QLatin1Char('?');
            EXPECT_EQ(styles.attributes().value(QLatin1String("style")), QLatin1String("thin"));
            borders.back() += side;
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
            Look look;
            // Works in one pass because fonts and borders precede cellXfs in styles.xml. A missing
            // id converts to 0, the first entry, and at() throws on an id beyond the list.
            look.bold = fonts.at(styles.attributes().value(QLatin1String("fontId")).toUInt());
            look.sides = borders.at(styles.attributes().value(QLatin1String("borderId")).toUInt());
            xfs.push_back(look);
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("alignment")) {
            // alignment is a child of xf, so it belongs to the style added last.
            xfs.back().horizontal = styles.attributes().value(QLatin1String("horizontal")).toString();
            xfs.back().vertical = styles.attributes().value(QLatin1String("vertical")).toString();
        }
    }
    std::map<QString, Look> looks;
    QXmlStreamReader sheet(part(xlsx, sheet_part));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != QLatin1String("c"))
            continue;
        const auto s = sheet.attributes().value(QLatin1String("s"));
        // The s attribute is a position in cellXfs: a cell with r="B2" and s="1" gets the second
        // style under the key "B2". Cells without the attribute do not appear in the map.
        if (!s.isEmpty()) looks[sheet.attributes().value(QLatin1String("r")).toString()] = xfs.at(s.toUInt());
    }
    return looks;
}

// Cell values in gtest failure messages (beside the type, where gtest finds it).
namespace heheng {
inline void PrintTo(const CellValue& v, std::ostream* os) {
    *os << cell_debug_text(v).toStdString();
}
}  // namespace heheng
