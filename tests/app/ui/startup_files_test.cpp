#include <QFile>

#include "common/clock.h"
#include "common/text_file.h"
#include "ingredients/modification_log.h"
#include "support/main_window_fixture.h"

TEST_F(MainWindowTest, StartUpCreatesTheLogAndBacksUpBothDataFiles) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    write_file(QStringLiteral("formulas.txt"), "{}");
    // A start-up backup from long ago is removed.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("backups"))));
    write_file(QStringLiteral("backups/backup_20200101_000000_formulas.txt"), "old");
    QFile old(path(QStringLiteral("backups/backup_20200101_000000_formulas.txt")));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    old.close();
    open_window();
    EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")), log_creation_header(now_local()));
    EXPECT_EQ(QDir(path(QStringLiteral("backups"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("backup_20250301_093015_formulas.txt"),
                           QStringLiteral("backup_20250301_093015_ingredients.txt")}));
    EXPECT_TRUE(read_file(QStringLiteral("backups/backup_20250301_093015_ingredients.txt"))
                    .startsWith((QStringLiteral("=== 食材数据备份 ===") + platform_line_end() + QStringLiteral("食物名称\t")).toUtf8()));
}
