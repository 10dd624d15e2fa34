/*
 * Checks which paths is_program_data_file counts as the program's own data, using a real directory
 * prepared by the fixture. The first test varies the spelling of paths inside that directory and
 * then tries the same names elsewhere. The second reaches files through symbolic links, so the
 * answer has to follow from the place a path leads to and not from its text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/app_directory.h"
#include "common/program_files.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

namespace {

class ProgramFilesTest : public AppDirTest {
protected:
    void SetUp() override {
        // Runs first because the lines below already use the inherited path() and write_file().
        AppDirTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("backups/old"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("exports"))));
        // Only these four files are created. The other own names in the tests, such as .remember
        // and heheng_settings.json, have to be recognised without a file on disk.
        for (const char* name : {"swyycf.txt", "formulas.txt", ".users.json", "modification_log.txt"})
            write_file(QString::fromLatin1(name), "data");
    }
};

}  // namespace

TEST_F(ProgramFilesTest, OwnFilesAreKnownHoweverThePathIsSpelled) {
    struct Case {
        const char* relative;  // to the application directory
        bool own;
    };
    // Own names count only directly in the application directory, so exports/swyycf.txt is
    // ordinary, while everything below backups is own. A suffix has to be a known word followed by
    // an underscore and more: "swyycf.txt.backup_20250301_093015" is own, "swyycf.txt.backup" is
    // not. The folder has to match as a whole path part, which leaves out backups_old.txt.
    const Case cases[] = {
        {"swyycf.txt", true},
        {"formulas.txt", true},
        {".users.json", true},
        {".remember", true},  // also before it exists
        {"heheng_settings.json", true},
        {"modification_log.txt", true},
        {"label_settings.json", true},
        {"Label_Settings.JSON.unreadable_20250301_093015", true},
        {"SWYYCF.TXT", true},
        {".Users.JSON", true},
        {"exports/../.users.json", true},
        {"./formulas.txt", true},
        {"exports//..//Heheng_Settings.json", true},
        {"swyycf.txt.", true},  // Windows drops trailing dots and spaces
        {".remember . ", true},
        {"formulas.txt:stream", true},  // a stream of formulas.txt on Windows
        {"swyycf.txt.backup_20250301_093015", true},
        {".users.json.unreadable_20250301_093015_2", true},
        {"swyycf.txt.original_gb18030_20250301_093015", true},
        {"FORMULAS.TXT.Unreadable_x", true},
        {"backups", true},
        {"backups/backup_20250301_093015_ingredients.txt", true},
        {"Backups/old/anything.xlsx", true},
        {"exports/../backups/new.txt", true},
        {"export.txt", false},
        {"exports/swyycf.txt", false},
        {"swyycf.txt.bak", false},
        {"swyycf.txt.backup", false},
        {".users.json.rfRuhO", false},  // a temporary file of an interrupted write
        {"backups_old.txt", false},
        {"日志.txt", false},
    };
    for (const Case& c : cases) {
        const QString target = path(QString::fromUtf8(c.relative));
        EXPECT_EQ(is_program_data_file(target), c.own) << c.relative;
    }
    EXPECT_FALSE(is_program_data_file(QString()));
    // The same names elsewhere are ordinary files.
    QTemporaryDir elsewhere;
    // The directory is part of the decision; a matching name alone is not enough.
    EXPECT_FALSE(is_program_data_file(QDir(elsewhere.path()).filePath(QStringLiteral(".users.json"))));
    EXPECT_FALSE(is_program_data_file(QDir(elsewhere.path()).filePath(QStringLiteral("backups/x.txt"))));
}

TEST_F(ProgramFilesTest, LinksLeadToTheFileTheyReach) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes shortcuts on Windows, which a write does not follow";
#else
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("link"));
    // QFile::link takes the target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(path(QStringLiteral(".users.json")), path(QStringLiteral("exports/users.txt"))));
    // .remember has not been created, so this link dangles. A write through it would create the
    // program's file, so the target counts even though it does not exist yet.
    ASSERT_TRUE(QFile::link(path(QStringLiteral(".remember")), path(QStringLiteral("exports/dangling.txt"))));
    // Links to the whole application directory from outside, so that a path can enter it without
    // naming it.
    ASSERT_TRUE(QFile::link(dir_->path(), outside));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("exports")), path(QStringLiteral("backups/exports"))));
    EXPECT_TRUE(is_program_data_file(path(QStringLiteral("exports/users.txt"))));
    EXPECT_TRUE(is_program_data_file(path(QStringLiteral("exports/dangling.txt"))));
    EXPECT_TRUE(is_program_data_file(outside + QStringLiteral("/swyycf.txt")));
    // Passing through the link does not make everything own: the path ends in exports, which holds
    // ordinary files.
    EXPECT_FALSE(is_program_data_file(outside + QStringLiteral("/exports/new.txt")));
    // A link in the backups folder that leads out of it.
    EXPECT_FALSE(is_program_data_file(path(QStringLiteral("backups/exports/new.txt"))));
    // The application directory named through a link.
    set_app_directory_override(outside);
    EXPECT_TRUE(is_program_data_file(path(QStringLiteral("formulas.txt"))));
    EXPECT_FALSE(is_program_data_file(path(QStringLiteral("exports/new.txt"))));
#endif
}
