/*
 * Runs two FormulaLibrary objects, a and b, on one formulas.txt and checks what the file and the
 * memory of b hold after a has written and b then makes its own change. Both load before a writes,
 * so b starts from an outdated store and must bring in the work of a by itself. The expected files
 * mostly come from alone(), which applies the same commands in turn through a single library. A
 * change returns nullopt on success and a message on refusal; the resolver set on b decides a
 * clash.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "common/json_text.h"
#include "library/formula_library.h"
#include "library/formula_rename_delete.h"
#include "library_fixtures.h"

using namespace heheng;

// Two copies of the program on one folder: each applies its change of the
// stored formulas to formulas.txt as the other left it; a change that meets
// the other copy's change of the same formula writes only as the resolver
// answers.

namespace {

const QByteArray kTwoFormulas = QByteArrayLiteral(R"json({
  "A": {"name": "A", "ingredients": [{"食物名称": "小麦粉", "用量": 200.0}]},
  "B": {"name": "B", "ingredients": [{"食物名称": "白砂糖", "用量": 10.0}]}
})json");

// Pastes the name straight into the JSON text, so it must hold no quote or backslash. The amount
// gets one decimal, 50 becoming 50.0, and is therefore parsed as a floating-point number like the
// amounts in kTwoFormulas.
JsonDocument record(const char* name, double amount) {
    return *json_read(QByteArray(R"({"name": ")") + name +
                          R"(", "ingredients": [{"食物名称": "黄油", "用量": )" +
                          QByteArray::number(amount, 'f', 1) + "}]}",
                      nullptr);
}

// names must list each formula the edit touches, for a rename both the old and the new name:
// change() receives the list along with the edit, and the tests work out from it whether two
// commands clash.
struct Command {
    const char* what;
    QStringList names;
    std::function<void(FormulaStore&)> edit;
};

// Pairs of these meet on a new name (F), on a stored one (A or B), on a shared target or not at
// all. The two renames clash although their sources differ, since {A, Z} and {B, Z} meet in Z. The
// edits capture by value because they outlive the local names.
std::vector<Command> commands() {
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    const QString f = QStringLiteral("F");
    const QString z = QStringLiteral("Z");
    return {
        {"save F", {f}, [=](FormulaStore& s) { s.put(f, record("F", 50)); }},
        {"save another F", {f}, [=](FormulaStore& s) { s.put(f, record("F", 60)); }},
        {"save over A", {a}, [=](FormulaStore& s) { s.put(a, record("A", 70)); }},
        {"rename A to Z",
         {a, z},
         [=](FormulaStore& s) {
             s.rename_record(a, z, QStringLiteral("li"), QStringLiteral("2025-03-01 09:30:15"));
         }},
        {"rename B to Z",
         {b, z},
         [=](FormulaStore& s) {
             s.rename_record(b, z, QStringLiteral("wang"), QStringLiteral("2025-03-01 09:30:15"));
         }},
        {"delete B", {b}, [=](FormulaStore& s) { delete_formulas(s, {b}); }},
        {"save as B over B",
         {b},
         [=](FormulaStore& s) {
             s.remove(b);
             s.put(b, record("B", 80));
         }},
    };
}

}  // namespace

class SharedStoreTest : public AppDirTest {
protected:
    QString store_file() const { return path(QStringLiteral("formulas.txt")); }
    // Gives the file the commands leave when one library runs them in turn and nobody else writes.
    // It overwrites formulas.txt, so call it before the file is set up for the two libraries, not
    // between their steps.
    QByteArray alone(const std::vector<const Command*>& changes) {
        write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
        FormulaLibrary one(store_file());
        EXPECT_EQ(one.load(), QString());
        for (const Command* c : changes) EXPECT_EQ(one.change(c->names, c->edit), std::nullopt);
        return read_file(QStringLiteral("formulas.txt"));
    }
};

// Seven commands make 42 ordered pairs, each run on a fresh file. Saving F and then deleting B
// touches {F} and {B}: no clash, and the file must equal both run in turn. Saving F at 50 and then
// at 60 meets in F, so the file must stay as the first save left it.
TEST_F(SharedStoreTest, EveryPairOfChangesEndsAsTheirOrderOfLockingOrTheSecondIsRefused) {
    const std::vector<Command> all = commands();
    for (const Command& first : all) {
        for (const Command& second : all) {
            if (&first == &second) continue;
            SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
            const QSet<QString> first_names(first.names.begin(), first.names.end());
            const QSet<QString> second_names(second.names.begin(), second.names.end());
            // Deleting B after it was renamed away leaves B as the other
            // copy did: nothing is left to do, and nothing to ask.
            const bool settled =
                std::string(first.what) == "rename B to Z" && std::string(second.what) == "delete B";
            const bool conflict = first_names.intersects(second_names) && !settled;
            const QByteArray expected = conflict ? alone({&first}) : alone({&first, &second});

            write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
            FormulaLibrary a(store_file());
            FormulaLibrary b(store_file());
            ASSERT_EQ(a.load(), QString());
            ASSERT_EQ(b.load(), QString());
            ASSERT_EQ(a.change(first.names, first.edit), std::nullopt);
            const FormulaStore b_before = b.store();
            QSignalSpy elsewhere(&b, &FormulaLibrary::changed_elsewhere);
            int asked = 0;
            b.set_conflict_resolver([&](const std::vector<FormulaConflict>& conflicts) {
                ++asked;
                // A conflict may name no formula outside the list of the second command, even if
                // the first changed others too: after A was renamed to Z, a save over A may report
                // A but not Z.
                for (const FormulaConflict& c : conflicts) EXPECT_TRUE(second_names.contains(c.name));
                return ConflictAnswer::Cancel;
            });
            const std::optional<QString> refused = b.change(second.names, second.edit);
            EXPECT_EQ(refused.has_value(), conflict);
            EXPECT_EQ(asked, conflict ? 1 : 0);
            EXPECT_EQ(read_file(QStringLiteral("formulas.txt")).toStdString(), expected.toStdString());
            if (conflict) {
                EXPECT_TRUE(refused->endsWith(QStringLiteral("未写入您的修改。"))) << refused->toStdString();
                EXPECT_TRUE(b.store() == b_before);
            } else {
                // Without a clash b must hold both changes in memory, not just on disk, and
                // announce one time which names came from the other copy. The order of those names
                // does not matter.
                EXPECT_EQ(formulas_file_bytes(b.store()), expected);
                ASSERT_EQ(elsewhere.count(), 1);
                const QStringList changed = elsewhere.first().first().toStringList();
                EXPECT_EQ(QSet<QString>(changed.begin(), changed.end()), first_names);
            }
        }
    }
}

// Plays one clash through three answers. KeepMine writes our record, so A and Z both exist
// afterwards; TakeTheirs and Cancel leave the file alone and differ in whether b adopts it.
TEST_F(SharedStoreTest, AConflictAsksWithBothVersionsAndFollowsTheAnswer) {
    const Command ours = {"save over A", {QStringLiteral("A")}, [](FormulaStore& s) {
                              s.put(QStringLiteral("A"), record("A", 70));
                          }};
    const Command theirs = {"rename A to Z", {QStringLiteral("A"), QStringLiteral("Z")}, [](FormulaStore& s) {
                                s.rename_record(QStringLiteral("A"), QStringLiteral("Z"),
                                                QStringLiteral("li"), QStringLiteral("2025-03-01 09:30:15"));
                            }};
    const QByteArray after_theirs = alone({&theirs});
    // Kept: A is stored again, at the place it had, beside the renamed Z.
    const FormulaStore renamed = FormulaStore::from_json(*json_read(after_theirs, nullptr));
    FormulaStore kept;
    kept.put(QStringLiteral("A"), record("A", 70));
    for (const QString& name : renamed.names()) kept.put(name, JsonDocument(*renamed.get(name)));
    const QByteArray both = formulas_file_bytes(kept);
    struct Case {
        ConflictAnswer answer;
        QByteArray file;
        bool b_takes_the_file;
    };
    for (const Case& c :
         {Case{ConflictAnswer::KeepMine, both, true}, Case{ConflictAnswer::TakeTheirs, after_theirs, true},
          Case{ConflictAnswer::Cancel, after_theirs, false}}) {
        SCOPED_TRACE(int(c.answer));
        write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
        FormulaLibrary a(store_file());
        FormulaLibrary b(store_file());
        ASSERT_EQ(a.load(), QString());
        ASSERT_EQ(b.load(), QString());
        ASSERT_EQ(a.change(theirs.names, theirs.edit), std::nullopt);
        std::vector<FormulaConflict> asked;
        b.set_conflict_resolver([&](const std::vector<FormulaConflict>& conflicts) {
            asked = conflicts;
            return c.answer;
        });
        const std::optional<QString> refused = b.change(ours.names, ours.edit);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].name, QStringLiteral("A"));
        ASSERT_TRUE(asked[0].mine.has_value());
        EXPECT_TRUE(asked[0].mine->value() == record("A", 70).value());
        EXPECT_FALSE(asked[0].theirs.has_value());  // renamed away: no record under A
        // A was in the store that b loaded, so the missing record means that it was taken away,
        // not that our A is a new formula.
        EXPECT_TRUE(asked[0].had_before);
        // TakeTheirs counts as a refusal too: b takes the file over, but the caller still learns
        // that its own change was not written.
        EXPECT_EQ(refused.has_value(), c.answer != ConflictAnswer::KeepMine);
        if (refused) {
            EXPECT_EQ(*refused, QStringLiteral("配方 'A' 已被其他用户删除\n未写入您的修改。"));
        }
        EXPECT_EQ(read_file(QStringLiteral("formulas.txt")).toStdString(), c.file.toStdString());
        // Compares the outcome with the flag, so for Cancel the two must differ: b may not adopt
        // the file of the other copy.
        EXPECT_EQ(formulas_file_bytes(b.store()) == c.file, c.b_takes_the_file);
    }
}

TEST_F(SharedStoreTest, TheIngredientUpdateAndSaveAllKeepTheOtherCopysFormulas) {
    write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
    FormulaLibrary a(store_file());
    FormulaLibrary b(store_file());
    ASSERT_EQ(a.load(), QString());
    ASSERT_EQ(b.load(), QString());
    // A stores a new formula with 小麦粉; B's update of 小麦粉 reaches it too.
    ASSERT_EQ(a.change({QStringLiteral("C")},
                       [](FormulaStore& s) {
                           s.put(QStringLiteral("C"),
                                 *json_read(
                                     R"({"name": "C", "ingredients": [{"食物名称": "小麦粉", "用量": 5.0}]})",
                                     nullptr));
                       }),
              std::nullopt);
    const IngredientTable table = sample_ingredients();
    const FieldMap flour = table.columns_text_copy(0);
    std::optional<QString> error;
    // C reached the file after b had loaded it, so finding it in the result shows that the update
    // works on the file as it is now. B holds only 白砂糖 and stays out of the list.
    EXPECT_EQ(b.update_with_ingredient(QStringLiteral("小麦粉"), flour, &error),
              (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), formulas_file_bytes(b.store()));
    EXPECT_EQ(b.store().names(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // Save-all of A writes nothing over B's update: A takes the file over.
    const QByteArray after_b = read_file(QStringLiteral("formulas.txt"));
    // Nothing has refreshed a since the update by b, so its memory still lacks the new values
    // here. Writing that memory out would undo them.
    EXPECT_EQ(a.save(), std::nullopt);
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), after_b);
    EXPECT_EQ(formulas_file_bytes(a.store()), after_b);
}

// A clash is judged against the record a command started from, and reading the file again must not
// hide it. A goes from 200 g to 90 g through the other copy, b reads that and then saves 70 g.
// With the checkpoint of the 200 g record the resolver is asked; without one, the 90 g record just
// read is the starting point and the save goes through.
TEST_F(SharedStoreTest, AChangeMeetsTheRecordAsItsCommandSawItWhenTheStoreWasReadAgainSince) {
    const Command save_a{"save over A", {QStringLiteral("A")}, [](FormulaStore& s) {
                             s.put(QStringLiteral("A"), record("A", 70));
                         }};
    const Command theirs{"their A", {QStringLiteral("A")}, [](FormulaStore& s) {
                             s.put(QStringLiteral("A"), record("A", 90));
                         }};
    const QByteArray their_file = alone({&theirs});
    const QByteArray after_read = alone({&theirs, &save_a});
    struct Case {
        const char* what;
        bool seen;  // the save carries A as first read
        std::optional<ConflictAnswer> asked;
        QByteArray file;
    };
    const Case cases[] = {
        {"seen, kept", true, ConflictAnswer::KeepMine, after_read},
        {"seen, cancelled", true, ConflictAnswer::Cancel, their_file},
        {"made after the read", false, std::nullopt, after_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
        FormulaLibrary a(store_file());
        FormulaLibrary b(store_file());
        ASSERT_EQ(a.load(), QString());
        ASSERT_EQ(b.load(), QString());
        // Must be taken before b reads again, while its store still holds A at 200 g.
        const FormulaStore::Checkpoint seen = b.store().checkpoint({QStringLiteral("A")});
        ASSERT_EQ(a.change(theirs.names, theirs.edit), std::nullopt);
        // A read after the first tells which formulas another copy changed.
        EXPECT_TRUE(b.file_changed());
        QSignalSpy elsewhere(&b, &FormulaLibrary::changed_elsewhere);
        // Brings the 90 g record into the store of b and resets file_changed(), so from here on
        // the checkpoint is what remembers the older record.
        ASSERT_EQ(b.load(), QString());
        ASSERT_EQ(elsewhere.count(), 1);
        EXPECT_EQ(elsewhere.first().first().toStringList(), QStringList{QStringLiteral("A")});
        EXPECT_FALSE(b.file_changed());
        std::optional<ConflictAnswer> asked;
        b.set_conflict_resolver([&](const std::vector<FormulaConflict>& conflicts) {
            EXPECT_EQ(conflicts.at(0).name, QStringLiteral("A"));
            EXPECT_TRUE(conflicts.at(0).theirs->value() == record("A", 90).value());
            asked = c.asked;
            return *c.asked;
        });
        const std::optional<QString> error = b.change(save_a.names, save_a.edit, c.seen ? &seen : nullptr);
        EXPECT_EQ(error.has_value(), c.asked == ConflictAnswer::Cancel);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(b.conflict_answer(), c.asked);
        EXPECT_EQ(read_file(QStringLiteral("formulas.txt")).toStdString(), c.file.toStdString());
    }
}
