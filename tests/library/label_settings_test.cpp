/*
 * Checks how label settings pass between a LabelSettings value, its JSON entry and
 * label_settings.json on disk. The first tests write a value into an entry, compare the exact text
 * and read it back. The rest run LabelSettingsStore, alone or behind FormulaLibrary, on files in
 * the fixture's directory. A store has to load before it changes anything, because a later put or
 * remove compares the file with what that store last read. Two stores on one path play two running
 * copies, so the order of their loads and writes decides whether a conflict arises.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/json_text.h"
#include "common/text_file.h"
#include "library/formula_library.h"
#include "library/label_settings_store.h"
#include "library_fixtures.h"

using namespace heheng;

// The label settings of the stored formulas in label_settings.json: what an
// entry holds (and keeps of what it does not know), how they follow a
// renamed or deleted formula, and how two copies of the program meet.

namespace {

const QByteArray kTwoFormulas = QByteArrayLiteral(R"json({
  "A": {"name": "A", "ingredients": [{"食物名称": "小麦粉", "用量": 200.0}]},
  "B": {"name": "B", "ingredients": [{"食物名称": "白砂糖", "用量": 10.0}]}
})json");

// Settings with members of several kinds set: an enum, numbers, lists, a flag and the edited
// statement. A member lost on the way to JSON and back makes the == comparisons in the tests fail.
LabelSettings cookie_settings() {
    LabelSettings s;
    s.format = LabelFormat::Horizontal;
    s.width_mm = 100.0;
    s.surface_cm2 = 120.5;
    s.volatile_foods = {QStringLiteral("水")};
    s.bracket_omitted_foods = {QStringLiteral("酱油")};
    s.bold_allergen_foods = true;
    // The order of the two strings matters: the first is written as "text", the second as
    // "generated". Swapped, they would still compile.
    s.edited_statement =
        EditedStatement{QStringLiteral("配料：小麦粉、酱油"), QStringLiteral("配料：面粉、酱油")};
    return s;
}

// Leaves the other members at their defaults. Put into a new entry it still writes three members,
// since format and bold_allergen_foods are written even at their default values.
LabelSettings width(double mm) {
    LabelSettings s;
    s.width_mm = mm;
    return s;
}

}  // namespace

// The entry starts with its members in an unusual order to show that known ones are replaced where
// they stand, while new ones go to the end. "per_serving" and the "edition" inside "statement" are
// unknown to LabelSettings and have to survive the write.
TEST(LabelSettingsJson, KnownMembersAreWrittenInPlaceAndEveryOtherMemberStays) {
    ordered_json entry =
        *json_parse(QByteArrayLiteral(R"({"per_serving": {"size_g": 30}, "format": "vertical",
        "statement": {"text": "旧", "generated": "旧", "edition": 2}, "volatile_foods": ["盐"]})"),
                    nullptr);
    write_label_settings_json(cookie_settings(), &entry);
    EXPECT_EQ(json_dump_indented(entry).toStdString(), R"({
  "per_serving": {
    "size_g": 30
  },
  "format": "horizontal",
  "statement": {
    "text": "配料：小麦粉、酱油",
    "generated": "配料：面粉、酱油",
    "edition": 2
  },
  "volatile_foods": [
    "水"
  ],
  "width_mm": 100.0,
  "surface_cm2": 120.5,
  "bracket_omitted_foods": [
    "酱油"
  ],
  "bold_allergen_foods": true
})");
    EXPECT_TRUE(label_settings_from_json(entry) == cookie_settings());

    // Back to the defaults: the members without a value go, the others stay.
    write_label_settings_json(LabelSettings(), &entry);
    // "statement" goes as a whole, its unknown "edition" included, once there is no edited
    // statement to hold. "format" and "bold_allergen_foods" stay because they are written at any
    // value.
    EXPECT_EQ(json_dump_compact(entry).toStdString(),
              R"({"per_serving": {"size_g": 30}, "format": "vertical", "bold_allergen_foods": false})");

    // Members of the wrong kind read as absent.
    const ordered_json odd = *json_parse(QByteArrayLiteral(
                                             R"({"format": "横排", "width_mm": "60", "surface_cm2": -3,
        "volatile_foods": "水", "bracket_omitted_foods": [1, "酱油"], "bold_allergen_foods": 1,
        "statement": {"text": "配料：面粉"}})"),
                                         nullptr);
    // A bad member costs that member alone, and a bad list element that element alone: [1, "酱油"]
    // still yields 酱油. An unknown format word, a number given as text, a negative area and a
    // statement without "generated" fall back to the defaults.
    LabelSettings expected;
    expected.bracket_omitted_foods = {QStringLiteral("酱油")};
    EXPECT_TRUE(label_settings_from_json(odd) == expected);
    // No width is set in expected, so 60 is the fallback that table_width_mm gives; a set width
    // such as 100 is returned as it is.
    EXPECT_DOUBLE_EQ(expected.table_width_mm(), 60.0);
    EXPECT_DOUBLE_EQ(cookie_settings().table_width_mm(), 100.0);
}

// The nutrition table's choices are written only where they differ from
// the defaults, after the members the entry holds, so that an entry written
// before they existed reads as it did and a label that keeps the defaults
// keeps its bytes.
TEST(LabelSettingsJson, NutritionChoicesAreWrittenOnlyWhereTheyDifferFromTheDefaults) {
    LabelSettings juice;
    juice.format = LabelFormat::Text;
    juice.edition = Edition::Gb2011;
    juice.liquid = true;
    juice.density = 1.04;
    juice.serving_size = 250.0;
    juice.serving_ml = true;
    juice.columns = LabelColumns::Both;
    juice.ticked_claims = {QStringLiteral("低脂肪"), QStringLiteral("糖减少30%")};
    juice.reference_formula = QStringLiteral("原味果汁");
    ordered_json entry =
        *json_parse(QByteArrayLiteral(R"({"format": "vertical", "width_mm": 70.0})"), nullptr);
    // The entry's width_mm of 70 has to disappear, because juice sets no width. Writing clears
    // known members that have no value as well as adding new ones.
    write_label_settings_json(juice, &entry);
    EXPECT_EQ(json_dump_compact(entry).toStdString(),
              R"({"format": "text", "bold_allergen_foods": false, "edition": "2011", "liquid": true, )"
              R"("density_g_per_ml": 1.04, "serving_size": 250.0, "serving_unit": "mL", "columns": "both", )"
              R"("ticked_claims": ["低脂肪", "糖减少30%"], "reference_formula": "原味果汁"})");
    EXPECT_TRUE(label_settings_from_json(entry) == juice);

    // Written over the entry that still holds the juice members, so this also checks the way back:
    // edition, liquid, density, unit, claims and reference formula are all removed. The serving
    // size stands without a unit because serving_ml is false.
    LabelSettings serving_only;
    serving_only.serving_size = 30.0;
    serving_only.columns = LabelColumns::Serving;
    write_label_settings_json(serving_only, &entry);
    EXPECT_EQ(json_dump_compact(entry).toStdString(),
              R"({"format": "vertical", "bold_allergen_foods": false, "serving_size": 30.0, )"
              R"("columns": "serving"})");
    EXPECT_TRUE(label_settings_from_json(entry) == serving_only);

    // Members of the wrong kind or of unknown values read as the defaults.
    const ordered_json odd = *json_parse(
        QByteArrayLiteral(R"({"format": "文字", "edition": "2020", "liquid": "true", "density_g_per_ml": 0,
        "serving_size": -30, "serving_unit": "ml", "columns": "all", "ticked_claims": "低糖",
        "reference_formula": 7})"),
        nullptr);
    // The values are near misses: "ml" is not the "mL" that is written, "true" is text and not a
    // boolean, and a density of 0 or a serving of -30 is out of range.
    EXPECT_TRUE(label_settings_from_json(odd) == LabelSettings());
}

class LabelSettingsTest : public AppDirTest {
protected:
    QString settings_file() const { return path(QStringLiteral("label_settings.json")); }
    QByteArray settings_bytes() const { return read_file(QStringLiteral("label_settings.json")); }
    void write_settings(const char* json) const { write_file(QStringLiteral("label_settings.json"), json); }
    // The file's formulas with their widths: "A 70, B 80".
    std::string widths() const {
        // Loads a fresh store, so the result shows what is on disk and not what a store under test
        // holds in memory. Names and their order come from the JSON itself. The file must exist
        // and parse, and a top-level member that is no formula would be listed as well.
        LabelSettingsStore file(settings_file());
        EXPECT_EQ(file.load(read_file_contents(file.file())), QString());
        QStringList out;
        const ordered_json doc = *json_parse(settings_bytes(), nullptr);
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const QString name = qstring_of(it.key());
            out << name + QLatin1Char(' ') + QString::number(file.settings(name).table_width_mm());
        }
        return out.join(QStringLiteral(", ")).toStdString();
    }
};

TEST_F(LabelSettingsTest, AFormulasSettingsAreWrittenBesideTheStoreKeepingWhatTheFileHolds) {
    write_settings(R"({"_edition": 2, "A": {"format": "vertical", "claims": ["低糖"]}})");
    LabelSettingsStore store(LabelSettingsStore::file_beside(path(QStringLiteral("formulas.txt"))));
    EXPECT_EQ(store.file(), settings_file());
    ASSERT_EQ(store.load(read_file_contents(store.file())), QString());
    EXPECT_TRUE(store.contains(QStringLiteral("A")));
    EXPECT_FALSE(store.contains(QStringLiteral("曲奇")));
    EXPECT_TRUE(store.settings(QStringLiteral("曲奇")) == LabelSettings());

    // A's "claims" and the top-level "_edition" mean nothing to the store, yet both must still be
    // there after the write. The new width_mm therefore lands behind "claims".
    EXPECT_EQ(store.put(QStringLiteral("A"), width(72.5)), std::nullopt);
    EXPECT_EQ(store.put(QStringLiteral("曲奇"), cookie_settings()), std::nullopt);
    EXPECT_EQ(settings_bytes().toStdString(), R"({
  "_edition": 2,
  "A": {
    "format": "vertical",
    "claims": [
      "低糖"
    ],
    "width_mm": 72.5,
    "bold_allergen_foods": false
  },
  "曲奇": {
    "format": "horizontal",
    "width_mm": 100.0,
    "surface_cm2": 120.5,
    "volatile_foods": [
      "水"
    ],
    "bracket_omitted_foods": [
      "酱油"
    ],
    "bold_allergen_foods": true,
    "statement": {
      "text": "配料：小麦粉、酱油",
      "generated": "配料：面粉、酱油"
    }
  }
})");
    LabelSettingsStore again(settings_file());
    ASSERT_EQ(again.load(read_file_contents(again.file())), QString());
    EXPECT_TRUE(again.settings(QStringLiteral("曲奇")) == cookie_settings());

    // The same settings again change nothing and write nothing.
    ASSERT_TRUE(QFile::remove(settings_file()));
    // With the file deleted first, a write of any kind would show as a new file. The store decides
    // from the settings it holds, which already equal the ones put.
    EXPECT_EQ(again.put(QStringLiteral("曲奇"), cookie_settings()), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(settings_file()));
}

TEST_F(LabelSettingsTest, SettingsFollowTheRenamedFormulaAndGoWithTheDeletedOne) {
    write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
    // Z's settings belong to no stored formula (left by a failed write).
    write_settings(R"({"A": {"width_mm": 70.0}, "B": {"width_mm": 80.0}, "Z": {"width_mm": 99.0}})");
    // The library finds label_settings.json beside formulas.txt, so both files have to be written
    // before load.
    FormulaLibrary library(path(QStringLiteral("formulas.txt")));
    ASSERT_EQ(library.load(), QString());
    EXPECT_DOUBLE_EQ(library.label_settings().settings(QStringLiteral("A")).table_width_mm(), 70.0);

    // Z is free among the formulas but taken in the settings file. The moved entry must replace
    // the leftover: Z ends with A's 70 and not with 99.
    EXPECT_EQ(library.rename(QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("li"),
                             QStringLiteral("2025-03-01 09:30:15")),
              std::nullopt);
    EXPECT_EQ(library.store().names(), (QStringList{QStringLiteral("B"), QStringLiteral("Z")}));
    EXPECT_EQ(json_dump_compact(*json_parse(settings_bytes(), nullptr)).toStdString(),
              R"({"B": {"width_mm": 80.0}, "Z": {"width_mm": 70.0}})");

    EXPECT_EQ(library.remove({QStringLiteral("B")}), std::nullopt);
    EXPECT_EQ(library.store().names(), QStringList{QStringLiteral("Z")});
    EXPECT_EQ(json_dump_compact(*json_parse(settings_bytes(), nullptr)).toStdString(),
              R"({"Z": {"width_mm": 70.0}})");
    EXPECT_FALSE(library.label_settings().contains(QStringLiteral("B")));

    // A formula without settings: nothing to move, and no file is made.
    ASSERT_TRUE(QFile::remove(settings_file()));
    // The reload drops the settings held in memory; a missing settings file is no error.
    ASSERT_EQ(library.load(), QString());
    EXPECT_EQ(
        library.rename(QStringLiteral("Z"), QStringLiteral("Y"), QString(), QStringLiteral("2025-03-01")),
        std::nullopt);
    EXPECT_EQ(library.remove({QStringLiteral("Y")}), std::nullopt);
    EXPECT_TRUE(library.store().empty());
    EXPECT_FALSE(QFileInfo::exists(settings_file()));
}

TEST_F(LabelSettingsTest, ARefusedFormulaChangeLeavesTheSettingsAsTheyAre) {
    write_file(QStringLiteral("formulas.txt"), kTwoFormulas);
    write_settings(R"({"A": {"width_mm": 70.0}})");
    FormulaLibrary mine(path(QStringLiteral("formulas.txt")));
    FormulaLibrary theirs(path(QStringLiteral("formulas.txt")));
    ASSERT_EQ(mine.load(), QString());
    ASSERT_EQ(theirs.load(), QString());
    ASSERT_EQ(theirs.remove({QStringLiteral("A")}), std::nullopt);
    // Needed because the other copy's remove took A's settings along. Without an entry for A, the
    // final comparison could not show that the refused rename left it alone.
    write_settings(R"({"A": {"width_mm": 70.0}})");  // as if its settings had stayed
    // Renaming the formula that the other copy deleted conflicts; cancelled,
    // the settings stay where they are.
    mine.set_conflict_resolver([](const std::vector<FormulaConflict>&) { return ConflictAnswer::Cancel; });
    EXPECT_TRUE(
        mine.rename(QStringLiteral("A"), QStringLiteral("C"), QString(), QStringLiteral("2025-03-01")));
    EXPECT_EQ(settings_bytes(), QByteArrayLiteral(R"({"A": {"width_mm": 70.0}})"));
}

// Two copies of the program: each change goes into the file as the other
// left it, formula by formula; only settings of the same formula conflict.
TEST_F(LabelSettingsTest, TwoCopiesMergeByFormulaAndAskOnTheSameOne) {
    struct Case {
        const char* what;
        ConflictAnswer answer;
        const char* file;
        bool refused;
    };
    const Case cases[] = {
        {"cancel", ConflictAnswer::Cancel, "A 70, B 81", true},
        {"take theirs", ConflictAnswer::TakeTheirs, "A 70, B 81", true},
        {"keep mine", ConflictAnswer::KeepMine, "A 70, B 82", false},
    };
    // The cases share one directory, so each round writes the file anew and builds new stores;
    // otherwise the result of one answer would be the start of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_settings(R"({"A": {"width_mm": 70.0}, "B": {"width_mm": 80.0}})");
        LabelSettingsStore one(settings_file());
        LabelSettingsStore two(settings_file());
        ASSERT_EQ(one.load(read_file_contents(one.file())), QString());
        ASSERT_EQ(two.load(read_file_contents(two.file())), QString());

        // Other formulas: both changes stand, nobody is asked.
        ASSERT_EQ(one.put(QStringLiteral("C"), width(50.0)), std::nullopt);
        int asked = 0;
        std::vector<LabelSettingsConflict> shown;
        two.set_conflict_resolver([&](const std::vector<LabelSettingsConflict>& conflicts) {
            ++asked;
            shown = conflicts;
            return c.answer;
        });
        // The second store loaded before C was added. Its remove must not write back its old
        // picture: the file keeps C, and the store takes C over into memory.
        ASSERT_EQ(two.remove({QStringLiteral("A")}), std::nullopt);
        EXPECT_EQ(widths(), "B 80, C 50");
        EXPECT_TRUE(two.contains(QStringLiteral("C")));
        EXPECT_EQ(asked, 0);

        // The same formula: asked with both versions.
        write_settings(R"({"A": {"width_mm": 70.0}, "B": {"width_mm": 80.0}})");
        ASSERT_EQ(one.load(read_file_contents(one.file())), QString());
        ASSERT_EQ(two.load(read_file_contents(two.file())), QString());
        ASSERT_EQ(one.put(QStringLiteral("B"), width(81.0)), std::nullopt);
        // Both stores read B as 80, the first wrote 81 and this one wants 82. The file no longer
        // matches what this store read, so the resolver is asked. Taking theirs also returns the
        // message, since the 82 is not written; a result without a value means that it was.
        const std::optional<QString> refused = two.put(QStringLiteral("B"), width(82.0));
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].name, QStringLiteral("B"));
        EXPECT_TRUE(shown[0].had_before);
        EXPECT_DOUBLE_EQ(shown[0].mine->table_width_mm(), 82.0);
        EXPECT_DOUBLE_EQ(shown[0].theirs->table_width_mm(), 81.0);
        EXPECT_EQ(refused.has_value(), c.refused);
        if (refused) {
            EXPECT_EQ(*refused, QStringLiteral("配方 'B' 的标签设置已被其他用户修改\n未写入您的修改。"));
        }
        EXPECT_EQ(widths(), c.file);
        // The copy holds what it last read (cancelled), the other copy's
        // version (taken over) or its own (kept).
        const double held = c.answer == ConflictAnswer::Cancel       ? 80.0
                            : c.answer == ConflictAnswer::TakeTheirs ? 81.0
                                                                     : 82.0;
        EXPECT_DOUBLE_EQ(two.settings(QStringLiteral("B")).table_width_mm(), held);
    }
}

// A rename follows a formula that is renamed already: it takes the settings
// as the other copy left them, without asking.
TEST_F(LabelSettingsTest, ARenameTakesTheSettingsAsTheOtherCopyLeftThem) {
    write_settings(R"({"A": {"width_mm": 70.0}})");
    LabelSettingsStore one(settings_file());
    LabelSettingsStore two(settings_file());
    ASSERT_EQ(one.load(read_file_contents(one.file())), QString());
    ASSERT_EQ(two.load(read_file_contents(two.file())), QString());
    ASSERT_EQ(one.put(QStringLiteral("A"), width(75.0)), std::nullopt);
    int asked = 0;
    two.set_conflict_resolver([&](const std::vector<LabelSettingsConflict>&) {
        ++asked;
        return ConflictAnswer::Cancel;
    });
    // This store still believes in 70, but the file's entry is moved whole: Z gets 75 and keeps
    // the member order the other copy left. The resolver would cancel, so a question asked by
    // mistake would fail the rename too.
    EXPECT_EQ(two.rename(QStringLiteral("A"), QStringLiteral("Z")), std::nullopt);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(json_dump_compact(*json_parse(settings_bytes(), nullptr)).toStdString(),
              R"({"Z": {"width_mm": 75.0, "format": "vertical", "bold_allergen_foods": false}})");
}

TEST_F(LabelSettingsTest, AnUnreadableFileIsSetAsideBeforeItIsReplaced) {
    write_settings("{\"A\": ");
    LabelSettingsStore store(settings_file());
    EXPECT_FALSE(store.load(read_file_contents(store.file())).isEmpty());
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].startsWith(QStringLiteral("加载标签设置失败: "))) << console[0].toStdString();
    // The put goes through although the old content could not be read, so the old bytes must first
    // be kept under another name. The time in that name is a constant here, which needs the
    // fixture's clock to stand still.
    EXPECT_EQ(store.put(QStringLiteral("B"), width(60.0)), std::nullopt);
    EXPECT_EQ(read_file(QStringLiteral("label_settings.json.unreadable_20250301_093015")),
              QByteArrayLiteral("{\"A\": "));
    EXPECT_EQ(json_dump_compact(*json_parse(settings_bytes(), nullptr)).toStdString(),
              R"({"B": {"format": "vertical", "width_mm": 60.0, "bold_allergen_foods": false}})");
    // A file that is not an object cannot be read either.
    write_settings("[1, 2]");
    // The text is valid JSON this time; it is refused because its top level is an array, which
    // cannot map formula names to entries.
    EXPECT_EQ(store.load(read_file_contents(store.file())), QStringLiteral("文件的顶层不是 JSON 对象"));
}
