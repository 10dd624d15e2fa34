#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "common/json_text.h"
#include "common/sheet_file.h"
#include "common/xlsx_writer.h"
#include "formula/nutrients.h"
#include "formula/nutrition_table.h"

namespace heheng {

// The export of the formula being edited to a workbook of three sheets:
// "配方详情" (formula data and ingredient list in one table, readable by
// the import), "营养成分表" (the framed label table, the sheet shown on
// opening) and "NRV参考值标准".

struct ExportInput {
    std::vector<FormulaLine> lines;  // in the order in which they were added
    QString name_text;               // the name field
    QString output_text;             // the output-weight field
    // The stored record whose key is the exported formula name, or nullptr.
    const JsonValue* stored = nullptr;
    // The formula's nutrition table (FormulaDraft::nutrition_rows).
    std::vector<NutritionRow> nutrition_rows;
    // The NRV reference texts by nutrient key (formula_nrv_values).
    std::vector<std::pair<QString, QString>> nrv_texts;
    // The edition whose nutrients sheet 3 lists and whose sentence sheet 2
    // carries under the table (no note row without one).
    Edition edition = Edition::Gb2025;
    QString generation_time;  // timestamp_text() of the export
};

// The formula name written: the name field trimmed, "未命名配方" when empty.
QString export_formula_name(const QString& name_text);

// The 21 headings of sheet 1, columns A to U.
const QStringList& EXPORT_DETAIL_HEADINGS();

// The whole workbook, active sheet "营养成分表".
XlsxWorkbook build_export_workbook(const ExportInput& in);

// The text of the 参考值 column of sheet 3 for a reference text: the parsed
// number ("8400.0"), "不计算" for "-", "1.0" for a text that is not valid.
QString nrv_reference_cell_text(const QString& reference_text);

// The error box text of a failed export.
QString export_failure_text(const SheetError& error);
// The success message naming the written file.
QString export_success_text(const QString& path);

}  // namespace heheng
