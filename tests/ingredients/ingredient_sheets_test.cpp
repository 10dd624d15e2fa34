/*
 * Checks the way of ingredient data from a sheet into the table and back out to files. Grids are
 * built in memory, read_import_header() finds the columns, and an importer sorts the rows into
 * records, content refusals and duplicates. The records are then applied to a table as one change,
 * while the refusals go into a failure workbook that is read back and compared as text. The later
 * tests cover the result messages, the name of the failure file, the template, and the export as
 * CSV and xlsx. Helpers build a row that passes and then spoil single cells, so a refusal can be
 * traced to the cell that was changed.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "common/clock.h"
#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_importer.h"
#include "ingredients/ingredient_sheets.h"

using namespace heheng;

namespace {

CellRow header_row() {
    CellRow r;
    for (const QString& c : COLUMNS()) r.push_back(CellValue::from_text(c));
    return r;
}

// A sheet with the eleven COLUMNS as header and the given rows.
CellGrid sheet(const std::vector<CellRow>& rows) {
    // The header is row 0 and the given rows follow unpadded, so tests can pass empty or short
    // rows to see how the importer treats them.
    CellGrid g{header_row()};
    g.insert(g.end(), rows.begin(), rows.end());
    return g;
}

// A plausible row: name, origin, source, category, then seven nutrients.
CellRow good(const char* name) {
    // The numbers keep clear of both value rules: protein 1, fat 2 and carbohydrate 10 add up to
    // 13, far below 100, and the saturated fat of 1 does not exceed the fat of 2. A test that
    // changes one cell therefore meets only the rule it is after.
    return {T(name), T("中国"), T("测试"), T("水果"), N(200), N(1), N(2), N(1), N(10), N(5), N(3)};
}

// Takes the row by value, so calls can be nested to change several cells without touching the row
// passed in. The column is an index into COLUMNS and is not range-checked; it must lie within the
// row.
CellRow with(CellRow row, int column, const CellValue& value) {
    row[static_cast<size_t>(column)] = value;
    return row;
}

// The existing table: one food "小麦粉" and one record without a name.
IngredientTable existing_table() {
    // The nameless record is there on purpose: in the test for duplicates its missing name counts
    // as the text "nan".
    IngredientTable t = IngredientTable::empty_with_columns();
    std::vector<Field> r(11);
    r[0] = QStringLiteral("小麦粉");
    t.rows.push_back(r);
    t.rows.push_back(std::vector<Field>(11));
    return t;
}

// Handles the rows in a single process() call and then takes the outcome. Without a table given,
// names are tested against existing_table().
ImportOutcome import_rows(const std::vector<CellRow>& rows, const IngredientTable& table = existing_table()) {
    const CellGrid g = sheet(rows);
    IngredientImporter importer(g, read_import_header(g), table);
    importer.process(importer.row_count());
    return importer.take_outcome();
}

// Keeps two cases apart: "<absent>" means that the record lacks the column, while a column that is
// there without a value gives "nan". A record index out of range throws because of at().
QString stored(const ImportOutcome& o, size_t record, int column) {
    const Field* f = o.records.at(record).find(COLUMNS()[column]);
    return f ? field_text(*f) : QStringLiteral("<absent>");
}

TEST(IngredientImportHeader, FindsColumnsAnywhereAndNamesMissingAndExtraOnes) {
    CellRow h = header_row();
    // Reversing puts the name at index 10 and the sodium at 0. The insertion at 3 moves the name
    // to 11, the one at 1 moves it to 12, and the sodium stays where it was. The second name
    // column, appended at 13, must not take the place of the first.
    std::reverse(h.begin(), h.end());
    h.insert(h.begin() + 3, T("备注"));
    h.insert(h.begin() + 1, M);  // an empty header cell names no column
    h.push_back(T("食物名称"));  // a second column of that name is an extra one
    ImportHeader header = read_import_header({h});
    EXPECT_TRUE(header.missing.isEmpty());
    EXPECT_EQ(header.extra, (QStringList{QStringLiteral("备注"), QStringLiteral("食物名称")}));
    EXPECT_TRUE(header.failure.isEmpty());
    EXPECT_EQ(header.column_of[0], 12);
    EXPECT_EQ(header.column_of[10], 0);

    CellRow lacking = header_row();
    // Taking out the last column leaves ten cells, so the number appended below becomes the
    // eleventh, cell K1, which is the one the failure text names.
    lacking.erase(lacking.begin() + 10);  // 钠(mg)
    lacking[5] = T("蛋白质(G)");          // letter case counts
    lacking.push_back(N(12));             // not a text
    header = read_import_header({lacking});
    EXPECT_EQ(header.missing, (QStringList{QStringLiteral("蛋白质(g)"), QStringLiteral("钠(mg)")}));
    EXPECT_EQ(missing_columns_text(header.missing),
              QStringLiteral("导入文件缺少以下必需字段：\n蛋白质(g), 钠(mg)"));
    EXPECT_EQ(header.failure, QStringLiteral("表头单元格 K1 不是文本：12"));
    EXPECT_EQ(extra_columns_text({QStringLiteral("备注"), QStringLiteral("产地2")}),
              QStringLiteral("导入文件包含以下额外字段：\n备注, 产地2\n\n是否继续导入？"));

    // A grid without a header row is treated as one that lacks every required column.
    EXPECT_EQ(read_import_header({}).missing, COLUMNS());
}

TEST(IngredientImport, TestsEachRowInOrderAndReportsTheFirstFailure) {
    // The three ways a row can end. For Valid the reason in the table of cases is not compared.
    enum Outcome { Valid, Content, Duplicate };
    struct Case {
        const char* what;
        CellRow row;
        Outcome outcome;
        const char* reason;
    };
    // Protein 60, fat 30 and carbohydrate 20 give 110, and the sodium of 3 mg adds round(0.003) =
    // 0. The row breaks the limit of 100 but has its texts in order, so it shows which tests come
    // before the sum.
    const CellRow sum_row = with(with(with(good("甜饼"), 5, N(60)), 6, N(30)), 8, N(20));
    // The pairs of faults in one row fix the order of the tests: the blank texts first, name
    // before origin, then the duplicate name, and only after that truth values and the value
    // rules. Changing that order would change which reason the user sees. In the full-width case
    // the digits are read as 50.5 and 50, and with the carbohydrate of 10 they make 110.5.
    const Case cases[] = {
        {"plausible numbers", good("苹果"), Valid, ""},
        {"empty name cell", with(good("x"), 0, M), Content, "食物名称为空"},
        {"name NA reads as missing", with(good("x"), 0, T("NA")), Content, "食物名称为空"},
        {"name of blanks", with(good("x"), 0, T(" \t　")), Content, "食物名称为空"},
        {"empty origin", with(good("x"), 1, M), Content, "食物产地为空"},
        {"origin null", with(good("x"), 1, T("null")), Content, "食物产地为空"},
        {"blank source", with(good("x"), 2, T("  ")), Content, "数据来源为空"},
        {"missing category", with(good("x"), 3, T("N/A")), Content, "食物分类为空"},
        {"name before origin", with(with(good("x"), 0, M), 1, M), Content, "食物名称为空"},
        {"existing name, trimmed", good(" 小麦粉 "), Duplicate, "食材名称 [小麦粉] 已存在于数据库中"},
        {"blank test before duplicate", with(good("小麦粉"), 3, M), Content, "食物分类为空"},
        {"duplicate before value check", with(sum_row, 0, T("小麦粉")), Duplicate,
         "食材名称 [小麦粉] 已存在于数据库中"},
        {"a missing name in the table counts as nan", good(" nan "), Duplicate,
         "食材名称 [nan] 已存在于数据库中"},
        {"sum rule", sum_row, Content,
         "食材 [甜饼] 验证失败：\n蛋白质(60.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(0) = "
         "110.0，已超过100g限值！"},
        {"check names the trimmed name", with(sum_row, 0, T(" 甜饼\t")), Content,
         "食材 [甜饼] 验证失败：\n蛋白质(60.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(0) = "
         "110.0，已超过100g限值！"},
        {"protein text that does not read", with(good("饼"), 5, T("abc")), Content,
         "食材 [饼] 数值格式错误：无法将文本 'abc' 读作数字"},
        {"protein text with blanks reads", with(good("饼"), 5, T(" 12 ")), Valid, ""},
        {"saturated fat above fat", with(good("油"), 7, N(2.5)), Content,
         "食材 [油] 验证失败：\n饱和脂肪(2.5g) 不能大于脂肪(2.0g)！"},
        {"empty sodium passes", with(good("盐"), 10, M), Valid, ""},
        {"energy text is not examined", with(good("糖"), 4, T("约1500千焦")), Valid, ""},
        {"number as name", with(good("x"), 0, N(123)), Valid, ""},
        {"truth value in a nutrient column", with(good("饼"), 10, B(true)), Content,
         "钠(mg)为逻辑值 TRUE，应为数字"},
        {"truth value in the energy column", with(good("饼"), 4, B(false)), Content,
         "能量(kJ)为逻辑值 FALSE，应为数字"},
        {"the first truth value in column order", with(with(good("饼"), 9, B(true)), 5, B(false)), Content,
         "蛋白质(g)为逻辑值 FALSE，应为数字"},
        {"duplicate before truth value", with(good("小麦粉"), 6, B(true)), Duplicate,
         "食材名称 [小麦粉] 已存在于数据库中"},
        {"truth value in a text column is a text", with(good("饼"), 2, B(true)), Valid, ""},
        {"full-width digits read", with(with(good("饼"), 5, T("５０．５")), 6, T("５０")), Content,
         "食材 [饼] 验证失败：\n蛋白质(50.5g) + 脂肪(50.0g) + 碳水化合物(10.0g) + round(钠/1000,0)(0) = "
         "110.5，已超过100g限值！"},
        {"digits of another script", with(good("饼"), 5, T("\u0661\u0662")), Content,
         "食材 [饼] 数值格式错误：文本 '\u0661\u0662' 含有计算无法识别的字符，请使用半角数字 0-9 和小数点"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportOutcome o = import_rows({c.row});
        // One row must end in exactly one group. Since the total is 1, finding it in the expected
        // group below also shows that the other two are empty.
        ASSERT_EQ(o.records.size() + o.content_refusals.size() + o.duplicates.size(), 1u);
        if (c.outcome == Valid) {
            EXPECT_EQ(o.records.size(), 1u);
            continue;
        }
        const auto& group = c.outcome == Content ? o.content_refusals : o.duplicates;
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(u8(group[0].reason), c.reason);
    }
}

TEST(IngredientImport, StoresValuesAsReadAndKeepsSheetOrderWithoutComparingRowsOfTheSheet) {
    const ImportOutcome o = import_rows({
        with(good(" 苹果 "), 10, M),
        with(good("x"), 1, M),
        with(good("苹果"), 4, T("约1500千焦")),
        good("小麦粉"),
        with(good("苹果"), 1, T(" 山东 ")),
        {},  // an empty row is skipped
        {M, M, M},
        // Nutrient texts are stored in the plain form the calculation reads.
        with(with(with(good("豆"), 4, T("１５００")), 5, T(" １２．５ ")), 3, T("豆类１")),
        with(with(good("y"), 2, M), 5, T("３")),
    });
    // Nine rows went in: four are stored, two refused, one is a duplicate, and the two blank ones
    // leave no trace. The name 苹果 is stored three times, because names are compared with the table
    // and not with each other.
    ASSERT_EQ(o.records.size(), 4u);
    // The full-width digit stays in the category, which is a text column, while the energy below
    // it turns from １５００ into 1500. In the protein the digits change but the blanks around them
    // remain.
    EXPECT_EQ(stored(o, 3, 3), QStringLiteral("豆类１"));
    EXPECT_EQ(stored(o, 3, 4), QStringLiteral("1500"));
    EXPECT_EQ(stored(o, 3, 5), QStringLiteral(" 12.5 "));
    // A refused row keeps its values as read.
    ASSERT_EQ(o.content_refusals.size(), 2u);
    // The refused row still holds its full-width digit, so the failure workbook can give back what
    // the sheet said and not the converted form.
    EXPECT_EQ(o.content_refusals[1].values[5], T("３"));
    EXPECT_EQ(stored(o, 0, 0), QStringLiteral(" 苹果 "));
    EXPECT_EQ(stored(o, 0, 10), QStringLiteral("nan"));  // missing
    // The missing sodium is an entry whose field has no value. The pointer from find() is
    // therefore valid, and it is the field behind it that tests false.
    EXPECT_FALSE(*o.records[0].find(COLUMNS()[10]));
    EXPECT_EQ(stored(o, 1, 0), QStringLiteral("苹果"));
    EXPECT_EQ(stored(o, 1, 4), QStringLiteral("约1500千焦"));
    EXPECT_EQ(stored(o, 2, 1), QStringLiteral(" 山东 "));
    EXPECT_EQ(o.duplicates.size(), 1u);
    // A missing value still takes up an entry, so the record has all eleven columns, including the
    // empty sodium.
    EXPECT_EQ(o.records[0].entries().size(), 11u);
}

TEST(IngredientImport, WholeNumbersGetADecimalOnlyInColumnsWithFractionsOrEmptyCells) {
    // Columns: 能量 whole only; 蛋白质 with a fraction; 脂肪 with an empty cell
    // in a refused row; 饱和脂肪 with "NA"; 碳水化合物 whole but with a text;
    // 钠 whole only, but an all-empty row between the rows.
    const ImportOutcome o = import_rows({
        {T("甲"), T("中国"), T("测试"), T("水果"), N(12), N(12), N(12), N(2), N(12), N(0.35), N(-0.0)},
        {T("乙"), T("中国"), T("测试"), T("水果"), N(1e16), N(12.5), N(3), T("NA"), T(" 5 "), N(1e-05),
         N(400)},
        {},
        {M, T("中国"), T("测试"), T("水果"), N(7), N(1), M, N(0), N(3), N(0.25), N(100)},
    });
    ASSERT_EQ(o.records.size(), 2u);
    // The format is settled for a column as a whole. Protein 12 becomes "12.0" because another row
    // has 12.5, and fat 12 because a cell is empty, though in a row that is itself refused.
    // Carbohydrate 12 stays "12", as a text beside it does not count as a fraction, and the energy
    // has whole numbers only.
    const QStringList first = {QStringLiteral("12"),  QStringLiteral("12.0"), QStringLiteral("12.0"),
                               QStringLiteral("2.0"), QStringLiteral("12"),   QStringLiteral("0.35"),
                               QStringLiteral("0")};
    const QStringList second = {QStringLiteral("1e+16"), QStringLiteral("12.5"), QStringLiteral("3.0"),
                                QStringLiteral("nan"),   QStringLiteral(" 5 "),  QStringLiteral("1e-05"),
                                QStringLiteral("400")};
    // The seven nutrients begin at index 4 of COLUMNS, after name, origin, source and category.
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(u8(COLUMNS()[4 + k]));
        EXPECT_EQ(stored(o, 0, 4 + k), first[k]);
        EXPECT_EQ(stored(o, 1, 4 + k), second[k]);
    }

    struct Case {
        double value;
        bool decimal_column;
        const char* text;
    };
    // The flag matters for whole numbers only: 12 gains ".0" while 0.35 stays as it is. Negative
    // zero loses its sign, and 1e16 turns to an exponent where 123456789012345 is still written
    // out. The sum of 0.1 and 0.2 keeps the digits needed to read back the same double.
    const Case cases[] = {{12, false, "12"},
                          {12, true, "12.0"},
                          {12.5, false, "12.5"},
                          {0.35, true, "0.35"},
                          {-3, false, "-3"},
                          {-0.0, false, "0"},
                          {123456789012345, false, "123456789012345"},
                          {1e16, false, "1e+16"},
                          {2.5e-7, false, "2.5e-07"},
                          {0.1 + 0.2, false, "0.30000000000000004"}};
    for (const Case& c : cases)
        EXPECT_EQ(u8(import_number_text(c.value, c.decimal_column)), c.text)
            << c.value << " " << c.decimal_column;
}

TEST(IngredientImport, NumberNamesUseTheStoredTextForTheTests) {
    IngredientTable table = IngredientTable::empty_with_columns();
    table.append(FieldMap({{COLUMNS()[0], QStringLiteral("123")}}));
    table.append(FieldMap({{COLUMNS()[0], QStringLiteral("8.0")}}));
    // A whole-number name column: 123 is "123", a duplicate.
    ImportOutcome o = import_rows({with(good("x"), 0, N(123)), with(good("x"), 0, N(8))}, table);
    // The number 8 is stored as "8" and so does not match "8.0" in the table. Names are compared
    // as texts, not as numbers.
    EXPECT_EQ(o.duplicates.size(), 1u);
    EXPECT_EQ(stored(o, 0, 0), QStringLiteral("8"));
    // A name column with a fraction: 8 is "8.0", a duplicate too.
    o = import_rows({with(good("x"), 0, N(8)), with(good("x"), 0, N(8.5))}, table);
    // The 8.5 in the other row turns the same cell into "8.0", which now does match. Whether a
    // numeric name is a duplicate can thus depend on the rest of its column.
    ASSERT_EQ(o.duplicates.size(), 1u);
    EXPECT_EQ(o.duplicates[0].reason, QStringLiteral("食材名称 [8.0] 已存在于数据库中"));
    EXPECT_EQ(stored(o, 0, 0), QStringLiteral("8.5"));
}

TEST(IngredientImport, ProcessesInChunksWithTheSameOutcome) {
    std::vector<CellRow> rows;
    // The indices 0, 5, 10, 15 and 20 carry the existing name, which makes five duplicates and
    // leaves 18 records. Those 18 share one name and are still accepted.
    for (int i = 0; i < 23; ++i) rows.push_back(good(i % 5 == 0 ? "小麦粉" : "新"));
    const CellGrid g = sheet(rows);
    const ImportHeader h = read_import_header(g);
    IngredientImporter importer(g, h, existing_table());
    EXPECT_EQ(importer.row_count(), 23);
    int chunks = 0;
    // The 23 rows take calls of 10, 10 and 3, so the last call is asked for more rows than are
    // left and must stop at the end. The outcome is taken only once the importer has finished.
    while (!importer.finished()) {
        importer.process(10);
        ++chunks;
    }
    EXPECT_EQ(chunks, 3);
    EXPECT_EQ(importer.rows_done(), 23);
    const ImportOutcome outcome = importer.take_outcome();
    EXPECT_EQ(outcome.records.size(), 18u);
    EXPECT_EQ(outcome.duplicates.size(), 5u);
}

TEST(IngredientImport, AppendsToTheTableAddingColumnsItLacks) {
    // No columns also means no names, so neither row can be a duplicate. Applying the import then
    // has to supply the columns before the rows can be stored.
    IngredientTable table;  // cleared: no columns at all
    const ImportOutcome o = import_rows({good("苹果"), good("梨")}, table);
    std::vector<IngredientLogEntry> log;
    IngredientChange::import(o.records).apply(&table, &log);
    // This import adds nothing to the log passed to apply().
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(table.columns, COLUMNS());
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.text(1, COLUMNS()[0]), QStringLiteral("梨"));
    EXPECT_EQ(table.text(1, COLUMNS()[10]), QStringLiteral("3"));
}

TEST(IngredientImport, FailureWorkbookListsContentRefusalsFirstWithValuesAsRead) {
    // The duplicate stands first in the sheet on purpose. In the workbook it must come last, after
    // the three content refusals in their sheet order, and the stored 苹果 must not appear.
    const ImportOutcome o = import_rows({
        good("小麦粉"),
        with(with(good("x"), 1, M), 4, T("约200")),
        good("苹果"),
        with(with(good("饼"), 5, N(60.5)), 6, N(40)),
        with(good("y"), 0, T("NA")),
    });
    SheetError error;
    // The workbook is turned into bytes and read back, so the comparison covers what a reader of
    // the finished file gets and not just the grid it was built from.
    const auto bytes = xlsx_bytes(import_failure_workbook(o), &error);
    ASSERT_TRUE(bytes) << u8(error.text);
    EXPECT_EQ(sheet_names(*bytes), QStringList{QStringLiteral("Sheet1")});
    const auto read = read_xlsx_sheet(*bytes, 0, &error);
    ASSERT_TRUE(read);
    // In the dump, quotes mark text cells, bare numbers mark number cells and a dash marks a
    // missing one. The energy "约200" thus stays a text while 200.0 stays a number. The row 饼 is
    // refused because 60.5 + 40 + 10 makes 110.5.
    EXPECT_EQ(
        u8(grid_dump(read->rows)),
        u8(lines({
            QStringLiteral("\"食物名称\" | \"食物产地\" | \"数据来源\" | \"食物分类\" | \"能量(kJ)\" | "
                           "\"蛋白质(g)\" | \"脂肪(g)\" | \"饱和脂肪(g)\" | \"碳水化合物(g)\" | \"糖(g)\" | "
                           "\"钠(mg)\" | \"未导入原因\""),
            QStringLiteral(
                "\"x\" | - | \"测试\" | \"水果\" | \"约200\" | 1.0 | 2.0 | 1.0 | 10.0 | 5.0 | 3.0 | "
                "\"食物产地为空\""),
            QStringLiteral(
                "\"饼\" | \"中国\" | \"测试\" | \"水果\" | 200.0 | 60.5 | 40.0 | 1.0 | 10.0 | 5.0 | "
                "3.0 | \"食材 [饼] 验证失败：\\n蛋白质(60.5g) + 脂肪(40.0g) + 碳水化合物(10.0g) + "
                "round(钠/1000,0)(0) = 110.5，已超过100g限值！\""),
            QStringLiteral(
                "- | \"中国\" | \"测试\" | \"水果\" | 200.0 | 1.0 | 2.0 | 1.0 | 10.0 | 5.0 | 3.0 | "
                "\"食物名称为空\""),
            QStringLiteral("\"小麦粉\" | \"中国\" | \"测试\" | \"水果\" | 200.0 | 1.0 | 2.0 | 1.0 | 10.0 | "
                           "5.0 | 3.0 | \"食材名称 [小麦粉] 已存在于数据库中\""),
        })));
}

// A sheet may carry the label columns (any of them, anywhere): their cells
// are imported, the allergen cells checked and stored in their plain form,
// and the refused rows keep them in the failure workbook.
TEST(IngredientImport, TheLabelColumnsAreOptionalAndTheirAllergenCellsAreChecked) {
    // The composition goes in at index 2 and the allergens at the end, so the standard columns
    // after the second are shifted by one. Values must be found through the header and not by a
    // fixed position.
    CellRow header = header_row();
    header.insert(header.begin() + 2, T("配料组成"));
    header.push_back(T("致敏物质"));
    // Inserts and appends at the same places as the header above. The two must be changed
    // together, or the cells would fall under the wrong columns.
    auto row = [](const char* name, const CellValue& composition, const CellValue& allergens) {
        CellRow r = good(name);
        r.insert(r.begin() + 2, composition);
        r.push_back(allergens);
        return r;
    };
    CellGrid g{header};
    g.push_back(row("曲奇", T(" 小麦粉、黄油 "), T("乳、 蛋类")));
    g.push_back(row("苏打饼", M, T(" ")));
    g.push_back(row("蛋糕", T("鸡蛋"), T("鸡蛋")));
    g.push_back(row("小麦粉", M, T("麸质谷物")));
    const ImportHeader h = read_import_header(g);
    EXPECT_TRUE(h.missing.isEmpty());
    // Label columns are known ones, so they do not count as extra and would not lead to the
    // question about extra fields.
    EXPECT_TRUE(h.extra.isEmpty());
    IngredientImporter importer(g, h, existing_table());
    importer.process(importer.row_count());
    const ImportOutcome o = importer.take_outcome();
    // The order is a fixed one, allergens before composition, although the sheet has them the
    // other way round.
    EXPECT_EQ(o.label_columns, (QStringList{ALLERGEN_COLUMN(), COMPOSITION_COLUMN()}));
    ASSERT_EQ(o.records.size(), 2u);
    auto label = [&](size_t record, const QString& column) {
        const Field* f = o.records[record].find(column);
        return f ? field_text(*f) : QStringLiteral("<absent>");
    };
    // The stored text follows the order of the categories listed in the refusal message below,
    // where 蛋类 stands before 乳, and the blank after the separator is gone. The composition is free
    // text and keeps its blanks.
    EXPECT_EQ(label(0, ALLERGEN_COLUMN()), QStringLiteral("蛋类、乳"));
    EXPECT_EQ(label(0, COMPOSITION_COLUMN()), QStringLiteral(" 小麦粉、黄油 "));
    // The sheet has no such column, so the record has no entry for it. An empty or blank cell in a
    // column that is there gives an entry without a value instead, which reads as "nan".
    EXPECT_EQ(label(0, MAY_CONTAIN_COLUMN()), QStringLiteral("<absent>"));
    EXPECT_EQ(label(1, ALLERGEN_COLUMN()), QStringLiteral("nan"));
    EXPECT_EQ(label(1, COMPOSITION_COLUMN()), QStringLiteral("nan"));
    EXPECT_EQ(stored(o, 0, 4), QStringLiteral("200"));

    SheetError error;
    const auto bytes = xlsx_bytes(import_failure_workbook(o), &error);
    ASSERT_TRUE(bytes) << u8(error.text);
    const auto read = read_xlsx_sheet(*bytes, 0, &error);
    ASSERT_TRUE(read);
    // The label columns follow the eleven standard ones whatever their place in the sheet, and the
    // reason comes last. 蛋糕 is refused since 鸡蛋 is not one of the categories; 小麦粉 follows it as a
    // duplicate.
    EXPECT_EQ(
        u8(grid_dump(read->rows)),
        u8(lines(
            {grid_dump({header_row()}) + QStringLiteral(" | \"致敏物质\" | \"配料组成\" | \"未导入原因\""),
             QStringLiteral("\"蛋糕\" | \"中国\" | \"测试\" | \"水果\" | 200.0 | 1.0 | 2.0 | 1.0 | "
                            "10.0 | 5.0 | 3.0 | \"鸡蛋\" | \"鸡蛋\" | \"食材 [蛋糕] 验证失败：\\n"
                            "致敏物质中的“鸡蛋”不是致敏物质类别，只能填写：麸质谷物、甲壳类、鱼类、蛋类、"
                            "花生、大豆、乳、坚果，或“无”！\""),
             QStringLiteral(
                 "\"小麦粉\" | \"中国\" | \"测试\" | \"水果\" | 200.0 | 1.0 | 2.0 | 1.0 | "
                 "10.0 | 5.0 | 3.0 | \"麸质谷物\" | - | \"食材名称 [小麦粉] 已存在于数据库中\"")})));

    // The table gains the columns that a stored row records, and exports them.
    IngredientTable table = existing_table();
    std::vector<IngredientLogEntry> log;
    IngredientChange::import(o.records).apply(&table, &log);
    EXPECT_EQ(table.columns, (COLUMNS() + QStringList{ALLERGEN_COLUMN(), COMPOSITION_COLUMN()}));
    // Row 0 is the header and rows 1 and 2 are the two records that were there before, so the
    // imported ones are found at 3 and 4. From index 11 on come the two label columns, and a
    // missing value is exported as an empty text.
    const std::vector<QStringList> exported = ingredient_export_rows(table);
    EXPECT_EQ(exported.front(), table.columns);
    EXPECT_EQ(exported.at(3).mid(11),
              (QStringList{QStringLiteral("蛋类、乳"), QStringLiteral(" 小麦粉、黄油 ")}));
    EXPECT_EQ(exported.at(4).mid(11), (QStringList{QString(), QString()}));
}

TEST(IngredientImport, ResultTexts) {
    ImportOutcome o;
    // Only the sizes of the groups enter the text, so default entries will do.
    o.records.resize(3);
    o.duplicates.resize(2);
    EXPECT_EQ(import_result_text(o, QStringLiteral("/d/导入失败.xlsx")),
              QStringLiteral("导入完成！\n成功导入：3 条\n导入失败：2 条\n\n（其中 2 条因食材名称已存在）\n\n"
                             "失败数据已导出至：\n/d/导入失败.xlsx"));
    // With one content refusal beside the two duplicates the failures add up to 3, and each kind
    // gets its own line. A kind with no entries has no line, as the texts before and after show.
    o.content_refusals.resize(1);
    o.records.clear();
    EXPECT_EQ(import_result_text(o, QStringLiteral("p")),
              QStringLiteral("导入完成！\n成功导入：0 条\n导入失败：3 条\n\n（其中 2 条因食材名称已存在）\n"
                             "（其中 1 条因数据验证失败）\n\n失败数据已导出至：\np"));
    o.duplicates.clear();
    EXPECT_EQ(import_result_text(o, QStringLiteral("p")),
              QStringLiteral("导入完成！\n成功导入：0 条\n导入失败：1 条\n\n（其中 1 条因数据验证失败）\n\n"
                             "失败数据已导出至：\np"));
    EXPECT_EQ(import_success_text(0), QStringLiteral("食材数据已导入！\n共导入 0 条记录"));
}

TEST(IngredientImport, FailureFileNameHasTheTimeAndNeverReplacesAnEarlierOne) {
    // The file name is built from the current time, so the clock is fixed to make the name
    // predictable.
    set_fixed_now(QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15)));
    QTemporaryDir dir;
    const QString docs = dir.filePath(QStringLiteral("Documents"));
    SheetError error;
    const QString first = import_failure_file_path(docs, &error);
    EXPECT_EQ(first, docs + QStringLiteral("/导入失败/导入失败_20250301_093015.xlsx"));
    // What is written does not matter here. The name only has to be taken, so that the next call
    // must evade it with the ending "_1".
    ASSERT_TRUE(write_sheet_file(first, "x", &error));
    EXPECT_EQ(import_failure_file_path(docs, &error),
              docs + QStringLiteral("/导入失败/导入失败_20250301_093015_1.xlsx"));
    // The fixed time is shared state that outlasts this test, so it is lifted again for those that
    // run later.
    set_fixed_now(std::nullopt);
}

TEST(IngredientTemplate, HoldsTheElevenColumnsAndTheLabelColumnsInRowOne) {
    SheetError error;
    const auto bytes = xlsx_bytes(ingredient_template_workbook(), &error);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(sheet_names(*bytes), QStringList{QStringLiteral("Sheet1")});
    const auto read = read_xlsx_sheet(*bytes, 0, &error);
    ASSERT_TRUE(read);
    CellRow header = header_row();
    // The titles are spelled out and not taken from the column constants, so a changed constant
    // would be noticed here. Comparing with a grid of one row also shows that the template has no
    // rows below its header.
    for (const char* c : {"致敏物质", "可能含有致敏物质", "配料组成"}) header.push_back(T(c));
    EXPECT_EQ(grid_dump(read->rows), grid_dump({header}));
}

IngredientTable export_table() {
    IngredientTable t;
    t.columns = COLUMNS();
    t.columns << QStringLiteral("备注");
    // This row has a comma and quotes to be escaped, a missing fat field and an empty sugar text.
    // The next one adds line breaks of three kinds, outer blanks, and texts such as "1e3" and
    // "nan?" that must come through unchanged.
    t.rows.push_back({QStringLiteral("小麦粉"), QStringLiteral("中国"), QStringLiteral("示例,数据"),
                      QStringLiteral("谷物"), QStringLiteral("1500"), QStringLiteral("12.0"), Field(),
                      QStringLiteral("0.3"), QStringLiteral("71.5"), QString(), QStringLiteral("3"),
                      QStringLiteral("说\"明\"")});
    t.rows.push_back({QStringLiteral("多行\r\n名称"), QStringLiteral("a\nb"), QStringLiteral("c\rd"),
                      QStringLiteral(" 空 格 "), QStringLiteral("1e3"), QStringLiteral("nan?"),
                      QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                      QStringLiteral("0"), Field()});
    return t;
}

TEST(IngredientExport, CsvHasByteOrderMarkCrLfAndQuoting) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.csv"));
    SheetError error;
    ASSERT_TRUE(export_ingredient_file(path, export_table(), &error)) << u8(error.text);
    const auto bytes = read_sheet_file(path, &error);
    ASSERT_TRUE(bytes);
    // Cells with a comma, a quote or a line break are put in quotes, and an inner quote is
    // doubled; blanks alone do not call for quotes. Missing and empty values both leave nothing
    // between the commas, so the last row ends in a comma. Line breaks inside a cell stay as they
    // were.
    EXPECT_EQ(*bytes, QByteArray("\xEF\xBB\xBF"
                                 "食物名称,食物产地,数据来源,食物分类,能量(kJ),蛋白质(g),脂肪(g),饱和脂肪(g),"
                                 "碳水化合物(g),糖(g),钠(mg),备注\r\n"
                                 "小麦粉,中国,\"示例,数据\",谷物,1500,12.0,,0.3,71.5,,3,\"说\"\"明\"\"\"\r\n"
                                 "\"多行\r\n名称\",\"a\nb\",\"c\rd\", 空 格 ,1e3,nan?,0,0,0,0,0,\r\n"));
}

TEST(IngredientExport, XlsxHoldsEveryValueAsATextCell) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    SheetError error;
    ASSERT_TRUE(export_ingredient_file(path, export_table(), &error)) << u8(error.text);
    const auto read = read_xlsx_first_sheet(path, &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Sheet1"));
    // The quotes around "1500" and "1e3" show text cells, so a spreadsheet program does not get
    // numbers to reformat. Missing and empty values both read back as missing, and the last row
    // ends after eleven cells because its remark has no value.
    EXPECT_EQ(
        u8(grid_dump(read->rows)),
        u8(lines(
            {QStringLiteral("\"食物名称\" | \"食物产地\" | \"数据来源\" | \"食物分类\" | \"能量(kJ)\" | "
                            "\"蛋白质(g)\" | \"脂肪(g)\" | \"饱和脂肪(g)\" | \"碳水化合物(g)\" | "
                            "\"糖(g)\" | \"钠(mg)\" | \"备注\""),
             QStringLiteral("\"小麦粉\" | \"中国\" | \"示例,数据\" | \"谷物\" | \"1500\" | \"12.0\" | - | "
                            "\"0.3\" | \"71.5\" | - | \"3\" | \"说\"明\"\""),
             QStringLiteral("\"多行\\r\\n名称\" | \"a\\nb\" | \"c\\rd\" | \" 空 格 \" | \"1e3\" | "
                            "\"nan?\" | \"0\" | \"0\" | \"0\" | \"0\" | \"0\"")})));

    // Any extension but .csv (lower case) goes to the xlsx writer, which
    // accepts only .xlsx.
    for (const char* name : {"导出.CSV", "导出.txt"}) {
        SheetError e;
        EXPECT_FALSE(export_ingredient_file(dir.filePath(QString::fromUtf8(name)), export_table(), &e))
            << name;
        EXPECT_EQ(e.kind, SheetErrorKind::Other);
    }
    SheetError e;
    // The xlsx ending is accepted in capitals, unlike .CSV above, which is not taken for a CSV
    // file.
    EXPECT_TRUE(export_ingredient_file(dir.filePath(QStringLiteral("导出.XLSX")), export_table(), &e));
}

}  // namespace
