/*
 * Drives the spreadsheet side of the ingredient page through the real main window: template
 * download, import, its progress dialog and cancelling, and export. A test writes a workbook,
 * queues the file dialog's answer, clicks a button and then compares the recorded dialogs, the
 * table in memory, the view and the bytes on disk. The fixture redirects the documents folder to a
 * temporary one, where the workbook of refused rows is looked for. File names and answers have to
 * be queued before the click, because the whole action runs inside it.
 */
#include <QComboBox>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "common/documents_folder.h"
#include "common/spreadsheet_test_util.h"
#include "common/xlsx_reader.h"
#include "common/xlsx_writer.h"
#include "ingredients/ui/import_progress.h"
#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The cells follow the order of COLUMNS(), so callers can edit the header by position: dropping
// the last cell removes 钠(mg), and inserting at index 2 puts a heading after 食物产地.
CellRow header_row() {
    CellRow r;
    for (const QString& c : COLUMNS()) r.push_back(CellValue::from_text(c));
    return r;
}

const QByteArray kSampleHeader = sample_ingredient_file().left(sample_ingredient_file().indexOf('\n') + 1);

}  // namespace

class IngredientSheetsTest : public MainWindowTest {
protected:
    // The base set-up runs first, then the documents folder is redirected, before a test opens its
    // window. Without the redirect, refused rows would be exported to the real documents folder of
    // whoever runs the tests.
    void SetUp() override {
        MainWindowTest::SetUp();
        docs_ = std::make_unique<QTemporaryDir>();
        set_documents_folder_override(docs_->path());
    }
    // Both settings are static and outlive the fixture, so they are put back for the next test:
    // the long imports set the delay to 0. The folder override goes before docs_ is destroyed,
    // which deletes the folder it points to.
    void TearDown() override {
        set_documents_folder_override(QString());
        ImportProgress::set_delay(500);
        MainWindowTest::TearDown();
    }

    // Writes a workbook with one sheet of the given rows into the
    // application directory and returns its path.
    QString write_sheet(const QString& name, const CellGrid& rows) {
        XlsxWorkbook wb;
        XlsxSheet& s = wb.add_sheet(QStringLiteral("Sheet1"));
        for (const CellRow& r : rows) s.append_row(r);
        // The check is an EXPECT because an ASSERT returns without a value and so cannot stand in
        // a function that returns a QString. A failed write is reported here, and the import then
        // fails on the path as well.
        SheetError error;
        EXPECT_TRUE(write_xlsx(path(name), wb, &error)) << u8(error.text);
        return path(name);
    }

    // The click is delivered synchronously, so the button's slot, with the dialogs it opens, has
    // finished when this returns. Tests therefore check results directly after it.
    void click(const char* button) {
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // The path is queued first because the file dialog asks for it during the click.
    void import_file(const QString& file) {
        dialogs_->files.push_back(file);
        click("import_ingredients_button");
    }

    // The stamp 20250301_093015 is the one that the backups of swyycf.txt carry too, so tests can
    // predict both names exactly.
    QString failure_path(const QString& suffix = QString()) const {
        return docs_->filePath(QStringLiteral("导入失败/导入失败_20250301_093015") + suffix +
                               QStringLiteral(".xlsx"));
    }

    // The failure workbook as a dump of its cells.
    QString failure_dump(const QString& file) {
        // An unreadable workbook gives a null string instead of a dereferenced empty result, so
        // the caller's comparison fails too and the test goes on.
        SheetError error;
        const auto read = read_xlsx_first_sheet(file, &error);
        EXPECT_TRUE(read) << u8(error.text);
        return read ? grid_dump(read->rows) : QString();
    }

    QByteArray ingredient_bytes() const { return read_file(QStringLiteral("swyycf.txt")); }

    // Made anew for each test, so a failure workbook left by one test can't satisfy or break a
    // check in another.
    std::unique_ptr<QTemporaryDir> docs_;
};

// Runs the full round trip: save the template, read it back, add two rows and import them, then
// import the same sheet a second time. The second pass depends on the first having stored both
// names.
TEST_F(IngredientSheetsTest, TemplateFilledInImportsItsRowsAndImportingItAgainRefusesThemAll) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    open_window();
    settle(200);

    dialogs_->files.push_back(path(QStringLiteral("模板.xlsx")));
    click("download_template_button");
    // The record keeps dialogs in the order they appeared, so at(0) is the file dialog and last()
    // the message that ends the action.
    EXPECT_EQ(dialogs_->shown.at(0).kind, Kind::SaveFile);
    EXPECT_EQ(dialogs_->shown.at(0).title, QStringLiteral("保存模板文件"));
    EXPECT_EQ(dialogs_->last_filters, QStringList{QStringLiteral("Excel文件 (*.xlsx)")});
    EXPECT_EQ(dialogs_->last_default_suffix, QStringLiteral("xlsx"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("模板已保存至:\n") + path(QStringLiteral("模板.xlsx")));

    // Fill the template in.
    SheetError error;
    auto tmpl = read_xlsx_first_sheet(path(QStringLiteral("模板.xlsx")), &error);
    ASSERT_TRUE(tmpl);
    // The eleven columns and the optional label columns, which the rows
    // below leave empty: the table gains no column for them.
    CellRow template_header = header_row();
    for (const QString& c : LABEL_COLUMNS()) template_header.push_back(CellValue::from_text(c));
    ASSERT_EQ(grid_dump(tmpl->rows), grid_dump({template_header}));
    // The rows are added under the template's own header, which is three label headings longer
    // than the eleven cells of each row. The import thus has to cope with rows shorter than their
    // header.
    CellGrid filled = tmpl->rows;
    filled.push_back(
        {T("苹果"), T("山东"), T("测试"), T("水果"), N(227), N(0.2), N(0.2), N(0), N(13.5), N(10.3), N(1.6)});
    filled.push_back(
        {T("核桃"), T("河北"), T("测试"), T("坚果"), N(2704), N(14.9), N(58.8), N(5.5), N(19.1), N(2), N(6)});
    const QString sheet = write_sheet(QStringLiteral("填好.xlsx"), filled);

    dialogs_->clear();
    import_file(sheet);
    EXPECT_EQ(dialogs_->shown.at(0).kind, Kind::OpenFile);
    EXPECT_EQ(dialogs_->shown.at(0).title, QStringLiteral("选择Excel文件"));
    EXPECT_EQ(dialogs_->last_filters,
              (QStringList{QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("所有文件 (*.*)")}));
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材数据已导入！\n共导入 2 条记录"));
    // The number format is chosen per column, not per cell. 饱和脂肪 holds 0 and 5.5, so the 0 is
    // written as "0.0"; 糖 holds 10.3 and 2, giving "2.0"; 能量 holds only whole numbers and stays
    // "227" and "2704".
    EXPECT_EQ(ingredient_bytes(),
              sample_ingredient_file() +
                  QByteArray("苹果\t山东\t测试\t水果\t227\t0.2\t0.2\t0.0\t13.5\t10.3\t1.6\r\n"
                             "核桃\t河北\t测试\t坚果\t2704\t14.9\t58.8\t5.5\t19.1\t2.0\t6.0\r\n"));
    // The backup holds the bytes from before the import, without the two new rows.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.backup_20250301_093015")), sample_ingredient_file());
    EXPECT_EQ(repository().table().rows.size(), 6u);
    // Imported rows are appended: mid(4) skips the four sample rows, and the new ones follow in
    // sheet order.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0).mid(4),
              (QStringList{QStringLiteral("苹果"), QStringLiteral("核桃")}));
    EXPECT_FALSE(QDir(docs_->filePath(QStringLiteral("导入失败"))).exists());
    EXPECT_GE(find<QComboBox>(QStringLiteral("category_menu"))->findText(QStringLiteral("坚果")),
              0);  // dropdowns rebuilt

    // The bytes are kept so that the second import can be shown to leave the file as it was, since
    // it has no row to add.
    const QByteArray after_first = ingredient_bytes();
    dialogs_->clear();
    import_file(sheet);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("导入结果"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("导入完成！\n成功导入：0 条\n导入失败：2 条\n\n（其中 2 条因食材名称已存在）\n\n"
                             "失败数据已导出至：\n") +
                  QDir::toNativeSeparators(failure_path()));
    EXPECT_EQ(ingredient_bytes(), after_first);
    EXPECT_EQ(repository().table().rows.size(), 6u);
    // The failure workbook repeats the sheet's own header, label columns included, and adds the
    // reason as the last column. A refused row is padded so that its reason lines up: eleven
    // values, three empty cells shown as "-", then the text.
    EXPECT_EQ(
        u8(failure_dump(failure_path())),
        u8(lines(
            {grid_dump({template_header}) + QStringLiteral(" | \"未导入原因\""),
             QStringLiteral("\"苹果\" | \"山东\" | \"测试\" | \"水果\" | 227.0 | 0.2 | 0.2 | 0.0 | 13.5 | "
                            "10.3 | 1.6 | - | - | - | \"食材名称 [苹果] 已存在于数据库中\""),
             QStringLiteral("\"核桃\" | \"河北\" | \"测试\" | \"坚果\" | 2704.0 | 14.9 | 58.8 | 5.5 | "
                            "19.1 | 2.0 | 6.0 | - | - | - | \"食材名称 [核桃] 已存在于数据库中\"")})));
}

// A missing required column stops the import before a single row is judged. The error names the
// column, and neither the table nor the file changes.
TEST_F(IngredientSheetsTest, SheetWithoutSodiumColumnIsRefusedWhole) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    open_window();
    settle(200);
    CellRow header = header_row();
    // Drops 钠(mg), the last required column; the row below has ten cells to match.
    header.pop_back();
    CellRow row = {T("苹果"), T("山东"), T("测试"), T("水果"), N(227),
                   N(0.2),    N(0.2),    N(0),      N(13.5),   N(10.3)};
    import_file(write_sheet(QStringLiteral("缺列.xlsx"), {header, row}));
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("字段验证失败"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("导入文件缺少以下必需字段：\n钠(mg)"));
    EXPECT_EQ(ingredient_bytes(), sample_ingredient_file());
    // A successful import leaves a backup under this name, so its absence shows that the file was
    // not rewritten.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("swyycf.txt.backup_20250301_093015"))));
    EXPECT_EQ(repository().table().rows.size(), 4u);
}

// The same sheet is imported twice, first with the question declined, then accepted. Each round
// restores the sample file and opens a new window, so neither depends on what the other left.
TEST_F(IngredientSheetsTest, ExtraColumnIsAskedAboutAndNeverImported) {
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
        open_window();
        settle(200);
        dialogs_->clear();
        CellRow header = header_row();
        // 备注 goes between two required columns, and its value 甜 sits at the same index in the row.
        // The later cells shift by one, so the result is right only if values are matched by
        // heading, not by position.
        header.insert(header.begin() + 2, T("备注"));
        CellRow row = {T("苹果"), T("山东"), T("甜"), T("测试"), T("水果"), N(227),
                       N(0.2),    N(0.2),    N(0),    N(13.5),   N(10.3),   N(1.6)};
        dialogs_->answers.push_back(answer);
        import_file(write_sheet(QStringLiteral("多列.xlsx"), {header, row}));
        const auto questions = dialogs_->of_kind(Kind::Question);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].title, QStringLiteral("字段警告"));
        EXPECT_EQ(questions[0].text, QStringLiteral("导入文件包含以下额外字段：\n备注\n\n是否继续导入？"));
        // Declining ends the import silently: the question stays the last dialog and the file
        // keeps its bytes.
        if (!answer) {
            EXPECT_EQ(dialogs_->last().kind, Kind::Question);
            EXPECT_EQ(ingredient_bytes(), sample_ingredient_file());
            continue;
        }
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材数据已导入！\n共导入 1 条记录"));
        // Here 饱和脂肪 holds a single 0, so it is written as "0", where the two-row import of the
        // template test wrote "0.0" beside 5.5. 甜 appears nowhere.
        EXPECT_EQ(ingredient_bytes(),
                  sample_ingredient_file() +
                      QByteArray("苹果\t山东\t测试\t水果\t227\t0.2\t0.2\t0\t13.5\t10.3\t1.6\r\n"));
        EXPECT_EQ(repository().table().columns, COLUMNS());
    }
}

// Mixes refused and valid rows in one sheet. Valid rows are stored even though others fail, and
// the refused ones come back in a workbook with a reason for each.
TEST_F(IngredientSheetsTest, RefusedRowsGoToTheFailureWorkbookAndValidRowsAreStoredAsRead) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    open_window();
    settle(200);
    // The first three rows are refused: no origin, the name "NA", which counts as empty, and 饼,
    // whose nutrients add up to more than 100 g. The other four pass: an empty sodium and a text
    // as energy are allowed, and two rows named 梨 with different origins may come in together.
    const CellGrid rows = {
        header_row(),
        {T("无产地"), M, T("测试"), T("水果"), N(100), N(1), N(1), N(0), N(1), N(1), N(1)},
        {T("NA"), T("中国"), T("测试"), T("水果"), N(100), N(1), N(1), N(0), N(1), N(1), N(1)},
        {T("饼"), T("中国"), T("测试"), T("糕点"), N(1900), N(60), N(30), N(1), N(20), N(5), N(300)},
        {T("无钠"), T("中国"), T("测试"), T("糕点"), N(1500), N(12), N(5), N(2), N(40), N(10), M},
        {T("糖"), T("中国"), T("测试"), T("糖类"), T("约1600千焦"), N(0), N(0), N(0), N(99.5), N(99.5), N(1)},
        {T("梨"), T("中国"), T("测试"), T("水果"), N(211), N(0.4), N(0), N(0), N(13.3), N(10), N(2)},
        {T("梨"), T("甘肃"), T("测试"), T("水果"), N(209), N(0.35), N(1), N(0), N(12), N(9.5), N(4)},
    };
    import_file(write_sheet(QStringLiteral("混合.xlsx"), rows));
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("导入完成！\n成功导入：4 条\n导入失败：3 条\n\n（其中 3 条因数据验证失败）\n\n"
                             "失败数据已导出至：\n") +
                  QDir::toNativeSeparators(failure_path()));
    // 蛋白质, 碳水化合物 and 糖 hold fractions and 钠 an empty cell: their
    // whole numbers get ".0"; 能量 (whole numbers and a text), 脂肪 and
    // 饱和脂肪 (whole numbers only) keep them without.
    EXPECT_EQ(ingredient_bytes(),
              sample_ingredient_file() +
                  QByteArray("无钠\t中国\t测试\t糕点\t1500\t12.0\t5\t2\t40.0\t10.0\t\r\n"
                             "糖\t中国\t测试\t糖类\t约1600千焦\t0.0\t0\t0\t99.5\t99.5\t1.0\r\n"
                             "梨\t中国\t测试\t水果\t211\t0.4\t0\t0\t13.3\t10.0\t2.0\r\n"
                             "梨\t甘肃\t测试\t水果\t209\t0.35\t1\t0\t12.0\t9.5\t4.0\r\n"));
    // Four sample rows plus the four accepted ones.
    EXPECT_EQ(repository().table().rows.size(), 8u);
    // The reload makes the empty sodium a missing field, shown as "nan".
    EXPECT_FALSE(repository().table().field(4, QStringLiteral("钠(mg)")).has_value());
    // Column 10 is 钠(mg), and view row 4 is 无钠, the first row after the sample's four.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 10).at(4),
              QStringLiteral("nan"));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 4).at(5),
              QStringLiteral("约1600千焦"));

    // Listed in sheet order, to be compared with failure rows 1 to 3. For 饼 the sum is 60 + 30 +
    // 20 = 110; its 300 mg of sodium add nothing, because 300/1000 = 0.3 rounds to 0.
    const QStringList reasons = {
        QStringLiteral("食物产地为空"), QStringLiteral("食物名称为空"),
        QStringLiteral(
            "食材 [饼] 验证失败：\n蛋白质(60.0g) + 脂肪(30.0g) + 碳水化合物(20.0g) + round(钠/1000,0)(0) = "
            "110.0，已超过100g限值！")};
    SheetError error;
    const auto failed = read_xlsx_first_sheet(failure_path(), &error);
    ASSERT_TRUE(failed) << u8(error.text);
    ASSERT_EQ(failed->rows.size(), 4u);
    // The sheet had no label columns, so the reason stands at index 11, right after the eleven
    // required ones; in the template test it came after fourteen.
    EXPECT_EQ(grid_value(failed->rows, 0, 11), CellValue::from_text(QStringLiteral("未导入原因")));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(grid_value(failed->rows, k + 1, 11).text(), reasons[k]) << k;
    // The name "NA" comes back as an empty cell, not as the text that was typed, which agrees with
    // the reason given.
    EXPECT_EQ(
        u8(grid_dump({failed->rows[2]})),
        u8(QStringLiteral("- | \"中国\" | \"测试\" | \"水果\" | 100.0 | 1.0 | 1.0 | 0.0 | 1.0 | 1.0 | 1.0 | "
                          "\"食物名称为空\"")));
}

// Makes the import fail at successive points: no file chosen, a file that is no workbook, a header
// cell of the wrong type, and a write that can't succeed. The table must have its four rows at the
// end.
TEST_F(IngredientSheetsTest, UnreadableFileAndFailedWriteChangeNothing) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    open_window();
    settle(200);

    dialogs_->files.push_back(QString());  // cancelled
    click("import_ingredients_button");
    // Only the file dialog was shown: cancelling it brings up no message.
    EXPECT_EQ(dialogs_->shown.size(), 1u);

    write_file(QStringLiteral("不是.xlsx"), "plain text");
    import_file(path(QStringLiteral("不是.xlsx")));
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("错误"));
    ASSERT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("导入失败:\n")));
    // The prefix 导入失败:\n is six characters long: four characters, a colon and a line break. What
    // remains is the reason, which has to match the last console line.
    const QString reason = dialogs_->last().text.mid(6);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(console.last(), reason);

    // A header cell that is a number among the extra columns.
    CellRow header = header_row();
    // The eleven required headings fill columns A to K, so this twelfth cell is L1, the address
    // the message gives.
    header.push_back(N(2024));
    import_file(write_sheet(QStringLiteral("数字表头.xlsx"), {header}));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("导入失败:\n表头单元格 L1 不是文本：2024"));

    // The ingredient file cannot be written: the rows leave the table again.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("swyycf.txt"))));
    ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral("swyycf.txt")));
    // 苹果 is new, while 小麦粉 is a name the sample already has. A finished import would refuse the
    // second row and export it, so the check for a missing 导入失败 folder below also covers that
    // step.
    const QString sheet = write_sheet(
        QStringLiteral("好.xlsx"),
        {header_row(),
         {T("苹果"), T("山东"), T("测试"), T("水果"), N(227), N(0.2), N(0.2), N(0), N(13.5), N(10.3), N(1.6)},
         {T("小麦粉"), T("山东"), T("测试"), T("谷物"), N(1), N(1), N(1), N(0), N(1), N(1), N(1)}});
    import_file(sheet);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_TRUE(dialogs_->last().text.startsWith(QStringLiteral("导入失败:\n"))) << u8(dialogs_->last().text);
    EXPECT_EQ(repository().table().rows.size(), 4u);
    EXPECT_EQ(repository().table().columns, COLUMNS());
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 4);
    EXPECT_FALSE(QDir(docs_->filePath(QStringLiteral("导入失败"))).exists());
}

// The import blocks the test until it ends, so the progress dialog can only be watched from a
// timer that fires while the import processes events. No swyycf.txt is written, so the table
// starts empty.
TEST_F(IngredientSheetsTest, LongImportShowsProgressAndFinishes) {
    ImportProgress::set_delay(0);
    MainWindow& app = open_window();
    settle(200);
    CellGrid rows = {header_row()};
    // The number in the name keeps the 1200 names distinct, and 10 + 2 + 70 = 82 g stays below the
    // 100 g limit, so no row is refused.
    for (int i = 0; i < 1200; ++i)
        rows.push_back({CellValue::from_text(QStringLiteral("食材%1").arg(i)), T("中国"), T("测试"),
                        T("谷物"), N(1000 + i), N(10), N(2), N(1), N(70), N(1), N(5)});
    const QString sheet = write_sheet(QStringLiteral("大.xlsx"), rows);
    // Samples of the progress dialog, taken whenever the import lets events
    // through: first while the workbook is read, then while rows are tested.
    bool seen_reading = false, seen_testing = false;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
        auto* progress = app.findChild<QProgressDialog*>(QStringLiteral("import_progress_dialog"));
        if (!progress || !progress->isVisible()) return;
        // A maximum of 0 is Qt's busy indicator, used while the number of rows is unknown. Once it
        // is known the maximum becomes 1200, the data rows without the header.
        if (progress->maximum() == 0) seen_reading = true;
        if (progress->maximum() == 1200 && progress->value() > 0) seen_testing = true;
    });
    // An interval of 0 fires whenever events are processed, which gives the best chance of
    // catching both phases. It has to start before import_file, which returns only when the import
    // is over.
    sampler.start(0);
    import_file(sheet);
    sampler.stop();
    EXPECT_TRUE(seen_reading);
    EXPECT_TRUE(seen_testing);
    // The dialog must be destroyed, not just hidden, since findChild would still find a hidden
    // one.
    EXPECT_EQ(app.findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("食材数据已导入！\n共导入 1200 条记录"));
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 1200);
}

// Cancels in four ways, either phase by button or by Escape, and checks after each that file,
// backup, failure folder, table and view show no trace of it. The rounds share one window, so a
// leftover of one cancelled import would show in the next.
TEST_F(IngredientSheetsTest, CancellingALongImportWritesNothingAndSaysSo) {
    ImportProgress::set_delay(0);
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    CellGrid rows = {header_row()};
    for (int i = 0; i < 1200; ++i)
        rows.push_back({CellValue::from_text(QStringLiteral("食材%1").arg(i)), T("中国"), T("测试"),
                        T("谷物"), N(1000 + i), N(10), N(2), N(1), N(70), N(1), N(5)});
    // Refused rows too: a finished import would write the failure workbook.
    rows.push_back({T("小麦粉"), T("中国"), T("测试"), T("谷物"), N(1), N(1), N(1), N(0), N(1), N(1), N(1)});
    const QString sheet = write_sheet(QStringLiteral("大.xlsx"), rows);

    // 取消 pressed, or Escape, while the workbook is read (no count known
    // yet) and while the rows are tested.
    for (const auto& [while_reading, escape] :
         {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}, std::pair{false, true}}) {
        SCOPED_TRACE(std::string(while_reading ? "while reading" : "while testing") +
                     (escape ? ", Escape" : ", 取消"));
        dialogs_->clear();
        bool pressed = false;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, &app, [&] {
            auto* progress = app.findChild<QProgressDialog*>(QStringLiteral("import_progress_dialog"));
            if (pressed || !progress || !progress->isVisible()) return;
            const bool reading = progress->maximum() == 0;
            // Waits for the wanted phase. While rows are tested it also waits for a value above 0,
            // so that the cancel comes after some rows have been worked through.
            if (reading != while_reading || (!reading && progress->value() == 0)) return;
            auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("import_cancel_button"));
            // A failed ASSERT in here leaves only the lambda, not the test; pressed then stays
            // false and the check after the import fails as well.
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
            // Set before the press, so that a timer call arriving during it returns at once and
            // does not press a second time.
            pressed = true;
            if (escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        sampler.start(0);
        import_file(sheet);
        sampler.stop();
        EXPECT_TRUE(pressed);
        ASSERT_EQ(dialogs_->shown.size(), 2u);  // the file dialog and the notice
        EXPECT_EQ(dialogs_->last().kind, Kind::Information);
        EXPECT_EQ(dialogs_->last().title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("导入已取消，未写入任何数据。"));
        EXPECT_EQ(app.findChild<QProgressDialog*>(), nullptr);
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("swyycf.txt.backup_20250301_093015"))));
        EXPECT_FALSE(QDir(docs_->filePath(QStringLiteral("导入失败"))).exists());
        EXPECT_EQ(repository().table().rows.size(), 4u);
        EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 4);
    }
}

// The extension of the chosen name selects the format: .csv and .xlsx are written, .txt is
// refused. The last part repeats the click as an ordinary user.
TEST_F(IngredientSheetsTest, ExportWritesCsvOrXlsxForAdministratorsOnly) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    open_window();
    settle(200);

    dialogs_->files.push_back(path(QStringLiteral("导出.csv")));
    click("export_data_button");
    EXPECT_EQ(dialogs_->shown.at(0).title, QStringLiteral("导出数据"));
    EXPECT_EQ(dialogs_->last_filters,
              (QStringList{QStringLiteral("Excel文件 (*.xlsx)"), QStringLiteral("CSV文件 (*.csv)")}));
    EXPECT_EQ(dialogs_->last_default_suffix, QStringLiteral("xlsx"));
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已导出至:\n") + path(QStringLiteral("导出.csv")));
    // The expected text is the sample with its tabs turned into commas, behind a UTF-8 byte order
    // mark, by which Excel recognises the encoding.
    QByteArray csv = sample_ingredient_file();
    csv.replace('\t', ',');
    EXPECT_EQ(read_file(QStringLiteral("导出.csv")), QByteArray("\xEF\xBB\xBF") + csv);

    dialogs_->files.push_back(path(QStringLiteral("导出.xlsx")));
    click("export_data_button");
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已导出至:\n") + path(QStringLiteral("导出.xlsx")));
    SheetError error;
    const auto read = read_xlsx_first_sheet(path(QStringLiteral("导出.xlsx")), &error);
    ASSERT_TRUE(read);
    // A header and the four sample rows. Their cells are text even in the number columns, so a
    // value such as 12.4 is compared as the string it is in the table.
    ASSERT_EQ(read->rows.size(), 5u);
    for (const CellRow& row : read->rows) {
        ASSERT_EQ(row.size(), 11u);
        for (const CellValue& v : row) EXPECT_TRUE(v.is_text()) << u8(cell_debug_text(v));
    }
    EXPECT_EQ(grid_value(read->rows, 1, 5).text(), QStringLiteral("12.4"));

    dialogs_->files.push_back(path(QStringLiteral("导出.txt")));
    click("export_data_button");
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("错误"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("导出失败: 不支持的文件格式 .txt，只能保存为 .xlsx 文件"));

    // The first window is destroyed before one for another user is opened.
    app_.reset();
    open_window(QStringLiteral("zhang"), QStringLiteral("user"));
    settle(200);
    dialogs_->clear();
    click("export_data_button");
    // The error is the only dialog, so the role is checked before a file name is asked for; none
    // is queued here.
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("权限不足"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("此操作仅限管理员"));
}
