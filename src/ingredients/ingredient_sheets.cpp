/*
 * Builds the workbooks, file names and messages for exchanging the ingredient table with
 * spreadsheets, and locates the columns in an import sheet's header. Workbooks are assembled in
 * memory and returned by value; write_ingredient_template and export_ingredient_file pass them to
 * a writer along with the caller's error pointer. On import, read_import_header reports what it
 * found and leaves the decision to its caller, while a finished ImportOutcome supplies both the
 * refused-rows workbook and the result message.
 */
#include "ingredients/ingredient_sheets.h"

#include <QDir>
#include <QFileInfo>

#include "common/clock.h"
#include "common/csv.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_importer.h"

namespace heheng {

namespace {

// Template, failure report and export all take their sheet name from here; the static is built on
// the first call.
const QString& sheet_name() {
    static const QString name = QStringLiteral("Sheet1");
    return name;
}

}  // namespace

// ---- template ----

XlsxWorkbook ingredient_template_workbook() {
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.add_sheet(sheet_name());
    CellRow header;
    // These names come from the list that read_import_header matches against, so an unchanged
    // template header has no missing or extra columns.
    for (const QString& name : LOGGED_COLUMNS()) header.push_back(CellValue::from_text(name));
    sheet.append_row(header);
    return workbook;
}

bool write_ingredient_template(const QString& path, SheetError* error) {
    return write_xlsx(path, ingredient_template_workbook(), error);
}

// ---- import ----

ImportHeader read_import_header(const CellGrid& grid) {
    ImportHeader header;
    const QStringList& columns = LOGGED_COLUMNS();
    header.column_of.assign(static_cast<size_t>(columns.size()), -1);
    const CellRow empty_row;
    // An empty grid is read as a header without cells, so all eleven required names end up in
    // missing and failure stays empty.
    const CellRow& cells = grid.empty() ? empty_row : grid.front();
    for (size_t c = 0; c < cells.size(); ++c) {
        const CellValue& cell = cells[c];
        if (cell.is_missing()) continue;
        if (cell.is_text()) {
            // indexOf compares exactly: a required name with a trailing space goes to extra, and
            // its column stays -1 unless another cell matches.
            const qsizetype k = columns.indexOf(cell.text());
            if (k >= 0 && header.column_of[static_cast<size_t>(k)] < 0) {
                header.column_of[static_cast<size_t>(k)] = static_cast<int>(c);
                continue;
            }
            header.extra << cell.text();
            continue;
        }
        // A number or truth value cannot name a column.
        const QString shown =
            cell.is_number() ? import_number_text(cell.number(), false) : import_bool_text(cell.boolean());
        header.extra << shown;
        // Just the first such cell sets the reason; later ones still go to extra.
        if (header.failure.isEmpty())
            header.failure = QStringLiteral("表头单元格 %1 不是文本：%2")
                                 .arg(cell_reference(0, static_cast<int>(c)), shown);
    }
    // Position k means the same column in both lists because LOGGED_COLUMNS starts with COLUMNS;
    // stopping at 11 keeps absent label columns out of missing.
    for (qsizetype k = 0; k < COLUMNS().size(); ++k)
        if (header.column_of[static_cast<size_t>(k)] < 0) header.missing << columns[k];
    return header;
}

QString missing_columns_text(const QStringList& missing) {
    return QStringLiteral("导入文件缺少以下必需字段：\n") + missing.join(QStringLiteral(", "));
}

QString extra_columns_text(const QStringList& extra) {
    return QStringLiteral("导入文件包含以下额外字段：\n") + extra.join(QStringLiteral(", ")) +
           QStringLiteral("\n\n是否继续导入？");
}

XlsxWorkbook import_failure_workbook(const ImportOutcome& outcome) {
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.add_sheet(sheet_name());
    // The columns of the rows: the eleven, then the label columns of the sheet.
    std::vector<size_t> shown;
    // For a sheet that carries just the third label column, shown is 0 to 10 and 13, so the reason
    // lands at index 12, column M.
    for (qsizetype k = 0; k < LOGGED_COLUMNS().size(); ++k)
        if (k < COLUMNS().size() || outcome.label_columns.contains(LOGGED_COLUMNS()[k]))
            shown.push_back(static_cast<size_t>(k));
    CellRow header;
    for (const size_t k : shown)
        header.push_back(CellValue::from_text(LOGGED_COLUMNS()[static_cast<qsizetype>(k)]));
    header.push_back(CellValue::from_text(QStringLiteral("未导入原因")));
    sheet.append_row(header);
    sheet.rows.reserve(1 + outcome.content_refusals.size() + outcome.duplicates.size());
    for (const auto* group : {&outcome.content_refusals, &outcome.duplicates}) {
        for (const RefusedRow& refused : *group) {
            CellRow row;
            // A row with fewer values is padded with empty cells, which keeps the reason under its
            // heading.
            for (const size_t k : shown)
                row.push_back(k < refused.values.size() ? refused.values[k] : CellValue());
            row.push_back(CellValue::from_text(refused.reason));
            sheet.append_row(row);
        }
    }
    // Wide enough to read the reasons without resizing the column.
    sheet.column_widths[static_cast<int>(shown.size())] = 60;
    return workbook;
}

QString import_failure_file_path(const QString& documents_dir, SheetError* error) {
    const QString folder_name = QStringLiteral("导入失败");
    QDir documents(documents_dir);
    if (!documents.mkpath(folder_name)) {
        set_sheet_error(error, SheetErrorKind::IoError,
                        QStringLiteral("无法创建文件夹: %1")
                            .arg(QDir::toNativeSeparators(documents.filePath(folder_name))));
        return QString();
    }
    const QDir folder(documents.filePath(folder_name));
    const QString stem = QStringLiteral("导入失败_") + file_timestamp_text();
    QString path = folder.filePath(stem + QStringLiteral(".xlsx"));
    // With the plain name and "_1" present, the loop ends at "_2". No file is created here, so the
    // name is taken only once the report is written.
    for (int k = 1; QFileInfo::exists(path); ++k)
        path = folder.filePath(stem + QStringLiteral("_%1.xlsx").arg(k));
    return path;
}

QString import_result_text(const ImportOutcome& outcome, const QString& failure_path) {
    QStringList lines;
    lines << QStringLiteral("导入完成！") << QStringLiteral("成功导入：%1 条").arg(outcome.records.size())
          << QStringLiteral("导入失败：%1 条").arg(outcome.refused_count()) << QString();
    // With 1 duplicate and 4 content refusals the failure count above is 5, followed by one line
    // for each group; an empty group gets no line.
    if (!outcome.duplicates.empty())
        lines << QStringLiteral("（其中 %1 条因食材名称已存在）").arg(outcome.duplicates.size());
    if (!outcome.content_refusals.empty())
        lines << QStringLiteral("（其中 %1 条因数据验证失败）").arg(outcome.content_refusals.size());
    lines << QString() << QStringLiteral("失败数据已导出至：") << failure_path;
    return lines.join(QLatin1Char('\n'));
}

QString import_success_text(int count) {
    return QStringLiteral("食材数据已导入！\n共导入 %1 条记录").arg(count);
}

// ---- export ----

std::vector<QStringList> ingredient_export_rows(const IngredientTable& table) {
    std::vector<QStringList> rows;
    rows.reserve(table.rows.size() + 1);
    rows.push_back(table.columns);
    // The column list sets the width: shorter records are filled up with empty texts and fields
    // beyond it are dropped.
    const size_t n = static_cast<size_t>(table.columns.size());
    for (const auto& record : table.rows) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(n));
        for (size_t c = 0; c < n; ++c) texts << (c < record.size() && record[c] ? *record[c] : QString());
        rows.push_back(std::move(texts));
    }
    return rows;
}

XlsxWorkbook ingredient_export_workbook(const IngredientTable& table) {
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.add_sheet(sheet_name());
    sheet.rows.reserve(table.rows.size() + 1);
    CellRow header;
    for (const QString& name : table.columns) header.push_back(CellValue::from_text(name));
    sheet.append_row(header);
    const size_t n = static_cast<size_t>(table.columns.size());
    for (const auto& record : table.rows) {
        // Starts with n default cells, so a missing field is skipped without shifting the ones
        // after it.
        CellRow row(n);
        for (size_t c = 0; c < n && c < record.size(); ++c)
            if (record[c]) row[c] = CellValue::from_text(*record[c]);
        sheet.append_row(row);
    }
    return workbook;
}

bool export_ingredient_file(const QString& path, const IngredientTable& table, SheetError* error) {
    if (path.endsWith(QStringLiteral(".csv")))
        return write_csv_file(path, ingredient_export_rows(table), error);
    return write_xlsx(path, ingredient_export_workbook(table), error);
}

}  // namespace heheng
