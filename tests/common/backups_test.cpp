/*
 * Checks the two kinds of backup and the cleanup. auto_backup writes dated text copies with a
 * heading line into a backup folder, cleanup_old_backups removes old ones from it, and backup_file
 * puts an exact copy beside the file itself. The tests run in a folder of their own with a fixed
 * clock, so file names are known to the second, and they read console to see whether a failure was
 * reported or nothing was said.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/backups.h"
#include "common/clock.h"
#include "common/text_file.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

class BackupsTest : public AppDirTest {
protected:
    QString backups() const { return path(QStringLiteral("backups")); }
    QString ingredients() const { return path(QStringLiteral("swyycf.txt")); }
    QString formulas() const { return path(QStringLiteral("formulas.txt")); }
    // Hidden files are listed too, so that a leftover with a leading dot would show up. Sorting by
    // name lets the tests compare whole lists, and a missing folder gives an empty list.
    QStringList backup_names() const {
        return QDir(backups()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Sets the modification time without touching the contents, as ReadWrite does not empty the
    // file. A failed ASSERT leaves only this helper, not the test that called it.
    static void set_mtime(const QString& file, const QDateTime& t) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
    // Expected text with the platform's line ends.
    static QByteArray platform(const char* lf_text) {
        // fromUtf8 drops a byte-order mark only at the very start of its input, so a mark that
        // follows a heading line survives the way to QString and back.
        QString t = QString::fromUtf8(lf_text);
        t.replace(QStringLiteral("\n"), platform_line_end());
        return t.toUtf8();
    }
};

TEST_F(BackupsTest, FirstStartWritesNoBackup) {
    // Neither source file exists yet. That counts as success and not as a failure, so the call
    // returns true and prints nothing.
    ASSERT_TRUE(auto_backup(ingredients(), formulas(), backups()));
    EXPECT_TRUE(backup_names().isEmpty());
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(BackupsTest, StartupBackupsNormaliseLineEndsAndOverwriteWithinASecond) {
    QDir().mkpath(backups());
    write_file(QStringLiteral("swyycf.txt"), "食物名称\t钠(mg)\r\n奶\t40\r\n茶\r\r\n");
    write_file(QStringLiteral("formulas.txt"), "{\n  \"a\": 1\n}");
    ASSERT_TRUE(auto_backup(ingredients(), formulas(), backups()));
    EXPECT_EQ(backup_names(), (QStringList{QStringLiteral("backup_20250301_093015_formulas.txt"),
                                           QStringLiteral("backup_20250301_093015_ingredients.txt")}));
    const QString dir = QStringLiteral("backups/");
    // A lone CR and a CR LF are one line end each, so "茶\r\r\n" gives two, and the backup adds a
    // last line break of its own: three after 茶. The heading comes first.
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_ingredients.txt")),
              platform("=== 食材数据备份 ===\n食物名称\t钠(mg)\n奶\t40\n茶\n\n\n"));
    // The source has no final line end, so only the added one follows the closing brace.
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_formulas.txt")),
              platform("=== 配方数据备份 ===\n{\n  \"a\": 1\n}\n"));

    // A byte-order mark is kept; a CR at the very end is a line end of its
    // own before the backup's last line break.
    write_file(QStringLiteral("swyycf.txt"), "\xef\xbb\xbf食物名称\n奶\r");
    write_file(QStringLiteral("formulas.txt"), "{}");
    ASSERT_TRUE(auto_backup(ingredients(), formulas(), backups()));
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_ingredients.txt")),
              platform("=== 食材数据备份 ===\n\xef\xbb\xbf食物名称\n奶\n\n"));
    // Both calls fall within the same fixed second and so use the same names: two files remain,
    // not four, and they hold the second contents.
    EXPECT_EQ(backup_names().size(), 2);
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_formulas.txt")),
              platform("=== 配方数据备份 ===\n{}\n"));
    EXPECT_TRUE(console.isEmpty());
}

// The label settings beside the formula store are backed up with it; the
// other backups keep their bytes, with or without them.
TEST_F(BackupsTest, TheLabelSettingsAreBackedUpBesideTheOtherFiles) {
    QDir().mkpath(backups());
    write_file(QStringLiteral("swyycf.txt"), "食物名称\r\n奶\r\n");
    write_file(QStringLiteral("formulas.txt"), "{}");
    write_file(QStringLiteral("label_settings.json"),
               "{\n  \"饼干\": {\n    \"format\": \"vertical\"\n  }\n}");
    const QString settings = path(QStringLiteral("label_settings.json"));
    // The path of the label settings is a further argument, which the other tests leave out.
    ASSERT_TRUE(auto_backup(ingredients(), formulas(), backups(), settings));
    EXPECT_EQ(backup_names(), (QStringList{QStringLiteral("backup_20250301_093015_formulas.txt"),
                                           QStringLiteral("backup_20250301_093015_ingredients.txt"),
                                           QStringLiteral("backup_20250301_093015_label_settings.txt")}));
    const QString dir = QStringLiteral("backups/");
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_label_settings.txt")),
              platform("=== 标签设置备份 ===\n{\n  \"饼干\": {\n    \"format\": \"vertical\"\n  }\n}\n"));
    // Both backups are kept in memory, because the folder is deleted below and the second run is
    // compared with them byte for byte.
    const QByteArray ingredient_backup =
        read_file(dir + QStringLiteral("backup_20250301_093015_ingredients.txt"));
    const QByteArray formula_backup = read_file(dir + QStringLiteral("backup_20250301_093015_formulas.txt"));
    EXPECT_EQ(ingredient_backup, platform("=== 食材数据备份 ===\n食物名称\n奶\n\n"));
    EXPECT_EQ(formula_backup, platform("=== 配方数据备份 ===\n{}\n"));

    // Without the file there is no backup of it, and the others are the same.
    QDir(backups()).removeRecursively();
    QFile::remove(settings);
    // The backup folder is gone as well, so this call has to create it again before it can write.
    ASSERT_TRUE(auto_backup(ingredients(), formulas(), backups(), settings));
    EXPECT_EQ(backup_names(), (QStringList{QStringLiteral("backup_20250301_093015_formulas.txt"),
                                           QStringLiteral("backup_20250301_093015_ingredients.txt")}));
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_ingredients.txt")), ingredient_backup);
    EXPECT_EQ(read_file(dir + QStringLiteral("backup_20250301_093015_formulas.txt")), formula_backup);
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(BackupsTest, AnUnreadableSourceEndsTheStartupBackup) {
    QDir().mkpath(backups());
    const QString old = backups() + QStringLiteral("/backup_old.txt");
    QFile(old).open(QIODevice::WriteOnly);
    // Thirty days is well past the age limit, so a cleanup would delete this file. That it
    // survives shows that the cleanup was not reached.
    set_mtime(old, now_local().addDays(-30));
    // The byte 0xFF never occurs in UTF-8, so the ingredient table cannot be decoded. The formulas
    // beside it are readable, which shows that the first failure stops the rest.
    write_file(QStringLiteral("swyycf.txt"), "\xff\xfe\x00");
    write_file(QStringLiteral("formulas.txt"), "{}");
    EXPECT_FALSE(auto_backup(ingredients(), formulas(), backups()));
    EXPECT_EQ(
        console,
        QStringList{QStringLiteral("自动备份失败: 'utf-8' codec can't decode the file: invalid UTF-8 data")});
    EXPECT_EQ(backup_names(),
              QStringList{QStringLiteral("backup_old.txt")});  // no formula backup, no cleanup
}

TEST_F(BackupsTest, CleanupDeletesOnlyOldStartupBackups) {
    QDir().mkpath(backups());
    const QDateTime now = now_local();
    // The second value is the age in seconds. Seven days are 7 * 86400 = 604800: a file of exactly
    // that age stays, and one second more deletes it. Age comes from the modification time, as
    // backup_ancient.txt has no date in its name. Names must also start with backup_ and end in
    // .txt, which spares backup_x.dat and notes.txt at thirty days.
    const std::vector<std::pair<QString, qint64>> entries = {
        {QStringLiteral("backup_20250222_093014_ingredients.txt"), 604801},  // deleted
        {QStringLiteral("backup_20250222_093015_ingredients.txt"), 604800},  // exactly seven days: kept
        {QStringLiteral("backup_six_days.txt"), 6 * 86400},
        {QStringLiteral("backup_x.dat"), 30 * 86400},
        {QStringLiteral("notes.txt"), 30 * 86400},
        {QStringLiteral("backup_ancient.txt"), 400 * 86400},  // deleted
    };
    for (const auto& [name, age] : entries) {
        const QString p = backups() + QLatin1Char('/') + name;
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed here because set_mtime opens it again by itself.
        f.close();
        set_mtime(p, now.addSecs(-age));
    }
    ASSERT_TRUE(cleanup_old_backups(backups()));
    EXPECT_EQ(backup_names(), (QStringList{QStringLiteral("backup_20250222_093015_ingredients.txt"),
                                           QStringLiteral("backup_six_days.txt"),
                                           QStringLiteral("backup_x.dat"), QStringLiteral("notes.txt")}));
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(BackupsTest, PerWriteCopyKeepsBytesTimeAndPermissions) {
    // Mixed line ends and a byte that is not UTF-8 would not survive a copy made through text, so
    // equal bytes prove a raw copy.
    const QByteArray bytes("食物名称\r\n\xff raw\n");
    write_file(QStringLiteral("swyycf.txt"), bytes);
    // A time in 2024 cannot be mistaken for the moment of the copy, so the copy must have taken it
    // from the source.
    const QDateTime mtime(QDate(2024, 12, 24), QTime(18, 0, 5));
    set_mtime(ingredients(), mtime);
    QFile::setPermissions(ingredients(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);

    ASSERT_TRUE(backup_file(ingredients()));
    // The copy's name is the full source name followed by .backup_ and the time of the fixed
    // clock.
    const QString copy = QStringLiteral("swyycf.txt.backup_20250301_093015");
    EXPECT_EQ(read_file(copy), bytes);
    const QFileInfo info(path(copy));
    EXPECT_EQ(info.fileTime(QFileDevice::FileModificationTime), mtime);
    EXPECT_EQ(info.permissions(), QFileInfo(ingredients()).permissions());

    // A later copy within the same second replaces the earlier one.
    write_file(QStringLiteral("swyycf.txt"), "second");
    ASSERT_TRUE(backup_file(ingredients()));
    EXPECT_EQ(read_file(copy), QByteArray("second"));
    // The wildcard finds every copy of the table whatever its time, so a second file under another
    // name would be counted.
    EXPECT_EQ(QDir(path(QString())).entryList(QStringList{QStringLiteral("swyycf.txt.backup_*")}).size(), 1);

    // A copy in the next second is a further file.
    set_fixed_now(now_local().addSecs(1));
    ASSERT_TRUE(backup_file(ingredients()));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.backup_20250301_093016")), QByteArray("second"));
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(BackupsTest, PerWriteCopyOfNothingAndFailures) {
    // With no source file there is nothing to lose, so the call reports success and creates no
    // file.
    EXPECT_TRUE(backup_file(ingredients()));
    EXPECT_TRUE(QDir(path(QString())).entryList(QDir::Files).isEmpty());

    write_file(QStringLiteral("swyycf.txt"), "x");
    // The fixed clock makes the copy's name known beforehand, so a folder can occupy it and the
    // copy cannot be written.
    QDir().mkpath(path(QStringLiteral("swyycf.txt.backup_20250301_093015")));  // in the way
    EXPECT_FALSE(backup_file(ingredients()));
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("备份文件失败: "))) << console[0].toStdString();
    // A failed copy must leave the source as it was.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), QByteArray("x"));
}

}  // namespace
