#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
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
        const FileContents kept = read_file_contents(path(file));
        const bool ingredients = file == QStringLiteral("swyycf.txt");
        start_auto_backup(ingredients ? path(file) : QString(), ingredients ? QString() : path(file),
                          path(QStringLiteral("backups")));
        ASSERT_TRUE(c.write(path(file), kept));
        const QString backup = QString::fromUtf8(c.backup);
        ASSERT_TRUE(QFileInfo::exists(path(backup)));
        EXPECT_TRUE(read_file(backup) == QString::fromUtf8(c.title).toUtf8() + platform_line_end().toUtf8() +
                                             old_bytes + platform_line_end().toUtf8());
        EXPECT_NE(read_file(file), old_bytes);
    }
    EXPECT_TRUE(console.isEmpty()) << console.join(QLatin1Char('\n')).toStdString();
}
