/*
 * Drives the export and save commands through scripted dialogs that answer with a chosen path, and
 * checks which paths are refused. The test sets up a formula and some backup files, records the
 * bytes of the whole data folder, and then runs each command against one of the program's own
 * files. Comparing the folder with that record afterwards shows that no refused command wrote,
 * created or removed anything. A last export to an ordinary name shows that the refusal is not too
 * broad.
 */
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <map>

#include "formula/ui/workbench_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The bytes of every file under a folder, by relative path.
std::map<QString, QByteArray> folder_bytes(const QString& root) {
    std::map<QString, QByteArray> files;
    QDir dir(root);
    // Hidden entries are included because some protected files have names that begin with a dot.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Recurses and puts the folder's name in front, so a file in backups gets a key such
            // as "backups/name.txt".
            for (const auto& [name, bytes] : folder_bytes(entry.filePath()))
                files[entry.fileName() + QLatin1Char('/') + name] = bytes;
            continue;
        }
        QFile f(entry.filePath());
        // An unreadable file still gets an entry, so it is not mistaken for a missing one.
        files[entry.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

}  // namespace

// Every save and export dialog refuses the program's own files: an ordinary
// user must not be able to write over the user store (and so become
// administrator at the next start) or any other data file.
TEST_F(WorkbenchTest, SaveDialogsRefuseTheProgramsOwnFiles) {
    open_workbench();
    create_formula(QStringLiteral("配方A"));
    add_by_double_click(QStringLiteral("小麦粉"), QStringLiteral("300"));
    // These two files are targets below, so they must exist before the folder's bytes are
    // recorded.
    write_file(QStringLiteral("swyycf.txt.backup_20250301_093015"), "copy");
    write_file(QStringLiteral("backups/backup_20250301_093015_formulas.txt"), "backup");
    struct Case {
        const char* command;
        std::function<void()> run;
        QString target;
    };
    // Two targets are spelled indirectly: ".USERS.json" uses other letter case, and
    // "backups/../swyycf.txt" goes through a subfolder and back. Comparing path texts alone would
    // miss both.
    const Case cases[] = {
        {"导出日志", [&] { log_tab().export_log(); }, path(QStringLiteral(".USERS.json"))},
        {"导出数据", [&] { ingredient_tab().export_data(); }, path(QStringLiteral("backups/../swyycf.txt"))},
        {"保存模板文件", [&] { ingredient_tab().download_template(); },
         path(QStringLiteral("Modification_Log.txt"))},
        {"导出配方及营养成分表", [&] { commands().export_formula(); },
         path(QStringLiteral("heheng_settings.json"))},
        {"保存配方导入模板", [&] { commands().download_import_template(); },
         path(QStringLiteral("backups/backup_20250301_093015_formulas.txt"))},
        {"导出日志", [&] { log_tab().export_log(); },
         path(QStringLiteral("swyycf.txt.backup_20250301_093015"))},
        {"导出日志", [&] { log_tab().export_log(); }, path(QStringLiteral(".remember"))},
    };
    const auto before = folder_bytes(dir_->path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs_->clear();
        dialogs_->files.push_back(c.target);
        c.run();
        // Exactly two dialogs, the file choice and then the error. This must hold before the
        // entries are read by index.
        ASSERT_EQ(dialogs_->shown.size(), 2u);
        EXPECT_EQ(dialogs_->shown[0].kind, Kind::SaveFile);
        EXPECT_EQ(dialogs_->shown[0].title, QString::fromUtf8(c.command));
        EXPECT_EQ(dialogs_->shown[1].kind, Kind::Error);
        EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("错误"));
        EXPECT_EQ(dialogs_->shown[1].text, QStringLiteral("不能覆盖程序自己的数据文件:\n") +
                                               QDir::toNativeSeparators(c.target) +
                                               QStringLiteral("\n请选择其他文件名或其他文件夹。"));
    }
    EXPECT_EQ(folder_bytes(dir_->path()), before);

    // Any other file is written as before.
    dialogs_->clear();
    // The name contains a data file's name but is not one, so the check has to match whole names.
    dialogs_->files.push_back(path(QStringLiteral("users.json.txt")));
    log_tab().export_log();
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("users.json.txt"))));
}
