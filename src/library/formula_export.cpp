/*
 * Turns the data of one formula into a three-sheet workbook (formula details, framed nutrition
 * label, NRV reference values) and supplies the messages shown after an export.
 * build_export_workbook passes the same read-only ExportInput to one builder per sheet, and no
 * state is kept between exports. The two plain tables are written from the top down and then sized
 * from their cells, whereas the label sheet is placed at fixed coordinates with fixed widths.
 * Writing the workbook to disk is left to the caller, which brings a SheetError back here for its
 * wording.
 */
#include "library/formula_export.h"

#include <algorithm>
#include <map>

#include "common/number_text.h"
#include "formula/nutrition_table.h"
#include "library/formula_name.h"

namespace heheng {

namespace {

CellValue text_cell(const QString& s) {
    return CellValue::from_text(s);
}
CellValue number_cell(double v) {
    return CellValue::from_number(v);
}

// A creation or update member of the stored record; "未知" when absent.
QString record_text(const JsonValue* record, const char* key) {
    // The record may be null, in which case the fallback applies. A member that is not a string
    // counts as absent, but an empty string is passed on as it is.
    if (record) {
        const JsonValue* v = record->find(key);
        if (v && v->is_string()) return v->qstring();
    }
    return QStringLiteral("未知");
}

// A descriptive field of the ingredient copy: its text, an empty cell for a
// missing value, the empty text when the copy has no such field.
CellValue copy_text_cell(const FieldMap& copy, const QString& column) {
    const Field* f = copy.find(column);
    if (!f) return text_cell(QString());
    return *f ? text_cell(**f) : CellValue();
}

// A nutrient field of the copy (per 100 g): its text, an empty cell for a
// missing value, the number 0 when the copy has no such field.
CellValue copy_value_cell(const FieldMap& copy, const QString& column) {
    const Field* f = copy.find(column);
    if (!f) return number_cell(0.0);
    // A value that is present goes in as its stored text, without being parsed, so a column can
    // hold both text cells and the number 0.
    return *f ? text_cell(**f) : CellValue();
}

void append_texts(XlsxSheet& sheet, const QStringList& texts, const CellFormat& format) {
    // The row index is taken once, before the loop, because writing the first cell can lengthen
    // sheet.rows. Read again for each heading, it could move the later ones down a row.
    const int row = static_cast<int>(sheet.rows.size());
    for (int c = 0; c < texts.size(); ++c) sheet.set(row, c, text_cell(texts[c]), format);
}

// Row 1 of the plain tables: bold headings in thin boxes.
CellFormat heading_format() {
    CellFormat f;
    f.bold = true;
    f.horizontal = HorizontalAlign::Center;
    f.border_left = f.border_right = f.border_top = f.border_bottom = true;
    return f;
}

// Width of a text in spreadsheet characters: wide (CJK) characters count two.
double display_width(const QString& text) {
    // Counted per UTF-16 unit, so "钠(mg)" gives 2 + 4 = 6. A character outside the basic plane is
    // two surrogates, both above the limit, and counts four.
    double w = 0;
    for (QChar c : text) w += c.unicode() >= 0x2E80 ? 2.0 : 1.0;
    return w;
}

// Columns of a plain table as wide as their longest value, so that times and
// names show whole.
void fit_columns(XlsxSheet& sheet) {
    // Must run after the last row is added, since only cells already in the sheet are measured.
    // Two characters of padding are added and the result is kept between 8.43 and 60: "投料总量(g)"
    // measures 11 and asks for 13, while "序号" asks for 6 and is raised to 8.43.
    std::map<int, double> widths;
    for (const auto& row : sheet.rows)
        for (size_t c = 0; c < row.size(); ++c) {
            const CellValue& v = row[c].value;
            const double w = v.is_number() ? display_width(double_text(v.number())) : display_width(v.text());
            double& width = widths[static_cast<int>(c)];
            width = std::max(width, std::min(w + 2.0, 60.0));
        }
    for (auto& [column, width] : widths) sheet.column_widths[column] = std::max(width, 8.43);
}

void add_detail_sheet(XlsxWorkbook& wb, const ExportInput& in) {
    XlsxSheet& sheet = wb.add_sheet(QStringLiteral("配方详情"));
    append_texts(sheet, EXPORT_DETAIL_HEADINGS(), heading_format());

    const QString name = export_formula_name(in.name_text);
    // The input total comes first because the output weight is worked out from it together with
    // the output text.
    const double input_total = total_amount(in.lines).value();
    const double output = effective_output_weight(in.output_text, input_total);
    // These eight cells are the same for the whole formula and are copied to the front of each
    // line's row, so every row can be read on its own. A formula without lines leaves just the
    // heading row.
    const CellRow head = {text_cell(name),
                          text_cell(record_text(in.stored, "created_user")),
                          text_cell(record_text(in.stored, "created_time")),
                          text_cell(record_text(in.stored, "updated_user")),
                          text_cell(record_text(in.stored, "updated_time")),
                          text_cell(in.generation_time),
                          number_cell(input_total),
                          number_cell(output)};
    const QStringList descriptive = {QStringLiteral("食物产地"), QStringLiteral("数据来源"),
                                     QStringLiteral("食物分类")};
    for (size_t i = 0; i < in.lines.size(); ++i) {
        const FormulaLine& line = in.lines[i];
        CellRow row = head;
        row.push_back(number_cell(static_cast<double>(i + 1)));
        row.push_back(text_cell(line.name));
        for (const QString& column : descriptive) row.push_back(copy_text_cell(line.raw, column));
        row.push_back(number_cell(line.amount.value()));
        // The cells are matched to EXPORT_DETAIL_HEADINGS by position alone: 8 shared cells,
        // number, name, 3 descriptive fields and amount make 14, and the nutrients must fill the
        // remaining 7 in heading order.
        for (const NutrientFormat& n : NUTRIENT_FORMAT()) row.push_back(copy_value_cell(line.raw, n.column));
        sheet.append_row(row);
    }
    fit_columns(sheet);
}

// The label table: title B1:D1, header B2:D2, the rows from B3, the note row
// under them; one thin frame around header and rows with a line under the
// header and no inner lines, and a framed note row.
void add_label_sheet(XlsxWorkbook& wb, const ExportInput& in) {
    XlsxSheet& sheet = wb.add_sheet(QStringLiteral("营养成分表"));
    CellFormat title;
    title.bold = true;
    title.horizontal = HorizontalAlign::Center;
    title.vertical = VerticalAlign::Center;
    // Rows and columns count from 0 here, so row 0, columns 1 to 3 is B1:D1. Column A stays empty.
    sheet.merges.push_back(XlsxMerge{0, 1, 0, 3, text_cell(QStringLiteral("营养成分表")), title});

    const QStringList headings = {QStringLiteral("项目"), QStringLiteral("每100克"), QStringLiteral("NRV%")};
    for (int c = 0; c < 3; ++c) {
        CellFormat f;
        f.bold = true;
        f.horizontal = HorizontalAlign::Center;
        f.vertical = VerticalAlign::Center;
        f.border_top = f.border_bottom = true;
        // Just the outer cells get a side border, which keeps the header free of inner vertical
        // lines.
        f.border_left = c == 0;
        f.border_right = c == 2;
        sheet.set(1, 1 + c, text_cell(headings[c]), f);
    }

    const std::vector<NutritionRow>& rows = in.nutrition_rows;
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) {
        const int row = 2 + i;
        CellFormat item, amount, nrv;
        item.border_left = true;
        nrv.border_right = true;
        amount.horizontal = nrv.horizontal = HorizontalAlign::Right;
        amount.vertical = nrv.vertical = VerticalAlign::Center;
        // The first row closes the frame at the top and the last one at the bottom; a single row
        // gets both.
        item.border_top = amount.border_top = nrv.border_top = i == 0;
        item.border_bottom = amount.border_bottom = nrv.border_bottom = i == count - 1;
        // The figures are written as the texts already prepared for the label, so the sheet keeps
        // their rounding.
        const NutritionRow& r = rows[static_cast<size_t>(i)];
        sheet.set(row, 1, text_cell(r.item), item);
        sheet.set(row, 2, text_cell(r.per_100g), amount);
        sheet.set(row, 3, text_cell(r.nrv), nrv);
    }

    const QString& sentence = label_edition(in.edition).warning_sentence();
    // An edition without a warning sentence gets no note row. With 7 nutrition rows in B3:D9,
    // note_row is 9, which is B10:D10.
    if (!sentence.isEmpty()) {
        CellFormat note;
        note.border_left = note.border_right = note.border_top = note.border_bottom = true;
        const int note_row = 2 + count;
        sheet.merges.push_back(
            XlsxMerge{note_row, 1, note_row, 3, text_cell(QStringLiteral("    ") + sentence), note});
    }
    sheet.column_widths = {{1, 20.0}, {2, 18.0}, {3, 12.0}};
}

QString nrv_text_of(const ExportInput& in, const QString& key) {
    // The first entry with the key wins, and a nutrient without an entry is treated as if "1" had
    // been entered.
    for (const auto& [k, text] : in.nrv_texts)
        if (k == key) return text;
    return QStringLiteral("1");
}

void add_nrv_sheet(XlsxWorkbook& wb, const ExportInput& in) {
    XlsxSheet& sheet = wb.add_sheet(QStringLiteral("NRV参考值标准"));
    append_texts(sheet, {QStringLiteral("营养素"), QStringLiteral("参考值"), QStringLiteral("单位")},
                 heading_format());
    for (const NutrientFormat& n : label_edition(in.edition).nutrients()) {
        // The unit has a column of its own, so the name is cut at the first ASCII parenthesis:
        // "钠(mg)" becomes "钠". A name without one is kept whole.
        const qsizetype paren = n.column.indexOf(QLatin1Char('('));
        const QString nutrient = paren < 0 ? n.column : n.column.left(paren);
        sheet.append_row({text_cell(nutrient), text_cell(nrv_reference_cell_text(nrv_text_of(in, n.key))),
                          text_cell(n.unit)});
    }
    fit_columns(sheet);
}

}  // namespace

QString export_formula_name(const QString& name_text) {
    // The name is trimmed before the test, so one that trims to nothing also gets the placeholder.
    const QString name = trim_formula_name(name_text);
    return name.isEmpty() ? QStringLiteral("未命名配方") : name;
}

const QStringList& EXPORT_DETAIL_HEADINGS() {
    // Built on the first call and shared afterwards. Adding or moving a heading requires the same
    // change to the row built in add_detail_sheet.
    static const QStringList headings = {
        QStringLiteral("配方名称"),      QStringLiteral("创建人"),      QStringLiteral("创建时间"),
        QStringLiteral("修改人"),        QStringLiteral("修改时间"),    QStringLiteral("生成时间"),
        QStringLiteral("投料总量(g)"),   QStringLiteral("产出总量(g)"), QStringLiteral("序号"),
        QStringLiteral("食物名称"),      QStringLiteral("食物产地"),    QStringLiteral("数据来源"),
        QStringLiteral("食物分类"),      QStringLiteral("用量(g)"),     QStringLiteral("能量(kJ)"),
        QStringLiteral("蛋白质(g)"),     QStringLiteral("脂肪(g)"),     QStringLiteral("饱和脂肪(g)"),
        QStringLiteral("碳水化合物(g)"), QStringLiteral("糖(g)"),       QStringLiteral("钠(mg)")};
    return headings;
}

XlsxWorkbook build_export_workbook(const ExportInput& in) {
    XlsxWorkbook wb;
    add_detail_sheet(wb, in);
    add_label_sheet(wb, in);
    add_nrv_sheet(wb, in);
    // The sheet is chosen by position, so this number depends on the order of the three calls
    // above.
    wb.active_sheet = 1;
    return wb;
}

QString nrv_reference_cell_text(const QString& reference_text) {
    const NrvValue v = parse_nrv_value(reference_text);
    // Validity is tested first: an unreadable text yields the default, and only a readable one can
    // say that the nutrient is not computed.
    if (!v.valid) return QStringLiteral("1.0");
    if (!v.compute) return QStringLiteral("不计算");
    return double_text(v.value);
}

QString export_failure_text(const SheetError& error) {
    // The permission message leaves out the error's own text; the other two append it as detail.
    switch (error.kind) {
        case SheetErrorKind::PermissionDenied:
            return QStringLiteral("文件导出失败：\n\n文件可能被其他程序打开，请关闭后重试！");
        case SheetErrorKind::IoError:
            return QStringLiteral(
                       "文件导出失败：\n\n无法写入文件，请检查磁盘空间或文件权限！\n\n详细信息: ") +
                   error.text;
        default:
            return QStringLiteral("导出失败：\n\n") + error.text;
    }
}

QString export_success_text(const QString& path) {
    // The numbered list names the sheets in workbook order and has to follow any change in
    // build_export_workbook.
    return QStringLiteral(
               "配方及营养成分表已导出至:\n%1\n\n包含内容:\n  1. 配方详情（合并了配方信息与食材清单）\n"
               "  2. 营养成分表\n  3. NRV参考值标准")
        .arg(path);
}

}  // namespace heheng
