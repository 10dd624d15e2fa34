/*
 * Drives the export, import and template buttons of the workbench through scripted dialogs and
 * checks the messages, the written files, the draft and formulas.txt. A test queues what the user
 * would choose (files, answers, texts) and then clicks; the click runs the command to its end, and
 * the dialogs it opened are read from a recorded list. Steps of a test share these queues and the
 * list, so dialogs_->clear() goes before new values are queued. An import saves the formula being
 * edited, asks for the file, shows a report, asks for a name and then replaces the draft.
 */
#include <QDir>

#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "library/formula_import.h"
#include "library_ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

class ExportImportTest : public LibraryUiTest {
protected:
    void click(const char* button) {
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }
    // A formula 配方A with 小麦粉 300 g and 黄油 50 g, output weight as given.
    void make_formula(const QString& output = QString()) {
        // Ends with a total input of 350 g. The output weight is typed last because adding a line
        // moves it. The dialogs are cleared so that the caller counts from none.
        create_formula(QStringLiteral("配方A"));
        add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("300"));
        add_by_double_click(QStringLiteral("黄油"), QStringLiteral("50"));
        if (!output.isEmpty()) type_output_weight(output);
        dialogs_->clear();
    }
    // Runs the import of a file: confirms the report and names the formula.
    void import_file(const QString& file, const QString& name) {
        // The values are queued before the click, which runs the whole import. A file refused
        // early would leave the answer and the name unused, so this helper suits imports that get
        // as far as the name.
        dialogs_->files.push_back(file);
        dialogs_->answers.push_back(true);
        dialogs_->texts.push_back(name);
        click("import_formula_button");
    }
    QStringList texts_of(Kind kind) const {
        QStringList out;
        for (const auto& s : dialogs_->of_kind(kind)) out << s.text;
        return out;
    }
    // Reads the three sheets of an export. One that cannot be read becomes an empty grid, so that
    // the size checks of the test report it.
    std::vector<CellGrid> exported_sheets(const QString& file) const {
        std::vector<CellGrid> sheets;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        SheetError error;
        for (int i = 0; i < 3; ++i)
            sheets.push_back(read_xlsx_sheet(bytes, i, &error).value_or(XlsxSheetData()).rows);
        return sheets;
    }
};

// An empty draft stops the export before the file dialog, so one warning is all that shows. With
// lines present the dialog opens, and with no file queued it counts as cancelled.
TEST_F(ExportImportTest, ExportRefusesAnEmptyFormulaAndReportsWriteFailures) {
    open_workbench();
    click("export_formula_button");
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("当前配方为空，无法导出"));

    make_formula();
    click("export_formula_button");  // cancelled: nothing more
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::SaveFile);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("导出配方及营养成分表"));
    EXPECT_EQ(dialogs_->last_filters, QStringList{QStringLiteral("Excel文件 (*.xlsx)")});
    EXPECT_EQ(dialogs_->last_default_suffix, QStringLiteral("xlsx"));
    EXPECT_EQ(dialogs_->last_proposed_name, QString());

    // Two ways to fail, one per click: a folder that does not exist, and a suffix the export does
    // not write. The first gets the long text about disk space and permissions, the second the
    // short one, and no 配方.txt may be left behind.
    dialogs_->files = {path(QStringLiteral("无此文件夹/配方.xlsx")), path(QStringLiteral("配方.txt"))};
    click("export_formula_button");
    click("export_formula_button");
    const QStringList errors = texts_of(Kind::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(
        QStringLiteral("文件导出失败：\n\n无法写入文件，请检查磁盘空间或文件权限！\n\n详细信息: ")))
        << u8(errors[0]);
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("导出失败：\n\n"))) << u8(errors[1]);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("配方.txt"))));
}

// The sort on screen must not reach the workbook. Sorted by amount, 黄油 (50 g) stands above 小麦粉
// (300 g), yet 小麦粉 was added first and must be the first ingredient row of the sheet.
TEST_F(ExportImportTest, ExportsTheLinesInAddedOrderAndTheTableAsShown) {
    open_workbench();
    make_formula(QStringLiteral("340"));
    click_heading(lines_view(), 2);  // on screen 黄油 comes first
    ASSERT_EQ(column_texts(lines_view(), 1).first(), QStringLiteral("黄油"));
    commands().save_current_formula();
    dialogs_->clear();
    const QString file = path(QStringLiteral("配方A.xlsx"));
    dialogs_->files.push_back(file);
    click("export_formula_button");
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("配方及营养成分表已导出至:\n") + file +
                  QStringLiteral("\n\n包含内容:\n  1. 配方详情（合并了配方信息与食材清单）\n  2. 营养成分表\n"
                                 "  3. NRV参考值标准"));
    const std::vector<CellGrid> sheets = exported_sheets(file);
    const CellGrid& detail = sheets[0];
    // One heading row and one row per ingredient. Data of the formula itself, such as its name and
    // the totals 350.0 and 340.0, is repeated on both ingredient rows.
    ASSERT_EQ(detail.size(), 3u);
    // Text comes out in quotes and numbers bare, so the checks also tell the cell types apart: a
    // total stored as text would not equal 350.0.
    auto text = [](const CellValue& v) { return u8(cell_debug_text(v)); };
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(text(grid_value(detail, row, 0)), "\"配方A\"");
        EXPECT_EQ(text(grid_value(detail, row, 1)), "\"admin\"");
        EXPECT_EQ(text(grid_value(detail, row, 2)), "\"2025-03-01 09:30:15\"");
        EXPECT_EQ(text(grid_value(detail, row, 6)), "350.0");
        EXPECT_EQ(text(grid_value(detail, row, 7)), "340.0");
    }
    EXPECT_EQ(text(grid_value(detail, 1, 8)) + text(grid_value(detail, 1, 9)), "1.0\"小麦粉\"");
    EXPECT_EQ(text(grid_value(detail, 2, 8)) + text(grid_value(detail, 2, 9)), "2.0\"黄油\"");
    QStringList label_rows;
    // Leaves out the first two rows and the last one, which are not compared with the nutrition
    // table. Adding to r, not subtracting from size(), keeps an empty sheet from wrapping the
    // unsigned size around. The columns are joined with | to match the form of nutrition_rows().
    for (size_t r = 2; r + 1 < sheets[1].size(); ++r)
        label_rows << grid_value(sheets[1], static_cast<int>(r), 1).text() + QLatin1Char('|') +
                          grid_value(sheets[1], static_cast<int>(r), 2).text() + QLatin1Char('|') +
                          grid_value(sheets[1], static_cast<int>(r), 3).text();
    EXPECT_EQ(label_rows, nutrition_rows());
    EXPECT_EQ(label_rows.size(), 7);
}

// A round trip: the import must read back the same lines in the same order with the same computed
// values. The 0.5 g line makes the totals 350.5 and 340.5, so a lost decimal would show.
TEST_F(ExportImportTest, ExportedWorkbookImportsUnderANewName) {
    open_workbench();
    make_formula(QStringLiteral("340"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("0.5"));
    click_heading(lines_view(), 2);  // the amount sort stays and is saved with the import
    dialogs_->clear();
    const QString file = path(QStringLiteral("导出.xlsx"));
    dialogs_->files.push_back(file);
    click("export_formula_button");
    // Copied before the import, which replaces the draft.
    const std::vector<FormulaLine> exported = draft().lines();

    import_file(file, QStringLiteral("副本"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("导入成功"));
    EXPECT_EQ(
        dialogs_->last().text,
        QStringLiteral("配方 '副本' 导入成功！\n\n导入信息：\n  • 导入食材：3 种\n  • 投料总量：350.5g\n"
                       "  • 产出总量：340.5g\n\n💾 已自动保存您之前编辑的配方"));
    ASSERT_EQ(draft().lines().size(), exported.size());
    for (size_t i = 0; i < exported.size(); ++i) {
        EXPECT_EQ(draft().lines()[i].name, exported[i].name);
        EXPECT_EQ(draft().lines()[i].amount, exported[i].amount);
        EXPECT_EQ(draft().lines()[i].result, exported[i].result);
    }
    EXPECT_EQ(draft().name(), QStringLiteral("副本"));
    EXPECT_TRUE(draft().saved());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("total_output_entry"))->text(),
              QStringLiteral("340.5"));  // moved with the 0.5 g added
    const ordered_json j = stored();
    // The test did not save 配方A itself; it is in the file because the import saved it first.
    EXPECT_EQ(stored_names(), (QStringList{QStringLiteral("配方A"), QStringLiteral("副本")}));
    EXPECT_EQ(j["副本"]["total_output_weight"], 340.5);
    EXPECT_EQ(j["副本"]["sort_column"], "用量(g)");
    // The stored lines keep the order in which they were added, 小麦粉 with 300.0 first, while the
    // list on screen follows the saved sort: 0.5, 50, 300.
    EXPECT_EQ(json_dump_compact(j["副本"]["ingredients"][0]["用量"]), "300.0");
    EXPECT_EQ(column_texts(lines_view(), 1),
              (QStringList{QStringLiteral("白砂糖"), QStringLiteral("黄油"), QStringLiteral("小麦粉")}));
}

// The save ahead of an import happens before the file dialog opens. No file is queued here, so the
// import ends at that dialog, and the record just saved must stay in formulas.txt all the same.
TEST_F(ExportImportTest, AutomaticSaveHasNoSortKeysAndStandsWhenTheFileDialogIsCancelled) {
    open_with_formulas();
    commands().load_formula(QStringLiteral("A"));
    add_by_double_click(QStringLiteral("白砂糖"), QStringLiteral("40"));
    click_heading(lines_view(), 2);
    ASSERT_FALSE(draft().saved());
    dialogs_->clear();
    click("import_formula_button");
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::OpenFile);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("选择要导入的配方文件"));
    EXPECT_EQ(dialogs_->last_filters,
              (QStringList{QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("CSV文件 (*.csv)"),
                           QStringLiteral("所有文件 (*.*)")}));
    // Replaced in its place with its creation data, and without sort keys.
    EXPECT_EQ(stored_names(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // Compared as one text, so that key order, number form and the absence of sort_column are
    // checked together. The creation data stays with li while the update is under admin, and the
    // total includes the added line: 200 + 60 + 40 = 300.0.
    EXPECT_EQ(
        json_dump_compact(stored()["A"]),
        QByteArray("{\"name\": \"A\", \"ingredients\": [{\"食物名称\": \"小麦粉\", \"用量\": 200.0, "
                   "\"calculated_nutrients\": {\"蛋白质\": 24.8, \"脂肪\": 3.4, \"饱和脂肪\": 0.6, "
                   "\"碳水化合物\": 143.0, \"糖\": 1.6, \"钠\": 6, \"能量\": 2978}}, "
                   "{\"食物名称\": \"黄油\", \"用量\": 60.0, \"calculated_nutrients\": {\"蛋白质\": 0, "
                   "\"脂肪\": 48.7, \"饱和脂肪\": 30.8, \"碳水化合物\": 0, \"糖\": 0, \"钠\": 7, "
                   "\"能量\": 1802}}, {\"食物名称\": \"白砂糖\", \"用量\": 40.0, \"calculated_nutrients\": "
                   "{\"蛋白质\": 0, \"脂肪\": 0, \"饱和脂肪\": 0, \"碳水化合物\": 40.0, \"糖\": 40.0, "
                   "\"钠\": 0, \"能量\": 680}}], \"total_input_weight\": 300.0, "
                   "\"total_output_weight\": 290.0, \"created_user\": \"li\", "
                   "\"created_time\": \"2025-01-02 08:00:00\", \"updated_user\": \"admin\", "
                   "\"updated_time\": \"2025-03-01 09:30:15\"}"));
    EXPECT_EQ(draft().name(), QStringLiteral("A"));
    // The automatic save does not mark the draft as saved.
    EXPECT_FALSE(draft().saved());

    // A name that breaks the rules stops the import before anything is saved.
    const QByteArray before = read_file(QStringLiteral("formulas.txt"));
    // These rules apply to the name of the formula being edited, not to the imported one. The
    // second name begins with a full-width digit, which is refused like an ASCII digit.
    const std::pair<const char*, const char*> refused[] = {
        {"A*",
         "当前正在编辑的配方名称 'A*' 包含特殊字符！\n\n请先修正配方名称后再进行导入。\n"
         "不允许的字符: < > : \" / \\ | ? *"},
        {"１A", "当前正在编辑的配方名称 '１A' 不能以数字开头！\n\n请先修正配方名称后再进行导入。"},
    };
    for (const auto& [name, message] : refused) {
        dialogs_->clear();
        find<QLineEdit>(QStringLiteral("formula_name_entry"))->setText(QString::fromUtf8(name));
        click("import_formula_button");
        // A single dialog, the error, shows that the file dialog did not open.
        ASSERT_EQ(dialogs_->shown.size(), 1u) << name;
        EXPECT_EQ(dialogs_->last().kind, Kind::Error);
        EXPECT_EQ(dialogs_->last().text, QString::fromUtf8(message));
        EXPECT_TRUE(find<QLineEdit>(QStringLiteral("formula_name_entry"))->hasFocus());
    }
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), before);
}

// The 80 g typed for the earlier formula must not survive the import. The imported lines add up to
// 350 g, so an output of 400 is cut to 350.0 with a warning, 300 is kept, and 0 counts as not
// given and becomes 350.0.
TEST_F(ExportImportTest, OutputWeightRulesOfTheTakeOver) {
    open_workbench();
    create_formula(QStringLiteral("之前"));
    add_by_double_click(QStringLiteral("食盐"), QStringLiteral("100"));
    type_output_weight(QStringLiteral("80"));
    const struct {
        const char* name;
        const char* output_cell;
        const char* field;  // output weight on the workbench, in the message and stored
        const char* warning;
    } cases[] = {
        {"高于投料", "400", "350.0", "产出总量 (400.0g) 大于投料总量 (350.0g)，已自动调整为投料总量"},
        {"保留", "300", "300.0", ""},
        {"零", "0", "350.0", ""},
        {"空", "", "350.0", ""},
    };
    for (const auto& c : cases) {
        const QString file = path(QString::fromUtf8(c.name) + QStringLiteral(".csv"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("食物名称,用量(g),产出总量(g)\n小麦粉,300," + QByteArray(c.output_cell) + "\n黄油,50,\n");
        // Closing flushes the buffered bytes, so the import finds the complete file.
        f.close();
        dialogs_->clear();
        import_file(file, QString::fromUtf8(c.name));
        EXPECT_EQ(u8(texts_of(Kind::Warning).join(QLatin1Char('|'))), c.warning) << c.name;
        EXPECT_EQ(u8(find<QLineEdit>(QStringLiteral("total_output_entry"))->text()), c.field) << c.name;
        EXPECT_EQ(u8(find<QLabel>(QStringLiteral("total_input_label"))->text()), "350.0") << c.name;
        EXPECT_EQ(
            dialogs_->last().text,
            QStringLiteral("配方 '%1' 导入成功！\n\n导入信息：\n  • 导入食材：2 种\n  • 投料总量：350.0g\n"
                           "  • 产出总量：%2g\n\n💾 已自动保存您之前编辑的配方")
                .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.field)))
            << c.name;
        // The adjusted weight must reach the stored record too, not just the field on the
        // workbench, and be written with its decimal.
        EXPECT_EQ(json_dump_compact(stored()[c.name]["total_output_weight"]), QByteArray(c.field)) << c.name;
    }
}

// Goes through the points where an import can stop: the columns and rows of the file, unknown
// foods, the confirmation and the name. After each case the draft must still be empty and
// formulas.txt the same byte for byte, which is why the cases can share one workbench.
TEST_F(ExportImportTest, ImportRefusalsChangeNothing) {
    open_with_formulas();
    const QByteArray before = read_file(QStringLiteral("formulas.txt"));
    auto write = [&](const char* name, const QByteArray& bytes) {
        write_file(QString::fromUtf8(name), bytes);
        return path(QString::fromUtf8(name));
    };
    const QString good = write("good.csv", "食物名称,用量(g)\n小麦粉,100\n");
    // Holds the same bytes as good.csv, so on a file system that ignores case, where both names
    // mean one file, the other cases are not disturbed.
    const QString capital = write("good.CSV", "食物名称,用量(g)\n小麦粉,100\n");
    SheetError capital_error;
    // The suffix is matched with its case, so .CSV goes to the workbook reader, which fails on
    // plain text. The error text of that reader is kept to build the expected message.
    ASSERT_FALSE(read_import_file(capital, &capital_error));
    const QString no_data = QStringLiteral("导入文件中没有有效的食材数据");
    const QString report =
        QStringLiteral("数据校验完成:\n\n✓ 有效数据: 1 条\n✗ 未找到食材: 0 条\n✗ 用量错误: 0 条\n\n");
    // Expected for the typed name ' A ': the spaces around it do not count, so it meets the stored
    // A.
    const QString exists = QStringLiteral(
        "导入失败：配方 'A' 已存在于系统中！\n\n现有配方信息：\n  • 食材数量：2 种\n"
        "  • 更新时间：2025-01-03 08:00:00\n\n为保证数据一致性，不允许覆盖或重复导入。\n"
        "请使用其他名称保存或先删除现有配方。");
    // answers and texts go into the dialog queues as they stand; std::nullopt in texts is a
    // cancelled name dialog. kind and text describe the last dialog shown. After a no, that is the
    // question itself, so nothing may follow it.
    const struct {
        const char* what;
        QString file;
        std::deque<bool> answers;
        std::deque<std::optional<QString>> texts;
        Kind kind;
        QString text;
    } cases[] = {
        {"no amount column",
         write("a.csv", "食物名称,产出总量(g)\n小麦粉,1\n"),
         {},
         {},
         Kind::Error,
         QStringLiteral("导入文件缺少必需的列:\n用量(g)\n\n必需列: 食物名称, 用量(g)")},
        {"header only", write("b.csv", "食物名称,用量(g)\n"), {}, {}, Kind::Error, no_data},
        {"capital CSV read as xlsx",
         capital,
         {},
         {},
         Kind::Error,
         QStringLiteral("导入失败：\n\n") + capital_error.text},
        {"not found",
         write("c.csv", "食物名称,用量(g)\n示例食材1,100\n示例食材2,50\n示例食材3,200\n"),
         {},
         {},
         Kind::Error,
         QStringLiteral(
             "数据校验完成:\n\n✓ 有效数据: 0 条\n✗ 未找到食材: 3 条\n✗ 用量错误: 0 条\n\n"
             "未找到的食材（前10条）:\n  • 示例食材1\n  • 示例食材2\n  • 示例食材3\n\n没有有效数据可导入！")},
        {"answered no", good, {false}, {}, Kind::Question, report + QStringLiteral("是否继续导入有效数据？")},
        {"name cancelled",
         good,
         {true},
         {std::nullopt},
         Kind::Warning,
         QStringLiteral("配方名称不能为空，导入已取消")},
        {"forbidden",
         good,
         {true},
         {QStringLiteral("x>y")},
         Kind::Error,
         QStringLiteral("配方名称不能包含特殊字符: / \\ : * ? \" < > |")},
        {"digit",
         good,
         {true},
         {QStringLiteral("3号")},
         Kind::Error,
         QStringLiteral("配方名称不能以数字开头，请使用字母或中文开头")},
        {"control character",
         good,
         {true},
         {QStringLiteral("导入\r\n配方")},
         Kind::Error,
         QStringLiteral("配方名称不能包含控制字符或方向控制字符")},
        {"stored name", good, {true}, {QStringLiteral(" A ")}, Kind::Error, exists},
    };
    for (const auto& c : cases) {
        dialogs_->clear();
        dialogs_->files = {c.file};
        dialogs_->answers = c.answers;
        dialogs_->texts = c.texts;
        click("import_formula_button");
        EXPECT_EQ(dialogs_->last().kind, c.kind) << c.what;
        EXPECT_EQ(u8(dialogs_->last().text), u8(c.text)) << c.what;
        EXPECT_TRUE(draft().lines().empty()) << c.what;
        EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), before) << c.what;
    }
    // The name dialog as asked.
    dialogs_->clear();
    // The same good file with the confirmation given but no name queued: this run is about the
    // title, label and suggested name of the name dialog.
    dialogs_->files = {good};
    dialogs_->answers = {true};
    click("import_formula_button");
    const auto inputs = dialogs_->of_kind(Kind::TextInput);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].title, QStringLiteral("配方名称"));
    EXPECT_EQ(dialogs_->last_text_label, QStringLiteral("请输入配方名称:"));
    EXPECT_EQ(dialogs_->last_text_initial, QStringLiteral("导入配方"));
    const auto questions = dialogs_->of_kind(Kind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, QStringLiteral("确认导入"));
}

// The suffix of the chosen file decides the form of the template. The queued paths are used one
// per click: a CSV file, a workbook, then a folder that does not exist, which must end in an
// error.
TEST_F(ExportImportTest, TemplateInBothForms) {
    open_workbench();
    click("download_import_template_button");  // cancelled: nothing
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("保存配方导入模板"));
    EXPECT_EQ(dialogs_->last_filters,
              (QStringList{QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("CSV文件 (*.csv)")}));
    EXPECT_EQ(dialogs_->last_default_suffix, QStringLiteral("xlsx"));
    EXPECT_EQ(dialogs_->last_proposed_name, QStringLiteral("配方导入模板"));

    dialogs_->files = {path(QStringLiteral("模板.csv")), path(QStringLiteral("模板.xlsx")),
                       path(QStringLiteral("无此文件夹/模板.xlsx"))};
    click("download_import_template_button");
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("模板文件已保存至:\n") +
                                                 path(QStringLiteral("模板.csv"))));
    // The three bytes in front are the UTF-8 byte order mark, by which Excel recognises the
    // encoding of the Chinese headings.
    EXPECT_TRUE(
        read_file(QStringLiteral("模板.csv")).startsWith("\xEF\xBB\xBF食物名称,用量(g),产出总量(g)\r\n"));
    click("download_import_template_button");
    SheetError error;
    auto sheet = read_xlsx_first_sheet(path(QStringLiteral("模板.xlsx")), &error);
    ASSERT_TRUE(sheet) << u8(error.text);
    EXPECT_EQ(sheet->name, QStringLiteral("配方导入"));
    click("download_import_template_button");
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("模板生成失败：\n\n")))
        << u8(dialogs_->last().text);

    // The unchanged template finds none of its example names.
    dialogs_->clear();
    // The example amounts are valid and just the foods are unknown, so the report counts 3 not
    // found and 0 amount errors, and nothing is left to import.
    dialogs_->files = {path(QStringLiteral("模板.xlsx"))};
    click("import_formula_button");
    EXPECT_TRUE(dialogs_->last().text.endsWith(
        QStringLiteral("✗ 未找到食材: 3 条\n✗ 用量错误: 0 条\n\n"
                       "未找到的食材（前10条）:\n  • 示例食材1\n  • 示例食材2\n"
                       "  • 示例食材3\n\n没有有效数据可导入！")))
        << u8(dialogs_->last().text);
}
