#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <vector>

#include "common/backups.h"
#include "common/text_file.h"
#include "library/formula_store.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

class StartupBackupTest : public AppDirTest {
protected:
    void TearDown() override {
        wait_for_startup_backup();
        AppDirTest::TearDown();
    }
};

// A file large enough that its start-up backup is still being written when
// a write right after the start comes.
QByteArray large_formula_store() {
    return QByteArrayLiteral("{\"a\":\"") + QByteArray(24 * 1024 * 1024, 'x') + QByteArrayLiteral("\"}");
}

struct WriteCase {
    const char* file;
    const char* backup;
    const char* title;
    // Writes the file anew; its answer is whether the write succeeded.
    std::function<bool(const QString& path, const FileContents& read)> write;
};

}  // namespace

// The start-up backup runs beside the window; a data file written right
// after the start is written only once its start-up backup holds the bytes
// it replaces.
TEST_F(StartupBackupTest, AWriteRightAfterTheStartFindsItsBackupWritten) {
    const std::vector<WriteCase> cases = {
        {"swyycf.txt", "backups/backup_20250301_093015_ingredients.txt", "=== 食材数据备份 ===",
         [](const QString& path, const FileContents&) {
             QString error;
             return write_after_backup(path, QByteArrayLiteral("食物名称\n"), &error);
         }},
        {"formulas.txt", "backups/backup_20250301_093015_formulas.txt", "=== 配方数据备份 ===",
         [](const QString& path, const FileContents& read) {
             QString error;
             FormulaStore store = read_formulas(read, &error);
             return error.isEmpty() && !save_formulas(path, store);
         }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromUtf8(c.file);
        QDir(path(QStringLiteral("backups"))).removeRecursively();
        const QByteArray old_bytes = large_formula_store();
        write_file(file, old_bytes);
        FileContents read = read_file_contents(path(file));
        const FileContents kept = read;
        const bool ingredients = file == QStringLiteral("swyycf.txt");
        start_auto_backup(ingredients ? std::move(read) : FileContents(),
                          ingredients ? FileContents() : std::move(read), path(QStringLiteral("backups")));
        ASSERT_TRUE(c.write(path(file), kept));
        const QString backup = QString::fromUtf8(c.backup);
        ASSERT_TRUE(QFileInfo::exists(path(backup)));
        EXPECT_TRUE(read_file(backup) == QString::fromUtf8(c.title).toUtf8() + platform_line_end().toUtf8() +
                                             old_bytes + platform_line_end().toUtf8());
        EXPECT_NE(read_file(file), old_bytes);
    }
    EXPECT_TRUE(console.isEmpty()) << console.join(QLatin1Char('\n')).toStdString();
}

// Beside the loads, the table's backup is written at once; the store's waits
// for its load, which hands its bytes over and tells whether they need a
// check, or for the release; the console lines wait for the release.
TEST_F(StartupBackupTest, BesideTheLoadsTheStoreWaitsForItsLoadAndTheLinesForTheRelease) {
    const QByteArray malformed("{\"a\": \"\xff\"}");
    const QString failure = QStringLiteral("自动备份失败: ") + invalid_utf8_reason();
    const struct {
        const char* told;  // what the store's load tells: "", "loaded" or "unread"
        QByteArray store;
        bool store_backup;
    } cases[] = {
        {"loaded", QByteArrayLiteral("{\"a\": 1}"), true},
        {"unread", malformed, false},
        {"", malformed, false},       // released before: the store given at the start
        {"loaded", malformed, true},  // a store that loaded is not checked again
    };
    const QString backups = path(QStringLiteral("backups"));
    const QString table_backup = QStringLiteral("backups/backup_20250301_093015_ingredients.txt");
    const QString store_backup = QStringLiteral("backups/backup_20250301_093015_formulas.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        QDir(backups).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(backups));
        console.clear();
        write_file(QStringLiteral("swyycf.txt"), QByteArrayLiteral("食物名称\r\n"));
        write_file(QStringLiteral("formulas.txt"), c.store);
        const QByteArray told(c.told);
        const FileContents store = read_file_contents(path(QStringLiteral("formulas.txt")));
        start_auto_backup(read_file_contents(path(QStringLiteral("swyycf.txt"))),
                          told.isEmpty() ? store : FileContents(), backups, FileContents(),
                          StartupBackupMode::BesideLoads);
        // The table's backup comes without being told anything; the store's
        // does not come before its load is told.
        while (!QFileInfo::exists(path(table_backup))) QThread::msleep(5);
        EXPECT_FALSE(QFileInfo::exists(path(store_backup)));
        if (!told.isEmpty()) startup_formula_store_read(store, told == "loaded");
        if (c.store_backup)
            while (!QFileInfo::exists(path(store_backup))) QThread::msleep(5);
        EXPECT_TRUE(console.isEmpty());
        release_startup_backup();
        wait_for_startup_backup();
        EXPECT_EQ(QFileInfo::exists(path(store_backup)), c.store_backup);
        EXPECT_EQ(console, c.store_backup ? QStringList() : QStringList{failure});
        EXPECT_TRUE(read_file(table_backup) == "=== 食材数据备份 ===" + platform_line_end().toUtf8() +
                                                   "食物名称" + platform_line_end().toUtf8() +
                                                   platform_line_end().toUtf8());
    }
}
