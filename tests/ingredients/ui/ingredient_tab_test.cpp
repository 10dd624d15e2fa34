/*
 * Checks how the ingredient page sorts, and how the program treats a data file that it can't read
 * or that has another encoding. The same kinds of damage are met at start-up, on refresh, on a
 * change of tab and on saving, because each route answers differently: with a question, a warning
 * or only a console line. The rule behind them is that an unreadable file is copied aside before a
 * save replaces it, and that a failed reload leaves the data in memory as it was. Expected reasons
 * come from calling the parser on the same bytes, and copies carry a constant time stamp, so
 * messages and names can be compared exactly.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QStringEncoder>

#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

// Follows the sort through a series of clicks on two headings. Each step builds on the direction
// left by the one before, so the order of the clicks matters.
TEST_F(MainWindowTest, HeadingClicksSortNumericallyStablyAndToggle) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
    const int energy = static_cast<int>(COLUMNS().indexOf(QStringLiteral("能量(kJ)")));
    // Mouse events of a header go to its viewport, not to the header widget. The point is 5 pixels
    // inside the section, and sectionViewportPosition allows for horizontal scrolling.
    auto click_heading = [&](int col) {
        QHeaderView* h = view->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
    };
    // The first click sorts upwards by number: 3, 3, 20.5, 100. Compared as text the order would
    // be 100, 20.5, 3, 3, which is what the second click should give, so the two results tell the
    // comparisons apart.
    click_heading(energy);
    EXPECT_EQ(column_texts(view, energy), (QStringList{QStringLiteral("3"), QStringLiteral("3"),
                                                       QStringLiteral("20.5"), QStringLiteral("100")}));
    // Equal keys keep their order: 白砂糖 before 食盐, in both directions.
    EXPECT_EQ(column_texts(view, 0).mid(0, 2),
              (QStringList{QStringLiteral("白砂糖"), QStringLiteral("食盐")}));
    click_heading(energy);
    EXPECT_EQ(column_texts(view, energy), (QStringList{QStringLiteral("100"), QStringLiteral("20.5"),
                                                       QStringLiteral("3"), QStringLiteral("3")}));
    // Simply reversing the ascending list would put 食盐 first here; the descending order has to be
    // a stable sort of its own.
    EXPECT_EQ(column_texts(view, 0).mid(2, 2),
              (QStringList{QStringLiteral("白砂糖"), QStringLiteral("食盐")}));
    // Names sort by code points; another heading keeps its own direction.
    click_heading(0);
    // The first characters are U+5C0F, U+767D, U+98DF and U+9EC4, in ascending order.
    EXPECT_EQ(column_texts(view, 0), (QStringList{QStringLiteral("小麦粉"), QStringLiteral("白砂糖"),
                                                  QStringLiteral("食盐"), QStringLiteral("黄油")}));
    // A rebuild of the view keeps each heading's next direction.
    app.refresh_data(true);
    // Energy was last sorted downwards, so its next click sorts upwards and 3 comes first. A
    // direction reset or shared with the name heading would be hard to notice without the clicks
    // in between.
    click_heading(energy);
    EXPECT_EQ(column_texts(view, energy).first(), QStringLiteral("3"));
}

// A damaged table at start-up leaves the program running with an empty one. Since a later save
// would then overwrite the file, its bytes must already be stored under another name when the
// window is up.
TEST_F(MainWindowTest, UnreadableFileAtStartUpIsSetAsideAndToldWithItsCopy) {
    // The header has two fields and the row three, which makes the table unreadable.
    const QByteArray broken = QByteArrayLiteral("a\tb\r\n1\t2\t3\r\n");
    write_file(QStringLiteral("swyycf.txt"), broken);
    QString reason;
    // Only the reason is wanted from this call; the result is dropped. The warning below must
    // quote the same text.
    parse_ingredient_file(read_file(QStringLiteral("swyycf.txt")), &reason);
    MainWindow& app = open_window();
    settle(200);
    EXPECT_EQ(repository().table().columns, COLUMNS());
    EXPECT_TRUE(repository().table().rows.empty());
    ASSERT_FALSE(console.isEmpty());
    EXPECT_TRUE(console.first().startsWith(QStringLiteral("加载食材数据失败: ")));
    // The file is set aside at once, and the warning says where it is.
    const QString copy = path(QStringLiteral("swyycf.txt.unreadable_20250301_093015"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.unreadable_20250301_093015")), broken);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("警告"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("食材数据文件无法读取：\n") +
                  QDir::toNativeSeparators(path(QStringLiteral("swyycf.txt"))) + QStringLiteral("\n原因: ") +
                  reason + QStringLiteral("\n\n食材数据暂为空，保存数据时会覆盖该文件；原文件已另存为：\n") +
                  QDir::toNativeSeparators(copy));

    app.save_all_data();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // The save writes a header with the standard columns and no rows over the damaged file.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              serialize_ingredient_file(IngredientTable::empty_with_columns()));
    // Still a single copy: the save did not set the file aside again after start-up had done so.
    const QStringList aside = QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")});
    EXPECT_EQ(aside, QStringList{QStringLiteral("swyycf.txt.unreadable_20250301_093015")});
}

namespace {

// 食物名称 \t 钠(mg), 食盐 \t 39311 in three encodings that Windows programs write.
const QString kForeignText = QStringLiteral("食物名称\t钠(mg)\r\n食盐\t39311\r\n");

// With mark set, the output begins with a byte order mark; otherwise the reader has only the bytes
// themselves to tell the encoding by.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding,
                           mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// One input with the texts it should lead to: what labels the test trace, bytes is the file's
// content, encoding the name shown to the user, and copy the file name under which the original is
// kept.
struct ForeignFile {
    const char* what;
    QByteArray bytes;
    // Coarser than the name in copy: both byte orders are shown as UTF-16, while the copies are
    // told apart as utf16le and utf16be.
    QString encoding;
    QString copy;
};

// The GBK bytes are spelled out because QStringConverter's encodings, which encoded() relies on,
// do not include GBK. That entry has to stay first, since other tests take it with front() and
// expect GB18030.
std::vector<ForeignFile> foreign_files() {
    return {
        {"GBK", QByteArray::fromHex("cab3ceefc3fbb3c609c4c6286d67290d0acab3d1ce0933393331310d0a"),
         QStringLiteral("GB18030"), QStringLiteral("swyycf.txt.original_gb18030_20250301_093015")},
        {"UTF-16 LE with a mark", encoded(kForeignText, QStringConverter::Utf16LE, true),
         QStringLiteral("UTF-16"), QStringLiteral("swyycf.txt.original_utf16le_20250301_093015")},
        {"UTF-16 BE", encoded(kForeignText, QStringConverter::Utf16BE, false), QStringLiteral("UTF-16"),
         QStringLiteral("swyycf.txt.original_utf16be_20250301_093015")},
    };
}

// The start-up question about a table of another encoding.
QString conversion_question(const QString& table_path, const QString& encoding) {
    // The call to arg binds to the second literal alone, so a percent sign in the path is not
    // taken for a placeholder.
    return QStringLiteral("食材数据文件：") + QDir::toNativeSeparators(table_path) +
           QStringLiteral("\n此文件不是 UTF-8 编码，是否按 %1 读取并转换？").arg(encoding);
}

}  // namespace

// Agreeing converts the file in one go at start-up: the original is copied, the table is loaded,
// and swyycf.txt is rewritten in UTF-8. The steps are the same for the three encodings.
TEST_F(MainWindowTest, FileOfAnotherEncodingIsConvertedAtStartUpWhenTheUserAgrees) {
    for (const ForeignFile& f : foreign_files()) {
        SCOPED_TRACE(f.what);
        // Removes the table and the copies of the previous round. The time stamp doesn't change
        // between rounds, so an old backup would have the very name that this round checks.
        for (const QString& name : QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt*")}))
            QFile::remove(path(name));
        write_file(QStringLiteral("swyycf.txt"), f.bytes);
        dialogs_->clear();
        // The answer has to be queued before the window opens, because the question comes up
        // during start-up.
        dialogs_->answers = {true};
        open_window();
        settle(200);
        ASSERT_EQ(dialogs_->shown.size(), 2u);
        EXPECT_EQ(dialogs_->shown[0].kind, Kind::Question);
        EXPECT_EQ(dialogs_->shown[0].title, QStringLiteral("确认"));
        EXPECT_EQ(dialogs_->shown[0].text,
                  conversion_question(path(QStringLiteral("swyycf.txt")), f.encoding));
        EXPECT_EQ(dialogs_->shown[1].kind, Kind::Information);
        EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("成功"));
        EXPECT_EQ(dialogs_->shown[1].text,
                  QStringLiteral("食材数据文件已按 %1 读取并转换为 UTF-8 编码。\n原文件已另存为：\n")
                          .arg(f.encoding) +
                      QDir::toNativeSeparators(path(f.copy)));
        // The original is kept twice (its own copy and the per-write copy),
        // and the file is the table in UTF-8.
        EXPECT_EQ(read_file(f.copy), f.bytes);
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.backup_20250301_093015")), f.bytes);
        ASSERT_EQ(repository().table().rows.size(), 1u);
        EXPECT_EQ(repository().table().text(0, COLUMNS()[0]), QStringLiteral("食盐"));
        const QByteArray written = read_file(QStringLiteral("swyycf.txt"));
        EXPECT_EQ(written, serialize_ingredient_file(repository().table()));
        // The file's own two columns keep their place at the front, and the missing standard
        // columns are added after them, starting with 食物产地.
        EXPECT_TRUE(written.startsWith(QByteArray("食物名称\t钠(mg)\t食物产地\t")));
        EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0),
                  QStringList{QStringLiteral("食盐")});
        // A converted file is not treated as unreadable too, so no copy of that kind appears.
        EXPECT_TRUE(QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")}).isEmpty());
    }
}

// Declining leads to the same result as a damaged file: an empty table, a warning with the
// parser's reason, and an .unreadable_ copy in place of an .original_ one.
TEST_F(MainWindowTest, FileOfAnotherEncodingStaysUnreadableWhenTheUserDeclines) {
    const ForeignFile f = foreign_files().front();
    write_file(QStringLiteral("swyycf.txt"), f.bytes);
    QString reason;
    // Parsing the GBK bytes directly, without a conversion, yields the reason that the warning has
    // to quote.
    parse_ingredient_file(read_file(QStringLiteral("swyycf.txt")), &reason);
    MainWindow& app = open_window();  // no answer queued: no
    settle(200);
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[0].text,
              conversion_question(path(QStringLiteral("swyycf.txt")), QStringLiteral("GB18030")));
    const QString copy = path(QStringLiteral("swyycf.txt.unreadable_20250301_093015"));
    EXPECT_EQ(dialogs_->shown[1].kind, Kind::Warning);
    EXPECT_EQ(dialogs_->shown[1].text,
              QStringLiteral("食材数据文件无法读取：\n") +
                  QDir::toNativeSeparators(path(QStringLiteral("swyycf.txt"))) + QStringLiteral("\n原因: ") +
                  reason + QStringLiteral("\n\n食材数据暂为空，保存数据时会覆盖该文件；原文件已另存为：\n") +
                  QDir::toNativeSeparators(copy));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.unreadable_20250301_093015")), f.bytes);
    // The file itself is left alone; only a save replaces it.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), f.bytes);
    EXPECT_TRUE(repository().table().rows.empty());
    EXPECT_TRUE(QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.original_*")}).isEmpty());

    app.save_all_data();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // As after a damaged start-up, saving adds no second copy.
    EXPECT_EQ(QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")}),
              QStringList{QStringLiteral("swyycf.txt.unreadable_20250301_093015")});
}

// The file changes its encoding while the program runs, and F5 goes through the same question as
// start-up. The refresh then completes with its usual message.
TEST_F(MainWindowTest, RefreshOffersTheConversionOfAFileOfAnotherEncoding) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    const ForeignFile f = foreign_files().front();
    write_file(QStringLiteral("swyycf.txt"), f.bytes);
    dialogs_->answers = {true};
    QTest::keyClick(&app, Qt::Key_F5);
    // In order: the question, the notice of the conversion, and the message that the data was
    // refreshed.
    ASSERT_EQ(dialogs_->shown.size(), 3u);
    EXPECT_EQ(dialogs_->shown[0].text,
              conversion_question(path(QStringLiteral("swyycf.txt")), QStringLiteral("GB18030")));
    EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("成功"));
    EXPECT_EQ(dialogs_->shown[2].text, QStringLiteral("数据已刷新!"));
    EXPECT_EQ(read_file(f.copy), f.bytes);
    // The converted table replaces the four sample rows; the two are not merged.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("ingredient_tree")), 0),
              QStringList{QStringLiteral("食盐")});
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), serialize_ingredient_file(repository().table()));
}

// When the file breaks under a running program, the four rows in memory are the good copy. The
// failed reload must not drop them, and saving writes them back after moving the broken bytes
// aside.
TEST_F(MainWindowTest, FileTurnedUnreadableKeepsTheTableAndIsSetAsideBeforeSaveAll) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    const QByteArray broken = QByteArrayLiteral("a\tb\r\n1\t2\t3\r\n");
    write_file(QStringLiteral("swyycf.txt"), broken);
    // Changing tabs makes the program read the file again. Going to the ingredient page first
    // ensures that the formula page is entered by a real change, since selecting the tab already
    // shown does nothing.
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("formula_page")));
    settle(100);
    EXPECT_TRUE(console.last().startsWith(QStringLiteral("刷新食材列表失败: ")));
    EXPECT_EQ(repository().table().rows.size(), 4u);

    app.save_all_data();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // The rows kept in memory are written out byte for byte as the sample file.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
    const QStringList aside = QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(aside.first()), broken);
}

TEST_F(MainWindowTest, ASaveOverAFileThatTurnedUnreadableSaysWhereItsOriginalIs) {
    // No table at start-up; a file the workbench's re-read cannot read then
    // appears, and a save writes the empty table over it.
    MainWindow& app = open_window();
    settle(200);
    const QByteArray gbk = QByteArray::fromHex("cab3ceefc3fbb3c609c4c6286d67290d0acab3d1ce0933393331310d0a");
    write_file(QStringLiteral("swyycf.txt"), gbk);
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("formula_page")));
    settle(100);
    EXPECT_TRUE(console.last().startsWith(QStringLiteral("刷新食材列表失败: ")));
    // Drops whatever was recorded so far, so the two dialogs counted below belong to the save
    // alone.
    dialogs_->clear();
    app.save_all_data();
    // The warning with the copy's path comes before the message of success, so the user learns
    // where the old content went.
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[0].kind, Kind::Warning);
    EXPECT_EQ(dialogs_->shown[0].text,
              QStringLiteral("食材数据文件无法读取，写入前原文件已另存为：\n") +
                  QDir::toNativeSeparators(path(QStringLiteral("swyycf.txt.unreadable_20250301_093015"))));
    EXPECT_EQ(dialogs_->shown[1].text, QStringLiteral("所有数据已保存!"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.unreadable_20250301_093015")), gbk);
    // The table in memory was empty, so the GBK content now exists only in the copy checked above.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")),
              serialize_ingredient_file(IngredientTable::empty_with_columns()));
}

// The window opens without a data file and shows no rows; the button then picks up a file that was
// created afterwards.
TEST_F(MainWindowTest, RefreshButtonReloadsTheFileWithItsMessage) {
    open_window();
    settle(200);
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 0);
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    QTest::mouseClick(find<QPushButton>(QStringLiteral("refresh_button")), Qt::LeftButton);
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 4);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已刷新!"));
}

// Puts the ingredient file and the formula file through the same cycle: break it, refresh, check
// that nothing was lost, save, and check the copy. Unlike at start-up, the warning says that the
// data is unchanged.
TEST_F(MainWindowTest, RefreshOfAFileThatTurnedUnreadableKeepsItsDataAndSaysWhy) {
    // The layout matters as well as the content: this text is compared byte for byte with what
    // saving writes.
    const QByteArray formulas = "{\n  \"A\": {\n    \"name\": \"A\",\n    \"ingredients\": []\n  }\n}";
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    write_file(QStringLiteral("formulas.txt"), formulas);
    MainWindow& app = open_window();
    settle(200);
    // One file with its damaged content, the word by which the messages name its data, and the
    // bytes that saving must restore.
    struct Case {
        QString file;
        QByteArray broken;
        QString what;
        QByteArray good;
    };
    const Case cases[] = {
        {QStringLiteral("swyycf.txt"), "a\tb\r\n1\t2\t3\r\n", QStringLiteral("食材"),
         sample_ingredient_file()},
        {QStringLiteral("formulas.txt"), "{\"A\": ", QStringLiteral("配方"), formulas},
    };
    for (const Case& c : cases) {
        write_file(c.file, c.broken);
        // Each file has its own parser, so the reason is taken from the one that reads this
        // format.
        QString reason;
        if (c.file == QStringLiteral("swyycf.txt"))
            parse_ingredient_file(read_file(c.file), &reason);
        else
            ::load_formulas(read_file_contents(path(c.file)), &reason);
        dialogs_->clear();
        QTest::keyClick(&app, Qt::Key_F5);
        // Only the warning appears; a failed refresh must not also claim that the data was
        // refreshed.
        ASSERT_EQ(dialogs_->shown.size(), 1u) << c.file.toStdString();
        EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
        EXPECT_EQ(dialogs_->last().title, QStringLiteral("警告"));
        EXPECT_EQ(dialogs_->last().text,
                  c.what + QStringLiteral("数据文件无法读取：\n") + QDir::toNativeSeparators(path(c.file)) +
                      QStringLiteral("\n原因: ") + reason + QStringLiteral("\n\n") + c.what +
                      QStringLiteral("数据未刷新，程序中的数据保持不变；下次保存前，该文件会先另存一份。"));
        // Table, view and formula list are as they were.
        EXPECT_EQ(repository().table().rows.size(), 4u);
        EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 4);
        EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("formula_list_tree")), 0),
                  QStringList{QStringLiteral("A")});

        // The next save keeps the unreadable file aside and writes what the program holds.
        app.save_all_data();
        EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
        // The save makes the file readable again, so the next round starts with one broken file
        // and not two.
        EXPECT_EQ(read_file(c.file), c.good);
        const QStringList aside = QDir(dir_->path()).entryList({c.file + QStringLiteral(".unreadable_*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(read_file(aside.first()), c.broken);
    }
    dialogs_->clear();
    // Both files have been restored by now, so the same key ends with the ordinary message.
    QTest::keyClick(&app, Qt::Key_F5);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已刷新!"));
}

// Covers the formula file at start-up. Its warning announces a copy before the next save and gives
// no path, whereas the one for the ingredient file names a copy already made.
TEST_F(MainWindowTest, UnreadableFormulaStoreAtStartUpIsToldInAWarning) {
    write_file(QStringLiteral("formulas.txt"), "{\"A\": ");
    QString reason;
    ::load_formulas(read_file_contents(path(QStringLiteral("formulas.txt"))), &reason);
    // Emptied after the parser call above, so that first() can only be a line written from here
    // on, when the window loads the file.
    console.clear();
    open_window();
    settle(200);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("警告"));
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("配方数据文件无法读取：\n") +
                  QDir::toNativeSeparators(path(QStringLiteral("formulas.txt"))) +
                  QStringLiteral("\n原因: ") + reason +
                  QStringLiteral("\n\n配方列表暂为空；下次保存前，该文件会先另存一份。"));
    EXPECT_TRUE(console.first().startsWith(QStringLiteral("加载配方数据失败: ")));
}
