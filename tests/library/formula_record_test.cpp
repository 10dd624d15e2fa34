/*
 * Checks how a formula record is built, shown in lists, read back and updated from an ingredient.
 * RecordInput goes through build_saved_record or build_auto_saved_record into JSON, and the
 * stored_ functions read such JSON back, also when its members are missing or of the wrong kind.
 * The update walks a whole store and rewrites the lines that name the food, with the nutrient
 * calculation passed in as a function. Expected values are mostly exact text, so the order of
 * members and the difference between 0 and 0.0 are part of what is tested.
 */
#include <gtest/gtest.h>

#include "library/formula_record.h"
#include "library/formula_store.h"
#include "support/core/app_dir_fixture.h"
#include "support/core/json_values.h"

using namespace heheng;

namespace {

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
JsonDocument parse(const char* text) {
    return parse_json(text);
}

// Puts the kind in front of the text so that a whole 0 and a double 0.0 do not compare as equal.
// The kind matters because it decides how the number is written to the file.
std::string kinds_and_text(const Number& n) {
    return (n.is_int() ? "int " : "double ") + number_text(n).toStdString();
}

// The fixture with values of every unexpected kind.
FormulaStore odd_store() {
    QString error;
    // A fixture that cannot be parsed is reported here and replaced by an empty object, so
    // from_json still gets a valid document.
    auto parsed = json_read(test_data(QStringLiteral("library/formulas_odd_kinds.txt")), &error);
    EXPECT_TRUE(parsed.has_value()) << error.toStdString();
    return FormulaStore::from_json(parsed ? std::move(*parsed) : JsonDocument::object());
}

}  // namespace

TEST(FormulaRecord, OutputWeightReading) {
    // A readable text gives a double even when it is whole, "260" giving 260.0. Empty, unreadable,
    // infinite and NaN texts give the int 0, so a typed "0" stays distinct from them as the double
    // 0.0.
    const std::pair<const char*, const char*> cases[] = {
        {"260", "double 260.0"},  {" 12.5 ", "double 12.5"}, {"", "int 0"},    {"abc", "int 0"},
        {"1e3", "double 1000.0"}, {"inf", "int 0"},          {"nan", "int 0"}, {"0", "double 0.0"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(kinds_and_text(output_weight_value(q(text))), expected) << text;
}

TEST(FormulaRecord, SavedAndSaveAsRecordsTakeCreationDataAsTold) {
    const JsonDocument stored = parse(R"({"created_user": "李四", "created_time": "2025-02-01 08:00:00"})");
    RecordInput in;
    in.name = q("配方A");
    // A double and a whole amount add up to a double, 200.0 + 5 = 205.0. The second line has no
    // nutrients, which the record shows as an empty object.
    in.lines = {{q("米"), Number::of_double(200.0), parse(R"({"能量": 10})")},
                {q("水"), Number::of_int(5), JsonDocument()}};
    in.output_weight_text = QString();
    in.current_user = QString();
    in.now = QStringLiteral("2025-03-01 09:30:15");

    // Save as (no replaced record): the current user, "未知" when empty, and now.
    EXPECT_EQ(
        json_dump_compact(build_saved_record(in, std::nullopt, false)),
        QByteArray(
            "{\"name\": \"配方A\", \"ingredients\": [{\"食物名称\": \"米\", \"用量\": 200.0, "
            "\"calculated_nutrients\": {\"能量\": 10}}, {\"食物名称\": \"水\", \"用量\": 5, "
            "\"calculated_nutrients\": {}}], \"total_input_weight\": 205.0, \"total_output_weight\": 0, "
            "\"sort_column\": null, \"sort_reverse\": false, \"created_user\": \"未知\", "
            "\"created_time\": \"2025-03-01 09:30:15\", \"updated_user\": \"未知\", "
            "\"updated_time\": \"2025-03-01 09:30:15\"}"));

    // Save over a stored record keeps its creation data.
    in.current_user = q("张三");
    // replaced is a plain pointer into stored, so stored has to outlive both builds that follow.
    // It stays set for the automatic save further down.
    in.replaced = &stored.value();
    // The column name and true end up in the two sort members; the save above passed nullopt and
    // false and got null and false.
    const JsonDocument saved = build_saved_record(in, q("用量(g)"), true);
    EXPECT_EQ(saved->find("sort_column")->text(), "用量(g)");
    EXPECT_EQ(*saved->find("sort_reverse"), JsonValue::of_bool(true));
    EXPECT_EQ(saved->find("created_user")->text(), "李四");
    EXPECT_EQ(saved->find("created_time")->text(), "2025-02-01 08:00:00");
    EXPECT_EQ(saved->find("updated_user")->text(), "张三");

    // The automatic save has the same members without the two sort members.
    const JsonDocument automatic = build_auto_saved_record(in);
    // The keys are gathered in iteration order, so the comparison fixes their order in the file as
    // well as their presence.
    std::vector<std::string> keys;
    for (auto it = automatic->begin(); it != automatic->end(); ++it) keys.emplace_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"name", "ingredients", "total_input_weight", "total_output_weight",
                                        "created_user", "created_time", "updated_user", "updated_time"}));
    EXPECT_EQ(automatic->find("created_user")->text(), "李四");
}

TEST(FormulaRecord, ListRowsReadEveryKindOfRecord) {
    const FormulaStore store = odd_store();
    // What follows the name in a row when a record has nothing usable: a line count of 0, no input
    // or output weight, and 未知 for the creator, the creation time and the updating user. The
    // update time is left blank instead.
    const QStringList eight_absent = {q("0"),    QString(), QString(), q("未知"),
                                      q("未知"), q("未知"), QString()};
    const std::pair<const char*, QStringList> cases[] = {
        {"文本记录", eight_absent},
        {"只有空行", eight_absent},
        {"怪值", eight_absent},
        {"怪行", {q("4"), q("-3"), q("1e+16"), q("未知"), q("未知"), q("未知"), QString()}},
        {"1号配方",
         {q("1"), QString(), QString(), q("未知"), q("未知"), q("未知"), q("2025-01-02 03:04:05")}},
    };
    for (const auto& [name, rest] : cases) {
        SCOPED_TRACE(name);
        // The pointer from get is used without a check, so the names in the table have to exist in
        // the fixture.
        const JsonValue& record = *store.get(q(name));
        EXPECT_EQ(formula_list_row(q(name), record), QStringList{q(name)} + rest);
        // The selection row is a part of the list row: name, line count, input weight, creator and
        // creation time. Index 2, the output weight, is skipped.
        EXPECT_EQ(formula_selection_row(q(name), record),
                  (QStringList{q(name), rest[0], rest[1], rest[3], rest[4]}));
    }
    EXPECT_EQ(
        formula_list_row(q("配方"), parse(R"({"ingredients": []})")),
        QStringList({q("配方"), q("0"), QString(), QString(), q("未知"), q("未知"), q("未知"), QString()}));

    // Two empty objects still count as two lines. The weights keep the form they have in the JSON,
    // so 350.0 shows its decimal and 0 does not.
    const JsonDocument full = parse(R"({"ingredients": [{}, {}], "total_input_weight": 350.0,
        "total_output_weight": 0, "created_user": "张三", "created_time": "2025-03-01 09:30:15",
        "updated_user": "李四", "updated_time": "2025-03-02 10:00:00"})");
    EXPECT_EQ(formula_list_row(q("汤"), full),
              QStringList({q("汤"), q("2"), q("350.0"), q("0"), q("张三"), q("2025-03-01 09:30:15"),
                           q("李四"), q("2025-03-02 10:00:00")}));
    EXPECT_EQ(formula_selection_row(q("汤"), full),
              QStringList({q("汤"), q("2"), q("350.0"), q("张三"), q("2025-03-01 09:30:15")}));
}

TEST(FormulaRecord, ConflictMessageValues) {
    // The time shown is updated_time, then created_time when that is missing, then 未知. Ingredients
    // that are an object instead of an array count as 0 lines, and so does a record that is plain
    // text.
    const std::tuple<const char*, int, const char*> cases[] = {
        {R"({"ingredients": [{}, {}, {}], "created_time": "c", "updated_time": "u"})", 3, "u"},
        {R"({"ingredients": [], "created_time": "c"})", 0, "c"},
        {R"({"ingredients": {}, "updated_time": 5})", 0, "未知"},
        {R"("不是对象")", 0, "未知"},
    };
    for (const auto& [text, count, time] : cases) {
        const JsonDocument record = parse(text);
        EXPECT_EQ(stored_line_count(record), count) << text;
        EXPECT_EQ(conflict_time_text(record), q(time)) << text;
    }
}

TEST(FormulaRecord, LoadReadsLinesTotalsAndSort) {
    const FormulaStore store = odd_store();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> lines;  // food name, amount
        const char* input_total;
        const char* output_weight;
        std::optional<QString> sort_column;
        bool sort_reverse;
    };
    // For 怪行 the lines read 100, 100, 100 and 20, yet the total is 20: the 100 that stands in for
    // an unusable amount serves the line but is not added up. 1号配方 shows the same with a line of
    // 100 and a total of 0.
    const Case cases[] = {
        {"文本记录", {}, "int 0", "int 0", std::nullopt, false},
        {"怪值", {}, "int 0", "int 0", std::nullopt, false},
        {"怪行",
         {{"", "int 100"}, {"", "int 100"}, {"鸡蛋", "int 100"}, {"鸡蛋", "int 20"}},
         "int 20",
         "double 1e+16",
         std::nullopt,
         true},
        {"1号配方", {{"鸡蛋", "int 100"}}, "int 0", "int 0", q("用量(g)"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonValue& record = *store.get(q(c.name));
        // Both sides are turned into pairs of text so that one comparison covers the number of
        // lines, their order, the food and the kind of amount.
        std::vector<std::pair<std::string, std::string>> got, want;
        for (const StoredLineView& line : stored_lines(record))
            got.emplace_back(line.food_name.toStdString(), kinds_and_text(line.amount));
        for (const auto& [food, amount] : c.lines) want.emplace_back(food, amount);
        EXPECT_EQ(got, want);
        EXPECT_EQ(kinds_and_text(stored_input_total(record)), c.input_total);
        EXPECT_EQ(kinds_and_text(stored_output_weight(record)), c.output_weight);
        EXPECT_EQ(stored_sort_column(record), c.sort_column);
        EXPECT_EQ(stored_sort_reverse(record), c.sort_reverse);
    }
    // There is no total_input_weight here, so the 350.0 has to come from the lines, 200.0 + 150.0.
    const JsonDocument saved = parse(R"({"ingredients": [{"食物名称": "米", "用量": 200.0},
        {"食物名称": "水", "用量": 150.0}], "total_output_weight": 260.0})");
    EXPECT_EQ(kinds_and_text(stored_input_total(saved)), "double 350.0");
    EXPECT_EQ(kinds_and_text(stored_output_weight(saved)), "double 260.0");
}

// Updates four records at once: one with two matching lines, one without a match, one that is not
// an object, and one whose lines include a bare number and a line without an amount.
TEST(FormulaRecord, IngredientUpdateTouchesEveryMatchingLine) {
    FormulaStore store;
    store.put(q("甲"), parse(R"({"name": "甲", "ingredients": [{"食物名称": "米", "用量": 50.0},
        {"食物名称": "番茄", "用量": 30.0, "calculated_nutrients": {"能量": 1}},
        {"食物名称": "番茄", "用量": 70.0}], "updated_user": "李四", "updated_time": "2025-01-01 00:00:00"})"));
    store.put(q("乙"), parse(R"({"ingredients": [{"食物名称": "米", "用量": 10.0}]})"));
    store.put(q("丙"), "不是对象");
    store.put(
        q("丁"),
        parse(
            R"({"ingredients": [7, {"食物名称": "番茄 "}, {"食物名称": "番茄", "计算结果": 0, "原始数据": 0}]})"));
    // Taken before the update so that the untouched record can be compared byte for byte
    // afterwards.
    const QByteArray before_yi = json_dump_compact(*store.get(q("乙")));

    std::vector<std::string> amounts;
    // Notes the amounts it is called with and returns the amount as 能量, so each written result can
    // be traced to its line: 70.0 in gives {"能量": 70.0} out.
    auto compute = [&](const Number& amount) {
        amounts.push_back(kinds_and_text(amount));
        return from_ordered_json(ordered_json{{"能量", amount.value()}});
    };
    const JsonDocument copy = parse(R"j({"食物名称": "番茄", "能量(kJ)": "85"})j");
    // A formula is listed once however many of its lines match, in store order: 甲 has two matching
    // lines and appears once.
    EXPECT_EQ(update_stored_formulas_with_ingredient(store, q("番茄"), copy, compute),
              QStringList({q("甲"), q("丁")}));
    // The last entry belongs to 丁, whose matching line has no amount and is calculated with 100.
    EXPECT_EQ(amounts, (std::vector<std::string>{"double 30.0", "double 70.0", "int 100"}));

    // The new source data and results go behind the existing members. The older
    // calculated_nutrients stay as they were, and so do the update user and time.
    EXPECT_EQ(
        json_dump_compact(*store.get(q("甲"))),
        QByteArray(
            "{\"name\": \"甲\", \"ingredients\": [{\"食物名称\": \"米\", \"用量\": 50.0}, "
            "{\"食物名称\": \"番茄\", \"用量\": 30.0, \"calculated_nutrients\": {\"能量\": 1}, "
            "\"原始数据\": {\"食物名称\": \"番茄\", \"能量(kJ)\": \"85\"}, \"计算结果\": {\"能量\": 30.0}}, "
            "{\"食物名称\": \"番茄\", \"用量\": 70.0, \"原始数据\": {\"食物名称\": \"番茄\", \"能量(kJ)\": "
            "\"85\"}, \"计算结果\": {\"能量\": 70.0}}], \"updated_user\": \"李四\", "
            "\"updated_time\": \"2025-01-01 00:00:00\"}"));
    // Existing members are replaced in their place; "番茄 " is another name.
    EXPECT_EQ(
        json_dump_compact(*store.get(q("丁"))),
        QByteArray("{\"ingredients\": [7, {\"食物名称\": \"番茄 \"}, {\"食物名称\": \"番茄\", \"计算结果\": "
                   "{\"能量\": 100.0}, \"原始数据\": {\"食物名称\": \"番茄\", \"能量(kJ)\": \"85\"}}]}"));
    EXPECT_EQ(json_dump_compact(*store.get(q("乙"))), before_yi);
    EXPECT_EQ(*store.get(q("丙")), JsonDocument("不是对象").value());
    EXPECT_EQ(store.names(), QStringList({q("甲"), q("乙"), q("丙"), q("丁")}));

    EXPECT_TRUE(update_stored_formulas_with_ingredient(store, q("无人用"), copy, compute).isEmpty());

    // Values of every unexpected kind: an amount that is not a number counts 100.
    FormulaStore odd = odd_store();
    // compute appends to the same vector, so the three amounts from the first store have to go
    // first. The lines are matched by the name passed in, 鸡蛋, even though the copy itself names
    // 番茄.
    amounts.clear();
    EXPECT_EQ(update_stored_formulas_with_ingredient(odd, q("鸡蛋"), copy, compute),
              QStringList({q("怪行"), q("1号配方")}));
    EXPECT_EQ(amounts, (std::vector<std::string>{"int 100", "int 20", "int 100"}));
    EXPECT_EQ((*odd.get(q("怪行")))["ingredients"][2]["计算结果"], parse(R"({"能量": 100.0})").value());
    EXPECT_EQ((*odd.get(q("怪行")))["ingredients"][3]["计算结果"], parse(R"({"能量": 20.0})").value());
}

TEST(FormulaRecord, IngredientCopyAsJson) {
    FieldMap fields;
    fields.set(q("食物名称"), q("番茄"));
    // An absent field is written as the text "nan", while the empty text in the next field stays
    // "", so the two can be told apart in the file.
    fields.set(q("数据来源"), Field());
    fields.set(q("钠(mg)"), QString());
    EXPECT_EQ(json_dump_compact(field_map_json(fields)),
              QByteArray("{\"食物名称\": \"番茄\", \"数据来源\": \"nan\", \"钠(mg)\": \"\"}"));
}
