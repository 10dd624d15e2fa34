/*
 * Drives the ingredient table of the main window with simulated clicks and key presses, then
 * compares the view, the repository in memory, the scripted dialogs, the console lines and the
 * files on disk. Files written before the window opens stand for the state at start-up; files
 * written later stand for a change made outside the program. The thread through the failure tests
 * is that a file which can't be read never replaces data already loaded, and that the next save
 * moves its bytes to a copy named with ".unreadable_" before it writes. Dialog answers and texts
 * come from the shared fixture, so a count of dialogs covers what was shown since the last clear.
 */
#include <QDir>
#include <QHeaderView>
#include <QPushButton>

#include "support/main_window_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

TEST_F(MainWindowTest, HeadingClicksSortNumericallyStablyAndToggle) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    QTableView* view = find<QTableView>(QStringLiteral("ingredient_tree"));
    // Looked up by heading text, so the test still clicks the right column if columns are added or
    // moved.
    const int energy = static_cast<int>(COLUMNS().indexOf(QStringLiteral("能量(kJ)")));
    // The click goes to the header's viewport, which is the widget that receives mouse events, 5
    // pixels inside the section's left edge. The viewport position takes horizontal scrolling into
    // account.
    auto click_heading = [&](int col) {
        QHeaderView* h = view->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
    };
    click_heading(energy);
    // Compared as text, "100" would come before "20.5" and "3", so this order proves that the
    // cells are compared as numbers.
    EXPECT_EQ(column_texts(view, energy), (QStringList{QStringLiteral("3"), QStringLiteral("3"),
                                                       QStringLiteral("20.5"), QStringLiteral("100")}));
    // Equal keys keep their order: 白砂糖 before 食盐, in both directions.
    EXPECT_EQ(column_texts(view, 0).mid(0, 2),
              (QStringList{QStringLiteral("白砂糖"), QStringLiteral("食盐")}));
    click_heading(energy);
    // A descending sort made by reversing the ascending rows would also swap the two foods with
    // energy 3. The check of rows 2 and 3 below rules that out.
    EXPECT_EQ(column_texts(view, energy), (QStringList{QStringLiteral("100"), QStringLiteral("20.5"),
                                                       QStringLiteral("3"), QStringLiteral("3")}));
    EXPECT_EQ(column_texts(view, 0).mid(2, 2),
              (QStringList{QStringLiteral("白砂糖"), QStringLiteral("食盐")}));
    // Names sort by code points; another heading keeps its own direction.
    click_heading(0);
    // The first characters decide here: 小 is U+5C0F, 白 U+767D, 食 U+98DF and 黄 U+9EC4. A
    // locale-aware order, such as one by pinyin, would differ.
    EXPECT_EQ(column_texts(view, 0), (QStringList{QStringLiteral("小麦粉"), QStringLiteral("白砂糖"),
                                                  QStringLiteral("食盐"), QStringLiteral("黄油")}));
    // A rebuild of the view keeps each heading's next direction.
    app.refresh_data(true);
    // Energy has been clicked twice, ascending and then descending, so its next turn is ascending
    // and the smallest value comes first. The click on the names in between must not count for it.
    click_heading(energy);
    EXPECT_EQ(column_texts(view, energy).first(), QStringLiteral("3"));
}

TEST_F(MainWindowTest, UnreadableFileGivesEmptyTableAndIsSetAsideBeforeSaveAll) {
    // Two headings above a row of three cells: content that the load refuses as a whole rather
    // than taking in part.
    const QByteArray broken = QByteArrayLiteral("a\tb\r\n1\t2\t3\r\n");
    write_file(QStringLiteral("swyycf.txt"), broken);
    MainWindow& app = open_window();
    settle(200);
    // After a failed load the table still has its full set of columns, so the view has headings
    // although there are no rows.
    EXPECT_EQ(repository().table().columns, COLUMNS());
    EXPECT_TRUE(repository().table().rows.empty());
    ASSERT_FALSE(console.isEmpty());
    EXPECT_TRUE(console.first().startsWith(QStringLiteral("加载食材数据失败: ")));
    // At start-up a failed ingredient load is told on the console only. The formula store behaves
    // differently and brings up a warning, as the last test here checks.
    EXPECT_TRUE(dialogs_->shown.empty());

    app.save_all_data();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // The end of the copy's name varies, hence the wildcard. Exactly one match is required before
    // first() is used, and its bytes must equal the broken input.
    const QStringList aside = QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(aside.first()), broken);
}

TEST_F(MainWindowTest, FileTurnedUnreadableKeepsTheTableAndIsSetAsideBeforeSaveAll) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    MainWindow& app = open_window();
    settle(200);
    const QByteArray broken = QByteArrayLiteral("a\tb\r\n1\t2\t3\r\n");
    // Overwritten only after the first load has succeeded, so there are four good rows in memory
    // that a failed refresh could destroy.
    write_file(QStringLiteral("swyycf.txt"), broken);
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("ingredients_page")));
    find<QTabWidget>(QStringLiteral("notebook"))
        ->setCurrentWidget(find<QWidget>(QStringLiteral("formula_page")));
    settle(100);
    EXPECT_TRUE(console.last().startsWith(QStringLiteral("刷新食材列表失败: ")));
    // The failed read leaves the four rows loaded earlier in place.
    EXPECT_EQ(repository().table().rows.size(), 4u);

    app.save_all_data();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("所有数据已保存!"));
    // The save writes from memory, so the good content returns byte for byte, while the broken
    // bytes survive only in the copy set aside.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
    const QStringList aside = QDir(dir_->path()).entryList({QStringLiteral("swyycf.txt.unreadable_*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(aside.first()), broken);
}

TEST_F(MainWindowTest, RefreshButtonReloadsTheFileWithItsMessage) {
    open_window();
    settle(200);
    // No ingredient file exists yet, and the window opens with an empty table rather than failing.
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 0);
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    QTest::mouseClick(find<QPushButton>(QStringLiteral("refresh_button")), Qt::LeftButton);
    // Nothing lets the event loop settle after the click, so the reload and its message must be
    // complete when the click returns.
    EXPECT_EQ(find<QTableView>(QStringLiteral("ingredient_tree"))->model()->rowCount(), 4);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已刷新!"));
}

TEST_F(MainWindowTest, RefreshOfAFileThatTurnedUnreadableKeepsItsDataAndSaysWhy) {
    // Spelled exactly as the program writes it, with two-space indents and no final line break,
    // because the file is compared with these bytes after the save.
    const QByteArray formulas = "{\n  \"A\": {\n    \"name\": \"A\",\n    \"ingredients\": []\n  }\n}";
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    write_file(QStringLiteral("formulas.txt"), formulas);
    MainWindow& app = open_window();
    settle(200);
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
    // The cases depend on their order of steps: the save at the end of the first one restores the
    // good ingredient file, so in the second only the formula file is broken and F5 again brings
    // one dialog.
    for (const Case& c : cases) {
        write_file(c.file, c.broken);
        // The reason is taken from the same loader that the window uses, run on the same broken
        // file, so the expected warning follows any change in the loader's wording.
        QString reason;
        if (c.file == QStringLiteral("swyycf.txt"))
            read_ingredient_file(path(c.file), &reason);
        else
            ::load_formulas(path(c.file), &reason);
        dialogs_->clear();
        QTest::keyClick(&app, Qt::Key_F5);
        // One dialog only: the warning must not be followed by the message that the data was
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
        EXPECT_EQ(read_file(c.file), c.good);
        const QStringList aside = QDir(dir_->path()).entryList({c.file + QStringLiteral(".unreadable_*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(read_file(aside.first()), c.broken);
    }
    // Both files have been repaired by the saves, so a plain refresh succeeds again and no failure
    // state is left behind.
    dialogs_->clear();
    QTest::keyClick(&app, Qt::Key_F5);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("数据已刷新!"));
}

TEST_F(MainWindowTest, UnreadableFormulaStoreAtStartUpIsToldInAWarning) {
    write_file(QStringLiteral("formulas.txt"), "{\"A\": ");
    QString reason;
    ::load_formulas(path(QStringLiteral("formulas.txt")), &reason);
    // Emptied so that the first console line checked below comes from the window's own start-up
    // and not from the direct load above.
    console.clear();
    open_window();
    settle(200);
    ASSERT_EQ(dialogs_->shown.size(), 1u);
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("警告"));
    // The wording differs from that of a failed refresh: no earlier data exists to keep, so the
    // formula list is said to be empty for now.
    EXPECT_EQ(dialogs_->last().text,
              QStringLiteral("配方数据文件无法读取：\n") +
                  QDir::toNativeSeparators(path(QStringLiteral("formulas.txt"))) +
                  QStringLiteral("\n原因: ") + reason +
                  QStringLiteral("\n\n配方列表暂为空；下次保存前，该文件会先另存一份。"));
    EXPECT_TRUE(console.first().startsWith(QStringLiteral("加载配方数据失败: ")));
}
