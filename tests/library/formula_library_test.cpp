/*
 * Checks that the formula library in memory and formulas.txt on disk agree after a change, whether
 * the write works or not. The tests write the file, load it, run change or update_with_ingredient,
 * and then compare the store, the changed signal and the file's bytes. The failing runs put a
 * folder at the file's path after the load, so reading works and writing does not. A copy of the
 * store taken before the change is what the library has to return to.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <functional>

#include "library/formula_library.h"
#include "library/formula_rename_delete.h"
#include "library_fixtures.h"

using namespace heheng;

// The stored formulas and formulas.txt: a change reaches the file or is
// taken back; the ingredient update lists only what was written.

namespace {

const QByteArray kTwoFormulas = QByteArrayLiteral(R"json({
  "A": {
    "name": "A",
    "ingredients": [
      {"食物名称": "小麦粉", "用量": 200.0, "原始数据": {}, "计算结果": {}}
    ]
  },
  "B": {
    "name": "B",
    "ingredients": [
      {"食物名称": "白砂糖", "用量": 10.0, "原始数据": {}, "计算结果": {}}
    ]
  }
})json");

}  // namespace

class FormulaLibraryTest : public AppDirTest {
protected:
    // A folder in the file's place makes every write fail.
    void break_the_file() {
        // The file has to be written and loaded before this call, since the removal is asserted
        // and nothing is left to load afterwards.
        ASSERT_TRUE(QFile::remove(path(QStringLiteral("formulas.txt"))));
        ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral("formulas.txt")));
    }
};

// Runs four edits against a library whose file cannot be written. After change returns its error,
// the store must equal the copy taken before, keep the order of its names and have sent no changed
// signal.
TEST_F(FormulaLibraryTest, AFailedWriteTakesTheChangeBack) {
    struct Case {
        const char* what;
        // The names the edit touches, including one it creates: the rename lists both A and Z, so
        // that Z can be taken out again and A put back.
        QStringList names;
        std::function<void(FormulaStore&)> edit;
    };
    const Case cases[] = {
        {"put a new record",
         {QStringLiteral("C")},
         [](FormulaStore& s) { s.put(QStringLiteral("C"), JsonDocument::object()); }},
        {"replace a record",
         {QStringLiteral("A")},
         [](FormulaStore& s) { s.put(QStringLiteral("A"), JsonDocument::object()); }},
        {"rename",
         {QStringLiteral("A"), QStringLiteral("Z")},
         [](FormulaStore& s) {
             s.rename_record(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("li"),
                             QStringLiteral("t"));
         }},
        {"delete",
         {QStringLiteral("A"), QStringLiteral("B")},
         [](FormulaStore& s) {
             delete_formulas(s, {QStringLiteral("A"), QStringLiteral("B")});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
        heheng::FormulaLibrary library(path(QStringLiteral("formulas.txt")));
        ASSERT_EQ(library.load(), QString());
        const FormulaStore on_disk = library.store();
        break_the_file();
        QSignalSpy changed(&library, &heheng::FormulaLibrary::changed);
        const std::optional<QString> error = library.change(c.names, c.edit);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->startsWith(QStringLiteral("保存配方数据失败: "))) << error->toStdString();
        EXPECT_TRUE(library.store() == on_disk);
        // Compared as a list, so the order counts: A, once deleted and taken back, has to stand
        // ahead of B again.
        EXPECT_EQ(library.store().names(), on_disk.names());
        EXPECT_EQ(changed.count(), 0);
        // The folder has to go, or write_file could not create the file under that name in the
        // next round.
        ASSERT_TRUE(QDir(dir_->path()).rmdir(QStringLiteral("formulas.txt")));
    }
}

TEST_F(FormulaLibraryTest, AWrittenChangeIsTheFile) {
    write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
    heheng::FormulaLibrary library(path(QStringLiteral("formulas.txt")));
    ASSERT_EQ(library.load(), QString());
    QSignalSpy changed(&library, &heheng::FormulaLibrary::changed);
    EXPECT_EQ(library.change({QStringLiteral("B")},
                             [](FormulaStore& s) { delete_formulas(s, {QStringLiteral("B")}); }),
              std::nullopt);
    EXPECT_EQ(library.store().names(), QStringList{QStringLiteral("A")});
    // formulas_file_bytes gives the bytes for the store as it is now, so equality shows that the
    // deletion of B reached the disk and not just memory.
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), formulas_file_bytes(library.store()));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(FormulaLibraryTest, TheIngredientUpdateListsOnlyWrittenFormulas) {
    const IngredientTable table = sample_ingredients();
    // The row index goes straight into the copy, so the sample table has to hold 小麦粉.
    const FieldMap flour =
        table.columns_text_copy(static_cast<size_t>(table.find_first(QStringLiteral("小麦粉"))));
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
        heheng::FormulaLibrary library(path(QStringLiteral("formulas.txt")));
        ASSERT_EQ(library.load(), QString());
        const FormulaStore on_disk = library.store();
        if (!writable) break_the_file();
        std::optional<QString> error;
        const QStringList changed = library.update_with_ingredient(QStringLiteral("小麦粉"), flour, &error);
        if (writable) {
            EXPECT_EQ(changed, QStringList{QStringLiteral("A")});
            EXPECT_FALSE(error.has_value());
            EXPECT_FALSE(library.store() == on_disk);
            EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), formulas_file_bytes(library.store()));
        } else {
            EXPECT_TRUE(changed.isEmpty());
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(library.store() == on_disk);
            ASSERT_TRUE(QDir(dir_->path()).rmdir(QStringLiteral("formulas.txt")));
        }
        // A food that no formula uses changes nothing and writes nothing.
        error.reset();
        // error was cleared above because the failed pass left its text there, which the check
        // below could take for a new failure.
        EXPECT_TRUE(library.update_with_ingredient(QStringLiteral("食盐"), flour, &error).isEmpty());
        EXPECT_FALSE(error.has_value());
    }
}
