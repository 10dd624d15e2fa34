/*
 * Tests the export of a formula to an xlsx workbook of three sheets: formula details, nutrition
 * label and NRV reference values. sample_input builds the one set of formula data the cases start
 * from, and each case changes the fields it is about before calling build_export_workbook. Cases
 * about the stored form go through write_and_read, which writes a real file and reads names, cells
 * and bytes back; others look at the workbook in memory or at the message texts. The last case
 * feeds an exported file to the import, so the column names and number cells of the first sheet
 * are a contract between the two.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "common/xlsx_writer.h"
#include "formula/nutrition_figures.h"
#include "formula/nutrition_table.h"
#include "library/formula_export.h"
#include "library/formula_import.h"
#include "library_fixtures.h"
#include "support/core/json_values.h"

using namespace heheng;

namespace {

// Builds a line the way a matched ingredient would look: a copy of the table row plus the
// nutrients for this amount. The name must be in the table, because the result of find_first is
// used as a row index without a check.
FormulaLine table_line(const IngredientTable& table, const QString& name, double amount) {
    FormulaLine line;
    line.name = name;
    line.amount = Number::of_double(amount);
    line.raw = table.columns_text_copy(static_cast<size_t>(table.find_first(name)));
    line.result = calculate_nutrients(line.raw, amount);
    return line;
}

// Lines of the sample table: 小麦粉 200, 黄油 60, and one whose copy has a
// missing 食物产地 and 脂肪(g) and lacks 数据来源 and 糖(g) altogether.
ExportInput sample_input(const JsonValue* stored) {
    const IngredientTable table = sample_ingredients();
    ExportInput in;
    in.lines = {table_line(table, QStringLiteral("小麦粉"), 200),
                table_line(table, QStringLiteral("黄油"), 60)};
    // The result of this line is computed here from the full row, before its copy is cut down
    // below, and is not computed again. The label therefore still counts its sugar: the other two
    // lines bring only 1.6 + 0.06 g, about 0.6 g per 100 g of output, while the label expects
    // 16.0g. The details sheet reads the reduced copy and shows 0.0.
    FormulaLine odd = table_line(table, QStringLiteral("白砂糖"), 40);
    FieldMap copy;
    for (const auto& [column, field] : odd.raw.entries()) {
        if (column == QStringLiteral("数据来源") || column == QStringLiteral("糖(g)")) continue;
        copy.set(column, column == QStringLiteral("食物产地") || column == QStringLiteral("脂肪(g)") ? Field()
                                                                                                     : field);
    }
    odd.raw = copy;
    in.lines.push_back(odd);
    // The blanks around the name are deliberate input: the expected cells hold the bare name, so
    // the export has to trim it.
    in.name_text = QStringLiteral("  曲奇 ");
    in.output_text = QStringLiteral("260");
    in.stored = stored;
    // Needs the lines and the output text to be set already. The rows are a snapshot, so a test
    // that later changes lines, output text or edition keeps the old label unless it computes them
    // again.
    in.nutrition_rows = compute_nutrition_table(in.lines, in.output_text);
    in.nrv_texts = formula_nrv_values();
    in.generation_time = QStringLiteral("2025-03-01 09:30:15");
    return in;
}

// What came back from the file: the raw bytes for looking into the XML parts, and one grid per
// sheet name at the same index.
struct Written {
    QByteArray bytes;
    QStringList sheet_names;
    std::vector<CellGrid> sheets;
};

// Sends the workbook through a file in a temporary directory that is deleted on return, so
// everything a test needs is copied into the result. Failures are reported with EXPECT because the
// ASSERT macros return without a value and can't be used in a function that returns one.
Written write_and_read(const XlsxWorkbook& wb) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("导出.xlsx"));
    SheetError error;
    EXPECT_TRUE(write_xlsx(path, wb, &error)) << u8(error.text);
    Written w;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    w.bytes = f.readAll();
    w.sheet_names = sheet_names(w.bytes);
    // A sheet that can't be read is added as an empty grid, which keeps the grids lined up with
    // the names and lets the comparison in the test fail on the right sheet.
    for (int i = 0; i < w.sheet_names.size(); ++i)
        w.sheets.push_back(read_xlsx_sheet(w.bytes, i, &error).value_or(XlsxSheetData()).rows);
    // The first sheet is what the import reads.
    auto first = read_xlsx_first_sheet(path, &error);
    EXPECT_TRUE(first) << u8(error.text);
    // Both readers must agree on the first sheet. The guard avoids touching a value or a front
    // element that isn't there after an earlier failure.
    if (first && !w.sheets.empty()) {
        EXPECT_EQ(grid_dump(first->rows), grid_dump(w.sheets.front()));
    }
    return w;
}

}  // namespace

TEST(FormulaExport, WritesThreeSheetsWithTextAndNumberCells) {
    // Kept in a local for the whole test since sample_input receives only the address of its
    // value. The object names no modifier, which is why the expected row has 未知 in that column but
    // the stored times in the others.
    const JsonDocument stored = parse_json(
        R"({"name": "曲奇", "created_user": "张三", "created_time": "2025-01-05 10:00:00",
            "updated_time": "2025-02-01 12:00:00"})");
    const Written w = write_and_read(build_export_workbook(sample_input(&stored.value())));

    EXPECT_EQ(w.sheet_names, (QStringList{QStringLiteral("配方详情"), QStringLiteral("营养成分表"),
                                          QStringLiteral("NRV参考值标准")}));
    // Must stop the test on failure, because the sheets are indexed below.
    ASSERT_EQ(w.sheets.size(), 3u);
    // These eight cells are repeated on every ingredient row, so each row is complete by itself.
    // The input total is 200 + 60 + 40 = 300.0 and the output is the entered 260.
    const QString head = QStringLiteral(
        "\"曲奇\" | \"张三\" | \"2025-01-05 10:00:00\" | \"未知\" | \"2025-02-01 12:00:00\" | "
        "\"2025-03-01 09:30:15\" | 300.0 | 260.0 | ");
    // In the dump, quoted cells are text, bare ones numbers, and a dash is an empty cell. Sequence
    // numbers, amounts and totals are numbers, while nutrient values keep the text of the
    // ingredient row, such as "12.4".
    EXPECT_EQ(u8(grid_dump(w.sheets[0])),
              u8(QStringLiteral(
                     "\"配方名称\" | \"创建人\" | \"创建时间\" | \"修改人\" | \"修改时间\" | \"生成时间\" | "
                     "\"投料总量(g)\" | \"产出总量(g)\" | \"序号\" | \"食物名称\" | \"食物产地\" | "
                     "\"数据来源\" | \"食物分类\" | \"用量(g)\" | \"能量(kJ)\" | \"蛋白质(g)\" | "
                     "\"脂肪(g)\" | \"饱和脂肪(g)\" | \"碳水化合物(g)\" | \"糖(g)\" | \"钠(mg)\"\n") +
                 head +
                 QStringLiteral("1.0 | \"小麦粉\" | \"中国\" | \"示例数据\" | \"谷物\" | 200.0 | \"100\" | "
                                "\"12.4\" | \"1.7\" | \"0.3\" | \"71.5\" | \"0.8\" | \"3\"\n") +
                 head +
                 QStringLiteral("2.0 | \"黄油\" | \"中国\" | \"示例数据\" | \"油脂\" | 60.0 | \"20.5\" | "
                                "\"0.5\" | \"81.1\" | \"51.4\" | \"0.1\" | \"0.1\" | \"11\"\n") +
                 head +
                 // A missing field is an empty cell; an absent text field the
                 // empty text (read back as empty), an absent value field 0.
                 QStringLiteral("3.0 | \"白砂糖\" | - | - | \"糖类\" | 40.0 | \"3\" | \"0\" | - | \"0\" | "
                                "\"99.9\" | 0.0 | \"0\"")));

    // Values are per 100 g of output, not of input. Fat: 200 g at 1.7 and 60 g at 81.1 give 3.4 +
    // 48.66 = 52.06 g, and in 260 g that is 20.0g; 20.0 of the reference 60 is 33%. Column A stays
    // empty, and the sugar row ends after its amount because sugar has no percentage.
    EXPECT_EQ(u8(grid_dump(w.sheets[1])), u8(QStringLiteral("- | \"营养成分表\"\n"
                                                            "- | \"项目\" | \"每100克\" | \"NRV%\"\n"
                                                            "- | \"能量\" | \"2098kJ\" | \"25%\"\n"
                                                            "- | \"蛋白质\" | \"9.5g\" | \"16%\"\n"
                                                            "- | \"脂肪\" | \"20.0g\" | \"33%\"\n"
                                                            "- | \"—饱和脂肪\" | \"12.1g\" | \"61%\"\n"
                                                            "- | \"碳水化合物\" | \"70.4g\" | \"23%\"\n"
                                                            "- | \"—糖\" | \"16.0g\"\n"
                                                            "- | \"钠\" | \"0\" | \"0%\"\n"
                                                            "- | \"    儿童青少年应避免过量摄入盐油糖。\"")));

    // Reference values are written as text, numbers with one decimal. Sugar has the words 不计算 in
    // place of a number.
    EXPECT_EQ(u8(grid_dump(w.sheets[2])), u8(QStringLiteral("\"营养素\" | \"参考值\" | \"单位\"\n"
                                                            "\"能量\" | \"8400.0\" | \"kJ\"\n"
                                                            "\"蛋白质\" | \"60.0\" | \"g\"\n"
                                                            "\"脂肪\" | \"60.0\" | \"g\"\n"
                                                            "\"饱和脂肪\" | \"20.0\" | \"g\"\n"
                                                            "\"碳水化合物\" | \"300.0\" | \"g\"\n"
                                                            "\"糖\" | \"不计算\" | \"g\"\n"
                                                            "\"钠\" | \"2000.0\" | \"mg\"")));

    // The label sheet is the one shown on opening.
    const QByteArray workbook = part(w.bytes, "xl/workbook.xml");
    // activeTab counts from zero while the sheet file names count from one, so both checks mean
    // the second sheet.
    EXPECT_TRUE(workbook.contains("activeTab=\"1\"")) << workbook.toStdString();
    EXPECT_TRUE(part(w.bytes, "xl/worksheets/sheet2.xml").contains("tabSelected=\"1\""));
}

// An edition without a sentence under the table (2011) has no note row, and
// its reference sheet lists its own nutrients.
TEST(FormulaExport, TheEditionDecidesTheNoteRowAndTheReferenceSheet) {
    ExportInput in = sample_input(nullptr);
    // Setting the edition is not enough: sample_input has already computed label rows without it,
    // so they are replaced with rows for the same edition. Otherwise the sheet would mix the two.
    in.edition = Edition::Gb2011;
    in.nutrition_rows = nutrition_rows(nutrition_figures(
        in.lines, in.output_text, NutritionOptions{Edition::Gb2011, RoundingStage::PerLine}));
    const Written w = write_and_read(build_export_workbook(in));
    ASSERT_EQ(w.sheets.size(), 3u);
    // Compared with the first test, the saturated fat and sugar rows are gone and a zero sodium
    // value carries its unit, "0mg" and not "0". The remaining figures are the same.
    EXPECT_EQ(u8(grid_dump(w.sheets[1])), u8(QStringLiteral("- | \"营养成分表\"\n"
                                                            "- | \"项目\" | \"每100克\" | \"NRV%\"\n"
                                                            "- | \"能量\" | \"2098kJ\" | \"25%\"\n"
                                                            "- | \"蛋白质\" | \"9.5g\" | \"16%\"\n"
                                                            "- | \"脂肪\" | \"20.0g\" | \"33%\"\n"
                                                            "- | \"碳水化合物\" | \"70.4g\" | \"23%\"\n"
                                                            "- | \"钠\" | \"0mg\" | \"0%\"")));
    EXPECT_EQ(u8(grid_dump(w.sheets[2])), u8(QStringLiteral("\"营养素\" | \"参考值\" | \"单位\"\n"
                                                            "\"能量\" | \"8400.0\" | \"kJ\"\n"
                                                            "\"蛋白质\" | \"60.0\" | \"g\"\n"
                                                            "\"脂肪\" | \"60.0\" | \"g\"\n"
                                                            "\"碳水化合物\" | \"300.0\" | \"g\"\n"
                                                            "\"钠\" | \"2000.0\" | \"mg\"")));
}

// A blank name becomes 未命名配方, where the ideographic space U+3000 counts as blank too. An output
// that is empty, zero, negative, not finite or not a number falls back to the input total of
// 300.0, and " 250.5 " is trimmed and used.
TEST(FormulaExport, UnsavedUnnamedFormulaAndOutputFallback) {
    const struct {
        const char* name_text;
        const char* output_text;
        const char* name;
        const char* output;
    } cases[] = {
        {"", "", "未命名配方", "300.0"},    {" \u3000 ", "0", "未命名配方", "300.0"},
        {"配方A", "abc", "配方A", "300.0"}, {"配方A", "inf", "配方A", "300.0"},
        {"配方A", "-5", "配方A", "300.0"},  {"配方A", " 250.5 ", "配方A", "250.5"},
    };
    for (const auto& c : cases) {
        ExportInput in = sample_input(nullptr);
        in.name_text = QString::fromUtf8(c.name_text);
        in.output_text = QString::fromUtf8(c.output_text);
        const XlsxWorkbook wb = build_export_workbook(in);
        const XlsxSheet& sheet = wb.sheets.at(0);
        // Starts after the header row. Columns 1 to 4 are creator, creation time, modifier and
        // update time, all unknown without a stored formula; column 7 is the output total.
        for (size_t row = 1; row < sheet.rows.size(); ++row) {
            const auto& cells = sheet.rows[row];
            EXPECT_EQ(cells.at(0).value, CellValue::from_text(QString::fromUtf8(c.name))) << c.name_text;
            for (int col = 1; col <= 4; ++col)
                EXPECT_EQ(cells.at(static_cast<size_t>(col)).value,
                          CellValue::from_text(QStringLiteral("未知")));
            EXPECT_EQ(u8(cell_debug_text(cells.at(7).value)), c.output) << c.output_text;
        }
    }
}

// Checks the layout of the label sheet in the written XML. Its rows are the title, the header,
// seven nutrients and the note, so the note sits in row 10; an edition with other rows would move
// the second merge.
TEST(FormulaExport, LabelSheetHasMergesFrameAndWidths) {
    const Written w = write_and_read(build_export_workbook(sample_input(nullptr)));
    const QByteArray xml = part(w.bytes, "xl/worksheets/sheet2.xml");
    EXPECT_TRUE(xml.contains(
        "<mergeCells count=\"2\"><mergeCell ref=\"B1:D1\"/><mergeCell ref=\"B10:D10\"/></mergeCells>"))
        << xml.toStdString();
    EXPECT_TRUE(
        xml.contains("<cols><col min=\"2\" max=\"2\" width=\"20.7109375\" customWidth=\"1\"/>"
                     "<col min=\"3\" max=\"3\" width=\"18.7109375\" customWidth=\"1\"/>"
                     "<col min=\"4\" max=\"4\" width=\"12.7109375\" customWidth=\"1\"/></cols>"))
        << xml.toStdString();

    // The first text of a look names the framed sides, in the order L, R, T, B. The title has no
    // frame, while each cell under the merged note has all four sides.
    const Look title{QString(), true, QStringLiteral("center"), QStringLiteral("center")};
    const Look note{QStringLiteral("LRTB"), false, QString(), QString()};
    const QString c = QStringLiteral("center");
    std::map<QString, Look> expected = {
        {QStringLiteral("B1"), title},
        {QStringLiteral("C1"), title},
        {QStringLiteral("D1"), title},
        {QStringLiteral("B2"), {QStringLiteral("LTB"), true, c, c}},
        {QStringLiteral("C2"), {QStringLiteral("TB"), true, c, c}},
        {QStringLiteral("D2"), {QStringLiteral("RTB"), true, c, c}},
        {QStringLiteral("B10"), note},
        {QStringLiteral("C10"), note},
        {QStringLiteral("D10"), note},
    };
    // The nutrient rows form one box without inner lines: only row 3 has a top side and only row 9
    // a bottom one. For row 3 the cells get LT, T and RT; for row 5 they get L, nothing and R.
    for (int row = 3; row <= 9; ++row) {
        const QString tb = QString(row == 3 ? QStringLiteral("T") : QString()) +
                           (row == 9 ? QStringLiteral("B") : QString());
        const QString n = QString::number(row);
        expected[QLatin1Char('B') + n] = {QLatin1Char('L') + tb, false, QString(), QString()};
        expected[QLatin1Char('C') + n] = {tb, false, QStringLiteral("right"), c};
        expected[QLatin1Char('D') + n] = {QLatin1Char('R') + tb, false, QStringLiteral("right"), c};
    }
    const std::map<QString, Look> looks = cell_looks(w.bytes, "xl/worksheets/sheet2.xml");
    // The equal count catches cells that have a look but should not, which the loop over the
    // expected cells would miss.
    EXPECT_EQ(looks.size(), expected.size());
    for (const auto& [ref, look] : expected) {
        auto it = looks.find(ref);
        ASSERT_NE(it, looks.end()) << u8(ref);
        EXPECT_EQ(look_text(it->second), look_text(look)) << u8(ref);
    }
}

TEST(FormulaExport, ReferenceTextsAndMessages) {
    // Surrounding blanks are ignored and "-" means the nutrient has no percentage. Zero and
    // unreadable text become 1.0, while a small positive value such as 0.5 is kept.
    const std::pair<const char*, const char*> refs[] = {
        {"8400", "8400.0"}, {" 60 ", "60.0"}, {"-", "不计算"}, {"0", "1.0"},
        {"abc", "1.0"},     {"1", "1.0"},     {"0.5", "0.5"},
    };
    for (const auto& [text, cell] : refs)
        EXPECT_EQ(nrv_reference_cell_text(QString::fromUtf8(text)), QString::fromUtf8(cell)) << text;
    // A nutrient without a reference text counts as "1".
    ExportInput in = sample_input(nullptr);
    // Only energy has a text now. In the sheet, row 0 is the header and row 1 energy, so row 2 is
    // protein, the first nutrient without one.
    in.nrv_texts = {{QStringLiteral("能量"), QStringLiteral("8400")}};
    const XlsxWorkbook wb = build_export_workbook(in);
    const XlsxSheet& nrv = wb.sheets.at(2);
    EXPECT_EQ(nrv.rows.at(2).at(1).value, CellValue::from_text(QStringLiteral("1.0")));

    // For a denied permission the system's own text is dropped in favour of the advice to close
    // the other program. An I/O error shows it as a detail, and the other kind shows it alone.
    EXPECT_EQ(export_failure_text({SheetErrorKind::PermissionDenied, QStringLiteral("x")}),
              QStringLiteral("文件导出失败：\n\n文件可能被其他程序打开，请关闭后重试！"));
    EXPECT_EQ(
        export_failure_text({SheetErrorKind::IoError, QStringLiteral("磁盘已满")}),
        QStringLiteral("文件导出失败：\n\n无法写入文件，请检查磁盘空间或文件权限！\n\n详细信息: 磁盘已满"));
    EXPECT_EQ(export_failure_text({SheetErrorKind::Other, QStringLiteral("扩展名无效")}),
              QStringLiteral("导出失败：\n\n扩展名无效"));
    EXPECT_EQ(
        export_success_text(QStringLiteral("/d/a.xlsx")),
        QStringLiteral(
            "配方及营养成分表已导出至:\n/d/a.xlsx\n\n包含内容:\n  1. 配方详情（合并了配方信息与食材清单）\n"
            "  2. 营养成分表\n  3. NRV参考值标准"));
}

TEST(FormulaExport, ReadsBackThroughTheImport) {
    const IngredientTable table = sample_ingredients();
    ExportInput in = sample_input(nullptr);
    // Butter appears twice and 200.25 and 0.1 have fractions, so the round trip shows that order,
    // duplicates and exact amounts survive. The amounts add up to 260.35, just above the output of
    // 260; a smaller sum would make import_totals lower the output and fail the check below. The
    // label rows still belong to the old lines, which doesn't matter because the import reads the
    // first sheet.
    in.lines = {table_line(table, QStringLiteral("黄油"), 60),
                table_line(table, QStringLiteral("小麦粉"), 200.25),
                table_line(table, QStringLiteral("黄油"), 0.1)};
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("导出.xlsx"));
    SheetError error;
    ASSERT_TRUE(write_xlsx(path, build_export_workbook(in), &error)) << u8(error.text);
    auto read = read_import_file(path, &error);
    ASSERT_TRUE(read) << u8(error.text);
    QString refusal;
    auto check = check_import_table(*read, table, &refusal);
    ASSERT_TRUE(check) << u8(refusal);
    ASSERT_EQ(check->lines.size(), in.lines.size());
    for (size_t i = 0; i < in.lines.size(); ++i) {
        EXPECT_EQ(check->lines[i].name, in.lines[i].name);
        EXPECT_EQ(check->lines[i].amount, in.lines[i].amount);
    }
    EXPECT_EQ(check->output_weight, 260.0);
    EXPECT_EQ(u8(number_text(import_totals(*check).output_weight)), "260.0");
    EXPECT_TRUE(check->not_found.isEmpty() && check->amount_errors.isEmpty());
}
