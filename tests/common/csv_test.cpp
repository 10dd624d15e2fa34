/*
 * Checks reading and writing CSV, in memory and through files, and the lookup of cells by column
 * name in a CellTable. Rows are lists of strings on the CSV side; a CellTable works on typed cells
 * and takes the first row of its grid as headings. Failures come back as a false result with a
 * SheetError, whose kind tells bad contents (Format) from a file that cannot be read or written
 * (IoError).
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/cell_table.h"
#include "common/csv.h"
#include "common/spreadsheet_test_util.h"

using namespace heheng;

namespace {

// Rows as one text: fields joined by "|", rows by "/", so that a case
// fits on a line.
QString rows_text(const std::vector<QStringList>& rows) {
    // No rows at all and one row with a single empty field both come out as an empty text.
    QStringList out;
    for (const QStringList& r : rows) out << r.join(QLatin1Char('|'));
    return out.join(QLatin1Char('/'));
}

struct ParseCase {
    const char* what;
    QByteArray bytes;
    QString rows;
};

TEST(Csv, ParsesQuotingLineEndsAndByteOrderMark) {
    // Commas separate, so ",a,,": three commas, four fields, shown as "|a||". An empty line is a
    // row with one empty field, which shows as nothing between two slashes. Line breaks inside
    // quotes belong to the field and keep their form, CR LF or LF. One literal is split before "a"
    // because a hex escape would take that letter as a further digit.
    const std::vector<ParseCase> cases = {
        {"LF", "a,b\n1,2\n", QStringLiteral("a|b/1|2")},
        {"CR LF", "a,b\r\n1,2\r\n", QStringLiteral("a|b/1|2")},
        {"CR alone", "a,b\r1,2", QStringLiteral("a|b/1|2")},
        {"no final line end", "a,b\n1,2", QStringLiteral("a|b/1|2")},
        {"byte-order mark skipped", "\xEF\xBB\xBF食物名称,用量(g)\r\n", QStringLiteral("食物名称|用量(g)")},
        {"only the first mark is skipped",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         QStringLiteral("\uFEFFa")},
        {"empty fields", ",a,,\n", QStringLiteral("|a||")},
        {"final comma without line end", "a,", QStringLiteral("a|")},
        {"empty line is one empty field", "a\n\nb\n", QStringLiteral("a//b")},
        {"quoted comma, quote and line breaks", "\"x,y\",\"say \"\"hi\"\"\",\"l1\r\nl2\nl3\"\n",
         QStringLiteral("x,y|say \"hi\"|l1\r\nl2\nl3")},
        {"quoted empty field", "\"\",b\n", QStringLiteral("|b")},
        {"blanks kept", " a , b \n", QStringLiteral(" a | b ")},
        {"quote inside an unquoted field is literal", "a\"b,c\n", QStringLiteral("a\"b|c")},
        {"text after a closing quote is kept", "\"a\"b,c\n", QStringLiteral("ab|c")},
        {"empty input", "", QString()},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.what);
        SheetError error;
        auto rows = parse_csv(c.bytes, &error);
        // ASSERT ends the test here, as the next line reads through rows.
        ASSERT_TRUE(rows) << u8(error.text);
        EXPECT_EQ(u8(rows_text(*rows)), u8(c.rows));
    }
}

TEST(Csv, RefusesInvalidUtf8AndAnOpenQuote) {
    SheetError error;
    // 0xC3 opens a two-byte sequence, but 0x28 cannot continue one, so the input is not UTF-8.
    EXPECT_FALSE(parse_csv("a,\xC3\x28\n", &error));
    EXPECT_EQ(error.kind, SheetErrorKind::Format);
    EXPECT_EQ(u8(error.text), u8(QStringLiteral("CSV 文件不是有效的 UTF-8 编码")));
    EXPECT_FALSE(parse_csv("a,b\n1,\"open\n2,3\n", &error));
    EXPECT_EQ(error.kind, SheetErrorKind::Format);
    EXPECT_EQ(u8(error.text), u8(QStringLiteral("CSV 文件格式错误：第 2 行开始的引号没有闭合")));
}

TEST(Csv, WritesExactBytes) {
    // A comma, a double quote, LF or CR puts a field in quotes, and inner double quotes are
    // doubled. Blanks at the ends and apostrophes do not. Rows may differ in length and are
    // written as they are; an empty last field leaves a final comma, as in "50,".
    const std::vector<QStringList> rows = {
        {QStringLiteral("食物名称"), QStringLiteral("用量(g)"), QStringLiteral("产出总量(g)")},
        {QStringLiteral("示例食材2"), QStringLiteral("50"), QString()},
        {QStringLiteral("a,b"), QStringLiteral("say \"hi\""), QStringLiteral("l1\nl2"),
         QStringLiteral("cr\r")},
        {QStringLiteral(" blank "), QStringLiteral("'quote'")},
    };
    EXPECT_EQ(csv_bytes(rows),
              QByteArray("\xEF\xBB\xBF食物名称,用量(g),产出总量(g)\r\n示例食材2,50,\r\n"
                         "\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\",\"cr\r\"\r\n blank ,'quote'\r\n"));
    // Without options the writer uses CR LF and a byte-order mark, as the check above shows; both
    // are changed here. The short second row is not filled up to two fields.
    CsvWriteOptions plain;
    plain.line_end = QStringLiteral("\n");
    plain.byte_order_mark = false;
    EXPECT_EQ(csv_bytes({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1")}}, plain),
              QByteArray("a,b\n1\n"));

    // What is written reads back field for field.
    SheetError error;
    // The null QString in the second row comes back as an empty field, and Qt's comparison treats
    // the two as equal.
    auto back = parse_csv(csv_bytes(rows), &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rows);
}

TEST(Csv, WritesAndReadsFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配方导入模板.csv"));
    SheetError error;
    ASSERT_TRUE(write_csv_file(path, {{QStringLiteral("a"), QStringLiteral("b")}}, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF"
                                      "a,b\r\n"));
    auto rows = read_csv_file(path, &error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(u8(rows_text(*rows)), "a|b");

    // The folder 无 does not exist, and the writer does not create it: the call fails with IoError.
    EXPECT_FALSE(write_csv_file(dir.filePath(QStringLiteral("无/a.csv")), {}, &error));
    EXPECT_EQ(error.kind, SheetErrorKind::IoError);
    EXPECT_FALSE(read_csv_file(dir.filePath(QStringLiteral("无.csv")), &error));
    EXPECT_EQ(error.kind, SheetErrorKind::IoError);
}

TEST(CellValues, TableFindsColumnsByExactNameAndReadsValues) {
    // The first row holds the headings. It has one heading twice, one that differs from another
    // only by a trailing blank, a number and an empty cell. The last row has a single cell.
    CellGrid grid = {
        {CellValue::from_text(QStringLiteral("食物名称")), CellValue::from_text(QStringLiteral("用量(g) ")),
         CellValue::from_number(3), CellValue(), CellValue::from_text(QStringLiteral("用量(g)")),
         CellValue::from_text(QStringLiteral("食物名称"))},
        {CellValue::from_text(QStringLiteral("大米")), CellValue(), CellValue(), CellValue(),
         CellValue::from_number(100), CellValue::from_text(QStringLiteral("second"))},
        {CellValue::from_text(QStringLiteral("短行"))},
    };
    const CellTable table(grid);
    // Rows count from 0 below the headings, so three grid rows give two data rows.
    EXPECT_EQ(table.row_count(), 2);
    EXPECT_EQ(table.column(QStringLiteral("食物名称")), 0);  // the first of two equal names
    EXPECT_EQ(table.column(QStringLiteral("用量(g)")), 4);   // blanks count
    EXPECT_EQ(table.column(QStringLiteral("3")), -1);        // a number heading names nothing
    EXPECT_FALSE(table.has_column(QStringLiteral("产出总量(g)")));
    EXPECT_EQ(table.value(0, QStringLiteral("用量(g)")), CellValue::from_number(100));
    EXPECT_EQ(table.value(1, QStringLiteral("用量(g)")), CellValue());  // beyond a short row
    // A row past the end gives an empty cell, as an unknown column does below, so callers need no
    // range check of their own.
    EXPECT_EQ(table.value(5, 0), CellValue());
    EXPECT_EQ(table.value(0, QStringLiteral("产出总量(g)")), CellValue());

    // A grid without even a heading row has 0 data rows, not -1.
    EXPECT_EQ(CellTable(CellGrid()).row_count(), 0);
    EXPECT_EQ(CellTable(CellGrid()).column(QStringLiteral("x")), -1);
}

}  // namespace
