/*
 * Follows the label texts of a food from typing through reading, checking, storing and lookup to
 * the log. add_label_fields turns typed texts into a FieldMap, which apply_modification,
 * append_record or an IngredientChange carries into an IngredientTable. The results are then
 * compared as serialized bytes, as FoodLabelData or as log records. Most of this happens in
 * memory; the last test takes the same path through an IngredientRepository and its files.
 * Throughout, a missing or blank field means nothing was recorded, while "无" is a recorded value
 * with an empty set.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "ingredients/allergen_set.h"
#include "ingredients/food_label_data.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/modification_log.h"
#include "ingredients/plausibility.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// The allergen and compound-ingredient fields of a food: what they accept,
// how the table takes them (a column only for a recorded value), and how
// the modification log records them.

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A field that is present, even for "": a missing one is written Field(), and the cases below need
// both.
Field F(const char* text) {
    return Field(u(text));
}

// Gives EXPECT_STREQ readable words to compare, so a failure shows the state's name. The switch
// has no default, which lets a compiler point out an enumerator added later; the final return
// covers values outside the three.
const char* state_name(AllergenReading::State state) {
    switch (state) {
        case AllergenReading::State::NotRecorded:
            return "not recorded";
        case AllergenReading::State::Recorded:
            return "recorded";
        case AllergenReading::State::Invalid:
            return "invalid";
    }
    return "";
}

// The sample table's header with the label columns that a change added.
QByteArray sample_with(const QByteArray& header_tail, const std::vector<QByteArray>& row_tails) {
    // The text ends with a line end, so split leaves an empty last element, which must go before
    // the loop or it would be taken for one more row.
    QList<QByteArray> lines = sample_ingredient_file().split('\n');
    lines.removeLast();  // after the final line end
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        line.chop(1);  // CR
        out += line + (i == 0 ? header_tail : row_tails.at(static_cast<size_t>(i - 1))) + "\r\n";
    }
    return out;
}

}  // namespace

TEST(AllergenData, TheEightCategoriesWithTheirShortAndLabelNames) {
    QStringList short_names;
    QStringList label_names;
    // Joining the names checks their number, spelling and order in one comparison. The order
    // matters beyond this test, because a set's text lists its categories in it.
    for (const AllergenCategory& c : ALLERGEN_CATEGORIES()) {
        short_names << c.short_name;
        label_names << c.label_name;
    }
    EXPECT_EQ(short_names.join(u("、")), u("麸质谷物、甲壳类、鱼类、蛋类、花生、大豆、乳、坚果"));
    EXPECT_EQ(label_names.join(u("、")),
              u("含有麸质的谷物及其制品、甲壳纲类动物及其制品、鱼类及其制品、蛋类及其制品、花生及其制品、"
                "大豆及其制品、乳及乳制品、坚果及其果仁类制品"));
}

TEST(AllergenData, AFieldReadsAsNotRecordedNoneASetOrAWordAtFault) {
    struct Case {
        Field field;
        AllergenReading::State state;
        const char* text;  // the set's text when recorded, the word at fault when invalid
    };
    using S = AllergenReading::State;
    // Blank covers the tab and the full-width space, and a lone "、" leaves no word to read. Empty
    // parts between separators are skipped and duplicates merge, so " 坚果 、、麸质谷物、" reads as two
    // categories. "无" must stand alone: beside a category it is the word at fault, whether it
    // comes first or last.
    const Case cases[] = {
        {Field(), S::NotRecorded, ""},
        {F(""), S::NotRecorded, ""},
        {F(" \t　"), S::NotRecorded, ""},
        {F("、"), S::NotRecorded, ""},
        {F("无"), S::Recorded, "无"},
        {F(" 无 "), S::Recorded, "无"},
        {F("蛋类"), S::Recorded, "蛋类"},
        {F("乳、蛋类"), S::Recorded, "蛋类、乳"},  // listed in the categories' order
        {F(" 坚果 、、麸质谷物、"), S::Recorded, "麸质谷物、坚果"},
        {F("大豆、大豆"), S::Recorded, "大豆"},
        {F("麸质谷物、甲壳类、鱼类、蛋类、花生、大豆、乳、坚果"), S::Recorded,
         "麸质谷物、甲壳类、鱼类、蛋类、花生、大豆、乳、坚果"},
        {F("鸡蛋"), S::Invalid, "鸡蛋"},
        {F("蛋类，乳"), S::Invalid, "蛋类，乳"},  // only "、" separates
        {F("乳、花生仁"), S::Invalid, "花生仁"},
        {F("无、乳"), S::Invalid, "无"},
        {F("乳、无"), S::Invalid, "无"},
        {F("nan"), S::Invalid, "nan"},
    };
    for (const Case& c : cases) {
        // A missing field holds no text to dereference, so it needs its own label in the trace.
        SCOPED_TRACE(c.field ? c.field->toStdString() : std::string("<missing>"));
        const AllergenReading r = read_allergen_field(c.field);
        EXPECT_STREQ(state_name(r.state), state_name(c.state));
        // The state decides which member carries the result. For a field not recorded neither is
        // looked at, and the expected text is empty.
        EXPECT_EQ(r.state == S::Invalid    ? r.bad_word
                  : r.state == S::Recorded ? r.set.text()
                                           : QString(),
                  u(c.text));
    }
}

TEST(AllergenData, ThePlausibilityCheckAcceptsOnlyTheShortNamesNoneOrNothing) {
    struct Case {
        const char* what;
        NutrientData data;
        const char* message;  // empty: passes
    };
    const auto text = [](const char* t) { return NutrientInput::of_text(u(t)); };
    // Composition is free text, so even "无" among other words passes there. A number cell is read
    // through its text, which is why 1 is reported as "1.0". With 120 g of protein and a bad
    // allergen word together, the message names just the nutrient sum, as that check comes first.
    const Case cases[] = {
        {"both recorded", {{ALLERGEN_COLUMN(), text("乳、蛋类")}, {MAY_CONTAIN_COLUMN(), text("无")}}, ""},
        {"not recorded",
         {{ALLERGEN_COLUMN(), text("")}, {MAY_CONTAIN_COLUMN(), NutrientInput::missing()}},
         ""},
        {"any composition", {{COMPOSITION_COLUMN(), text("水、鸡蛋、无")}}, ""},
        {"a word that is no category",
         {{ALLERGEN_COLUMN(), text("蛋类、鸡蛋")}},
         "食材 [曲奇] "
         "验证失败：\n致敏物质中的“鸡蛋”不是致敏物质类别，只能填写：麸质谷物、甲壳类、鱼类、蛋类、花生、"
         "大豆、乳、坚果，或“无”！"},
        {"none beside a category",
         {{ALLERGEN_COLUMN(), text("乳")}, {MAY_CONTAIN_COLUMN(), text("无、坚果")}},
         "食材 [曲奇] 验证失败：\n可能含有致敏物质中的“无”不能与其他类别同时填写！"},
        {"a number cell",
         {{MAY_CONTAIN_COLUMN(), NutrientInput::of_number(1)}},
         "食材 [曲奇] "
         "验证失败：\n可能含有致敏物质中的“1.0”不是致敏物质类别，只能填写：麸质谷物、甲壳类、鱼类、蛋类、"
         "花生、大豆、乳、坚果，或“无”！"},
        {"the nutrients first",
         {{u("蛋白质(g)"), text("120")}, {ALLERGEN_COLUMN(), text("鸡蛋")}},
         "食材 [曲奇] 验证失败：\n蛋白质(120.0g) + 脂肪(0.0g) + 碳水化合物(0.0g) + round(钠/1000,0)(0) = "
         "120.0，已超过100g限值！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlausibilityResult r = validate_nutrient_logic(c.data, u("曲奇"));
        // The expected message doubles as the expected outcome: an empty one means the check
        // passes, and the next line then also requires that no message is left behind.
        EXPECT_EQ(r.ok, *c.message == '\0');
        EXPECT_EQ(r.message.toStdString(), c.message);
    }
}

TEST(AllergenData, TheDialogsFieldsAreStoredPlainAndAddAColumnOnlyForARecordedValue) {
    FieldMap values;
    // The texts come in the order allergens, may contain, composition. Allergens are rewritten in
    // category order, the blank second text becomes a missing field that still has its entry, and
    // composition loses its outer spaces but keeps its order.
    add_label_fields(&values, {u(" 乳、蛋类 "), u("　"), u(" 水、大豆、小麦、食盐 ")});
    EXPECT_EQ(values.entries(),
              (std::vector<std::pair<QString, Field>>{{ALLERGEN_COLUMN(), F("蛋类、乳")},
                                                      {MAY_CONTAIN_COLUMN(), Field()},
                                                      {COMPOSITION_COLUMN(), F("水、大豆、小麦、食盐")}}));
    // A text that does not read stays as typed, for the check to refuse it.
    FieldMap typed;
    // With a single text given, the other two columns get no entry at all, unlike a blank text,
    // which gives an entry with a missing field.
    add_label_fields(&typed, {u("牛奶 ")});
    EXPECT_EQ(typed.entries(), (std::vector<std::pair<QString, Field>>{{ALLERGEN_COLUMN(), F("牛奶")}}));

    IngredientTable table = *parse_ingredient_file(sample_ingredient_file(), nullptr);
    // Nothing recorded: the table and its file stay as they were.
    FieldMap nothing;
    // The map now holds three entries with missing fields, so what follows shows that an entry
    // alone does not create a column, neither on a change nor on an addition.
    add_label_fields(&nothing, {QString(), QString(), QString()});
    EXPECT_EQ(apply_modification(&table, u("黄油"), nothing), 1);
    EXPECT_EQ(serialize_ingredient_file(table), sample_ingredient_file());
    FieldMap added = build_new_record({u("奶油"), u("中国"), u("示例数据"), u("乳制品")});
    add_label_fields(&added, {QString(), QString(), QString()});
    append_record(&table, added);
    EXPECT_EQ(table.columns, COLUMNS());

    // A recorded value adds its column only, at the end.
    table = *parse_ingredient_file(sample_ingredient_file(), nullptr);
    FieldMap butter;
    add_label_fields(&butter, {u("乳"), QString(), QString()});
    apply_modification(&table, u("黄油"), butter);
    // The rows without a value still get a tab, so that their cell count matches the longer
    // header.
    EXPECT_EQ(serialize_ingredient_file(table), sample_with("\t致敏物质", {"\t", "\t乳", "\t", "\t"}));
    FieldMap sauce = build_new_record({u("酱油"), u("中国"), u("示例数据"), u("调味品")});
    add_label_fields(&sauce, {u("大豆、麸质谷物"), u(""), u("水、大豆、小麦、食盐")});
    append_record(&table, sauce);
    // The allergen column is already there from the butter, so the sauce adds just composition
    // after it; its empty may-contain text adds nothing.
    EXPECT_EQ(table.columns, (COLUMNS() + QStringList{ALLERGEN_COLUMN(), COMPOSITION_COLUMN()}));
    EXPECT_TRUE(serialize_ingredient_file(table).endsWith(QByteArray(
        "酱油\t中国\t示例数据\t调味品\t0\t0\t0\t0\t0\t0\t0\t麸质谷物、大豆\t水、大豆、小麦、食盐\r\n")));
}

TEST(AllergenData, FoodLabelDataReadsTheFirstRecordOfEachName) {
    IngredientTable table = *parse_ingredient_file(sample_ingredient_file(), nullptr);
    FieldMap butter;
    add_label_fields(&butter, {u("乳"), u("无"), u("稀奶油、 食盐")});
    apply_modification(&table, u("黄油"), butter);
    // The result has one element per requested name, in the order asked, including a name the
    // table lacks.
    const std::vector<FoodLabelData> data = food_label_data(table, {u("黄油"), u("小麦粉"), u("没有的食物")});
    ASSERT_EQ(data.size(), 3u);
    EXPECT_TRUE(data[0].allergens_recorded());
    EXPECT_EQ(data[0].contains.set.text(), u("乳"));
    // "无" was recorded for may contain, so the set is empty although the field counts as recorded.
    EXPECT_TRUE(data[0].may_contain.set.empty());
    EXPECT_EQ(data[0].composition, (QStringList{u("稀奶油"), u("食盐")}));
    // Element 1 is a food whose new cells are empty, element 2 a name not in the table; both read
    // as not recorded.
    for (size_t i : {1, 2}) {
        EXPECT_FALSE(data[i].allergens_recorded());
        EXPECT_EQ(data[i].contains.state, AllergenReading::State::NotRecorded);
        EXPECT_TRUE(data[i].composition.isEmpty());
    }
}

TEST(AllergenData, TheLogRecordsTheLabelFieldsLikeAnyFieldButNotRecordedOnBothSides) {
    const QDateTime time(QDate(2025, 3, 1), QTime(9, 30, 15));
    const QByteArray head = "\r\n" + QString(70, QLatin1Char('=')).toUtf8() +
                            "\r\n时间: 2025-03-01 09:30:15\r\n操作人: li\r\n食材名称: 酱油\r\n修改内容:\r\n";
    struct Case {
        const char* what;
        std::vector<Field> old_label;  // 致敏物质, 可能含有致敏物质, 配料组成
        std::vector<Field> new_label;
        QByteArray lines;
    };
    // The unchanged "无" in the second case gives no line. A side without a value prints as nan,
    // and a missing field, "" and the text "nan" count as equal here, so going from one to another
    // logs nothing.
    const Case cases[] = {
        {"recorded for the first time",
         {Field(), Field(), Field()},
         {F("麸质谷物、大豆"), F("无"), F("水、大豆")},
         "  致敏物质: nan -> 麸质谷物、大豆\r\n  可能含有致敏物质: nan -> 无\r\n  配料组成: nan -> "
         "水、大豆\r\n"},
        {"changed and cleared",
         {F("大豆"), F("无"), F("水")},
         {F("麸质谷物、大豆"), F("无"), Field()},
         "  致敏物质: 大豆 -> 麸质谷物、大豆\r\n  配料组成: 水 -> nan\r\n"},
        {"not recorded before nor after", {F(""), Field(), F("nan")}, {Field(), Field(), Field()}, ""},
        {"old values not given", {}, {Field(), F("坚果"), Field()}, "  可能含有致敏物质: nan -> 坚果\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Old values are matched by position: eleven ordinary columns first, then the three label
        // fields. When old_label is empty the vector ends at eleven, and the label fields must
        // then count as not recorded before.
        std::vector<Field> old_values(11, F("1"));
        if (!c.old_label.empty()) old_values.insert(old_values.end(), c.old_label.begin(), c.old_label.end());
        FieldMap new_values;
        for (size_t i = 0; i < 3; ++i)
            new_values.set(LABEL_COLUMNS()[static_cast<qsizetype>(i)], c.new_label[i]);
        EXPECT_EQ(modification_record_bytes(u("酱油"), u("li"), old_values, new_values, time).toStdString(),
                  (head + c.lines).toStdString());
    }

    // An addition lists the recorded label fields after the eleven columns.
    FieldMap added = build_new_record({u("酱油"), u("中国"), u("示例数据"), u("调味品")});
    add_label_fields(&added, {u("大豆"), QString(), u("水、大豆")});
    IngredientTable table = IngredientTable::empty_with_columns();
    std::vector<IngredientLogEntry> log;
    // Applying the addition both appends the record to the table, where the deletion check further
    // down reads it as record 0, and adds the log entry used next.
    IngredientChange::addition(added, u("li")).apply(&table, &log);
    ASSERT_EQ(log.size(), 1u);
    const QString record = QString::fromUtf8(
        modification_record_bytes(u("酱油"), u("li"), log[0].old_values, log[0].values, time));
    // In an addition the old side is blank instead of nan, and may contain, which was not
    // recorded, has no line.
    EXPECT_TRUE(record.endsWith(u("  钠(mg):  -> 0\r\n  致敏物质:  -> 大豆\r\n  配料组成:  -> 水、大豆\r\n")))
        << record.toStdString();

    // A deletion lists what the record holds of them.
    EXPECT_TRUE(QString::fromUtf8(deletion_record_bytes(u("酱油"), u("li"), table.record(0), time))
                    .endsWith(u("  钠(mg): 0\r\n  致敏物质: 大豆\r\n  配料组成: 水、大豆\r\n")));
}

// TEST_F takes the suite's name from its fixture class, so this gives AppDirTest a name of its own
// and adds nothing to it.
class OldIngredientFileTest : public AppDirTest {};

// A table written before the label columns existed loads, is written back
// byte for byte, changes as before, and none of its foods has its
// allergens recorded.
TEST_F(OldIngredientFileTest, LoadsSavesAndChangesAsBeforeWithItsAllergensNotRecorded) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    IngredientRepository repo(path(QStringLiteral("swyycf.txt")),
                              path(QStringLiteral("modification_log.txt")));
    ASSERT_EQ(repo.load(), QString());
    QString error;
    // Writing before any change isolates the round trip: a difference here comes from loading or
    // saving.
    ASSERT_TRUE(repo.write(&error)) << error.toStdString();
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), sample_ingredient_file());
    for (const FoodLabelData& d :
         food_label_data(repo.table(), {u("小麦粉"), u("黄油"), u("白砂糖"), u("食盐")})) {
        EXPECT_EQ(d.contains.state, AllergenReading::State::NotRecorded);
        EXPECT_EQ(d.may_contain.state, AllergenReading::State::NotRecorded);
    }

    // The modify dialog's change with the label fields left empty.
    const std::vector<Field> shown = {F("白砂糖"), F("中国"), F("示例数据"), F("糖类"), F("3"),
                                      F("0"),      F("0"),    F("0"),        F("99.9"), F("99.9"),
                                      F("0"),      Field(),   Field(),       Field()};
    // Ten texts, since the food's name is not among them; against the values shown, just the ninth
    // differs, 99.9 becoming 99.8.
    ModifyCheck check = check_modify_fields(
        {u("中国"), u("示例数据"), u("糖类"), u("3"), u("0"), u("0"), u("0"), u("99.9"), u("99.8"), u("0")});
    ASSERT_EQ(check.kind, ModifyCheck::Kind::Ok);
    // This has to follow the check, which fills new_values. The three blanks match the three
    // missing fields at the end of shown, so they add neither a column nor a log line.
    add_label_fields(&check.new_values, {QString(), QString(), QString()});
    ASSERT_TRUE(
        repo.apply(IngredientChange::modification(u("白砂糖"), shown, check.new_values, u("li")), &error))
        << error.toStdString();
    QByteArray expected = sample_ingredient_file();
    // The row holds 99.9 twice, so the pattern spans both cells up to the line end and changes the
    // second alone.
    expected.replace("99.9\t99.9\t0\r\n", "99.9\t99.8\t0\r\n");
    EXPECT_EQ(read_file(QStringLiteral("swyycf.txt")), expected);
    // The expected ending starts at the heading of the changes, which proves that the sugar line
    // is the sole change logged.
    EXPECT_TRUE(QString::fromUtf8(read_file(QStringLiteral("modification_log.txt")))
                    .endsWith(u("修改内容:\r\n  糖(g): 99.9 -> 99.8\r\n")));
}
