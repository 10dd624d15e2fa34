/*
 * Opens the main window over prepared data files and checks what start-up leaves behind: the
 * modification log, a dated backup for each data file, and console lines about files that cannot
 * be read. The tests write their files first, then open the window and wait for the start-up
 * backup or for the window to settle, and only then look at the folder or at console. The expected
 * backup names rest on a clock that stands at 2025-03-01 09:30:15.
 */
#include <QFile>
#include <algorithm>

#include "common/backups.h"
#include "common/clock.h"
#include "common/text_file.h"
#include "ingredients/modification_log.h"
#include "support/main_window_fixture.h"

using namespace heheng;

TEST_F(MainWindowTest, StartUpCreatesTheLogAndBacksUpTheDataFiles) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    write_file(QStringLiteral("formulas.txt"), "{}");
    write_file(QStringLiteral("label_settings.json"), "{}");
    // A start-up backup from long ago is removed.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("backups"))));
    write_file(QStringLiteral("backups/backup_20200101_000000_formulas.txt"), "old");
    // The 2020 date in the name does not make the file old. Its modification time was set by the
    // write just above, so it is moved back to 2020 as well.
    QFile old(path(QStringLiteral("backups/backup_20200101_000000_formulas.txt")));
    // setFileTime needs an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    old.close();
    open_window();
    // The backup folder is read below, so the start-up backup has to be finished by then.
    wait_for_startup_backup();
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_creation_header(now_local()));
    // The backups are named after the kind of data, not after the source: swyycf.txt becomes
    // ingredients, and label_settings.json ends in .txt. An exact list also shows that the 2020
    // file is gone.
    EXPECT_EQ(QDir(path(QStringLiteral("backups"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("backup_20250301_093015_formulas.txt"),
                           QStringLiteral("backup_20250301_093015_ingredients.txt"),
                           QStringLiteral("backup_20250301_093015_label_settings.txt")}));
    // Only the heading line and the first column name are compared here, so the sample's rows may
    // change freely.
    EXPECT_TRUE(read_file(QStringLiteral("backups/backup_20250301_093015_ingredients.txt"))
                    .startsWith((QStringLiteral("=== 食材数据备份 ===") + platform_line_end() +
                                 QStringLiteral("食物名称\t"))
                                    .toUtf8()));
    EXPECT_EQ(read_file(QStringLiteral("backups/backup_20250301_093015_label_settings.txt")),
              (QStringLiteral("=== 标签设置备份 ===") + platform_line_end() + QStringLiteral("{}") +
               platform_line_end())
                  .toUtf8());
}

TEST_F(MainWindowTest, StartUpReadsEachDataFileOnce) {
    // Each read of an unreadable file says so on the console: one line each
    // means one read each, for the loads and the start-up backups together.
    write_file(QStringLiteral("swyycf.txt"), "a\tb\r\n1\t2\t3\r\n");
    // A lone opening bracket is JSON that never closes, and the table above has a row of three
    // cells under two headings, so all three files fail to load.
    write_file(QStringLiteral("formulas.txt"), "{");
    write_file(QStringLiteral("label_settings.json"), "[");
    open_window();
    settle();
    wait_for_startup_backup();
    // Counts the console lines that begin with the given text; the reason after the prefix does
    // not matter.
    const auto count = [&](const QString& prefix) {
        return std::count_if(console.begin(), console.end(),
                             [&](const QString& line) { return line.startsWith(prefix); });
    };
    EXPECT_EQ(count(QStringLiteral("加载食材数据失败: ")), 1)
        << console.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(QStringLiteral("刷新食材列表失败: ")), 0);
    EXPECT_EQ(count(QStringLiteral("加载配方数据失败: ")), 1);
    EXPECT_EQ(count(QStringLiteral("加载标签设置失败: ")), 1);
    // Files that cannot be parsed are still backed up, because the backup takes their text and not
    // their meaning.
    EXPECT_EQ(QDir(path(QStringLiteral("backups"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("backup_20250301_093015_formulas.txt"),
                           QStringLiteral("backup_20250301_093015_ingredients.txt"),
                           QStringLiteral("backup_20250301_093015_label_settings.txt")}));
}

TEST_F(MainWindowTest, StartUpTellsOfUnreadableFilesInTheOrderItTakesThemIn) {
    // The formula store is read beside the table, but it is taken in, and
    // told of, after the table and the label settings.
    write_file(QStringLiteral("swyycf.txt"), "a\tb\r\n1\t2\t3\r\n");
    write_file(QStringLiteral("formulas.txt"), "{");
    write_file(QStringLiteral("label_settings.json"), "[");
    open_window();
    settle();
    QStringList told;
    // Keeps the part before the first ": ", which drops the reason and leaves the kind of failure
    // to compare.
    for (const QString& line : console)
        if (line.startsWith(QStringLiteral("加载"))) told << line.section(QStringLiteral(": "), 0, 0);
    EXPECT_EQ(told, (QStringList{QStringLiteral("加载食材数据失败"), QStringLiteral("加载标签设置失败"),
                                 QStringLiteral("加载配方数据失败")}))
        << console.join(QLatin1Char('\n')).toStdString();
}
