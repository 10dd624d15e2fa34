/*
 * Moves ingredient records between spreadsheet grids and the ingredient table. An import starts
 * with read_import_header, which maps the wanted columns to grid positions; the importer's
 * constructor then scans the whole grid and table, because number formatting and the duplicate
 * test depend on what that scan collects. Afterwards process hands the rows on to test_row, which
 * files each one as a record, a duplicate or a content refusal. Accepted records go to
 * append_imported, refused ones to a workbook that carries the reasons. Export runs the other way
 * and writes table fields as text, to CSV or xlsx.
 */
#include "ingredients/ingredient_sheets.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "common/clock.h"
#include "common/code_points.h"
#include "common/csv.h"
#include "common/number_text.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/plausibility.h"

namespace heheng {

namespace {

const QString& sheet_name() {
    static const QString name = QStringLiteral("Sheet1");
    return name;
}

// The finite test is needed because truncating an infinity gives the same infinity, which would
// otherwise pass as whole. NaN and infinities therefore count as not whole and make their column a
// decimal one.
bool is_whole(double value) {
    return std::isfinite(value) && std::trunc(value) == value;
}

// A value as the import reads it: a text cell holding one of the missing
// markers is missing.
CellValue as_read(const CellValue& value) {
    if (value.is_text() && is_missing_marker(value.text())) return CellValue();
    return value;
}

// Looks at the raw cells, before as_read. A row holding nothing but missing markers is thus not
// empty: it is tested and refused for its blank name, not skipped.
bool row_is_empty(const CellRow& row) {
    for (const CellValue& v : row)
        if (!v.is_missing()) return false;
    return true;
}

// The plausibility input of a cell as read.
NutrientInput nutrient_input(const CellValue& value) {
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return NutrientInput::missing();
        case CellValue::Kind::Text:
            return NutrientInput::of_text(value.text());
        case CellValue::Kind::Number:
            return NutrientInput::of_number(value.number());
        case CellValue::Kind::Boolean:
            return NutrientInput::of_number(value.boolean() ? 1.0 : 0.0);
    }
    return NutrientInput::missing();
}

QString bool_text(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The required text fields with their refusal texts, in testing order.
const QString& blank_reason(int column) {
    // Indexed by position in COLUMNS(), so the order must stay that of its first four entries, and
    // column must be below kRequiredColumns.
    static const QString reasons[] = {QStringLiteral("食物名称为空"), QStringLiteral("食物产地为空"),
                                      QStringLiteral("数据来源为空"), QStringLiteral("食物分类为空")};
    return reasons[column];
}

// The refusal of a truth value in a nutrient column: "钠(mg)为逻辑值 TRUE，应为数字".
QString boolean_reason(const QString& column, bool value) {
    return column + QStringLiteral("为逻辑值 ") + (value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) +
           QStringLiteral("，应为数字");
}

const int kNameColumn = 0;
// COLUMNS from this position on are the seven nutrients.
const int kRequiredColumns = 4;

}  // namespace

// ---- template ----

XlsxWorkbook ingredient_template_workbook() {
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.add_sheet(sheet_name());
    CellRow header;
    // The header comes from the same list that read_import_header matches against, so a change to
    // COLUMNS() changes the template and the import together.
    for (const QString& name : COLUMNS()) header.push_back(CellValue::from_text(name));
    sheet.append_row(header);
    return workbook;
}

bool write_ingredient_template(const QString& path, SheetError* error) {
    return write_xlsx(path, ingredient_template_workbook(), error);
}

// ---- import ----

ImportHeader read_import_header(const CellGrid& grid) {
    ImportHeader header;
    const QStringList& columns = COLUMNS();
    // One entry per wanted column, in COLUMNS() order, holding its position in the grid; -1 stands
    // for not found.
    header.column_of.assign(static_cast<size_t>(columns.size()), -1);
    const CellRow empty_row;
    // An empty grid is treated as one with an empty header row, so every column ends up in
    // missing.
    const CellRow& cells = grid.empty() ? empty_row : grid.front();
    for (size_t c = 0; c < cells.size(); ++c) {
        const CellValue& cell = cells[c];
        if (cell.is_missing()) continue;
        if (cell.is_text()) {
            // The match is exact: a header with a surrounding blank is not recognised and is
            // listed as extra.
            const qsizetype k = columns.indexOf(cell.text());
            // The first cell with a given name wins. A repeat of it falls through to extra, and
            // its column is not read.
            if (k >= 0 && header.column_of[static_cast<size_t>(k)] < 0) {
                header.column_of[static_cast<size_t>(k)] = static_cast<int>(c);
                continue;
            }
            header.extra << cell.text();
            continue;
        }
        // A number or truth value cannot name a column.
        const QString shown =
            cell.is_number() ? import_number_text(cell.number(), false) : bool_text(cell.boolean());
        header.extra << shown;
        // Only the leftmost offending cell is described in failure, while extra collects them all.
        if (header.failure.isEmpty())
            header.failure = QStringLiteral("表头单元格 %1 不是文本：%2")
                                 .arg(cell_reference(0, static_cast<int>(c)), shown);
    }
    for (qsizetype k = 0; k < columns.size(); ++k)
        if (header.column_of[static_cast<size_t>(k)] < 0) header.missing << columns[k];
    return header;
}

QString missing_columns_text(const QStringList& missing) {
    return QStringLiteral("导入文件缺少以下必需字段：\n") + missing.join(QStringLiteral(", "));
}

// Ends in a question because extra columns do no harm to the import: the importer reads only the
// positions in column_of. Missing columns get a plain statement instead.
QString extra_columns_text(const QStringList& extra) {
    return QStringLiteral("导入文件包含以下额外字段：\n") + extra.join(QStringLiteral(", ")) +
           QStringLiteral("\n\n是否继续导入？");
}

IngredientImporter::IngredientImporter(const CellGrid& grid, const ImportHeader& header,
                                       const IngredientTable& table)
    : grid_(grid), column_of_(header.column_of) {
    const size_t n = static_cast<size_t>(COLUMNS().size());
    // Guarantees that column_of_[k] exists for every k below n, which the loops here and in
    // process rely on.
    column_of_.resize(n, -1);

    // A column holding a fractional number or an empty cell is a column of
    // decimals: its whole numbers are written with ".0".
    decimal_column_.assign(n, false);
    // Row 0 is the header, so data starts at 1. Wholly empty rows must be passed over, or a single
    // blank line in the sheet would turn every column into a decimal one.
    for (size_t r = 1; r < grid_.size(); ++r) {
        const CellRow& row = grid_[r];
        if (row_is_empty(row)) continue;
        for (size_t k = 0; k < n; ++k) {
            if (decimal_column_[k]) continue;
            // Read through as_read just as process does, so a missing marker counts as an empty
            // cell here too.
            const CellValue v = as_read(grid_value(grid_, static_cast<int>(r), column_of_[k]));
            if (v.is_missing() || (v.is_number() && !is_whole(v.number()))) decimal_column_[k] = true;
        }
    }

    // Without a name column in the table the set stays empty and no row is refused as a duplicate.
    // The set is filled only here: names accepted during the import are not added to it.
    const int name_col = table.column_index(COLUMNS()[kNameColumn]);
    if (name_col >= 0) {
        existing_names_.reserve(static_cast<qsizetype>(table.rows.size()));
        for (const auto& row : table.rows) {
            const size_t c = static_cast<size_t>(name_col);
            existing_names_.insert(c < row.size() ? field_text(row[c]) : QStringLiteral("nan"));
        }
    }
}

int IngredientImporter::row_count() const {
    return grid_.empty() ? 0 : static_cast<int>(grid_.size()) - 1;
}

// The text that is both tested and stored. The column matters for numbers only, and required
// columns follow the same rule as nutrients: a numeric name 101 reads "101", but "101.0" when
// another data row leaves the name empty.
QString IngredientImporter::cell_text(const CellValue& value, size_t column) const {
    switch (value.kind()) {
        case CellValue::Kind::Missing:
            return QString();
        case CellValue::Kind::Text:
            return value.text();
        case CellValue::Kind::Number:
            return import_number_text(value.number(), decimal_column_[column]);
        case CellValue::Kind::Boolean:
            return bool_text(value.boolean());
    }
    return QString();
}

// Continues at next_row_, so a caller can import in batches. Empty rows use up part of count but
// leave no trace in the outcome.
void IngredientImporter::process(int count) {
    const size_t n = column_of_.size();
    for (int i = 0; i < count && !finished(); ++i, ++next_row_) {
        const int r = next_row_;
        if (row_is_empty(grid_[static_cast<size_t>(r)])) continue;
        CellRow values;
        values.reserve(n);
        for (size_t k = 0; k < n; ++k) values.push_back(as_read(grid_value(grid_, r, column_of_[k])));
        test_row(values);
    }
}

// The first failing test decides the reason, so each row lands in exactly one list. The order is
// blank required field, existing name, truth value, then plausibility. Values must hold one cell
// per entry of COLUMNS(), in that order.
void IngredientImporter::test_row(const CellRow& values) {
    const QStringList& columns = COLUMNS();
    for (int k = 0; k < kRequiredColumns; ++k) {
        // Trimming serves the test only; the record built at the end takes the cell text
        // untrimmed.
        if (trimmed_text(cell_text(values[static_cast<size_t>(k)], static_cast<size_t>(k))).isEmpty()) {
            outcome_.content_refusals.push_back({values, blank_reason(k)});
            return;
        }
    }
    const QString name = trimmed_text(cell_text(values[kNameColumn], kNameColumn));
    if (existing_names_.contains(name)) {
        outcome_.duplicates.push_back(
            {values, QStringLiteral("食材名称 [") + name + QStringLiteral("] 已存在于数据库中")});
        return;
    }
    // A truth value is no amount: stored as "True" it would fail every
    // later check of the record and count 0 in every formula.
    for (qsizetype k = kRequiredColumns; k < columns.size(); ++k) {
        const CellValue& v = values[static_cast<size_t>(k)];
        if (v.is_bool()) {
            outcome_.content_refusals.push_back({values, boolean_reason(columns[k], v.boolean())});
            return;
        }
    }
    // Nutrient texts are stored in the plain form the calculation reads; the
    // refused rows keep their values as read.
    CellRow stored = values;
    for (size_t k = kRequiredColumns; k < stored.size(); ++k)
        if (stored[k].is_text()) stored[k] = CellValue::from_text(plain_digit_text(stored[k].text()));
    NutrientData data;
    for (qsizetype k = kRequiredColumns; k < columns.size(); ++k)
        data.emplace(columns[k], nutrient_input(stored[static_cast<size_t>(k)]));
    const PlausibilityResult check = validate_nutrient_logic(data, name);
    if (!check.ok) {
        outcome_.content_refusals.push_back({values, check.message});
        return;
    }
    std::vector<std::pair<QString, Field>> fields;
    fields.reserve(stored.size());
    for (size_t k = 0; k < stored.size(); ++k) {
        Field f;
        // A missing cell leaves the field without a value, which keeps it distinct from an empty
        // text.
        if (!stored[k].is_missing()) f = cell_text(stored[k], k);
        fields.emplace_back(columns[static_cast<qsizetype>(k)], std::move(f));
    }
    outcome_.records.emplace_back(std::move(fields));
}

ImportOutcome run_ingredient_import(const CellGrid& grid, const ImportHeader& header,
                                    const IngredientTable& table) {
    IngredientImporter importer(grid, header, table);
    importer.process(importer.row_count());
    return importer.take_outcome();
}

void append_imported(IngredientTable* table, const ImportOutcome& outcome) {
    table->rows.reserve(table->rows.size() + outcome.records.size());
    for (const FieldMap& record : outcome.records) append_record(table, record);
}

// In a column without decimals 12 gives "12"; in a decimal column, or from 1e16 in magnitude,
// double_text decides the form. Adding 0.0 turns a negative zero into a plain one, so that it
// reads "0" and not "-0".
QString import_number_text(double value, bool decimal_column) {
    if (is_whole(value) && !decimal_column && std::fabs(value) < 1e16) return fixed_text(value + 0.0, 0);
    return double_text(value);
}

XlsxWorkbook import_failure_workbook(const ImportOutcome& outcome) {
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.add_sheet(sheet_name());
    CellRow header;
    for (const QString& name : COLUMNS()) header.push_back(CellValue::from_text(name));
    header.push_back(CellValue::from_text(QStringLiteral("未导入原因")));
    sheet.append_row(header);
    sheet.rows.reserve(1 + outcome.content_refusals.size() + outcome.duplicates.size());
    // Content refusals come first, then duplicates, so the rows do not follow the order of the
    // imported sheet.
    for (const auto* group : {&outcome.content_refusals, &outcome.duplicates}) {
        for (const RefusedRow& refused : *group) {
            CellRow row = refused.values;
            // Brings the row to exactly the width of COLUMNS(), so that the reason appended next
            // falls under its own header.
            row.resize(static_cast<size_t>(COLUMNS().size()));
            row.push_back(CellValue::from_text(refused.reason));
            sheet.append_row(row);
        }
    }
    // Wide enough to read the reasons without resizing the column.
    sheet.column_widths[static_cast<int>(COLUMNS().size())] = 60;
    return workbook;
}

// Creates the folder when needed but only chooses the file name. On failure it sets the error and
// returns an empty path.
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
    // If the plain name is taken, tries the endings _1, _2 and so on until one is free, so an
    // earlier failure file is not chosen again.
    for (int k = 1; QFileInfo::exists(path); ++k)
        path = folder.filePath(stem + QStringLiteral("_%1.xlsx").arg(k));
    return path;
}

// The closing lines name failure_path unconditionally, so this text fits an import whose refused
// rows were written there; the two lines in brackets appear only for groups that have rows.
QString import_result_text(const ImportOutcome& outcome, const QString& failure_path) {
    QStringList lines;
    lines << QStringLiteral("导入完成！") << QStringLiteral("成功导入：%1 条").arg(outcome.records.size())
          << QStringLiteral("导入失败：%1 条").arg(outcome.refused_count()) << QString();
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
    const size_t n = static_cast<size_t>(table.columns.size());
    for (const auto& record : table.rows) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(n));
        // A missing field and a record shorter than the column list both become an empty text, as
        // these rows hold plain strings only.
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
        // Cells start out missing and only fields with a value are filled, so here missing and
        // empty text stay apart. Amounts are written as text cells too, which keeps their stored
        // spelling, such as "12.0".
        CellRow row(n);
        for (size_t c = 0; c < n && c < record.size(); ++c)
            if (record[c]) row[c] = CellValue::from_text(*record[c]);
        sheet.append_row(row);
    }
    return workbook;
}

bool export_ingredient_file(const QString& path, const IngredientTable& table, SheetError* error) {
    // The ending is compared with case; any path without exactly ".csv" at its end is written as
    // xlsx.
    if (path.endsWith(QStringLiteral(".csv")))
        return write_csv_file(path, ingredient_export_rows(table), error);
    return write_xlsx(path, ingredient_export_workbook(table), error);
}

}  // namespace heheng
