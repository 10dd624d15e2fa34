/*
 * Reads a csv or xlsx table of food names and amounts, turns its rows into formula lines, and
 * writes the template that users fill in. A file goes through read_import_file to a CellTable,
 * then check_import_table sorts its rows into an ImportCheck. The report texts and import_totals
 * are made from that result, and check_import_name decides whether the new formula may take its
 * name. The store is only read here, and user-visible refusals are handed back as texts or notices
 * for the caller to show.
 */
#include "library/formula_import.h"

#include <cmath>

#include "common/csv.h"
#include "common/number_text.h"
#include "common/xlsx_reader.h"
#include "formula/nutrition_table.h"
#include "formula/workbench_rules.h"
#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

namespace heheng {

namespace {

// check_import_table looks its columns up by these headings. The template spells the same headings
// out itself, so a change here needs the same change in import_template_cells(), or a filled-in
// template would be refused for missing columns.
const QString& name_column() {
    static const QString s = QStringLiteral("食物名称");
    return s;
}
const QString& amount_column() {
    static const QString s = QStringLiteral("用量(g)");
    return s;
}
const QString& output_column() {
    static const QString s = QStringLiteral("产出总量(g)");
    return s;
}

QString no_data_text() {
    return QStringLiteral("导入文件中没有有效的食材数据");
}

// Template writing and reading both decide by this test, so a template saved as CSV is also read
// as CSV. A path ending in ".CSV" takes the xlsx way in both.
bool is_csv_path(const QString& path) {
    return path.endsWith(QLatin1String(".csv"), Qt::CaseSensitive);
}

// The text of a name cell: a text as it is; a number as a spreadsheet shows
// it (100, 1.5); a truth value as TRUE or FALSE.
QString cell_name_text(const CellValue& v) {
    switch (v.kind()) {
        case CellValue::Kind::Text:
            return v.text();
        case CellValue::Kind::Number: {
            const double d = v.number();
            // The bound comes before the cast because converting a double outside the range of
            // long long is undefined. Below 1e15 whole numbers are also exact in a double, so
            // 100.0 gives "100", while 1.5 and infinity go to double_text.
            if (d == std::floor(d) && std::fabs(d) < 1e15) return int_text(static_cast<long long>(d));
            return double_text(d);
        }
        case CellValue::Kind::Boolean:
            return v.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // A missing cell gives an empty name, which check_import_table skips.
        case CellValue::Kind::Missing:
            break;
    }
    return QString();
}

// A cell read as a number: a number cell, or a text that reads as a finite
// decimal number (blanks around, exponent). Infinite and NaN values do not
// count as numbers: no amount or weight can be made of them.
std::optional<double> cell_number(const CellValue& v) {
    if (v.is_number()) {
        if (std::isfinite(v.number())) return v.number();
        return std::nullopt;
    }
    if (v.is_text()) {
        std::optional<double> n = read_number_plain(v.text());
        if (n && std::isfinite(*n)) return n;
    }
    // Truth values and missing cells end here, so TRUE in the amount column is reported as a
    // format error and not counted as 1.
    return std::nullopt;
}

// Adds nothing, not even the heading, for an empty list. With 13 items it prints ten bullets and
// then "及其他 3 条", which keeps the message box short for a large file.
void append_list(QString& out, const QString& heading, const QStringList& items) {
    if (items.isEmpty()) return;
    out += heading;
    for (qsizetype i = 0; i < items.size() && i < 10; ++i)
        out += QStringLiteral("  • ") + items[i] + QLatin1Char('\n');
    if (items.size() > 10) out += QStringLiteral("  ... 及其他 %1 条\n").arg(items.size() - 10);
    out += QLatin1Char('\n');
}

}  // namespace

// --- Template

CellGrid import_template_cells() {
    auto t = [](const QString& s) { return CellValue::from_text(s); };
    auto n = [](double d) { return CellValue::from_number(d); };
    const CellValue empty_text = CellValue::from_text(QString());
    return {{t(QStringLiteral("食物名称")), t(QStringLiteral("用量(g)")), t(QStringLiteral("产出总量(g)"))},
            {t(QStringLiteral("示例食材1")), n(100), n(350)},
            {t(QStringLiteral("示例食材2")), n(50), empty_text},
            {t(QStringLiteral("示例食材3")), n(200), empty_text}};
}

XlsxWorkbook import_template_workbook() {
    XlsxWorkbook wb;
    XlsxSheet& sheet = wb.add_sheet(QStringLiteral("配方导入"));
    for (const CellRow& row : import_template_cells()) sheet.append_row(row);
    return wb;
}

bool write_import_template(const QString& path, SheetError* error) {
    if (!is_csv_path(path)) return write_xlsx(path, import_template_workbook(), error);
    std::vector<QStringList> rows;
    for (const CellRow& row : import_template_cells()) {
        QStringList texts;
        // Numbers go through cell_name_text so that 100 is written as "100"; the empty output
        // cells become empty fields, which read_import_file turns back into missing cells.
        for (const CellValue& v : row) texts << (v.is_number() ? cell_name_text(v) : v.text());
        rows.push_back(texts);
    }
    return write_csv_file(path, rows, error);
}

QString template_success_text(const QString& path) {
    return QStringLiteral(
               "模板文件已保存至:\n%1\n\n请按照以下格式填写:\n  • 食物名称: 食材的名称（必填）\n"
               "  • 用量(g): 食材用量（必填，单位：克）\n  • 产出总量(g): 配方产出总量（可选）\n\n"
               "提示: 系统会根据食物名称自动匹配食材数据")
        .arg(path);
}

QString template_failure_text(const SheetError& error) {
    if (error.kind == SheetErrorKind::PermissionDenied)
        return QStringLiteral("文件保存失败：\n\n文件可能被其他程序打开，请关闭后重试！");
    return QStringLiteral("模板生成失败：\n\n") + error.text;
}

// --- Reading and checking

std::optional<QString> check_edited_name_for_import(const QString& trimmed_name) {
    // Both values go into one arg() call, which replaces the markers in a single pass. A name
    // holding "%2" is legal and would be altered by chained calls.
    if (has_forbidden_char(trimmed_name))
        return QStringLiteral(
                   "当前正在编辑的配方名称 '%1' 包含特殊字符！\n\n请先修正配方名称后再进行导入。\n"
                   "不允许的字符: %2")
            .arg(trimmed_name, forbidden_chars_text());
    if (starts_with_decimal_digit(trimmed_name))
        return QStringLiteral(
                   "当前正在编辑的配方名称 '%1' 不能以数字开头！\n\n请先修正配方名称后再进行导入。")
            .arg(trimmed_name);
    return std::nullopt;
}

std::optional<CellTable> read_import_file(const QString& path, SheetError* error) {
    if (is_csv_path(path)) {
        std::optional<std::vector<QStringList>> rows = read_csv_file(path, error);
        if (!rows) return std::nullopt;
        CellGrid grid;
        grid.reserve(rows->size());
        for (const QStringList& texts : *rows) {
            CellRow row;
            row.reserve(static_cast<size_t>(texts.size()));
            // An empty field must become a missing cell, not an empty text, because
            // check_import_table drops incomplete rows by is_missing(). Otherwise a blank amount
            // would be listed as a format error.
            for (const QString& t : texts) row.push_back(t.isEmpty() ? CellValue() : CellValue::from_text(t));
            grid.push_back(std::move(row));
        }
        return CellTable(std::move(grid));
    }
    std::optional<XlsxSheetData> sheet = read_xlsx_first_sheet(path, error);
    if (!sheet) return std::nullopt;
    return CellTable(std::move(sheet->rows));
}

QString import_read_failure_text(const SheetError& error) {
    if (error.kind == SheetErrorKind::PermissionDenied)
        return QStringLiteral("文件读取失败：\n\n文件可能被其他程序打开，请关闭后重试！");
    return QStringLiteral("导入失败：\n\n") + error.text;
}

std::optional<ImportCheck> check_import_table(const CellTable& table, const IngredientTable& ingredients,
                                              QString* refusal) {
    QStringList missing;
    // Gathers the absent headings before refusing, so one message names them both. The output
    // column is optional and is not tested here.
    for (const QString& required : {name_column(), amount_column()})
        if (!table.has_column(required)) missing << required;
    if (!missing.isEmpty()) {
        if (refusal)
            *refusal = QStringLiteral("导入文件缺少必需的列:\n%1\n\n必需列: 食物名称, 用量(g)")
                           .arg(missing.join(QStringLiteral(", ")));
        return std::nullopt;
    }
    const int name_col = table.column(name_column());
    const int amount_col = table.column(amount_column());
    const int output_col = table.column(output_column());

    // Rows without a name, then rows without an amount, are dropped unseen.
    std::vector<int> rows;
    for (int r = 0; r < table.row_count(); ++r)
        if (!table.value(r, name_col).is_missing()) rows.push_back(r);
    const bool any_name = !rows.empty();
    std::vector<int> kept;
    for (int r : rows)
        if (!table.value(r, amount_col).is_missing()) kept.push_back(r);
    if (!any_name || kept.empty()) {
        if (refusal) *refusal = no_data_text();
        return std::nullopt;
    }

    // From here on nothing is refused as a whole. A row becomes a valid line, lands in one of the
    // two error lists, or is skipped for a blank name. The result may therefore hold no lines at
    // all, and the caller has to test for that.
    ImportCheck check;
    for (int r : kept) {
        const QString name = trim_formula_name(cell_name_text(table.value(r, name_col)));
        // A name cell holding only blanks is not missing, so it passes the filter above and is
        // dropped here without being counted.
        if (name.isEmpty()) continue;
        // The amount is judged before the food is looked up, so an unknown food with amount 0
        // appears under the amount errors only.
        const std::optional<double> amount = cell_number(table.value(r, amount_col));
        if (!amount) {
            check.amount_errors << QStringLiteral("%1 (用量格式错误)").arg(name);
            continue;
        }
        if (*amount <= 0) {
            check.amount_errors << QStringLiteral("%1 (用量必须大于0)").arg(name);
            continue;
        }
        // The limit itself is accepted. The message carries the number as fixed text, so a new
        // kMaxLineAmount needs a new message too.
        if (*amount > kMaxLineAmount) {
            check.amount_errors << QStringLiteral("%1 (用量不能超过100000g)").arg(name);
            continue;
        }
        const long match = ingredients.find_first(name);
        if (match < 0) {
            check.not_found << name;
            continue;
        }
        // The line keeps its own ingredient record, and the figures are computed from that record
        // and the amount. A food listed in two rows gives two lines; they are not merged.
        FormulaLine line;
        line.name = name;
        line.amount = Number::of_double(*amount);
        line.raw = ingredients.record(static_cast<size_t>(match));
        line.result = calculate_nutrients(line.raw, *amount);
        // Only rows that became valid lines get this far, so an output weight beside an unknown
        // food or a bad amount is not taken. Among the rest the first readable value of 0 or more
        // wins; a negative or unreadable one is passed over and the next row is tried.
        if (output_col >= 0 && !check.output_weight) {
            const CellValue& cell = table.value(r, output_col);
            if (!cell.is_missing()) {
                const std::optional<double> output = cell_number(cell);
                if (output && *output >= 0) check.output_weight = *output;
            }
        }
        check.lines.push_back(std::move(line));
    }
    return check;
}

QString import_report_text(const ImportCheck& check) {
    QString out = QStringLiteral("数据校验完成:\n\n");
    out += QStringLiteral("✓ 有效数据: %1 条\n").arg(check.lines.size());
    out += QStringLiteral("✗ 未找到食材: %1 条\n").arg(check.not_found.size());
    out += QStringLiteral("✗ 用量错误: %1 条\n\n").arg(check.amount_errors.size());
    append_list(out, QStringLiteral("未找到的食材（前10条）:\n"), check.not_found);
    append_list(out, QStringLiteral("用量错误的数据（前10条）:\n"), check.amount_errors);
    return out;
}

QString import_no_valid_data_text(const QString& report) {
    return report + QStringLiteral("没有有效数据可导入！");
}

QString import_confirm_text(const QString& report) {
    return report + QStringLiteral("是否继续导入有效数据？");
}

// A cancelled dialog is treated as an empty answer and gets the same notice. *name is written only
// when every test has passed.
std::optional<Notice> check_import_name(const std::optional<QString>& answer, const FormulaStore& store,
                                        QString* name) {
    const QString trimmed = answer ? trim_formula_name(*answer) : QString();
    if (std::optional<Notice> refused = formula_name_notice(
            trimmed, QStringLiteral("配方名称不能为空，导入已取消"), import_forbidden_chars_text()))
        return refused;
    // An import never replaces a stored formula: a name already in the store is refused, with the
    // line count and time of the existing record.
    if (const JsonValue* stored = store.get(trimmed))
        return error_notice(
            QStringLiteral("错误"),
            QStringLiteral("导入失败：配方 '%1' 已存在于系统中！\n\n现有配方信息：\n  • 食材数量：%2 种\n"
                           "  • 更新时间：%3\n\n为保证数据一致性，不允许覆盖或重复导入。\n"
                           "请使用其他名称保存或先删除现有配方。")
                .arg(trimmed, QString::number(stored_line_count(*stored)), conflict_time_text(*stored)));
    if (name) *name = trimmed;
    return std::nullopt;
}

// The output weight may not exceed the input total. With amounts 100, 50 and 200 the input is 350:
// a file weight of 400 is lowered to 350 with a warning, 300 is kept, and no weight gives 350
// without a warning.
ImportTotals import_totals(const ImportCheck& check) {
    ImportTotals totals;
    totals.input_total = total_amount(check.lines);
    const double input = totals.input_total.value();
    if (!check.output_weight) {
        totals.output_weight = totals.input_total;
    } else if (*check.output_weight > input) {
        totals.adjusted_warning =
            QStringLiteral("产出总量 (%1g) 大于投料总量 (%2g)，已自动调整为投料总量")
                .arg(double_text(*check.output_weight), number_text(totals.input_total));
        totals.output_weight = totals.input_total;
    } else {
        totals.output_weight = Number::of_double(*check.output_weight);
    }
    return totals;
}

// The two totals arrive as finished texts, so their number format is the caller's choice.
QString import_success_text(const QString& name, int lines, const QString& input_text,
                            const QString& output_text, bool auto_saved) {
    QString text = QStringLiteral(
                       "配方 '%1' 导入成功！\n\n导入信息：\n  • 导入食材：%2 种\n  • 投料总量：%3g\n"
                       "  • 产出总量：%4g")
                       .arg(name, QString::number(lines), input_text, output_text);
    if (auto_saved) text += QStringLiteral("\n\n💾 已自动保存您之前编辑的配方");
    return text;
}

}  // namespace heheng
