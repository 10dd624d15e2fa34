/*
 * Checks the xlsx writer from two sides: cell values as the xlsx reader returns them, and the raw
 * XML of single package parts for borders, widths, merges and the active tab. Some tests take the
 * package as bytes, others go through `write_xlsx` and a temporary folder, which brings in file
 * extensions, replaced files and permissions. Rows, columns and sheet indices count from zero in
 * the calls, but cell references and sheet part names count from one in the XML. The locale and
 * permission tests change state outside the workbook and put it back before later steps depend on
 * it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <clocale>
#include <cmath>
#include <cstring>
#include <map>

#include "common/csv.h"
#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "common/xlsx_writer.h"

using namespace heheng;

namespace {

CellValue T(const QString& s) {
    return CellValue::from_text(s);
}

// Uses EXPECT_TRUE since the fatal ASSERT macros only work in functions returning void. After a
// failure the error text is reported and the caller goes on with an empty array.
QByteArray written(const XlsxWorkbook& workbook) {
    SheetError error;
    auto bytes = xlsx_bytes(workbook, &error);
    EXPECT_TRUE(bytes) << error.text.toStdString();
    return bytes.value_or(QByteArray());
}

// One workbook covers several kinds of cell at once, and the expected dump further down has one
// line per row in the same order, so a row added here needs its line there.
TEST(XlsxWriter, WritesSheetsThatReadBackAsWritten) {
    XlsxWorkbook wb;
    // All cells of this sheet are set before the next `add_sheet`, so the test does not rely on
    // the reference staying valid while the workbook grows.
    XlsxSheet& first = wb.add_sheet(QStringLiteral("配方详情"));
    first.append_row(
        {T(QStringLiteral("配方名称")), T(QStringLiteral("用量(g)")), T(QStringLiteral("备注"))});
    // The spaces around the text must survive, and the empty third cell must keep its place so
    // that `true` stays in column D.
    first.append_row({T(QStringLiteral("  早餐 ")), N(100), CellValue(), CellValue::from_bool(true)});
    // An empty text reads back like a cell that was never set. The CR matters because an XML
    // parser turns a raw CR LF into a single LF, so the pair only survives if the writer escapes
    // it.
    first.append_row({T(QString()), N(0.1 + 0.2), T(QStringLiteral("a\r\nb")), CellValue::from_bool(false)});
    // Texts that look like Excel's _xHHHH_ escapes, and a control character.
    first.append_row(
        {T(QStringLiteral("_x0041_")), T(QStringLiteral("a_x005F_b")), T(QStringLiteral("x\u0001y"))});
    // Four rows were appended, 0 to 3, so setting row 5 leaves row 4 without cells. The dump shows
    // that gap as an empty line, and column A of row 5 as "-".
    first.set(5, 1, T(QStringLiteral("稀疏")));
    // XML 1.0 cannot hold a NUL, not even as a character reference, so this text tests that the
    // writer escapes it and does not cut the string there.
    const QString with_nul = QStringLiteral("n") + QChar(0) + QStringLiteral("ul");
    first.set(6, 0, T(with_nul));
    wb.add_sheet(QStringLiteral("营养成分表")).set(0, 0, N(1));
    wb.add_sheet(QStringLiteral("NRV参考值标准"));
    wb.active_sheet = 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    SheetError error;
    ASSERT_TRUE(write_xlsx(path, wb, &error)) << error.text.toStdString();

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The names, the third sheet and the XML parts below are checked on the bytes found on disk,
    // not on a second package built in memory.
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(sheet_names(bytes), QStringList({QStringLiteral("配方详情"), QStringLiteral("营养成分表"),
                                               QStringLiteral("NRV参考值标准")}));
    auto sheet = read_xlsx_first_sheet(path, &error);
    ASSERT_TRUE(sheet) << error.text.toStdString();
    EXPECT_EQ(sheet->name, QStringLiteral("配方详情"));
    // The dump writes "-" for an empty cell and a whole number with ".0". In the raw literals \r\n
    // is a backslash sequence, the dump's own spelling of CR LF, whereas U+0001 and NUL are
    // expected as the characters themselves.
    EXPECT_EQ(u8(grid_dump(sheet->rows)),
              u8(lines({QStringLiteral(R"~("配方名称" | "用量(g)" | "备注")~"),
                        QStringLiteral(R"~("  早餐 " | 100.0 | - | true)~"),
                        QStringLiteral(R"~(- | 0.30000000000000004 | "a\r\nb" | false)~"),
                        QStringLiteral("\"_x0041_\" | \"a_x005F_b\" | \"x\u0001y\""), QString(),
                        QStringLiteral(R"~(- | "稀疏")~"),
                        QStringLiteral("\"n") + QChar(0) + QStringLiteral("ul\"")})));
    // A sheet without cells must read as a success with no rows, which is different from a failed
    // read.
    auto third = read_xlsx_sheet(bytes, 2, &error);
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->rows.empty());

    // The second sheet is the one shown on opening.
    EXPECT_TRUE(part(bytes, "xl/workbook.xml").contains("activeTab=\"1\""));
    EXPECT_TRUE(part(bytes, "xl/worksheets/sheet2.xml").contains("tabSelected=\"1\""));
    EXPECT_FALSE(part(bytes, "xl/worksheets/sheet1.xml").contains("tabSelected"));
}

// libxlsxwriter's own number text has 16 significant digits, one short for
// doubles such as 0.1 + 0.2; every double must come back bit for bit.
TEST(XlsxWriter, NumbersReadBackAsTheSameDouble) {
    // Besides fractions that need 17 digits, the list holds negative zero, the smallest subnormal
    // and the largest finite double, where a shortened or rounded text would change the value, its
    // sign or its range.
    const std::vector<double> values = {
        0.1 + 0.2, 1.0 / 3,         0.35,    350.0, -0.0, 5e-324, 1.7976931348623157e308, 123456789.12345679,
        1e16,      2.0 / 3 * 1e-10, 0.1 * 3, 1448.0};
    XlsxWorkbook wb;
    XlsxSheet& s = wb.add_sheet(QStringLiteral("S"));
    for (size_t i = 0; i < values.size(); ++i) s.set(static_cast<int>(i), 1, N(values[i]));
    // The fields are first row, first column, last row, last column, so this is D1:E1. Its value
    // comes from the merge and not from `set`, which is a separate way for a number to reach the
    // file.
    s.merges.push_back(XlsxMerge{0, 3, 0, 4, N(0.1 + 0.7), CellFormat()});
    SheetError error;
    auto sheet = read_xlsx_sheet(written(wb), 0, &error);
    ASSERT_TRUE(sheet) << error.text.toStdString();
    for (size_t i = 0; i < values.size(); ++i) {
        const CellValue& v = grid_value(sheet->rows, static_cast<int>(i), 1);
        ASSERT_TRUE(v.is_number()) << i;
        const double got = v.number();
        // Compares bytes because `==` treats -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_TRUE(std::memcmp(&values[i], &got, sizeof got) == 0)
            << double_text(values[i]).toStdString() << " read as " << double_text(got).toStdString();
    }
    EXPECT_EQ(grid_value(sheet->rows, 0, 3), N(0.1 + 0.7));
}

// Finds a locale whose decimal separator is a comma, or an empty text.
std::string decimal_comma_locale() {
    // A null name only queries the locale. The result is copied at once because a later
    // `setlocale` call may overwrite the buffer it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                             "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8"}) {
        // `setlocale` returns null for a locale that is not installed and leaves the current one
        // alone; the separator is then not looked at. A locale that exists but uses another
        // separator is passed over.
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            std::setlocale(LC_NUMERIC, saved.c_str());
            return name;
        }
    }
    // Still needed when nothing was found, since an installed locale without a decimal comma may
    // have been set along the way.
    std::setlocale(LC_NUMERIC, saved.c_str());
    return std::string();
}

// The program sets LC_NUMERIC to "C" at start; the writer must not depend
// on it. Needs a generated decimal-comma locale (Debian: package `locales`,
// then `localedef -i de_DE -f UTF-8 de_DE.UTF-8`).
TEST(XlsxWriter, WritesDecimalPointsUnderADecimalCommaLocale) {
    const std::string comma = decimal_comma_locale();
    if (comma.empty())
        GTEST_SKIP() << "no decimal-comma locale installed (e.g. localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // The name the C library reports for it ("German_Germany.1252" on Windows).
    const std::string comma_name = std::setlocale(LC_NUMERIC, comma.c_str());

    XlsxWorkbook wb;
    XlsxSheet& s = wb.add_sheet(QStringLiteral("S"));
    s.set(0, 0, N(0.35));
    s.set(0, 1, N(0.1 + 0.2));
    // The width is written as a decimal number too, so the `cols` element is tested for a comma as
    // well as the cells.
    s.column_widths[0] = 12.5;
    SheetError error;
    // Nothing is asserted until the old locale is back. A failing ASSERT returns from the test at
    // once and would leave the comma locale set for the tests that follow.
    auto bytes = xlsx_bytes(wb, &error);
    // Must be read before the restore on the next line, or it would show the test's own locale and
    // not the one the writer left behind.
    const std::string after = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, saved.c_str());

    ASSERT_TRUE(bytes) << error.text.toStdString();
    EXPECT_EQ(after, comma_name);  // the caller's locale is restored
    const QByteArray xml = part(*bytes, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(xml.contains("<c r=\"A1\"><v>0.35</v></c>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<c r=\"B1\"><v>0.30000000000000004</v></c>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<col min=\"1\" max=\"1\" width=\"13.28515625\"")) << xml.toStdString();
}

// --- The label sheet of the formula export, its borders checked in the XML.

TEST(XlsxWriter, LaysOutTheLabelSheetWithExactBordersMergesAndWidths) {
    const QStringList items = {QStringLiteral("能量"),       QStringLiteral("蛋白质"),
                               QStringLiteral("脂肪"),       QStringLiteral("—饱和脂肪"),
                               QStringLiteral("碳水化合物"), QStringLiteral("—糖"),
                               QStringLiteral("钠")};
    XlsxWorkbook wb;
    // A sheet in front makes the label sheet index 1, so its XML is in sheet2.xml and the active
    // tab differs from the first one.
    wb.add_sheet(QStringLiteral("配方详情")).set(0, 0, T(QStringLiteral("x")));
    XlsxSheet& s = wb.add_sheet(QStringLiteral("营养成分表"));
    wb.active_sheet = 1;
    CellFormat title;
    title.bold = true;
    title.horizontal = HorizontalAlign::Center;
    title.vertical = VerticalAlign::Center;
    // Rows 0 to 0 and columns 1 to 3 give B1:D1. Column A stays empty throughout, so the table
    // begins at B.
    s.merges.push_back(XlsxMerge{0, 1, 0, 3, T(QStringLiteral("营养成分表")), title});
    const QStringList heads = {QStringLiteral("项目"), QStringLiteral("每100克"), QStringLiteral("NRV%")};
    for (int c = 0; c < 3; ++c) {
        CellFormat f;
        f.horizontal = HorizontalAlign::Center;
        f.vertical = VerticalAlign::Center;
        // The heading row has lines above and below, but a left line only in its first cell and a
        // right line only in its last, so no vertical line shows between the columns.
        f.border_top = f.border_bottom = true;
        f.border_left = c == 0;
        f.border_right = c == 2;
        s.set(1, 1 + c, T(heads[c]), f);
    }
    // Items 0 to 6 go to rows 2 to 8, which are rows 3 to 9 in the XML. Only the first item has a
    // top line and only the last a bottom line, so together they form one box.
    for (int i = 0; i < 7; ++i) {
        const int row = 2 + i;
        CellFormat item, amount, nrv;
        item.border_left = true;
        amount.horizontal = nrv.horizontal = HorizontalAlign::Right;
        amount.vertical = nrv.vertical = VerticalAlign::Center;
        nrv.border_right = true;
        item.border_top = amount.border_top = nrv.border_top = i == 0;
        item.border_bottom = amount.border_bottom = nrv.border_bottom = i == 6;
        s.set(row, 1, T(items[i]), item);
        s.set(row, 2, T(QStringLiteral("%1g").arg(i)), amount);
        // Item 5 (row 7, D8 in the XML) has no value but still gets the format; without it the
        // right edge of the box would have a gap at that row.
        s.set(row, 3, i == 5 ? CellValue() : T(QStringLiteral("%1%").arg(i)), nrv);
    }
    CellFormat note;
    note.border_left = note.border_right = note.border_top = note.border_bottom = true;
    s.merges.push_back(
        XlsxMerge{9, 1, 9, 3, T(QStringLiteral("    儿童青少年应避免过量摄入盐油糖。")), note});
    // Keys are zero-based columns, values are widths in characters. With digits 7 pixels wide and
    // 5 pixels of padding, 20 becomes (20 * 7 + 5) / 7 = 20.714, which is cut to a multiple of
    // 1/256: 20.7109375.
    s.column_widths = {{1, 20}, {2, 18}, {3, 12}};

    const QByteArray bytes = written(wb);
    const QByteArray xml = part(bytes, "xl/worksheets/sheet2.xml");
    EXPECT_TRUE(xml.contains(
        "<mergeCells count=\"2\"><mergeCell ref=\"B1:D1\"/><mergeCell ref=\"B10:D10\"/></mergeCells>"))
        << xml.toStdString();
    // libxlsxwriter stores a width of n characters as Excel does: n plus the
    // cell padding.
    EXPECT_TRUE(
        xml.contains("<cols><col min=\"2\" max=\"2\" width=\"20.7109375\" customWidth=\"1\"/>"
                     "<col min=\"3\" max=\"3\" width=\"18.7109375\" customWidth=\"1\"/>"
                     "<col min=\"4\" max=\"4\" width=\"12.7109375\" customWidth=\"1\"/></cols>"))
        << xml.toStdString();

    // A look is the border letters in the order L, R, T, B, then bold, horizontal and vertical
    // alignment; an empty text means the attribute is not set. The cells of a merged range each
    // carry the full format, hence three equal entries for the title and for the note.
    const Look title_look{QString(), true, QStringLiteral("center"), QStringLiteral("center")};
    const Look note_look{QStringLiteral("LRTB"), false, QString(), QString()};
    std::map<QString, Look> expected = {
        {QStringLiteral("B1"), title_look},
        {QStringLiteral("C1"), title_look},
        {QStringLiteral("D1"), title_look},
        {QStringLiteral("B2"),
         {QStringLiteral("LTB"), false, QStringLiteral("center"), QStringLiteral("center")}},
        {QStringLiteral("C2"),
         {QStringLiteral("TB"), false, QStringLiteral("center"), QStringLiteral("center")}},
        {QStringLiteral("D2"),
         {QStringLiteral("RTB"), false, QStringLiteral("center"), QStringLiteral("center")}},
        {QStringLiteral("B10"), note_look},
        {QStringLiteral("C10"), note_look},
        {QStringLiteral("D10"), note_look},
    };
    // Uses the XML's row numbers. Row 3 adds "T" and row 9 adds "B", so B3 is "LT", C5 has no
    // border and D9 is "RB".
    for (int row = 3; row <= 9; ++row) {
        const QString tb = QString(row == 3 ? QStringLiteral("T") : QString()) +
                           (row == 9 ? QStringLiteral("B") : QString());
        const QString n = QString::number(row);
        expected[QLatin1Char('B') + n] = {QLatin1Char('L') + tb, false, QString(), QString()};
        expected[QLatin1Char('C') + n] = {tb, false, QStringLiteral("right"), QStringLiteral("center")};
        expected[QLatin1Char('D') + n] = {QLatin1Char('R') + tb, false, QStringLiteral("right"),
                                          QStringLiteral("center")};
    }
    const std::map<QString, Look> looks = cell_looks(bytes, "xl/worksheets/sheet2.xml");
    // Equal sizes, together with the lookup of each expected cell below, prove that no other cell
    // is present: 9 entries from the table plus 7 rows of 3 make 30.
    EXPECT_EQ(looks.size(), expected.size());
    for (const auto& [ref, look] : expected) {
        auto it = looks.find(ref);
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(it, looks.end()) << ref.toStdString();
        EXPECT_EQ(look_text(it->second), look_text(look)) << ref.toStdString();
    }

    SheetError error;
    auto sheet = read_xlsx_sheet(bytes, 1, &error);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(grid_value(sheet->rows, 0, 1), T(QStringLiteral("营养成分表")));
    // The formatted cell without a value reads back as empty, not as an empty text.
    EXPECT_EQ(grid_value(sheet->rows, 7, 3), CellValue());
    EXPECT_EQ(grid_value(sheet->rows, 9, 1), T(QStringLiteral("    儿童青少年应避免过量摄入盐油糖。")));
    EXPECT_TRUE(part(bytes, "xl/workbook.xml").contains("activeTab=\"1\""));
}

// --- Failures: kinds, texts, and an existing file left untouched.

struct WriteErrorCase {
    const char* what;
    QString name;  // file name in the temporary folder
    XlsxWorkbook workbook;
    SheetErrorKind kind;
    QString text;  // exact; "{dir}" stands for the folder
};

// The smallest workbook that can be written, with one value in A1. The failure cases start from it
// and spoil one thing, so the error can only come from that.
XlsxWorkbook one_sheet(const QString& name, const CellValue& a1 = CellValue::from_text(QStringLiteral("x"))) {
    XlsxWorkbook wb;
    wb.add_sheet(name).set(0, 0, a1);
    return wb;
}

TEST(XlsxWriter, RefusesWhatItCannotWriteAndKeepsTheOldFile) {
    // The names differ only in case, and the error names the later sheet.
    XlsxWorkbook duplicate = one_sheet(QStringLiteral("Sheet1"));
    duplicate.add_sheet(QStringLiteral("SHEET1"));
    XlsxWorkbook overlap = one_sheet(QStringLiteral("S"));
    // A1:B2 and B2:C3 share just the cell B2, which is the cell the message must name.
    overlap.sheets[0].merges = {XlsxMerge{0, 0, 1, 1, CellValue(), CellFormat()},
                                XlsxMerge{1, 1, 2, 2, CellValue(), CellFormat()}};
    XlsxWorkbook inactive = one_sheet(QStringLiteral("S"));
    // With a single sheet, index 0 is the only valid one, so 1 is the first index out of range.
    inactive.active_sheet = 1;
    XlsxWorkbook infinite = one_sheet(QStringLiteral("S"));
    // The value is a NaN at row 1, column 1, reported as B2.
    infinite.sheets[0].set(1, 1, N(std::nan("")));

    // The limits are tested one past the edge: 32 characters against 31 for a sheet name, 32768
    // against 32767 for a cell text.
    const std::vector<WriteErrorCase> cases = {
        {"xls extension", QStringLiteral("a.xls"), one_sheet(QStringLiteral("S")), SheetErrorKind::Other,
         QStringLiteral("不支持的文件格式 .xls，只能保存为 .xlsx 文件")},
        {"csv extension", QStringLiteral("a.csv"), one_sheet(QStringLiteral("S")), SheetErrorKind::Other,
         QStringLiteral("不支持的文件格式 .csv，只能保存为 .xlsx 文件")},
        {"no extension", QStringLiteral("a"), one_sheet(QStringLiteral("S")), SheetErrorKind::Other,
         QStringLiteral("不支持的文件格式 （无扩展名），只能保存为 .xlsx 文件")},
        {"invalid sheet name", QStringLiteral("a.xlsx"), one_sheet(QStringLiteral("a/b")),
         SheetErrorKind::Other,
         QStringLiteral(
             "工作表名称“a/b”无效: Worksheet name cannot contain invalid characters: '[ ] : * ? / \\'")},
        {"sheet name too long", QStringLiteral("a.xlsx"), one_sheet(QString(32, QLatin1Char('n'))),
         SheetErrorKind::Other,
         QStringLiteral("工作表名称“%1”无效: Worksheet name exceeds Excel's limit of 31 characters.")
             .arg(QString(32, QLatin1Char('n')))},
        {"empty sheet name", QStringLiteral("a.xlsx"), one_sheet(QString()), SheetErrorKind::Other,
         QStringLiteral("工作表名称不能为空")},
        {"duplicate sheet name", QStringLiteral("a.xlsx"), duplicate, SheetErrorKind::Other,
         QStringLiteral("工作表名称“SHEET1”重复")},
        {"no sheets", QStringLiteral("a.xlsx"), XlsxWorkbook(), SheetErrorKind::Other,
         QStringLiteral("工作簿中没有工作表")},
        {"active sheet out of range", QStringLiteral("a.xlsx"), inactive, SheetErrorKind::Other,
         QStringLiteral("活动工作表的序号无效")},
        {"overlapping merges", QStringLiteral("a.xlsx"), overlap, SheetErrorKind::Other,
         QStringLiteral("工作表“S”的合并区域 B2 与其他合并区域重叠")},
        {"not a number", QStringLiteral("a.xlsx"), infinite, SheetErrorKind::Other,
         QStringLiteral("工作表“S”的单元格 B2 不能写入非有限数值")},
        {"text too long", QStringLiteral("a.xlsx"),
         one_sheet(QStringLiteral("S"), T(QString(32768, QLatin1Char('x')))), SheetErrorKind::Other,
         QStringLiteral("写入工作表“S”的单元格 A1 失败: 文本超过单元格的长度上限 32767 个字符")},
        {"missing folder", QStringLiteral("无/a.xlsx"), one_sheet(QStringLiteral("S")),
         SheetErrorKind::IoError, QStringLiteral("文件夹不存在: {native dir}{sep}无")},
        {"folder in place of the file", QStringLiteral("folder.xlsx"), one_sheet(QStringLiteral("S")),
         SheetErrorKind::IoError, QStringLiteral("{dir}/folder.xlsx 是一个文件夹，不是文件")},
    };
    for (const WriteErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // Made for each case but the target of the last one only. The file count at the end lists
        // plain files, so this folder does not add to it.
        QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx"));
        const QString path = dir.filePath(c.name);
        QFile old(path);
        // Puts an old file at the target where that is possible. Opening fails for the missing
        // folder and for the folder in place of the file, and those two cases then expect no file
        // at all.
        const bool has_old = old.open(QIODevice::WriteOnly) && old.write("old") == 3;
        old.close();
        SheetError error;
        EXPECT_FALSE(write_xlsx(path, c.workbook, &error));
        EXPECT_EQ(error.kind, c.kind);
        QString text = c.text;
        // The missing folder is named with the platform's separators, the
        // path in place of a file as it was given.
        text.replace(QLatin1String("{native dir}"), QDir::toNativeSeparators(dir.path()));
        text.replace(QLatin1String("{sep}"), QDir::separator());
        text.replace(QLatin1String("{dir}"), dir.path());
        EXPECT_EQ(u8(error.text), u8(text));
        if (has_old) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("old"));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), has_old ? 1 : 0);  // no temporary file left
    }
}

TEST(XlsxWriter, AcceptsXlsxInAnyCaseAndOtherNamesWhenAllowed) {
    QTemporaryDir dir;
    SheetError error;
    EXPECT_TRUE(write_xlsx(dir.filePath(QStringLiteral("a.XLSX")), one_sheet(QStringLiteral("S")), &error));
    XlsxWriteOptions any_name;
    // Lifts the check on the name only: the content of a.dat is still a workbook that the reader
    // opens.
    any_name.require_xlsx_extension = false;
    const QString other = dir.filePath(QStringLiteral("a.dat"));
    ASSERT_TRUE(write_xlsx(other, one_sheet(QStringLiteral("S")), &error, any_name));
    auto sheet = read_xlsx_first_sheet(other, &error);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(u8(grid_dump(sheet->rows)), u8(QStringLiteral("\"x\"")));
    // Replacing an existing workbook.
    ASSERT_TRUE(write_xlsx(other, one_sheet(QStringLiteral("S"), N(2)), &error, any_name));
    sheet = read_xlsx_first_sheet(other, &error);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(u8(grid_dump(sheet->rows)), u8(QStringLiteral("2.0")));
}

// A file that cannot be opened for writing (on Windows: open in Excel) is
// PermissionDenied and stays as it was, for xlsx and CSV alike; so are a
// folder that refuses new files and a file that cannot be read.
TEST(SheetFile, UnopenableFilesArePermissionDenied) {
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("locked.xlsx"));
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // Replacing a file by renaming needs write access to its folder, not to the file, on POSIX
    // systems. The writer therefore has to respect the target's own permissions for the next
    // checks to hold.
    f.setPermissions(QFileDevice::ReadOwner);
    QFile probe(locked);
    // An administrator such as root can open the file despite its permissions, and the refusals
    // below would not occur.
    if (probe.open(QIODevice::ReadWrite)) GTEST_SKIP() << "running with rights that ignore file permissions";

    SheetError error;
    EXPECT_FALSE(write_xlsx(locked, one_sheet(QStringLiteral("S")), &error));
    EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
    // Only the part before the first ": " is compared, so the reason that follows it may differ
    // between systems.
    EXPECT_EQ(u8(error.text.left(error.text.indexOf(QLatin1String(": ")))),
              u8(QStringLiteral("无法写入文件 ") + locked));
    EXPECT_FALSE(write_csv_file(locked, {{QStringLiteral("x")}}, &error));
    EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    f.close();
#ifdef Q_OS_WIN
    // Windows does not delete read-only files, so the write permission is needed again for the
    // temporary folder to be removed.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    GTEST_SKIP() << "the rest is not checked: Windows has no permission bit that keeps a folder from new "
                    "files or a file from being read";
#endif

    const QString closed_dir = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("closed")));
    // The folder can still be entered and listed but takes no new entries, so the failure comes
    // from creating the file and not from looking up the path.
    QFile(closed_dir).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(
        write_xlsx(closed_dir + QStringLiteral("/new.xlsx"), one_sheet(QStringLiteral("S")), &error));
    EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
    QFile(closed_dir)
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // No permissions at all, so now reading must fail too, for both file formats.
    f.setPermissions(QFileDevice::Permissions());
    EXPECT_FALSE(read_xlsx_first_sheet(locked, &error));
    EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
    EXPECT_FALSE(read_csv_file(locked, &error));
    EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace
