#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "common/cell_value.h"
#include "common/sheet_file.h"
#include "common/xlsx_writer.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// Spreadsheet exchange of the ingredient table: the import template, the
// import of a sheet's rows (with the workbook of refused rows) and the
// export of the whole table as xlsx or CSV.

// ---- template ----

// "Sheet1" with the eleven COLUMNS and the three LABEL_COLUMNS in A1..N1 and
// no other rows.
XlsxWorkbook ingredient_template_workbook();
bool write_ingredient_template(const QString& path, SheetError* error);

// ---- import ----

// Where the eleven COLUMNS and the optional LABEL_COLUMNS stand in the
// header row of an import sheet, and what else the header holds.
struct ImportHeader {
    std::vector<int> column_of;  // grid column of each LOGGED_COLUMNS name, -1 when absent
    QStringList missing;         // COLUMNS names that no header cell spells exactly
    QStringList extra;           // the texts of all other header cells, in sheet order
    // Set when one of the other header cells is not a text (a number or a
    // truth value): the reason why the import fails.
    QString failure;
};

// Reads row 1 of the grid. Empty header cells name no column; of two cells
// with the same name the first is the column and the second an extra one.
ImportHeader read_import_header(const CellGrid& grid);

// "导入文件缺少以下必需字段：\n" + the names joined by ", ".
QString missing_columns_text(const QStringList& missing);
// "导入文件包含以下额外字段：\n" + the names joined by ", " + "\n\n是否继续导入？".
QString extra_columns_text(const QStringList& extra);

// A refused row: its values as read (LOGGED_COLUMNS order; a label column
// that the sheet lacks is missing) and the reason.
struct RefusedRow {
    CellRow values;
    QString reason;
};

struct ImportOutcome {
    std::vector<FieldMap> records;             // valid rows, sheet order, as they are stored
    std::vector<RefusedRow> content_refusals;  // empty required field or failed value check
    std::vector<RefusedRow> duplicates;        // name already in the table
    QStringList label_columns;                 // the LABEL_COLUMNS that the sheet carries
    int refused_count() const { return static_cast<int>(content_refusals.size() + duplicates.size()); }
};

// The workbook of refused rows: "Sheet1", the eleven COLUMNS, the label
// columns that the sheet carried and "未导入原因" in row 1 (column L for a
// sheet without label columns), then the content refusals and then the
// duplicates, each with its values as read and the reason.
XlsxWorkbook import_failure_workbook(const ImportOutcome& outcome);

// A new file name "导入失败_<yyyyMMdd_HHmmss>.xlsx" in the folder "导入失败" of
// `documents_dir`, creating both folders when missing. When that name is
// taken already (two imports in one second), "_1", "_2" ... is added so
// that no earlier report is overwritten. Empty text with *error set when a
// folder cannot be made.
QString import_failure_file_path(const QString& documents_dir, SheetError* error);

// The warning "导入结果" after an import that refused rows.
QString import_result_text(const ImportOutcome& outcome, const QString& failure_path);
// "食材数据已导入！\n共导入 N 条记录".
QString import_success_text(int count);

// ---- export ----

// The table as text rows: the column names, then every record in table
// order, all columns in table order; missing fields empty.
std::vector<QStringList> ingredient_export_rows(const IngredientTable& table);
// The same as "Sheet1" of a workbook, every value a text cell (missing
// fields empty).
XlsxWorkbook ingredient_export_workbook(const IngredientTable& table);
// Writes CSV (UTF-8 with BOM, CR LF) when the path ends in ".csv" (lower
// case), otherwise xlsx, which refuses any extension but .xlsx.
bool export_ingredient_file(const QString& path, const IngredientTable& table, SheetError* error);

}  // namespace heheng
