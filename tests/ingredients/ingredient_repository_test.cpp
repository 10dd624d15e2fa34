/*
 * Runs a repository of ingredients against real files in a temporary folder and compares its
 * table, its signals and the bytes on disk after each step. The usual path is to write a file
 * through the fixture, construct the repository on that path, call load(), attach signal spies,
 * then apply a change or reload. Expected file contents come from serializing the table, or from
 * parsing the file apart from the repository, so memory and disk are held against each other. The
 * names of the copies carry a literal time stamp, which ties the tests to a clock standing still
 * at 2025-03-01 09:30:15.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// The ingredient table and its file: every change reaches the file after a
// per-write copy, or is taken back; an unreadable file is set aside once
// before it is first replaced.

namespace {

// A header of two cells over a record of three. The tests need load() to refuse these bytes, and
// compare them exactly with the copy that is set aside.
const QByteArray kBroken = QByteArrayLiteral("a\tb\r\n1\t2\t3\r\n");

// Only the name column is set, so the other columns stay out of the record. Several tests add this
// record twice, which works because an addition does not refuse a name that the table already has.
FieldMap salt_record() {
    FieldMap record;
    record.set(COLUMNS()[0], Field(QStringLiteral("海盐")));
    return record;
}

}  // namespace

class IngredientRepositoryTest : public AppDirTest {
protected:
    // Returns bare file names, not paths. That is the form read_file() takes, while path() turns
    // such a name into a full one. The pattern is a wildcard matched within the test folder only,
    // not in folders below it.
    QStringList entries(const QString& pattern) const { return QDir(dir_->path()).entryList({pattern}); }
};

TEST_F(IngredientRepositoryTest, AChangeIsWrittenAfterACopyOfTheFileAsItWas) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    EXPECT_EQ(repo.load(), QString());
    ASSERT_EQ(repo.table().rows.size(), 4u);
    // The spies are attached after load(), so whatever loading announces is not counted and the
    // totals below belong to the one apply().
    QSignalSpy replaced(&repo, &heheng::IngredientRepository::table_replaced);
    QSignalSpy changed(&repo, &heheng::IngredientRepository::records_changed);

    QString error;
    ASSERT_TRUE(repo.apply(IngredientChange::addition(salt_record(), QString()), &error))
        << error.toStdString();
    EXPECT_EQ(repo.table().rows.size(), 5u);
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), serialize_ingredient_file(repo.table()));
    // Comparing the whole list, not just looking for the name, also shows that a single write
    // leaves a single copy. The copy has to hold the sample bytes, so it must be taken before the
    // file is changed.
    const QStringList copies = entries(QStringLiteral("swyycf.txt.backup_*"));
    ASSERT_EQ(copies, QStringList{QStringLiteral("swyycf.txt.backup_20250301_093015")});
    EXPECT_EQ(read_file(copies.first()), sample_ingredient_file());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(replaced.count(), 0);
}

TEST_F(IngredientRepositoryTest, ThePerWriteCopyKeepsTheBytesTimeAndPermissionsAndStaysApartFromTheFile) {
    // A time well before the test runs. A copy that was simply stamped with the moment of its
    // creation would differ from it, so the time check in the first round has something to catch.
    const QDateTime old_time = QDateTime::fromString(QStringLiteral("2024-06-01T08:00:00"), Qt::ISODate);
    const QFileDevice::Permissions old_permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    struct Case {
        const char* what;
        bool through_link;
    };
    std::vector<Case> cases = {{"a file of its own", false}};
#ifndef Q_OS_WIN
    // On Windows QFile::link() makes a shortcut file, not a link that opening the path would
    // follow, so this case is added on other platforms only.
    cases.push_back({"a file reached through a link", true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps the copies of one out of the listing of the other. The
        // closing slash lets the folder stand directly before a file name, as in
        // "linked/swyycf.txt".
        const QString folder = c.through_link ? QStringLiteral("linked/") : QStringLiteral("plain/");
        ASSERT_TRUE(QDir(dir_->path()).mkdir(folder));
        const QString table = folder + QStringLiteral("swyycf.txt");
        const QString copy = table + QStringLiteral(".backup_20250301_093015");
        // The place where the bytes really live, while table is the name the repository is given.
        // In the link case these are linked/elsewhere.txt and linked/swyycf.txt; otherwise both
        // are plain/swyycf.txt.
        const QString data = c.through_link ? folder + QStringLiteral("elsewhere.txt") : table;
        write_file(data, sample_ingredient_file());
        if (c.through_link) {
            ASSERT_TRUE(QFile::link(path(data), path(table)));
        }
        {
            // setFileTime() needs an open file, and ReadWrite opens it without cutting its
            // contents. The block closes the file before its permissions change and before the
            // repository reads it.
            QFile f(path(data));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old_time, QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(QFile::setPermissions(path(data), old_permissions));
        heheng::IngredientRepository repo(path(table));
        ASSERT_EQ(repo.load(), QString());
        QString error;
        for (int write = 0; write < 2; ++write) {
            // The second write within the same second replaces the copy of
            // the first with the file as the first wrote it.
            const QByteArray before = read_file(table);
            // Time and permissions are read anew in each round and before apply(). In the first
            // round the time is old_time; in the second it is the one that the first write left
            // behind.
            const QDateTime before_time = QFileInfo(path(data)).fileTime(QFileDevice::FileModificationTime);
            // As the platform keeps them (on Windows: read-only or not).
            const QFileDevice::Permissions before_permissions = unix_permissions(path(data));
            ASSERT_TRUE(repo.apply(IngredientChange::addition(salt_record(), QString()), &error))
                << error.toStdString();
            // After the second round there is still exactly one copy, because both writes fall in
            // the same second and so share one name.
            EXPECT_EQ(QDir(path(folder)).entryList({QStringLiteral("*.backup_*")}),
                      QStringList{QStringLiteral("swyycf.txt.backup_20250301_093015")});
            EXPECT_EQ(read_file(copy), before);
            EXPECT_EQ(QFileInfo(path(copy)).fileTime(QFileDevice::FileModificationTime), before_time);
            EXPECT_EQ(unix_permissions(path(copy)), before_permissions);
            EXPECT_FALSE(QFileInfo(path(copy)).isSymLink());
            // The new bytes must arrive in the data file, even when the repository was given the
            // link. Together with the next check this rules out a write that puts a plain file in
            // the place of the link and leaves the data behind it old.
            EXPECT_EQ(read_file(data), serialize_ingredient_file(repo.table()));
            EXPECT_EQ(QFileInfo(path(table)).isSymLink(), c.through_link);
        }
        // A program that rewrites the file in place leaves the copy as it was.
        const QByteArray copied = read_file(copy);
        // The write goes through the name of the data, so bytes shared between the file and its
        // copy would show up as a change in the copy.
        write_file(data, "edited in place");
        EXPECT_EQ(read_file(copy), copied);
    }
}

TEST_F(IngredientRepositoryTest, AFailedWriteTakesTheChangeBack) {
    FieldMap protein;
    protein.set(QStringLiteral("蛋白质(g)"), Field(QStringLiteral("1")));
    struct Case {
        const char* what;
        IngredientChange change;
    };
    // The changes differ in what has to be undone: added rows, an added column, altered fields,
    // removed rows, and a table emptied altogether. The import is the reason that the columns are
    // compared below as well as the rows.
    const Case cases[] = {
        {"an addition (cut back)", IngredientChange::addition(salt_record(), QString())},
        {"an import with a new column (cut back)",
         IngredientChange::import({FieldMap({{COLUMNS()[0], Field(QStringLiteral("海盐"))},
                                             {QStringLiteral("备注"), Field(QStringLiteral("x"))}})})},
        {"a modification (copy)",
         IngredientChange::modification(QStringLiteral("小麦粉"), {}, protein, QString())},
        {"a deletion (copy)", IngredientChange::deletion({QStringLiteral("小麦粉")}, QString())},
        {"deleting all (moved aside)", IngredientChange::clearing()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
        heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
        ASSERT_EQ(repo.load(), QString());
        // A copy by value, taken before the change. A reference to the repository's table would
        // follow the change and make the comparison below meaningless.
        const IngredientTable before = repo.table();
        // A folder in the file's place makes every write fail.
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("swyycf.txt"))));
        // A folder cannot be made while a file holds the name, so the removal has to come first.
        // It also comes after load(), which still needs the file.
        ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral("swyycf.txt")));
        QSignalSpy replaced(&repo, &heheng::IngredientRepository::table_replaced);
        QSignalSpy changed(&repo, &heheng::IngredientRepository::records_changed);

        QString error;
        EXPECT_FALSE(repo.apply(c.change, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(repo.table().rows, before.rows);
        EXPECT_EQ(repo.table().columns, before.columns);
        // A change taken back is announced by one table_replaced and no records_changed, so a
        // listener that follows only records_changed does not hear of it.
        EXPECT_EQ(replaced.count(), 1);
        EXPECT_EQ(changed.count(), 0);
        // The next case writes a file under this name, which the folder would prevent. rmdir()
        // removes only an empty folder, so its success also shows that the failed write left
        // nothing inside.
        ASSERT_TRUE(QDir(dir_->path()).rmdir(QStringLiteral("swyycf.txt")));
    }
}

TEST_F(IngredientRepositoryTest, AnUnreadableFileIsSetAsideOnceBeforeItIsReplaced) {
    write_file(QStringLiteral("swyycf.txt"), kBroken);
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    // A first load that fails gives back a message and leaves a table with the standard columns
    // and no rows, so a change can be applied to it straight away.
    EXPECT_FALSE(repo.load().isEmpty());
    EXPECT_TRUE(repo.unreadable());
    EXPECT_EQ(repo.table().columns, COLUMNS());
    EXPECT_TRUE(repo.table().rows.empty());

    QString error;
    ASSERT_TRUE(repo.apply(IngredientChange::addition(salt_record(), QString()), &error));
    // The second change tests the "once". By now the file holds the result of the first change, so
    // setting it aside again would show either as a second name or as bytes other than kBroken.
    ASSERT_TRUE(repo.apply(IngredientChange::addition(salt_record(), QString()), &error));
    EXPECT_FALSE(repo.unreadable());
    const QStringList aside = entries(QStringLiteral("swyycf.txt.unreadable_*"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read_file(aside.first()), kBroken);
    // contains() on a string list matches whole entries, so the message must be exactly this text
    // followed by the full path of the copy.
    EXPECT_TRUE(console.contains(QStringLiteral("无法读取的食材数据文件已另存为: ") + path(aside.first())))
        << console.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), serialize_ingredient_file(repo.table()));
}

TEST_F(IngredientRepositoryTest, AFileOfLineBreaksLoadsAsTheEmptyTableAndOtherFailuresKeepTheTable) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    ASSERT_EQ(repo.load(), QString());
    // The file breaks after a good load, unlike in the test before. Here the four rows stay in the
    // table through both load() and reload(); load() tells of the failure by its text, reload() by
    // false and a console message.
    write_file(QStringLiteral("swyycf.txt"), kBroken);
    EXPECT_FALSE(repo.load().isEmpty());
    EXPECT_EQ(repo.table().rows.size(), 4u);
    EXPECT_FALSE(repo.reload());
    EXPECT_EQ(repo.table().rows.size(), 4u);
    EXPECT_TRUE(console.last().startsWith(QStringLiteral("刷新食材列表失败: ")));
    write_file(QStringLiteral("swyycf.txt"), QByteArrayLiteral("\r\n\r\n"));
    // Line breaks alone are a valid file without records, so load() succeeds and the four rows
    // kept until now give way to none.
    EXPECT_EQ(repo.load(), QString());
    EXPECT_TRUE(repo.table().rows.empty());
    EXPECT_EQ(repo.table().columns, COLUMNS());
}

TEST_F(IngredientRepositoryTest, AReloadParsesOnlyBytesOtherThanTheTableWasReadFrom) {
    // Whatever the reload does, the table is then what reading the file
    // gives; only a file of the bytes last read keeps the table unparsed.
    QByteArray other_same_size = sample_ingredient_file();
    // Both first characters take three bytes in UTF-8, so the size stays the same and only a
    // comparison of the contents can tell the files apart.
    other_same_size.replace(QByteArrayLiteral("小麦粉"), QByteArrayLiteral("大麦粉"));
    ASSERT_EQ(other_same_size.size(), sample_ingredient_file().size());
    FieldMap emptied;
    // A field that is present with an empty text, which is not the same as a missing field in the
    // table although the file cannot tell them apart.
    emptied.set(QStringLiteral("蛋白质(g)"), Field(QString()));
    // The step runs between load() and reload(). changed is what reload() must return, and kept is
    // what table_kept() must say after it.
    struct Case {
        const char* what;
        std::function<void(heheng::IngredientRepository&)> step;
        bool changed;
        bool kept;
    };
    const Case cases[] = {
        {"the file as loaded", [](auto&) {}, false, true},
        {"the same bytes written again",
         [&](auto&) { write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file()); }, false, true},
        {"other bytes of the same size",
         [&](auto&) { write_file(QStringLiteral("swyycf.txt"), other_same_size); }, true, false},
        {"the file removed", [&](auto&) { ASSERT_TRUE(QFile::remove(path(QStringLiteral("swyycf.txt")))); },
         true, false},
        // The written empty text reads back as a missing field.
        {"this copy's write of an empty text",
         [&](auto& repo) {
             QString error;
             ASSERT_TRUE(repo.apply(
                 IngredientChange::modification(QStringLiteral("小麦粉"), {}, emptied, QString()), &error));
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
        heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
        ASSERT_EQ(repo.load(), QString());
        c.step(repo);
        // Attached after the step, since one of the steps applies a change and its signals must
        // stay out of the count.
        QSignalSpy replaced(&repo, &heheng::IngredientRepository::table_replaced);
        EXPECT_EQ(repo.reload(), c.changed);
        EXPECT_EQ(repo.table_kept(), c.kept);
        // One table_replaced comes from a reload even when it found nothing new and kept the
        // table, so the signal alone does not mean that the contents differ.
        EXPECT_EQ(replaced.count(), 1);
        // Stands as the expectation when the file was removed: a reload without a file gives the
        // standard columns and no rows, and counts as a change.
        IngredientTable expected = IngredientTable::empty_with_columns();
        if (QFileInfo::exists(path(QStringLiteral("swyycf.txt")))) {
            auto parsed = parse_ingredient_file(read_file(QStringLiteral("swyycf.txt")), nullptr);
            ASSERT_TRUE(parsed);
            // The repository's table has its columns completed after reading, so the separately
            // parsed one needs the same step before the two can be compared.
            complete_columns(&*parsed);
            expected = std::move(*parsed);
        }
        EXPECT_EQ(repo.table().columns, expected.columns);
        EXPECT_TRUE(repo.table().rows == expected.rows);
        // A second reload finds the bytes it has just read.
        EXPECT_FALSE(repo.reload());
        // This holds for the removed file as well: a file still absent at the second reload counts
        // as unchanged.
        EXPECT_TRUE(repo.table_kept());
    }
}

TEST_F(IngredientRepositoryTest, AFileThatTurnedUnreadableIsReadAgainAfterItWasSetAside) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    ASSERT_EQ(repo.load(), QString());
    write_file(QStringLiteral("swyycf.txt"), kBroken);
    EXPECT_FALSE(repo.reload());
    QString copy;
    QString error;
    // Setting the file aside clears unreadable() although the broken bytes still lie in the file.
    // The next reload must therefore not take them for known ones: it reads again, fails again and
    // reports again.
    ASSERT_TRUE(repo.set_aside_unreadable_file(&copy, &error));
    ASSERT_FALSE(repo.unreadable());
    // Drops the message of the first failed reload, so that the count of one below belongs to the
    // second.
    console.clear();
    EXPECT_FALSE(repo.reload());
    EXPECT_FALSE(repo.table_kept());
    EXPECT_TRUE(repo.unreadable());
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console.first().startsWith(QStringLiteral("刷新食材列表失败: ")));
    EXPECT_EQ(repo.table().rows.size(), 4u);
}

// 食物名称 \t 钠(mg), 食盐 \t 39311 in GB 18030, as Excel saves it on a
// Chinese Windows.
const QByteArray kGbk = QByteArray::fromHex("cab3ceefc3fbb3c609c4c6286d67290d0acab3d1ce0933393331310d0a");

TEST_F(IngredientRepositoryTest, AFileOfAnotherEncodingIsConvertedAndKeptAsItWas) {
    write_file(QStringLiteral("swyycf.txt"), kGbk);
    // An earlier copy of that name is never overwritten.
    write_file(QStringLiteral("swyycf.txt.original_gb18030_20250301_093015"), "earlier");
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    EXPECT_EQ(repo.load(), QStringLiteral("文件不是有效的 UTF-8 文本"));
    EXPECT_TRUE(repo.unreadable());
    EXPECT_TRUE(repo.table().rows.empty());
    ASSERT_TRUE(repo.convertible());
    EXPECT_EQ(repo.convertible()->encoding, QStringLiteral("GB18030"));
    QSignalSpy replaced(&repo, &heheng::IngredientRepository::table_replaced);

    QString copy;
    QString error;
    ASSERT_TRUE(repo.convert(&copy, &error)) << error.toStdString();
    // The plain name was taken before the conversion, so the copy gets the ending "_2", and the
    // path handed back must be the name really used.
    EXPECT_EQ(copy, path(QStringLiteral("swyycf.txt.original_gb18030_20250301_093015_2")));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.original_gb18030_20250301_093015_2")), kGbk);
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.original_gb18030_20250301_093015")),
              QByteArray("earlier"));
    // The conversion is also a write like the others, so the per-write copy is made too and the
    // original bytes end up in two places.
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt.backup_20250301_093015")), kGbk);
    // The table with its columns completed, in the file's own format.
    QByteArray header = QByteArray("食物名称\t钠(mg)");
    QByteArray record = QByteArray("食盐\t39311");
    // The file's own two columns come first and the missing ones follow. Of the eleven columns,
    // mid(1, 9) takes indices 1 to 9, leaving out the name at 0 and the sodium at 10 that the file
    // already has. The record gets nine empty cells to match.
    for (const QString& column : COLUMNS().mid(1, 9)) {
        header += '\t' + column.toUtf8();
        record += '\t';
    }
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")).toStdString(),
              (header + "\r\n" + record + "\r\n").toStdString());
    EXPECT_EQ(repo.table().rows.size(), 1u);
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_FALSE(repo.unreadable());
    EXPECT_FALSE(repo.convertible());
    EXPECT_EQ(console.last(), QStringLiteral("食材数据文件已按 GB18030 读取并转换，原文件已另存为: ") + copy);
    EXPECT_TRUE(entries(QStringLiteral("swyycf.txt.unreadable_*")).isEmpty());
}

TEST_F(IngredientRepositoryTest, AConversionWithoutTheOriginalChangesNothing) {
    write_file(QStringLiteral("swyycf.txt"), kGbk);
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    EXPECT_FALSE(repo.load().isEmpty());
    // The load has already found the encoding, but convert() still needs the file itself to keep a
    // copy of it. Without it the call fails, names no copy, leaves the repository unreadable and
    // creates no file.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("swyycf.txt"))));
    QString copy;
    QString error;
    EXPECT_FALSE(repo.convert(&copy, &error));
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(repo.table().rows.empty());
    EXPECT_TRUE(repo.unreadable());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("swyycf.txt"))));
}

TEST_F(IngredientRepositoryTest, EveryChangeInTurnWritesTheBytesOfTheWholeTable) {
    // Each write after the first keeps the lines of the records its change
    // left alone; whatever came before, the file is what writing the whole
    // table gives.
    auto modification = [](const char* name, const QString& column, const QString& text) {
        FieldMap values;
        values.set(column, Field(text));
        return IngredientChange::modification(QString::fromUtf8(name), {}, values, QString());
    };
    // Uses EXPECT, so a refused change is reported and the comparison of the file with the table
    // still runs.
    auto applied = [](heheng::IngredientRepository& repo, const IngredientChange& change) {
        QString error;
        EXPECT_TRUE(repo.apply(change, &error)) << error.toStdString();
    };
    // The steps share one repository and run in order. Later ones rely on the names that earlier
    // ones gave or added, so they cannot be reordered or dropped singly.
    struct Step {
        const char* what;
        std::function<void(heheng::IngredientRepository&)> run;
    };
    const Step steps[] = {
        {"a modification",
         [&](auto& repo) { applied(repo, modification("小麦粉", COLUMNS()[5], QStringLiteral("12.5"))); }},
        {"a longer name",
         [&](auto& repo) {
             applied(repo, modification("小麦粉", COLUMNS()[0], QStringLiteral("小麦粉（特一）")));
         }},
        {"a text that needs quotes",
         [&](auto& repo) {
             // A tab separates the cells of the file, so this text can be written only in quotes.
             applied(repo, modification("小麦粉（特一）", COLUMNS()[1], QStringLiteral("河\t南")));
         }},
        {"an addition",
         [&](auto& repo) { applied(repo, IngredientChange::addition(salt_record(), QString())); }},
        {"a label column",
         [&](auto& repo) { applied(repo, modification("海盐", ALLERGEN_COLUMN(), QStringLiteral("无"))); }},
        {"a reload of the file as written", [](auto& repo) { repo.reload(); }},
        {"a deletion",
         [&](auto& repo) {
             applied(repo, IngredientChange::deletion({QStringLiteral("小麦粉（特一）")}, QString()));
         }},
        {"another copy's write, then a modification",
         [&](auto& repo) {
             // The record is added behind the repository's back. The step after this one modifies
             // it by name, which can succeed only if apply() took the foreign record into the
             // table before writing.
             write_file(QStringLiteral("swyycf.txt"),
                        read_file(QStringLiteral("swyycf.txt")) + "醋\t中国\r\n");
             applied(repo, modification("海盐", COLUMNS()[10], QStringLiteral("39000")));
         }},
        {"a modification after it",
         [&](auto& repo) { applied(repo, modification("醋", COLUMNS()[4], QStringLiteral("130"))); }},
        {"the last deletion",
         [&](auto& repo) {
             QStringList names;
             for (size_t r = 0; r < repo.table().rows.size(); ++r)
                 names << repo.table().text(r, COLUMNS()[0]);
             applied(repo, IngredientChange::deletion(names, QString()));
         }},
        {"an addition to the empty table",
         [&](auto& repo) { applied(repo, IngredientChange::addition(salt_record(), QString())); }},
    };
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    heheng::IngredientRepository repo(path(QStringLiteral("swyycf.txt")));
    ASSERT_EQ(repo.load(), QString());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run(repo);
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")).toStdString(),
                  serialize_ingredient_file(repo.table()).toStdString());
    }
    // The last deletion named every row and one addition followed, so a single record is left.
    EXPECT_EQ(repo.table().rows.size(), 1u);
}
