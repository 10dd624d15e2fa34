/*
 * Tests the import of a formula from a csv or xlsx file in the order a user meets it: the
 * template, reading the file, checking its rows, and naming the new formula. read_import_file
 * gives a table, check_import_table either refuses it as a whole or sorts its rows into lines,
 * unknown names and amount errors, and import_totals then settles the output weight. Most row
 * tests build their grids in memory, so they don't depend on a file format. The expected texts are
 * the full messages, so any change of wording shows up here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/csv.h"
#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "library/formula_import.h"
#include "library/formula_store.h"
#include "library_fixtures.h"
#include "support/core/json_values.h"

using namespace heheng;

namespace {

// The header with the optional output column. Tests that need a file without that column write
// their own header.
CellRow header3() {
    return {T("食物名称"), T("用量(g)"), T("产出总量(g)")};
}

// Lines as "name amount" texts, for comparisons.
QStringList line_texts(const std::vector<FormulaLine>& lines) {
    // Joins name and amount so that one list comparison covers order, count and both values.
    QStringList out;
    for (const FormulaLine& l : lines) out << l.name + QLatin1Char(' ') + number_text(l.amount);
    return out;
}

// A directory for one test, deleted with its files when the object goes out of scope. Names are
// given as UTF-8 because some of them are Chinese.
class TempDir {
public:
    QString path(const char* name) const { return QDir(dir_.path()).filePath(QString::fromUtf8(name)); }
    void write(const char* name, const QByteArray& bytes) const {
        QFile f(path(name));
        // ASSERT works here as the function returns nothing, but it leaves only this function, not
        // the calling test. The file is closed at the end of the scope, so its content is on disk
        // before the test reads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const char* name) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

private:
    QTemporaryDir dir_;
};

}  // namespace

TEST(FormulaImportTemplate, CsvAndXlsxForms) {
    TempDir dir;
    SheetError error;
    ASSERT_TRUE(write_import_template(dir.path("配方导入模板.csv"), &error)) << u8(error.text);
    // The expected bytes are a UTF-8 byte order mark, CRLF line ends and a trailing comma where
    // the output is empty, so each row keeps three fields. The hex escapes end only because a
    // Chinese character follows; a digit or a letter from a to f there would be taken into the
    // last escape.
    EXPECT_EQ(dir.read("配方导入模板.csv"),
              QByteArray("\xEF\xBB\xBF食物名称,用量(g),产出总量(g)\r\n示例食材1,100,350\r\n示例食材2,50,\r\n"
                         "示例食材3,200,\r\n"));

    ASSERT_TRUE(write_import_template(dir.path("配方导入模板.xlsx"), &error)) << u8(error.text);
    const QByteArray xlsx = dir.read("配方导入模板.xlsx");
    EXPECT_EQ(sheet_names(xlsx), QStringList{QStringLiteral("配方导入")});
    auto sheet = read_xlsx_first_sheet(dir.path("配方导入模板.xlsx"), &error);
    ASSERT_TRUE(sheet) << u8(error.text);
    // The xlsx form holds real numbers, and rows with no output weight simply end after the
    // amount. The output of 350 in the first row equals 100 + 50 + 200.
    EXPECT_EQ(
        u8(grid_dump(sheet->rows)),
        "\"食物名称\" | \"用量(g)\" | \"产出总量(g)\"\n\"示例食材1\" | 100.0 | 350.0\n\"示例食材2\" | 50.0\n"
        "\"示例食材3\" | 200.0");

    // ".CSV" in capitals is not the CSV form; the xlsx writer refuses the name.
    EXPECT_FALSE(write_import_template(dir.path("模板.CSV"), &error));
    // Uses the error left by the refused write above, so this line depends on that call coming
    // first.
    EXPECT_EQ(template_failure_text(error), QStringLiteral("模板生成失败：\n\n") + error.text);
    EXPECT_EQ(template_failure_text({SheetErrorKind::PermissionDenied, QStringLiteral("x")}),
              QStringLiteral("文件保存失败：\n\n文件可能被其他程序打开，请关闭后重试！"));
    EXPECT_EQ(template_success_text(QStringLiteral("/d/t.xlsx")),
              QStringLiteral(
                  "模板文件已保存至:\n/d/t.xlsx\n\n请按照以下格式填写:\n  • 食物名称: 食材的名称（必填）\n"
                  "  • 用量(g): 食材用量（必填，单位：克）\n  • 产出总量(g): 配方产出总量（可选）\n\n"
                  "提示: 系统会根据食物名称自动匹配食材数据"));
}

TEST(FormulaImportFile, CsvKeepsTextsAndCapitalCsvIsReadAsXlsx) {
    TempDir dir;
    // The first column name must come out without the byte order mark, or the required column
    // would not be found. Cells stay text exactly as written: 1.50 keeps its zero, the quoted
    // amount its blanks, and a quoted comma doesn't split the field. An empty field reads as a
    // missing cell.
    dir.write("a.csv", "\xEF\xBB\xBF食物名称,用量(g),备注\r\n1.50,\" 2e1 \",\r\n小麦粉,100,\"x,y\"\r\n");
    SheetError error;
    auto table = read_import_file(dir.path("a.csv"), &error);
    ASSERT_TRUE(table) << u8(error.text);
    EXPECT_EQ(
        u8(grid_dump(table->grid())),
        "\"食物名称\" | \"用量(g)\" | \"备注\"\n\"1.50\" | \" 2e1 \" | -\n\"小麦粉\" | \"100\" | \"x,y\"");

    // The content is a valid csv, but the capital ending sends it to the xlsx reader, which
    // reports a format error because the file is not an xlsx package.
    dir.write("b.CSV", "食物名称,用量(g)\n小麦粉,100\n");
    EXPECT_FALSE(read_import_file(dir.path("b.CSV"), &error));
    EXPECT_EQ(error.kind, SheetErrorKind::Format);
    EXPECT_EQ(import_read_failure_text(error), QStringLiteral("导入失败：\n\n") + error.text);
    EXPECT_FALSE(error.text.isEmpty());
    EXPECT_EQ(import_read_failure_text({SheetErrorKind::PermissionDenied, QStringLiteral("x")}),
              QStringLiteral("文件读取失败：\n\n文件可能被其他程序打开，请关闭后重试！"));
}

// Refusal concerns the whole file, unlike the row errors tested below. The message lists only the
// columns that are absent, and names must match exactly, blanks included. The file with a number
// in its header has no data rows either, yet gets the column message, so the columns are checked
// before the data. One row must have both a name and an amount; halves on separate rows don't
// count.
TEST(FormulaImportCheck, RefusesFilesWithoutTheRequiredColumnsOrData) {
    const IngredientTable ingredients = sample_ingredients();
    const QString no_data = QStringLiteral("导入文件中没有有效的食材数据");
    const struct {
        const char* what;
        CellGrid grid;
        QString refusal;
    } cases[] = {
        {"no amount column",
         {{T("食物名称"), T("产出总量(g)")}, {T("小麦粉"), N(1)}},
         QStringLiteral("导入文件缺少必需的列:\n用量(g)\n\n必需列: 食物名称, 用量(g)")},
        {"neither column, names not trimmed",
         {{T(" 食物名称"), T("用量")}, {T("小麦粉"), N(1)}},
         QStringLiteral("导入文件缺少必需的列:\n食物名称, 用量(g)\n\n必需列: 食物名称, 用量(g)")},
        {"a number is no column name",
         {{T("食物名称"), N(1)}},
         QStringLiteral("导入文件缺少必需的列:\n用量(g)\n\n必需列: 食物名称, 用量(g)")},
        {"header only", {header3()}, no_data},
        {"no name at all", {header3(), {M, N(100)}, {M, N(5), N(3)}}, no_data},
        {"no row with both", {header3(), {T("小麦粉"), M}, {M, N(5)}}, no_data},
    };
    for (const auto& c : cases) {
        QString refusal;
        EXPECT_FALSE(check_import_table(CellTable(c.grid), ingredients, &refusal)) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
    }
}

TEST(FormulaImportCheck, ChecksRowsAndReports) {
    const IngredientTable ingredients = sample_ingredients();
    // The 17 data rows end up as 4 lines, 2 names not found and 8 amount errors, and 3 are dropped
    // without a trace: the blank name, the missing name and the missing amount. A new row here
    // changes the counts in the report below.
    CellGrid grid = {header3(),
                     {T(" 小麦粉 "), N(200)},
                     {T("黄油"), T(" 6e1 ")},  // text amounts read as decimals
                     {T("黄油"), T("abc")},
                     {T("白砂糖"), N(-5)},
                     {T("食盐"), T("0")},
                     {T("食盐"), T("inf")},  // not finite: not a number
                     {T("食盐"), T("nan")},
                     {T("食盐"), CellValue::from_bool(true)},
                     {T("黄油"), N(100000.5)},  // above the limit of one line
                     {T("食盐"), T("1e17")},
                     {T("白砂糖"), N(100000)},  // the limit itself is taken
                     {T("   "), T("abc")},      // a blank name is skipped unseen
                     {M, T("abc")},             // no name: dropped
                     {T("小麦粉"), M},          // no amount: dropped
                     {T("小麦粉"), N(40.5)},    // the same ingredient twice
                     {N(12), N(1)},             // a number as name: "12"
                     {T("1.50"), N(1)}};
    QString refusal;
    const auto check = check_import_table(CellTable(grid), ingredients, &refusal);
    ASSERT_TRUE(check) << u8(refusal);
    // Lines keep the order of the file and the trimmed name, and flour stays as two lines instead
    // of being added up to 240.5.
    EXPECT_EQ(line_texts(check->lines),
              (QStringList{QStringLiteral("小麦粉 200.0"), QStringLiteral("黄油 60.0"),
                           QStringLiteral("白砂糖 100000.0"), QStringLiteral("小麦粉 40.5")}));
    // The line copies the whole matched row and computes its nutrients.
    const FormulaLine& butter = check->lines[1];
    EXPECT_EQ(butter.raw, ingredients.record(1));
    EXPECT_EQ(butter.result, calculate_nutrients(ingredients.record(1), 60.0));
    // The output column exists but none of the rows fills it, which gives no weight at all and not
    // zero.
    EXPECT_FALSE(check->output_weight);
    // The number 12 is shown as "12" without a decimal, while the text "1.50" is kept as written.
    // Amount errors have three reasons: not a number, not above zero, or above the limit. With
    // eight entries the list stays under ten and gets no line about further ones.
    EXPECT_EQ(
        import_report_text(*check),
        QStringLiteral("数据校验完成:\n\n✓ 有效数据: 4 条\n✗ 未找到食材: 2 条\n✗ 用量错误: 8 条\n\n"
                       "未找到的食材（前10条）:\n  • 12\n  • 1.50\n\n"
                       "用量错误的数据（前10条）:\n  • 黄油 (用量格式错误)\n  • 白砂糖 (用量必须大于0)\n"
                       "  • 食盐 (用量必须大于0)\n  • 食盐 (用量格式错误)\n  • 食盐 (用量格式错误)\n"
                       "  • 食盐 (用量格式错误)\n  • 黄油 (用量不能超过100000g)\n"
                       "  • 食盐 (用量不能超过100000g)\n\n"));
}

TEST(FormulaImportCheck, ReportsTheFirstTenNamesNotFound) {
    CellGrid grid = {header3()};
    for (int i = 1; i <= 12; ++i)
        grid.push_back({CellValue::from_text(QStringLiteral("未知食材%1").arg(i)), N(10)});
    // A file in which no row matches is still accepted by the check and reported with 0 valid
    // rows. The refusal pointer may be null here because nothing is refused.
    const auto check = check_import_table(CellTable(grid), sample_ingredients(), nullptr);
    ASSERT_TRUE(check);
    QString expected = QStringLiteral(
        "数据校验完成:\n\n✓ 有效数据: 0 条\n✗ 未找到食材: 12 条\n✗ 用量错误: 0 条\n\n"
        "未找到的食材（前10条）:\n");
    // Of 12 names the first 10 are listed, and the closing line counts the other 2. The section
    // for amount errors is left out altogether when there are none.
    for (int i = 1; i <= 10; ++i) expected += QStringLiteral("  • 未知食材%1\n").arg(i);
    expected += QStringLiteral("  ... 及其他 2 条\n\n");
    const QString report = import_report_text(*check);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(import_no_valid_data_text(report), expected + QStringLiteral("没有有效数据可导入！"));
    EXPECT_EQ(import_confirm_text(report), expected + QStringLiteral("是否继续导入有效数据？"));
}

// The output weight is the first usable value in the column, taken only from rows that became
// lines: 300 wins over a later 999, and a zero counts as a value, so the 200 after it is ignored.
// Negative numbers and unreadable text are passed over. The 100 and 101 in the last case sit on an
// unknown name and a bad amount, so the total of 350.0 is used.
TEST(FormulaImportCheck, OutputWeightRules) {
    const struct {
        const char* what;
        std::vector<CellRow> rows;  // after the header
        std::optional<double> output;
        const char* output_text;  // of the totals
        const char* warning;
    } cases[] = {
        {"no column", {}, std::nullopt, "350.0", ""},
        {"empty cells", {{T("小麦粉"), N(300)}, {T("黄油"), N(50)}}, std::nullopt, "350.0", ""},
        {"kept", {{T("小麦粉"), N(300), N(300)}, {T("黄油"), N(50), N(999)}}, 300.0, "300.0", ""},
        {"above the input",
         {{T("小麦粉"), N(300), N(400)}, {T("黄油"), N(50)}},
         400.0,
         "350.0",
         "产出总量 (400.0g) 大于投料总量 (350.0g)，已自动调整为投料总量"},
        {"zero is taken", {{T("小麦粉"), N(300), N(0)}, {T("黄油"), N(50), N(200)}}, 0.0, "0.0", ""},
        {"negative and text skipped",
         {{T("小麦粉"), N(300), N(-1)}, {T("黄油"), N(50), T("abc")}, {T("白砂糖"), N(1e-9), T(" 2.5e2 ")}},
         250.0,
         "250.0",
         ""},
        {"only from usable rows",
         {{T("未知"), N(5), N(100)},
          {T("黄油"), T("abc"), N(101)},
          {T("小麦粉"), N(300)},
          {T("黄油"), N(50)}},
         std::nullopt,
         "350.0",
         ""},
    };
    for (const auto& c : cases) {
        // The label is turned into a std::string because comparing two char pointers with == would
        // compare addresses, not text.
        CellGrid grid = {std::string(c.what) == "no column" ? CellRow{T("食物名称"), T("用量(g)")}
                                                            : header3()};
        std::vector<CellRow> rows = c.rows;
        // Only the first case has no rows of its own; it gets the usual 300 + 50, so its expected
        // total is 350.0 as well.
        if (rows.empty()) rows = {{T("小麦粉"), N(300)}, {T("黄油"), N(50)}};
        grid.insert(grid.end(), rows.begin(), rows.end());
        const auto check = check_import_table(CellTable(grid), sample_ingredients(), nullptr);
        ASSERT_TRUE(check) << c.what;
        // The check keeps the weight as found in the file, even 400 for an input of 350. Lowering
        // it to 350.0 and wording the warning is left to import_totals, so both are compared
        // separately.
        EXPECT_EQ(check->output_weight, c.output) << c.what;
        const ImportTotals totals = import_totals(*check);
        EXPECT_EQ(u8(number_text(totals.output_weight)), c.output_text) << c.what;
        EXPECT_EQ(u8(totals.adjusted_warning.value_or(QString())), c.warning) << c.what;
    }
}

TEST(FormulaImportName, ChecksTheEditedFormulaAndTheNewName) {
    // The formula being edited has to have a valid name before an import may go on. A full-width
    // digit such as １ counts as a leading digit too, and a valid name gives no message.
    EXPECT_EQ(
        check_edited_name_for_import(QStringLiteral("配方?1")),
        QStringLiteral("当前正在编辑的配方名称 '配方?1' 包含特殊字符！\n\n请先修正配方名称后再进行导入。\n"
                       "不允许的字符: < > : \" / \\ | ? *"));
    EXPECT_EQ(
        check_edited_name_for_import(QStringLiteral("１号")),
        QStringLiteral("当前正在编辑的配方名称 '１号' 不能以数字开头！\n\n请先修正配方名称后再进行导入。"));
    EXPECT_EQ(check_edited_name_for_import(QStringLiteral("配方A")), std::nullopt);

    // The first formula has only a creation time, which the message then shows as its update time.
    // The second has neither ingredients nor times and yields a count of 0 and 未知.
    const FormulaStore store = FormulaStore::from_json(parse_json(
        R"({"配方A": {"ingredients": [{}, {}], "created_time": "2025-01-01 08:00:00"}, "配方B": {}})"));
    const struct {
        // No answer at all is treated like a blank one: both cancel the import with the same
        // warning. An answer is trimmed before the lookup, so " 配方A " still collides with the
        // stored name.
        std::optional<QString> answer;
        std::string expected;
    } cases[] = {
        {std::nullopt, "warning 警告: 配方名称不能为空，导入已取消"},
        {QStringLiteral(" \u3000"), "warning 警告: 配方名称不能为空，导入已取消"},
        {QStringLiteral("a|b"), "error 错误: 配方名称不能包含特殊字符: / \\ : * ? \" < > |"},
        {QStringLiteral("9号"), "error 错误: 配方名称不能以数字开头，请使用字母或中文开头"},
        {QStringLiteral(" 配方A "),
         "error 错误: 导入失败：配方 '配方A' 已存在于系统中！\n\n现有配方信息：\n  • 食材数量：2 种\n"
         "  • 更新时间：2025-01-01 08:00:00\n\n为保证数据一致性，不允许覆盖或重复导入。\n"
         "请使用其他名称保存或先删除现有配方。"},
        {QStringLiteral("配方B"),
         "error 错误: 导入失败：配方 '配方B' 已存在于系统中！\n\n现有配方信息：\n  • 食材数量：0 种\n"
         "  • "
         "更新时间：未知\n\n为保证数据一致性，不允许覆盖或重复导入。\n请使用其他名称保存或先删除现有配方。"},
        {QStringLiteral(" 导入配方 "), "none"},
    };
    for (const auto& c : cases) {
        QString name;
        EXPECT_EQ(notice_text(check_import_name(c.answer, store, &name)), c.expected);
        if (c.expected == "none") {
            // The trimmed name is handed back through the pointer; it is compared only when the
            // answer was accepted.
            EXPECT_EQ(name, QStringLiteral("导入配方"));
        }
    }
}

TEST(FormulaImportName, SuccessText) {
    const QString base = QStringLiteral(
        "配方 '新配方' 导入成功！\n\n导入信息：\n  • 导入食材：2 种\n"
        "  • 投料总量：350.0g\n  • 产出总量：300.0g");
    // The weights arrive as finished texts and only get their unit added. The flag appends one
    // paragraph about the formula that was saved beforehand and changes nothing else.
    EXPECT_EQ(import_success_text(QStringLiteral("新配方"), 2, QStringLiteral("350.0"),
                                  QStringLiteral("300.0"), false),
              base);
    EXPECT_EQ(import_success_text(QStringLiteral("新配方"), 2, QStringLiteral("350.0"),
                                  QStringLiteral("300.0"), true),
              base + QStringLiteral("\n\n💾 已自动保存您之前编辑的配方"));
}
