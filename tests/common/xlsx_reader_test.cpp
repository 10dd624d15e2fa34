/*
 * Reads xlsx workbooks through the reader and compares the resulting grid, or the error kind and
 * text, with fixed expectations. Workbooks come from fixture files on disk or are zipped together
 * in memory from small XML strings, which lets a case hold exactly one defect. The table-driven
 * tests loop over their cases under a SCOPED_TRACE that names the case, and test that a sheet was
 * returned before they look into it. Grids are mostly compared as a text dump, so gaps between
 * rows and cells count as much as the values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "common/number_text.h"
#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

// The dump holds one string for each grid row. Cells are separated by " | ", text is quoted, and
// "-" marks a position without a value.
struct FixtureCase {
    const char* file;
    const char* sheet;
    QStringList dump;
};

// The fixtures of tests/data (made by make_xlsx_fixtures.py), each with the
// first sheet's grid as read.
TEST(XlsxReader, ReadsFirstSheetOfFixtures) {
    // An empty entry in a dump is a row without cells, so later rows keep their positions. In the
    // sparse case the fourth entry, "- | - | 2.0 | 3.0", puts 2.0 in C4 and 3.0 in D4. The
    // literals are raw strings, so the \n in "a\nb" is a backslash and a letter, not a line break
    // that would split the row.
    const std::vector<FixtureCase> cases = {
        {"xlsx_libxlsxwriter.xlsx",
         "食材",
         {QStringLiteral(R"~("食物名称" | "能量(kJ)" | "备注" | "布尔")~"),
          QStringLiteral(R"~("大米" | 1448.0 | - | true)~"),
          QStringLiteral(R"~("  空格  " | 0.35 | - | false)~"), QString(),
          QStringLiteral(R"~("0042" | "a\nb" | -12.5)~"), QStringLiteral(R"~("合并")~")}},
        {"xlsx_openpyxl.xlsx",
         "配方",
         {QStringLiteral(R"~("食物名称" | "用量(g)" | "产出总量(g)" | "标记")~"),
          QStringLiteral(R"~("  大米 " | 100.0 | 350.0 | true)~"),
          QStringLiteral(R"~("小麦粉" | 50.25 | - | false)~"), QString(), QStringLiteral(R"~("第五行")~")}},
        {"xlsx_rich_shared.xlsx",
         "富文本",
         {QStringLiteral(R"~("plain" | "粗 体 ")~"), QStringLiteral(R"~("漢字" | "a\rb_x0041_")~"),
          QStringLiteral(R"~("  lead and trail  " | 42.0)~")}},
        {"xlsx_formula_bool.xlsx",
         "公式",
         {QStringLiteral(R"~("ab" | 3.0 | true | false | "#DIV/0!" | "2024-01-31T00:00:00Z" | "inline")~"),
          QStringLiteral(R"~(0.0015 | -0.0 | - | 1.2345678901234567e+19)~")}},
        {"xlsx_sparse_no_r.xlsx",
         "稀疏",
         {QStringLiteral(R"~("a" | 1.0)~"), QString(), QString(), QStringLiteral(R"~(- | - | 2.0 | 3.0)~"),
          QStringLiteral(R"~(- | 4.0)~"), QString(), QString(), QStringLiteral(R"~(- | "b8")~")}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        SheetError error;
        auto sheet = read_xlsx_first_sheet(test_data_path(QString::fromUtf8(c.file)), &error);
        // A fatal assertion is needed because the next lines dereference the sheet. It also leaves
        // the test function, so the cases after a failing one are not run.
        ASSERT_TRUE(sheet) << error.text.toStdString();
        EXPECT_EQ(sheet->name, QString::fromUtf8(c.sheet));
        EXPECT_EQ(u8(grid_dump(sheet->rows)), u8(lines(c.dump)));
    }
}

// The openpyxl fixture must really name its parts absolutely, and the
// hand-made one hide its workbook and strings under unusual names.
TEST(XlsxReader, FixturesExerciseThePartNamesTheyClaim) {
    SheetError error;
    auto rels = xlsx_part(test_data(QStringLiteral("xlsx_openpyxl.xlsx")),
                          QStringLiteral("xl/_rels/workbook.xml.rels"));
    ASSERT_TRUE(rels);
    // The leading slash makes the target count from the root of the package. Without it the target
    // would be relative to the folder of the workbook part, xl.
    EXPECT_TRUE(rels->contains("Target=\"/xl/worksheets/sheet1.xml\""));
    auto sheet = xlsx_part(test_data(QStringLiteral("xlsx_openpyxl.xlsx")),
                           QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(sheet);
    // With inline strings the text stands in the cell itself, so this fixture covers a path that
    // needs no shared string table.
    EXPECT_TRUE(sheet->contains("t=\"inlineStr\""));

    const QByteArray rich = test_data(QStringLiteral("xlsx_rich_shared.xlsx"));
    // With nothing under the two usual names, the sheets can only be found by following the
    // relationships in the package.
    EXPECT_FALSE(xlsx_part(rich, QStringLiteral("xl/workbook.xml")));
    EXPECT_FALSE(xlsx_part(rich, QStringLiteral("xl/sharedStrings.xml")));
    EXPECT_EQ(sheet_names(rich), QStringList({QStringLiteral("富文本"), QStringLiteral("后面")}));
    // Sheet indexes count from zero, so 1 is the second sheet. The first sheet also begins with
    // "plain" but has more cells, so the comparison of the whole dump tells the two apart.
    auto second = read_xlsx_sheet(rich, 1, &error);
    ASSERT_TRUE(second);
    EXPECT_EQ(u8(grid_dump(second->rows)), u8(QStringLiteral(R"~("plain")~")));
}

// Row and column count from zero: {5, 1} is cell B6.
struct SampleCell {
    int row;
    int column;
    CellValue value;
};

// Only the listed cells are compared. Other content of the sheet may differ without failing the
// test.
struct SampleCase {
    const char* file;
    const char* sheet;
    std::vector<SampleCell> cells;
};

// Workbooks written by Excel, WPS, LibreOffice and a streaming writer; the
// expected values are those openpyxl reads (cached values for formulas).
// They are not part of the repository: the test runs where they are.
TEST(XlsxReader, ReadsWorkbooksOfOtherPrograms) {
    const QDir dir(QStringLiteral(HEHENG_SOURCE_DIR "/../shared/xlsx-samples"));
    // The skip depends on the folder alone. Once the folder exists, each workbook listed below
    // must be in it, or the read fails the test.
    if (!dir.exists()) GTEST_SKIP() << "no sample workbooks at " << dir.path().toStdString();
    // Error values and dates stored as ISO text are expected as text, for example "#VALUE!" in A6
    // of the formula workbook, while formulas with a numeric result are expected as numbers.
    const std::vector<SampleCase> cases = {
        {"excel-mac-write.xlsx",
         "SheetJS",
         {{0, 0, N(1)},
          {0, 2, N(3)},
          {1, 0, B(true)},
          {1, 1, B(false)},
          {1, 2, M},
          {1, 3, T("sheetjs")},
          {2, 0, T("foo")},
          {2, 3, T("0.3")},
          {3, 0, T("baz")},
          {3, 1, M},
          {3, 2, T("qux")}}},
        {"wps-write.xlsx",
         "Sheet1",
         {{0, 1, N(2)},
          {1, 0, B(true)},
          {1, 3, T("sheetjs")},
          {2, 1, T("bar")},
          {2, 3, N(0.3)},
          {3, 2, T("qux")}}},
        {"excel-text-and-numbers.xlsx",
         "Sheet1",
         {{0, 0, T("English")},
          {1, 1, T("שלום")},
          {1, 2, T("עולם")},
          {2, 0, M},
          {3, 0, N(1337)},
          {3, 1, N(13.37)}}},
        {"excel-formulas-no-shared-strings.xlsx",
         "Sheet1",
         {{0, 1, N(1)}, {4, 3, N(5)}, {5, 0, T("#VALUE!")}, {5, 1, N(55)}, {5, 3, N(55)}}},
        {"libreoffice-numbers.xlsx",
         "Sheet1",
         {{0, 0, T("General")}, {0, 2, N(-1.2)}, {0, 9, N(12345.6789)}, {1, 0, T("GENERAL")}, {2, 1, N(1)}}},
        {"stream-inline-date-cells.xlsx",
         "Sheet1",
         {{0, 1, T("てすと")},
          {0, 2, T("&'\";<>")},
          {0, 3, T("&amp;")},
          {1, 3, N(-3)},
          {2, 3, N(1.23456789e22)},
          {3, 1, B(true)},
          {4, 1, T("2014-02-14T08:27:48.765Z")}}},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.file);
        SheetError error;
        auto sheet = read_xlsx_first_sheet(dir.filePath(QString::fromUtf8(c.file)), &error);
        ASSERT_TRUE(sheet) << error.text.toStdString();
        EXPECT_EQ(sheet->name, QString::fromUtf8(c.sheet));
        // The trace names only the file, so the position is added to the message to show which of
        // its cells differs.
        for (const SampleCell& cell : c.cells)
            EXPECT_EQ(cell_debug_text(grid_value(sheet->rows, cell.row, cell.column)),
                      cell_debug_text(cell.value))
                << "row " << cell.row << " column " << cell.column;
    }
}

QByteArray cut(const QByteArray& bytes, qsizetype keep) {
    return bytes.left(keep);
}

// Damages the compressed data of the first sheet, keeping the zip directory.
QByteArray damaged(QByteArray bytes) {
    // The first match is the name in the entry's local header, since the zip directory comes at
    // the end of the file. The name has 24 characters, so the damage starts 16 bytes after it. The
    // fixture must contain this name and have at least 40 bytes from there on.
    const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml") + 40;  // past the local header
    // XOR with a nonzero value changes every byte it touches, so none of the 40 can stay as it was
    // by chance. The array was passed by value, so the caller's copy stays intact for the other
    // cases.
    for (qsizetype i = at; i < at + 40; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    return bytes;
}

// A sheet whose entities expand to gigabytes ("billion laughs").
QByteArray entity_bomb() {
    // Entity a0 is ten characters long and each later one repeats its predecessor ten times: a1
    // gives 100 characters, and a9 gives 10,000,000,000 from a document of about a kilobyte.
    QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int i = 1; i < 10; ++i)
        dtd += "<!ENTITY a" + QByteArray::number(i) + " \"" +
               QByteArray("&a" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    dtd += "]>";
    // The workbook and its relationships are taken from a good fixture so that the read gets as
    // far as the sheet. Otherwise it would be refused earlier, for another reason.
    QByteArray good = test_data(QStringLiteral("xlsx_formula_bool.xlsx"));
    QByteArray workbook = part(good, "xl/workbook.xml");
    QByteArray rels = part(good, "xl/_rels/workbook.xml.rels");
    return make_zip({{QStringLiteral("xl/workbook.xml"), workbook},
                     {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                     {QStringLiteral("xl/worksheets/sheet1.xml"),
                      dtd + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetData><row><c t=\"inlineStr\"><is><t>&a9;</t></is></c></row></sheetData>"
                            "</worksheet>"}});
}

// Only the start of the error text is given, because what follows may be a detail such as the XML
// parser's own message.
struct ErrorCase {
    const char* what;
    QByteArray bytes;
    QString text_start;
};

TEST(XlsxReader, RefusesBrokenAndHostileFilesWithAClearText) {
    const QByteArray good = test_data(QStringLiteral("xlsx_libxlsxwriter.xlsx"));
    const QString not_xlsx = QStringLiteral("文件不是有效的 xlsx 工作簿，或文件已损坏、不完整（");
    // The limits are tested one step beyond the last valid place. XFD is column 24 × 676 + 6 × 26
    // + 4 = 16,384, so XFE is 16,385, and the last row is 1,048,576. A cell without a reference
    // takes the column after the one before it, so a cell following XFD1 overflows too. Shared
    // strings count from zero, so index 1 fails in a table of one.
    const std::vector<ErrorCase> cases = {
        {"empty file", QByteArray(), not_xlsx},
        {"text file", QByteArray("食物名称,用量(g)\n"), not_xlsx},
        {"truncated", cut(good, good.size() / 2), not_xlsx},
        {"truncated by one byte", cut(good, good.size() - 1), not_xlsx},
        {"damaged entry", damaged(good), QStringLiteral("无法读取工作簿部件 ")},
        {"no workbook part", make_zip({{QStringLiteral("a.txt"), "x"}}),
         QStringLiteral("xlsx 工作簿缺少部件 xl/workbook.xml")},
        {"no sheets",
         make_zip({{QStringLiteral("xl/workbook.xml"),
                    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}}),
         QStringLiteral("工作簿中没有工作表")},
        {"missing sheet part",
         make_zip({{QStringLiteral("xl/workbook.xml"),
                    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                    "<sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>"}}),
         QStringLiteral("xlsx 工作簿缺少部件 xl/worksheets/sheet1.xml")},
        {"malformed sheet XML", make_workbook("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"),
         QStringLiteral("工作簿部件 xl/worksheets/sheet1.xml 的 XML 格式错误（第 1 行: ")},
        {"column and row far beyond Excel",
         make_workbook("<row r=\"1\"><c r=\"XFD99999999\"><v>1</v></c></row>"),
         QStringLiteral("工作表中的单元格位置 XFD99999999 无效或超出 Excel 的范围")},
        {"column beyond Excel", make_workbook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
         QStringLiteral("工作表中的单元格位置 XFE1 无效或超出 Excel 的范围")},
        {"column overflow without r",
         make_workbook("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"),
         QStringLiteral("工作表的列数超出 Excel 的范围")},
        {"row beyond Excel", make_workbook("<row r=\"1048577\"><c><v>1</v></c></row>"),
         QStringLiteral("工作表中的行号 1048577 无效或超出 Excel 的范围")},
        {"row zero", make_workbook("<row r=\"0\"><c><v>1</v></c></row>"),
         QStringLiteral("工作表中的行号 0 无效或超出 Excel 的范围")},
        {"shared string out of range",
         make_workbook("<row><c t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>"),
         QStringLiteral("工作表引用了不存在的共享文本（序号 1）")},
        {"entity expansion bomb", entity_bomb(),
         QStringLiteral("工作簿部件 xl/worksheets/sheet1.xml 的 XML 格式错误")},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new error object for each case keeps the text of an earlier case from satisfying the
        // checks.
        SheetError error;
        EXPECT_FALSE(read_xlsx_sheet(c.bytes, 0, &error));
        EXPECT_EQ(error.kind, SheetErrorKind::Format);
        EXPECT_EQ(u8(error.text.left(c.text_start.size())), u8(c.text_start));
    }
}

TEST(XlsxReader, TakesCellsUpToExcelsLastPositionAndHonoursLimits) {
    SheetError error;
    // One cell in the last corner is enough to make the grid reach its full height, as the rows
    // before it are filled in. The last row is likewise filled up to its 16,384th cell.
    auto last = read_xlsx_sheet(make_workbook("<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>"), 0,
                                &error);
    ASSERT_TRUE(last) << error.text.toStdString();
    ASSERT_EQ(last->rows.size(), 1048576u);
    EXPECT_EQ(last->rows.back().size(), 16384u);
    EXPECT_EQ(last->rows.back().back(), CellValue::from_number(7));

    // Seven rows reaching column XFD need 7 × 16,384 cells.
    QByteArray wide;
    for (int r = 1; r <= 7; ++r)
        wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
                "\"><v>1</v></c></row>";
    XlsxReadOptions small;
    // Six such rows make 98,304 cells and still fit; the seventh brings 114,688. The limit
    // therefore counts the filled-up positions, not the seven cells that hold a value.
    small.max_cells = 100000;
    EXPECT_FALSE(read_xlsx_sheet(make_workbook(wide), 0, &error, small));
    EXPECT_EQ(u8(error.text), u8(QStringLiteral("工作表过大（超过 100000 个单元格）")));
    // The same workbook is read with the default options, which shows that the limit caused the
    // refusal and not the content.
    EXPECT_TRUE(read_xlsx_sheet(make_workbook(wide), 0, &error));

    XlsxReadOptions tiny_parts;
    tiny_parts.max_part_bytes = 1024 * 1024;
    QByteArray big;
    // Each row is 30 bytes, so the part has about 1.8 million bytes, above the limit of 1,048,576.
    // The limit applies to the size after decompression.
    for (int r = 1; r <= 60000; ++r) big += "<row><c><v>12345</v></c></row>";
    EXPECT_FALSE(read_xlsx_sheet(make_workbook(big), 0, &error, tiny_parts));
    EXPECT_EQ(
        u8(error.text),
        u8(QStringLiteral("无法读取工作簿部件 xl/worksheets/sheet1.xml（内容过大（解压后超过 1 MB））")));
}

// A number cell reads as its text reads by the plain decimal rule (the rule
// of number texts in a csv file): a value too small for a double is 0; one
// beyond the double range, or no number at all, stays its text.
TEST(XlsxReader, NumberCellsReadByThePlainDecimalRule) {
    // With 400 zeros the plain notation leaves the double range as the exponents do: "0." + zeros
    // + "1" is 1e-401, and "-1" + zeros is -1e400.
    const QByteArray zeros(400, '0');
    const struct {
        QByteArray v;
        CellValue cell;
    } cases[] = {
        {"12.5", N(12.5)},
        {" 7 ", N(7)},
        {"2.5E-3", N(0.0025)},
        {"1e-400", N(0)},
        {"-1e-400", N(-0.0)},
        {"0." + zeros + "1", N(0)},
        {"4.9e-324", N(4.9e-324)},
        {"1e400", T("1e400")},
        {"-1" + zeros, CellValue::from_text(QStringLiteral("-1") + QString::fromLatin1(zeros))},
        {"inf", T("inf")},
        {"abc", T("abc")},
    };
    for (const auto& c : cases) {
        SheetError error;
        const auto sheet = read_xlsx_sheet(make_workbook("<row><c><v>" + c.v + "</v></c></row>"), 0, &error);
        ASSERT_TRUE(sheet) << u8(error.text);
        ASSERT_EQ(sheet->rows.size(), 1u);
        const CellValue& read = sheet->rows[0][0];
        EXPECT_EQ(read, c.cell) << c.v.toStdString();
        if (read.is_number()) {
            // Zero and negative zero compare equal, so the sign needs its own check. It matters
            // for "-1e-400", which must become -0.0.
            EXPECT_EQ(std::signbit(read.number()), std::signbit(c.cell.number())) << c.v.toStdString();
            EXPECT_EQ(read_number_plain(QString::fromLatin1(c.v)), read.number()) << c.v.toStdString();
        }
    }
}

TEST(XlsxReader, TellsFileProblemsApart) {
    QTemporaryDir dir;
    SheetError error;
    const QString missing = dir.filePath(QStringLiteral("无.xlsx"));
    EXPECT_FALSE(read_xlsx_first_sheet(missing, &error));
    EXPECT_EQ(error.kind, SheetErrorKind::IoError);
    EXPECT_EQ(u8(error.text), u8(QStringLiteral("文件不存在: ") + missing));

    // A folder exists but cannot be read as a file. It must be reported as an input problem too,
    // not as a workbook of the wrong format.
    EXPECT_FALSE(read_xlsx_first_sheet(dir.path(), &error));
    EXPECT_EQ(error.kind, SheetErrorKind::IoError);
}

TEST(XlsxReader, ReportsEveryRowItMeets) {
    const QByteArray bytes = make_workbook(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"/><row r=\"4\"><c "
        "r=\"B4\"><v>2</v></c></row>");
    std::vector<int> seen;
    XlsxReadOptions options;
    // The callback receives the number of rows met so far, not the row's own number. Rows 1, 3 and
    // 4 therefore report 1, 2, 3: the empty row 3 counts, while row 2, absent from the XML, does
    // not.
    options.on_row = [&](int rows_read) { seen.push_back(rows_read); };
    SheetError error;
    const auto sheet = read_xlsx_sheet(bytes, 0, &error, options);
    ASSERT_TRUE(sheet) << u8(error.text);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // The grid still has four lines, because the absent row 2 and the empty row 3 both keep their
    // place.
    EXPECT_EQ(grid_dump(sheet->rows), QStringLiteral("1.0\n\n\n- | 2.0"));

    // Asked to stop at the second row, the read ends there with an error.
    seen.clear();
    // The condition becomes true once the row callback has run twice, and row 4 is then no longer
    // reported. The list has to be emptied first: with the three entries of the previous read its
    // size would never be 2.
    options.stop = [&] { return seen.size() == 2; };
    EXPECT_FALSE(read_xlsx_sheet(bytes, 0, &error, options));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    // A cancelled read has a kind of its own, distinct from the Format and IoError kinds expected
    // for bad content and unreadable paths.
    EXPECT_EQ(error.kind, SheetErrorKind::Other);
    EXPECT_EQ(error.text, QStringLiteral("读取已取消"));
}

}  // namespace
