#pragma once

#include <zip.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "common/cell_value.h"
#include "common/number_text.h"

// Texts compared as std::string print readably in failure messages.
inline std::string u8(const QString& text) {
    return text.toStdString();
}

// Bytes of a zip archive holding the given (name, content) entries.
inline QByteArray make_zip(const std::vector<std::pair<QString, QByteArray>>& entries) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
    zip_source_keep(src);
    for (const auto& e : entries) {
        zip_source_t* data =
            zip_source_buffer(za, e.second.constData(), static_cast<zip_uint64_t>(e.second.size()), 0);
        zip_file_add(za, e.first.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
    }
    zip_close(za);
    zip_stat_t st;
    zip_source_stat(src, &st);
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
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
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

// One line per row, cells joined by " | ": missing as "-", texts quoted
// (CR and LF shown as \r and \n), numbers as their shortest text, booleans
// as true/false. Comparing these texts gives readable failure messages.
inline QString grid_dump(const CellGrid& grid) {
    QStringList lines;
    for (const CellRow& row : grid) {
        QStringList cells;
        for (const CellValue& v : row) {
            QString t = v.is_missing() ? QStringLiteral("-") : cell_debug_text(v);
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
