/*
 * Runs two IngredientRepository objects, a and b, against one table file and one log file in a
 * single process. Both load the same sample, a applies a change, and b then applies its own from a
 * table that is out of date. Expected bytes come from alone(), which runs commands through a
 * single repository on the same paths, so it has to be called before start_over() and before a and
 * b load. The tests follow the outcome through the files, b's table in memory, the conflict
 * resolver, the error text and the changed_elsewhere signal.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "common/clock.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/modification_log.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// Two copies of the program on one folder: each applies its command to the
// table file as the other left it, so that both changes are in the file and
// the log lists exactly what the file holds; a command that meets the other
// copy's change of the same food writes only as the resolver answers.

namespace {

// The texts line up with COLUMNS() by position, so there must be one for each column. Name,
// protein and fat vary; the rest is constant, which lets two records share a name and still
// differ.
FieldMap food(const QString& name, const QString& protein, const QString& fat) {
    const QStringList texts = {name,
                               QStringLiteral("中国"),
                               QStringLiteral("示例数据"),
                               QStringLiteral("乳品"),
                               QStringLiteral("270"),
                               protein,
                               fat,
                               QStringLiteral("2.1"),
                               QStringLiteral("4.8"),
                               QStringLiteral("4.8"),
                               QStringLiteral("40")};
    FieldMap record;
    for (qsizetype i = 0; i < COLUMNS().size(); ++i) record.set(COLUMNS()[i], Field(texts[i]));
    return record;
}

// The modify dialog's change of one food in the sample table: its row's
// eleven texts as old values, the ten editable fields with `field` set.
IngredientChange modify(const QString& name, const QString& field, const QString& value) {
    // The name must be a food of the sample, because the row found is used as an index without a
    // check.
    const IngredientTable sample = *parse_ingredient_file(sample_ingredient_file(), nullptr);
    const size_t row = static_cast<size_t>(sample.find_first(name));
    std::vector<Field> old_values;
    FieldMap new_values;
    for (const QString& column : COLUMNS()) {
        old_values.push_back(Field(sample.text(row, column)));
        // The name is among the old values but not among the new ones, so a modification cannot
        // rename a food. Other columns repeat the sample's text: setting the fat of 小麦粉 to 2.0
        // also carries its protein of 12.4.
        if (column != COLUMNS()[0])
            new_values.set(column, Field(column == field ? value : sample.text(row, column)));
    }
    return IngredientChange::modification(name, old_values, new_values, QStringLiteral("li"));
}

// The set of foods is the test's own statement of what a command touches. It predicts conflicts
// independently of the repository: two commands conflict when their sets share a name.
struct Command {
    const char* what;
    IngredientChange change;
    QSet<QString> foods;  // the foods it changes
};

// Eight commands give 56 ordered pairs. The two additions of 全脂牛奶 conflict with each other, and so
// do the two changes of 小麦粉 and its deletion among themselves, which makes 8 conflicting pairs and
// 48 independent ones. A new command needs its set of foods to be complete, or the wrong outcome
// is expected.
std::vector<Command> commands() {
    return {
        {"add 全脂牛奶",
         IngredientChange::addition(
             food(QStringLiteral("全脂牛奶"), QStringLiteral("3.2"), QStringLiteral("3.6")),
             QStringLiteral("li")),
         {QStringLiteral("全脂牛奶")}},
        {"add another 全脂牛奶",
         IngredientChange::addition(
             food(QStringLiteral("全脂牛奶"), QStringLiteral("3.0"), QStringLiteral("1.5")),
             QStringLiteral("wang")),
         {QStringLiteral("全脂牛奶")}},
        {"modify 小麦粉's protein",
         modify(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("11.1")),
         {QStringLiteral("小麦粉")}},
        {"modify 小麦粉's fat",
         modify(QStringLiteral("小麦粉"), QStringLiteral("脂肪(g)"), QStringLiteral("2.0")),
         {QStringLiteral("小麦粉")}},
        {"modify 黄油's fat",
         modify(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("80.0")),
         {QStringLiteral("黄油")}},
        {"delete 白砂糖",
         IngredientChange::deletion({QStringLiteral("白砂糖")}, QStringLiteral("wang")),
         {QStringLiteral("白砂糖")}},
        {"delete 小麦粉 and 食盐",
         IngredientChange::deletion({QStringLiteral("小麦粉"), QStringLiteral("食盐")}, QStringLiteral("li")),
         {QStringLiteral("小麦粉"), QStringLiteral("食盐")}},
        {"import 燕麦 and 玉米粉",
         IngredientChange::import(
             {food(QStringLiteral("燕麦"), QStringLiteral("15"), QStringLiteral("6.7")),
              food(QStringLiteral("玉米粉"), QStringLiteral("8.1"), QStringLiteral("3.3"))}),
         {QStringLiteral("燕麦"), QStringLiteral("玉米粉")}},
    };
}

// Gives the log some contents before the first command, so the comparisons also show that records
// are appended after existing text.
const QByteArray kLogHead = "=== 食材数据修改日志 ===\r\n";

}  // namespace

class SharedTableTest : public AppDirTest {
protected:
    QString table_file() const { return path(QStringLiteral("swyycf.txt")); }
    QString log_file() const { return path(QStringLiteral("modification_log.txt")); }
    // Resets the files but not a repository that has already loaded them, so repositories are
    // created after this call.
    void start_over() {
        write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
        write_file(QStringLiteral("modification_log.txt"), kLogHead);
    }
    // The files after one copy applied the commands one after the other.
    std::pair<QByteArray, QByteArray> alone(const std::vector<const IngredientChange*>& changes) {
        start_over();
        IngredientRepository one(table_file(), log_file());
        EXPECT_EQ(one.load(), QString());
        QString error;
        for (const IngredientChange* change : changes)
            EXPECT_TRUE(one.apply(*change, &error)) << error.toStdString();
        return {read_file(QStringLiteral("swyycf.txt")), read_file(QStringLiteral("modification_log.txt"))};
    }
};

TEST_F(SharedTableTest, EveryPairOfCommandsEndsAsTheirOrderOfLockingOrTheSecondIsRefused) {
    const std::vector<Command> all = commands();
    for (const Command& first : all) {
        for (const Command& second : all) {
            if (&first == &second) continue;
            SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
            const bool conflict = first.foods.intersects(second.foods);
            // A refused second command must leave no trace in either file, so the expectation for
            // a conflict is the first command alone. Otherwise both commands count, in the order
            // they are applied.
            const auto [expected_table, expected_log] =
                conflict ? alone({&first.change}) : alone({&first.change, &second.change});

            start_over();
            IngredientRepository a(table_file(), log_file());
            IngredientRepository b(table_file(), log_file());
            ASSERT_EQ(a.load(), QString());
            // Both load before A writes; B's table therefore still shows the sample when its
            // command comes.
            ASSERT_EQ(b.load(), QString());
            QString error;
            ASSERT_TRUE(a.apply(first.change, &error)) << error.toStdString();
            QSignalSpy elsewhere(&b, &IngredientRepository::changed_elsewhere);
            std::vector<IngredientConflict> asked;
            // Cancels, and keeps the conflicts for the checks below. It is set for independent
            // pairs too, where asked staying empty proves that no question came up.
            b.set_conflict_resolver([&](const std::vector<IngredientConflict>& conflicts) {
                asked = conflicts;
                return ConflictAnswer::Cancel;
            });
            // A copy, because b.table() may be different after apply().
            const IngredientTable b_before = b.table();
            EXPECT_EQ(b.apply(second.change, &error), !conflict) << error.toStdString();
            EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), expected_table);
            // Log records contain the time, so the bytes can match only if the clock reads the
            // same here as during alone().
            EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")).toStdString(),
                      expected_log.toStdString());
            if (conflict) {
                ASSERT_FALSE(asked.empty());
                // The conflict has to name a food of B's own command, not just something that A
                // changed.
                EXPECT_TRUE(second.foods.contains(asked.front().food_name));
                EXPECT_TRUE(error.endsWith(QStringLiteral("未写入您的修改。"))) << error.toStdString();
                EXPECT_EQ(b.table().rows, b_before.rows);  // nothing changed
            } else {
                EXPECT_TRUE(asked.empty());
                // B wrote its change on top of A's, and its table in memory must hold both as
                // well.
                EXPECT_EQ(serialize_ingredient_file(b.table()), expected_table);
                ASSERT_EQ(elsewhere.count(), 1);
                const QStringList changed = elsewhere.first().first().toStringList();
                // The signal lists the foods that came from A and leaves out those B changed
                // itself. They are compared as a set, so their order does not matter.
                EXPECT_EQ(QSet<QString>(changed.begin(), changed.end()), first.foods);
                // A's next command meets B's write and keeps it.
                ASSERT_TRUE(
                    a.apply(IngredientChange::deletion({QStringLiteral("无此食材")}, QString()), &error));
                EXPECT_EQ(serialize_ingredient_file(a.table()), expected_table);
            }
        }
    }
}

TEST_F(SharedTableTest, AConflictAsksWithBothVersionsAndFollowsTheAnswer) {
    const IngredientChange protein =
        modify(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("11.1"));
    const IngredientChange fat =
        modify(QStringLiteral("小麦粉"), QStringLiteral("脂肪(g)"), QStringLiteral("2.0"));
    const auto [theirs_table, theirs_log] = alone({&protein});
    // Reads one cell of 小麦粉 from the bytes of a table file, so that the checks look at what was
    // written and not at a repository's memory.
    auto flour = [](const QByteArray& file, const QString& column) {
        const IngredientTable t = *parse_ingredient_file(file, nullptr);
        return t.text(static_cast<size_t>(t.find_first(QStringLiteral("小麦粉"))), column);
    };
    // Keeping B's version writes its whole record over A's. The log entry therefore starts from
    // A's row, and two columns change: protein goes from 11.1 back to 12.4, and fat from 1.7 to
    // 2.0. The record is built from the table A left, where 小麦粉 is the first row.
    const QByteArray keep_mine_log =
        theirs_log + modification_record_bytes(
                         QStringLiteral("小麦粉"), QStringLiteral("li"),
                         [&] {
                             const IngredientTable t = *parse_ingredient_file(theirs_table, nullptr);
                             return std::vector<Field>(t.rows[0]);
                         }(),
                         [&] {
                             FieldMap m;
                             m.set(QStringLiteral("蛋白质(g)"), Field(QStringLiteral("12.4")));
                             m.set(QStringLiteral("脂肪(g)"), Field(QStringLiteral("2.0")));
                             return m;
                         }(),
                         now_local());
    struct Case {
        ConflictAnswer answer;
        bool written;
        QString protein;  // in the file afterwards
        QString fat;
        QByteArray log;
        bool b_takes_the_file;
    };
    // TakeTheirs and Cancel both make apply() return false and leave the files as A wrote them.
    // They differ in B's memory: TakeTheirs loads A's version, while Cancel leaves B with the
    // table it had.
    const Case cases[] = {
        {ConflictAnswer::KeepMine, true, QStringLiteral("12.4"), QStringLiteral("2.0"), keep_mine_log, true},
        {ConflictAnswer::TakeTheirs, false, QStringLiteral("11.1"), QStringLiteral("1.7"), theirs_log, true},
        {ConflictAnswer::Cancel, false, QStringLiteral("11.1"), QStringLiteral("1.7"), theirs_log, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        start_over();
        IngredientRepository a(table_file(), log_file());
        IngredientRepository b(table_file(), log_file());
        ASSERT_EQ(a.load(), QString());
        ASSERT_EQ(b.load(), QString());
        QString error;
        ASSERT_TRUE(a.apply(protein, &error));
        std::vector<IngredientConflict> asked;
        b.set_conflict_resolver([&](const std::vector<IngredientConflict>& conflicts) {
            asked = conflicts;
            return c.answer;
        });
        EXPECT_EQ(b.apply(fat, &error), c.written) << error.toStdString();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].food_name, QStringLiteral("小麦粉"));
        ASSERT_EQ(asked[0].mine.size(), 1u);
        ASSERT_EQ(asked[0].theirs.size(), 1u);
        // B's side of the conflict is its complete record: the new fat together with the protein B
        // had loaded, 12.4. A's 11.1 is not merged into it, which is why KeepMine undoes A's
        // change.
        EXPECT_EQ(*asked[0].mine[0].find(QStringLiteral("脂肪(g)")), Field(QStringLiteral("2.0")));
        EXPECT_EQ(*asked[0].mine[0].find(QStringLiteral("蛋白质(g)")), Field(QStringLiteral("12.4")));
        EXPECT_EQ(*asked[0].theirs[0].find(QStringLiteral("蛋白质(g)")), Field(QStringLiteral("11.1")));
        EXPECT_TRUE(asked[0].had_before);
        if (!c.written) {
            // The same text is expected for TakeTheirs and Cancel, since B's change is dropped in
            // both.
            EXPECT_EQ(error, QStringLiteral("食材 '小麦粉' 已被其他用户修改\n未写入您的修改。"));
        }
        const QByteArray file = read_file(QStringLiteral("swyycf.txt"));
        EXPECT_EQ(flour(file, QStringLiteral("蛋白质(g)")), c.protein);
        EXPECT_EQ(flour(file, QStringLiteral("脂肪(g)")), c.fat);
        EXPECT_EQ(read_file(QStringLiteral("modification_log.txt")).toStdString(), c.log.toStdString());
        // After Cancel B's table still has protein 12.4 while the file has 11.1, so the two must
        // differ.
        EXPECT_EQ(serialize_ingredient_file(b.table()) == file, c.b_takes_the_file);
    }
}

TEST_F(SharedTableTest, AnAnswerHoldsOnlyForTheFileItWasGivenFor) {
    // While B's question is open, A writes again: B looks at the file anew
    // and asks again before it keeps its version.
    start_over();
    IngredientRepository a(table_file(), log_file());
    IngredientRepository b(table_file(), log_file());
    ASSERT_EQ(a.load(), QString());
    ASSERT_EQ(b.load(), QString());
    QString error;
    ASSERT_TRUE(a.apply(modify(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("11.1")),
                        &error));
    int asked = 0;
    b.set_conflict_resolver([&](const std::vector<IngredientConflict>& conflicts) {
        // A's write happens inside B's resolver and has to succeed there, so B must not keep A out
        // of the file while it waits for an answer.
        if (++asked == 1) {
            EXPECT_TRUE(
                a.apply(modify(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("10.0")),
                        &error));
        } else {
            // The second question has to show protein 10.0, from the file as it is now, and not
            // the 11.1 of the first question.
            EXPECT_EQ(*conflicts[0].theirs[0].find(QStringLiteral("蛋白质(g)")),
                      Field(QStringLiteral("10.0")));
        }
        return ConflictAnswer::KeepMine;
    });
    ASSERT_TRUE(
        b.apply(modify(QStringLiteral("小麦粉"), QStringLiteral("脂肪(g)"), QStringLiteral("2.0")), &error));
    // The first KeepMine is not carried over to the changed file. The second one holds, as the
    // file stayed the same while it was given.
    EXPECT_EQ(asked, 2);
    const IngredientTable t = *parse_ingredient_file(read_file(QStringLiteral("swyycf.txt")), nullptr);
    // B's whole record wins again: protein is 12.4 from the sample, not A's 10.0.
    EXPECT_EQ(t.text(0, QStringLiteral("蛋白质(g)")), QStringLiteral("12.4"));
    EXPECT_EQ(t.text(0, QStringLiteral("脂肪(g)")), QStringLiteral("2.0"));
}

TEST_F(SharedTableTest, DeletingAllConflictsWithWhatTheOtherCopyAddedAndSaveAllTakesTheFileOver) {
    start_over();
    IngredientRepository a(table_file(), log_file());
    IngredientRepository b(table_file(), log_file());
    ASSERT_EQ(a.load(), QString());
    ASSERT_EQ(b.load(), QString());
    QString error;
    ASSERT_TRUE(a.apply(IngredientChange::addition(
                            food(QStringLiteral("全脂牛奶"), QStringLiteral("3.2"), QStringLiteral("3.6")),
                            QStringLiteral("li")),
                        &error));
    const QByteArray after_a = read_file(QStringLiteral("swyycf.txt"));
    // No resolver is set on B here, and the conflict ends as a refusal. Clearing touches the whole
    // table, so a food B has not seen is enough to stop it, and the message says added where other
    // cases say modified.
    EXPECT_FALSE(b.apply(IngredientChange::clearing(), &error));
    EXPECT_EQ(error, QStringLiteral("食材 '全脂牛奶' 已被其他用户添加\n未写入您的修改。"));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), after_a);

    // Save-all of B writes nothing over A's record: B takes the file over.
    QSignalSpy elsewhere(&b, &IngredientRepository::changed_elsewhere);
    // B's clearing was refused, so it has no change of its own to save. Writing its table as it
    // stands would drop A's 全脂牛奶 from the file.
    ASSERT_TRUE(b.write(&error));
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), after_a);
    EXPECT_EQ(serialize_ingredient_file(b.table()), after_a);
    ASSERT_EQ(elsewhere.count(), 1);
    // The signal comes from write() and names the one food that was new to B.
    EXPECT_EQ(elsewhere.first().first().toStringList(), QStringList{QStringLiteral("全脂牛奶")});

    // Now B has seen it, deleting all empties the file as one copy does.
    ASSERT_TRUE(b.apply(IngredientChange::clearing(), &error)) << error.toStdString();
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), QByteArray("\r\n"));
    // A adds to the cleared table: the eleven columns and its record.
    ASSERT_TRUE(a.apply(
        IngredientChange::addition(food(QStringLiteral("燕麦"), QStringLiteral("15"), QStringLiteral("6.7")),
                                   QStringLiteral("li")),
        &error))
        << error.toStdString();
    const IngredientTable t = *parse_ingredient_file(read_file(QStringLiteral("swyycf.txt")), nullptr);
    EXPECT_EQ(t.columns, COLUMNS());
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.text(0, COLUMNS()[0]), QStringLiteral("燕麦"));
}

// Once B has reloaded, its table equals the file, and comparing those two would find nothing. The
// conflict has to come from the records attached with seen_as(), which show the foods as they were
// before A's change.
TEST_F(SharedTableTest, AChangeMeetsTheFoodsAsItsCommandSawThemWhenTheTableWasReadAgainSince) {
    const IngredientChange protein =
        modify(QStringLiteral("小麦粉"), QStringLiteral("蛋白质(g)"), QStringLiteral("11.1"));
    // Both expected tables are computed ahead of the loop, because alone() rewrites the files that
    // the cases work on.
    const QByteArray theirs_table = alone({&protein}).first;
    const IngredientChange flour_fat =
        modify(QStringLiteral("小麦粉"), QStringLiteral("脂肪(g)"), QStringLiteral("2.0"));
    const IngredientChange butter_fat =
        modify(QStringLiteral("黄油"), QStringLiteral("脂肪(g)"), QStringLiteral("80.0"));
    const IngredientChange deletion =
        IngredientChange::deletion({QStringLiteral("小麦粉")}, QStringLiteral("li"));
    const QByteArray both_table = alone({&protein, &butter_fat}).first;
    struct Case {
        const char* what;
        const IngredientChange* change;
        bool asked;        // meets the other copy's change as a conflict (cancelled)
        QByteArray table;  // the file afterwards
    };
    const Case cases[] = {
        {"modify with the food as seen", &flour_fat, true, theirs_table},
        {"delete with the food as seen", &deletion, true, theirs_table},
        {"modify another food", &butter_fat, false, both_table},
    };
    const IngredientTable sample = *parse_ingredient_file(sample_ingredient_file(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_over();
        IngredientRepository a(table_file(), log_file());
        IngredientRepository b(table_file(), log_file());
        ASSERT_EQ(a.load(), QString());
        ASSERT_EQ(b.load(), QString());
        QString error;
        ASSERT_TRUE(a.apply(protein, &error));
        // A's write makes the file differ from what B loaded. Reloading brings B up to date, and
        // the check that follows must then report no change.
        EXPECT_TRUE(b.file_changed());
        EXPECT_TRUE(b.reload());
        EXPECT_FALSE(b.file_changed());
        bool asked = false;
        b.set_conflict_resolver([&](const std::vector<IngredientConflict>& conflicts) {
            asked = true;
            EXPECT_EQ(conflicts.at(0).food_name, QStringLiteral("小麦粉"));
            EXPECT_EQ(*conflicts.at(0).theirs.at(0).find(QStringLiteral("蛋白质(g)")),
                      Field(QStringLiteral("11.1")));
            return ConflictAnswer::Cancel;
        });
        // Works on a copy, because seen_as() alters the change, and the originals are const and
        // shared through the table of cases.
        IngredientChange change = *c.change;
        // The foods as the sample had them, when the command's dialog opened.
        change.seen_as(food_records(sample, change.food_names(sample)));
        EXPECT_EQ(b.apply(change, &error), !c.asked) << error.toStdString();
        EXPECT_EQ(asked, c.asked);
        // The repository holds an answer just when the resolver was asked; the change of 黄油 leaves
        // it empty.
        EXPECT_EQ(b.conflict_answer().has_value(), c.asked);
        EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")).toStdString(), c.table.toStdString());
    }
}
