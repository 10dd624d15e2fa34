#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "common/cell_table.h"
#include "common/number.h"
#include "common/sheet_file.h"
#include "common/xlsx_writer.h"
#include "formula/nutrients.h"
#include "ingredients/ingredient_table.h"
#include "library/formula_notice.h"

namespace heheng {

class FormulaStore;

// Import of formulas from spreadsheets (xlsx or csv) and the import template.

// --- Template

// The template's rows: the headings 食物名称, 用量(g), 产出总量(g) and three
// example rows; the amounts and the one output weight as numbers, the other
// output cells as empty texts.
CellGrid import_template_cells();
// The template as a workbook of one sheet "配方导入".
XlsxWorkbook import_template_workbook();
// Writes the template: as CSV (UTF-8 with byte-order mark) when the path
// ends with ".csv" in lower case, otherwise as an xlsx workbook.
bool write_import_template(const QString& path, SheetError* error);
QString template_success_text(const QString& path);
QString template_failure_text(const SheetError& error);

// --- Reading and checking the file

// Checks of the name field before an import starts (the formula being
// edited has lines and the trimmed name N is not empty): the error text for
// a forbidden character or a leading digit, nullopt when N is fine.
std::optional<QString> check_edited_name_for_import(const QString& trimmed_name);

// Reads the import file: as CSV when the path ends with ".csv" in lower case
// (every non-empty field a text, so names keep their exact text), otherwise
// as the first sheet of an xlsx workbook.
std::optional<CellTable> read_import_file(const QString& path, SheetError* error);
// The error box text of a file that could not be read.
QString import_read_failure_text(const SheetError& error);

// The outcome of checking the rows of an import file.
struct ImportCheck {
    std::vector<FormulaLine> lines;  // the valid lines, in file order
    QStringList not_found;           // food names without an ingredient, per row
    // "{name} (用量格式错误)", "{name} (用量必须大于0)", "{name} (用量不能超过100000g)"
    QStringList amount_errors;
    std::optional<double> output_weight;  // the first usable 产出总量(g)
};

// Checks the columns and rows against the ingredient table. A refusal
// (missing columns, no data) gives nullopt and the error box text.
std::optional<ImportCheck> check_import_table(const CellTable& table, const IngredientTable& ingredients,
                                              QString* refusal);

// The report of a check ("数据校验完成:\n\n✓ 有效数据: ..."), ending in an
// empty line; the error and the question append their last line to it.
QString import_report_text(const ImportCheck& check);
QString import_no_valid_data_text(const QString& report);  // report + "没有有效数据可导入！"
QString import_confirm_text(const QString& report);        // report + "是否继续导入有效数据？"

// The name dialog's answer checked (nullopt: cancelled). The refusal box, or
// nullopt with *name set to the trimmed answer.
std::optional<Notice> check_import_name(const std::optional<QString>& answer, const FormulaStore& store,
                                        QString* name);

// The totals the imported formula takes over.
struct ImportTotals {
    Number input_total;    // sum of the valid amounts
    Number output_weight;  // the output weight the workbench gets
    // Set when a taken output weight above the input total was lowered to
    // it: the warning text.
    std::optional<QString> adjusted_warning;
};
ImportTotals import_totals(const ImportCheck& check);

// "配方 '{name}' 导入成功！..." with the note of the automatic save.
QString import_success_text(const QString& name, int lines, const QString& input_text,
                            const QString& output_text, bool auto_saved);

}  // namespace heheng
