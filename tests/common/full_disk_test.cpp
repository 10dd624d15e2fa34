/*
 * Runs the program's file writers against a file system that is full, or that fills up during a
 * write, and checks that they name the cause and leave the existing files as they were. Each test
 * puts its files on a small disk, takes a snapshot of them with files(), fills the disk with a
 * filler file, runs the writers and compares a second snapshot with the first. The order matters:
 * once the disk is full, the test's own files could not be written either.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <map>

#include "common/app_directory.h"
#include "common/backups.h"
#include "common/installation_settings.h"
#include "common/json_text.h"
#include "common/text_file.h"
#include "ingredients/ingredient_sheets.h"
#include "ingredients/ingredient_table.h"
#include "ingredients/modification_log.h"
#include "library/formula_import.h"
#include "library/formula_store.h"
#include "support/core/app_dir_fixture.h"
#include "support/core/memory_secret_store.h"
#include "users/remembered_login.h"
#include "users/user_directory.h"

using namespace heheng;

namespace {

// The reason expected from a writer when the disk is full; some writers put their own prefix
// before it.
const QString kDiskFull = QStringLiteral("磁盘空间不足");

// The application directory on a file system of its own, a 64 KiB tmpfs
// that a filler file fills. Mounting needs root, as CI has; elsewhere the
// tests skip with the reason.
class FullDiskTest : public AppDirTest {
protected:
    // Mounts the small disk and makes it the application directory. GTEST_SKIP leaves SetUp and
    // keeps the test body from running, but TearDown still runs, so it has to cope with a disk
    // that was never mounted.
    void SetUp() override {
        AppDirTest::SetUp();
#ifndef Q_OS_LINUX
        GTEST_SKIP() << "the small file system is a tmpfs, which only Linux mounts";
#else
        disk_ = path(QStringLiteral("disk"));
        // mount needs an existing folder to mount on.
        ASSERT_TRUE(QDir().mkpath(disk_));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("heheng_test"), disk_});
        // The exit code means something only after a normal exit, so a crash or a wait of over ten
        // seconds counts as a failed mount.
        const bool ok = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit &&
                        mount.exitCode() == 0;
        if (!ok)
            GTEST_SKIP()
                << "no tmpfs could be mounted (it needs root): "
                << (mount.readAllStandardError().trimmed() + mount.errorString().toUtf8()).toStdString();
        // Set only after a successful mount, so that TearDown does not try to unmount a plain
        // folder.
        mounted_ = true;
        // From here on, code that finds its files through the application directory, such as the
        // user store, works on the small disk too, without being given a path.
        set_app_directory_override(disk_);
#endif
    }
    // Unmounts before the base class tears down, the reverse of SetUp. If the plain umount fails,
    // for instance because a file is still open, umount -l detaches the disk at once and finishes
    // later.
    void TearDown() override {
        if (mounted_ && QProcess::execute(QStringLiteral("umount"), {disk_}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk_});
        AppDirTest::TearDown();
    }

    // The path of a file on the small disk, also for names with a folder in them, such as those
    // that files() builds.
    QString on_disk(const QString& name) const {
        return QDir(disk_).filePath(name);
    }
    // Creates the file, or empties an existing one, and fills it with these bytes. Meant for use
    // before fill(), while there is room.
    void put(const QString& name, const QByteArray& bytes) const {
        QFile f(on_disk(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Fills the file system but for about `room` bytes.
    void fill(qint64 room = 0) const {
        QFile f(on_disk(QStringLiteral("filler")));
        // Without buffering, the result of write() is what the file system really took. With a
        // buffer, blocks would be accepted before the disk refused them, and the loop would end on
        // wrong sizes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // The loop ends at the first block that is refused or taken only in part, which is when
        // the disk is full.
        while (f.write(block) == block.size()) {
        }
        // The filler must be larger than the room wanted, or the size passed to resize below would
        // not be positive.
        ASSERT_GT(f.size(), room);
        // Cutting the end off the filler gives its pages back. The file system hands out whole
        // pages, so the room is exact only for multiples of the page size.
        if (room > 0) {
            ASSERT_TRUE(f.resize(f.size() - room));
        }
    }
    // The bytes of every file on the disk but the filler, by relative path.
    std::map<QString, QByteArray> files(const QString& folder = QString()) const {
        // Folders are walked by recursion, and names carry their folder, as in backups/x.txt, so
        // equal file names in different folders stay apart. Hidden entries are listed because the
        // user store and the remembered login start with a dot. A folder without files leaves no
        // entry.
        std::map<QString, QByteArray> out;
        const QFileInfoList entries =
            QDir(on_disk(folder))
                .entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name =
                folder.isEmpty() ? entry.fileName() : folder + QLatin1Char('/') + entry.fileName();
            if (entry.isDir()) {
                out.merge(files(name));
            } else if (name != QStringLiteral("filler")) {
                // A file that cannot be opened gets a marker text, so that it does not look like
                // an empty file in the comparison.
                QFile f(entry.filePath());
                out[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
            }
        }
        return out;
    }
    // The latest message, or a null QString when nothing was printed, which compares equal to an
    // empty text.
    QString last_console_line() const {
        return console.isEmpty() ? QString() : console.last();
    }
    // The sample table repeated: table(1) is the sample itself, and table(200) has 200 times its
    // rows.
    IngredientTable table(int copies) const {
        IngredientTable t = *parse_ingredient_file(sample_ingredient_file(), nullptr);
        // The count is taken before the loop, because append makes rows longer while the loop
        // reads from it.
        const size_t n = t.rows.size();
        for (int i = 1; i < copies; ++i)
            for (size_t r = 0; r < n; ++r) t.append(t.record(r));
        return t;
    }
    // A formula store with count entries named 配方0, 配方1 and so on. The entries need different
    // names, as they are keys of one JSON object.
    static QByteArray formulas_json(int count) {
        QByteArray out = "{";
        // The first entry has no comma before it; each later one brings its own.
        for (int i = 0; i < count; ++i)
            out += (i ? ",\n" : "\n") + QByteArray("  \"配方") + QByteArray::number(i) +
                   "\": {\"name\": \"配方" + QByteArray::number(i) +
                   "\", \"ingredients\": [{\"食物名称\": \"小麦粉\", \"用量\": 100.0}]}";
        return out + "\n}";
    }
    // A readable store with one admin account. The password is stored as hash_password gives it,
    // so the text is built at run time.
    static QByteArray users_json() {
        return "{\n  \"users\": [\n    {\"id\": \"A1B2C3D4\", \"username\": \"admin\", \"password\": \"" +
               hash_password(QStringLiteral("Passw0rd")).toLatin1() +
               "\", \"role\": \"admin\", \"created_at\": \"2025-01-01 08:00:00\", \"last_login\": null}\n  "
               "]\n}";
    }

    // The mount point, a folder inside the test's own directory.
    QString disk_;
    // True only while there is a disk for TearDown to unmount.
    bool mounted_ = false;
};

}  // namespace

TEST_F(FullDiskTest, EveryWriterFailsOnAFullDiskAndKeepsItsFile) {
    put(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    put(QStringLiteral("formulas.txt"), formulas_json(1));
    put(QStringLiteral(".users.json"), users_json());
    put(QStringLiteral(".remember"), "{\"username\": \"admin\"}");
    // A whole page, so that an append needs a new one.
    put(QStringLiteral("modification_log.txt"), QByteArray(4096, '='));
    // The exports get existing targets, so that a writer that empties its target before it fails
    // would show in the comparison.
    for (const char* name : {"导出.xlsx", "导出.csv", "日志.txt", "模板.xlsx", "配方模板.xlsx"})
        put(QString::fromUtf8(name), "an earlier export");
    // The snapshot leaves out the filler, so it can be taken before fill() and still be compared
    // with the disk afterwards.
    const auto before = files();
    fill();

    const QString log = on_disk(QStringLiteral("modification_log.txt"));
    MemorySecretStore secrets;
    // Runs one spreadsheet write, checks that it fails as an IoError and returns its text, so that
    // these writers fit the same table as the others. The lambda returns a value, so it has to use
    // EXPECT: ASSERT works only in functions that return nothing.
    auto sheet_text = [](const std::function<bool(SheetError*)>& write) {
        SheetError error;
        EXPECT_FALSE(write(&error));
        EXPECT_EQ(error.kind, SheetErrorKind::IoError);
        return error.text;
    };
    // Spreadsheet messages name the file with its full path, so the expected text is built from
    // the mount point.
    auto sheet_failure = [&](const char* name) {
        return QStringLiteral("写入文件 %1 失败: 磁盘空间不足").arg(on_disk(QString::fromUtf8(name)));
    };
    // One row of the table: run makes the attempt and returns the message, wherever the writer put
    // it, in an error argument, a return value or on the console.
    struct Writer {
        const char* what;
        std::function<QString()> run;  // the message that the writer gave
        QString expected;
    };
    // The writers run in this order on the same full disk. A writer that freed space or left a
    // file behind would change what the next ones meet.
    const Writer writers[] = {
        {"ingredient table",
         [&] {
             QString error;
             // The doubled table differs from the one on disk, so a write that went through would
             // show in the final comparison.
             EXPECT_FALSE(write_file_atomic(on_disk(QStringLiteral("swyycf.txt")),
                                            serialize_ingredient_file(table(2)), &error));
             return error;
         },
         kDiskFull},
        {"per-write copy of the ingredient table",
         [&] {
             // backup_file has no error argument; its reason is found only on the console.
             EXPECT_FALSE(backup_file(on_disk(QStringLiteral("swyycf.txt"))));
             return last_console_line();
         },
         QStringLiteral("备份文件失败: 磁盘空间不足")},
        // The copy made as a second name of the file does not stay behind
        // the failed write, nor does a copy of its bytes.
        {"a write after the per-write copy",
         [&] {
             QString error;
             const QString file = on_disk(QStringLiteral("swyycf.txt"));
             EXPECT_FALSE(write_after_backup(file, serialize_ingredient_file(table(2)), &error));
             // One call gives two messages: the failed copy goes to the console, and the failed
             // write itself comes back in error.
             EXPECT_EQ(last_console_line(), QStringLiteral("备份文件失败: 磁盘空间不足"));
             return error;
         },
         kDiskFull},
        {"start-up backups",
         [&] {
             EXPECT_FALSE(auto_backup(on_disk(QStringLiteral("swyycf.txt")),
                                      on_disk(QStringLiteral("formulas.txt")),
                                      on_disk(QStringLiteral("backups"))));
             return last_console_line();
         },
         QStringLiteral("自动备份失败: 磁盘空间不足")},
        {"formulas",
         [&] {
             FormulaStore store = load_formulas(read_file_contents(on_disk(QStringLiteral("formulas.txt"))));
             store.put(QStringLiteral("配方B"), JsonDocument::object());
             // save_formulas returns a message only on failure. If it succeeded, value_or would
             // give an empty text, which does not match the expected one.
             return save_formulas(on_disk(QStringLiteral("formulas.txt")), store).value_or(QString());
         },
         QStringLiteral("保存配方数据失败: 磁盘空间不足")},
        {"user store",
         [&] {
             // The message is read from the console, and the result of add_user is not used here.
             UserDirectory().add_user(Role::Admin, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
             return last_console_line();
         },
         QStringLiteral("保存用户数据失败: 磁盘空间不足")},
        {"remembered login (its failures are silent)",
         [&] {
             // This writer is expected to print nothing, so the line left by the writer before it
             // has to go first, or it would be taken for this one's.
             console.clear();
             save_remembered_user(secrets, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
             return last_console_line();
         },
         QString()},
        {"installation settings",
         [&] {
             // The test put no settings file on the disk, so the call tries to write one and
             // prints why it could not.
             initial_admin_password();
             return last_console_line();
         },
         QStringLiteral("保存安装设置失败: 磁盘空间不足")},
        {"modification log entry",
         [&] {
             const IngredientTable t = table(1);
             FieldMap change;
             change.set(QStringLiteral("能量(kJ)"), QStringLiteral("120"));
             EXPECT_FALSE(
                 log_modification(log, QStringLiteral("小麦粉"), QStringLiteral("admin"), t.rows[0], change));
             return last_console_line();
         },
         QStringLiteral("记录修改日志失败: 磁盘空间不足")},
        {"cleared log",
         [&] {
             QString error;
             // Clearing would make the log shorter, yet it has to fail here as well, and the old
             // log has to stay whole.
             EXPECT_FALSE(clear_log(log, &error));
             return error;
         },
         kDiskFull},
        {"exported log",
         [&] {
             QString error;
             // Two files are at stake, the log that is read and the earlier export that is the
             // target; the final comparison covers both.
             EXPECT_FALSE(export_log(log, on_disk(QStringLiteral("日志.txt")), &error));
             return error;
         },
         kDiskFull},
        {"ingredient export as xlsx",
         [&] {
             return sheet_text([&](SheetError* e) {
                 return export_ingredient_file(on_disk(QStringLiteral("导出.xlsx")), table(1), e);
             });
         },
         sheet_failure("导出.xlsx")},
        {"ingredient export as csv",
         [&] {
             return sheet_text([&](SheetError* e) {
                 return export_ingredient_file(on_disk(QStringLiteral("导出.csv")), table(1), e);
             });
         },
         sheet_failure("导出.csv")},
        {"ingredient template",
         [&] {
             return sheet_text([&](SheetError* e) {
                 return write_ingredient_template(on_disk(QStringLiteral("模板.xlsx")), e);
             });
         },
         sheet_failure("模板.xlsx")},
        {"formula import template",
         [&] {
             return sheet_text([&](SheetError* e) {
                 return write_import_template(on_disk(QStringLiteral("配方模板.xlsx")), e);
             });
         },
         sheet_failure("配方模板.xlsx")},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(w.run(), w.expected);
    }
    // Nothing replaced, emptied or left behind: no backup copy, no settings
    // file, no temporary file.
    EXPECT_EQ(files(), before);
}

TEST_F(FullDiskTest, AnUnreadableStoreThatCannotBeSetAsideIsKept) {
    // The copy aside of an unreadable store fails on the full disk with the
    // system's reason; the store is then not written over.
    put(QStringLiteral(".users.json"), "{\"users\": [" + QByteArray(6000, ' '));
    // The object never closes, so the store cannot be read. With its 6000 blanks it is larger than
    // one page of 4096 bytes, so a copy of it finds no room on the full disk.
    put(QStringLiteral("formulas.txt"), "{\"A\": " + QByteArray(6000, ' '));
    put(kInstallationSettingsFile, "{}");  // start-up's account check then writes only the store
    const auto before = files();
    fill();
    // The store cannot be read and cannot be copied aside either, so the call must give up without
    // writing a new store over it.
    EXPECT_FALSE(UserDirectory().ensure_default_admin());
    // Taken at once, before later calls can print further lines.
    const QString users_failure = last_console_line();
    // Only the beginning is compared, as the rest is the system's own wording. The name of the
    // copy ends in the time of the fixed clock.
    EXPECT_TRUE(users_failure.startsWith(
        QStringLiteral("保存用户数据失败: 用户数据文件无法读取，也无法另存，未写入 (Cannot create ") +
        on_disk(QStringLiteral(".users.json.unreadable_20250301_093015"))))
        << users_failure.toStdString();
    // Loading does not fail the test here although the text is broken; the trouble comes up when
    // the store is saved, which first has to set the unreadable file aside.
    FormulaStore store = load_formulas(read_file_contents(on_disk(QStringLiteral("formulas.txt"))));
    const QString formulas_failure =
        save_formulas(on_disk(QStringLiteral("formulas.txt")), store).value_or(QString());
    EXPECT_TRUE(
        formulas_failure.startsWith(QStringLiteral("保存配方数据失败: 无法读取的原配方文件未能另存（")))
        << formulas_failure.toStdString();
    // "Unknown error" is Qt's text for a file error without a recorded reason, so its absence
    // shows that the real reason was passed on.
    for (const QString& text : {users_failure, formulas_failure})
        EXPECT_FALSE(text.contains(QStringLiteral("Unknown error"))) << text.toStdString();
    EXPECT_EQ(files(), before);
}

TEST_F(FullDiskTest, ADiskThatFillsPartWayIsNamedAsFull) {
    put(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    put(QStringLiteral("formulas.txt"), formulas_json(1));
    // A short log fills only part of its page, so the append further down can start before it runs
    // out of space.
    put(QStringLiteral("modification_log.txt"), "=== 修改日志 ===\r\n");
    put(QStringLiteral("导出.csv"), "an earlier export");
    const auto before = files();
    // Leaves about 8192 bytes, two pages of 4096, enough for a write to begin but not to end.
    fill(8192);

    // Each write is larger than the room left: the first part lands, the
    // rest meets the full disk.
    QString error;
    EXPECT_FALSE(write_file_atomic(on_disk(QStringLiteral("swyycf.txt")),
                                   serialize_ingredient_file(table(200)), &error));
    EXPECT_EQ(error, kDiskFull);
    // In this form an entry takes more than 90 bytes, so 400 of them come to over 36000, more than
    // four times the room left.
    FormulaStore store = FormulaStore::from_json(*json_read(formulas_json(400), nullptr));
    EXPECT_EQ(save_formulas(on_disk(QStringLiteral("formulas.txt")), store),
              QStringLiteral("保存配方数据失败: 磁盘空间不足"));
    SheetError sheet_error;
    EXPECT_FALSE(export_ingredient_file(on_disk(QStringLiteral("导出.csv")), table(200), &sheet_error));
    EXPECT_EQ(sheet_error.text,
              QStringLiteral("写入文件 %1 失败: 磁盘空间不足").arg(on_disk(QStringLiteral("导出.csv"))));
    // An append that fails part-way is taken back whole.
    EXPECT_FALSE(
        append_to_file(on_disk(QStringLiteral("modification_log.txt")), QByteArray(20000, 'x'), &error));
    EXPECT_EQ(error, kDiskFull);
    // Of the 20000 bytes appended, the first ones fit. Equal snapshots mean that the log was cut
    // back to its old length, that the other files were not replaced, and that no partly written
    // file stayed behind.
    EXPECT_EQ(files(), before);
}
