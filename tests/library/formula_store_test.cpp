/*
 * Exercises the formula store in memory and on its way to and from formulas.txt. Records are built
 * or parsed, put into a store under their names, saved, and loaded again; most file tests compare
 * whole files byte for byte, so the order of names and members and the form of numbers count as
 * much as the values. A load that fails yields an empty store with a pending mark, and the next
 * save must first move the old file aside. The later tests check the order of names, checkpoints,
 * memory use and name look-ups as the store changes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "library/formula_record.h"
#include "library/formula_store.h"
#include "support/core/app_dir_fixture.h"
#include "support/core/json_values.h"

using namespace heheng;

namespace {

JsonDocument parse(const char* text) {
    return parse_json(text);
}

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Stand-in for the nutrient calculation: depends on the amount so that the
// amount handed over is visible in the written file.
JsonDocument fake_nutrients(const Number& amount) {
    // An amount of 150 gives 1.35 for 蛋白质 and 6 for 碳水化合物, while the members without the amount
    // stay constant.
    const double a = amount.value();
    JsonDocument doc = JsonDocument::object();
    JsonRef v = doc.root();
    v["蛋白质"] = a / 100 * 0.9;
    v["脂肪"] = 0.3;
    v["饱和脂肪"] = 0;
    v["碳水化合物"] = a / 100 * 4.0;
    v["糖"] = 3.9;
    // Adding 0.5 before the cast rounds to the nearest whole number for amounts that are not
    // negative: 150 gives 7.5 + 0.5 = 8, and 30.3 gives 2.015, cut to 2.
    v["钠"] = static_cast<long long>(a / 100 * 5 + 0.5);
    v["能量"] = 128;
    return doc;
}

JsonDocument tomato_copy() {
    FieldMap fields;
    const QStringList texts = {q("番茄"), q("中国"), QString(), q("蔬菜类"), q("85"), q("0.9"),
                               q("0.2"),  q("0"),    q("4.0"),  q("2.6"),    q("5")};
    // Texts are matched to columns by position, so their order must follow COLUMNS() and there
    // must be at least one text for each column. Index 2 gets a default Field in place of a Field
    // holding an empty text.
    for (int i = 0; i < COLUMNS().size(); ++i) fields.set(COLUMNS()[i], i == 2 ? Field() : Field(texts[i]));
    return field_map_json(fields);
}

// The store of the golden file, built the way the commands build it.
FormulaStore golden_store() {
    // One fixed time for all records; the golden file is compared byte for byte, so a real clock
    // would break it.
    const QString now = QStringLiteral("2025-03-01 09:30:15");
    FormulaStore store;

    RecordInput soup;
    soup.name = q("番茄牛肉汤");
    soup.lines = {
        {q("牛肉"), Number::of_double(200.0),
         parse(
             R"({"蛋白质": 40.0, "脂肪": 8.4, "饱和脂肪": 3.2, "碳水化合物": 0, "糖": 0, "钠": 128, "能量": 1071})")},
        {q("番茄"), Number::of_double(150.0),
         parse(
             R"({"蛋白质": 1.4, "脂肪": 0.3, "饱和脂肪": 0, "碳水化合物": 5.9, "糖": 3.9, "钠": 8, "能量": 127})")}};
    soup.output_weight_text = QStringLiteral("260");
    soup.current_user = q("张三");
    soup.now = now;
    store.put(soup.name, build_saved_record(soup, std::nullopt, false));

    // Saved over an older record of the same name: its creation data stay.
    store.put(
        q("番茄炒蛋"),
        parse(R"({"name": "番茄炒蛋", "created_user": "李四", "created_time": "2025-02-01 08:00:00"})"));
    RecordInput eggs;
    eggs.name = q("番茄炒蛋");
    eggs.lines = {
        {q("番茄"), Number::of_double(100.1),
         parse(
             R"({"蛋白质": 0.9, "脂肪": 0.2, "饱和脂肪": 0, "碳水化合物": 4.0, "糖": 2.6, "钠": 5, "能量": 85})")},
        {q("鸡蛋"), Number::of_double(50.2),
         parse(
             R"({"蛋白质": 6.7, "脂肪": 4.4, "饱和脂肪": 1.5, "碳水化合物": 1.4, "糖": 0, "钠": 66, "能量": 303})")},
        {q("番茄"), Number::of_double(30.3),
         parse(
             R"({"蛋白质": 0.3, "脂肪": 0, "饱和脂肪": 0, "碳水化合物": 1.2, "糖": 0.8, "钠": 2, "能量": 26})")}};
    eggs.output_weight_text = QStringLiteral("150.5");
    eggs.current_user = q("张三");
    eggs.now = now;
    // The pointer leads into the store, to the record about to be replaced. The new record is
    // built as an argument of put, so the old one is read before put can change it.
    eggs.replaced = store.get(eggs.name);
    store.put(eggs.name, build_saved_record(eggs, q("用量(g)"), true));

    // The import's automatic save: no sort members; an empty user is "未知";
    // a replaced record without created_time gets now.
    const JsonDocument older = parse(R"({"created_user": "王五"})");
    RecordInput autosave;
    autosave.name = q("自动保存配方");
    // The line carries an empty document in place of nutrient values, unlike the lines of the two
    // records above.
    autosave.lines = {{q("鸡蛋"), Number::of_int(52), JsonDocument()}};
    autosave.now = now;
    autosave.replaced = &older.value();
    store.put(autosave.name, build_auto_saved_record(autosave));

    store.put(q("空配方"), parse(R"({"ingredients": []})"));

    // Runs after all the puts so that it meets every kind of record. 番茄炒蛋 has two tomato lines yet
    // is named once, and the records without a tomato line, one of them with no lines at all, are
    // not named. The names come in store order.
    const QStringList changed =
        update_stored_formulas_with_ingredient(store, q("番茄"), tomato_copy(), fake_nutrients);
    EXPECT_EQ(changed, QStringList({q("番茄牛肉汤"), q("番茄炒蛋")}));
    return store;
}

class FormulaFileTest : public AppDirTest {};

}  // namespace

TEST_F(FormulaFileTest, WritesTheGoldenFileAndReadsItBackEqual) {
    FormulaStore store = golden_store();
    const QString file = path(QStringLiteral("formulas.txt"));
    EXPECT_EQ(save_formulas(file, store), std::nullopt);
    // Comparing bytes also pins the indentation, the member order and the number format, which the
    // comparison of stores further down need not notice.
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")),
              test_data(QStringLiteral("library/formulas_written.txt")));

    FormulaStore again = load_formulas(read_file_contents(file));
    EXPECT_EQ(again, store);
    EXPECT_EQ(again.names(), QStringList({q("番茄牛肉汤"), q("番茄炒蛋"), q("自动保存配方"), q("空配方")}));
    // Serializes the loaded store once more: a number or member that changed its form on loading
    // would show here.
    EXPECT_EQ(formulas_file_bytes(again), test_data(QStringLiteral("library/formulas_written.txt")));
    EXPECT_FALSE(again.unreadable_file_pending());
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(FormulaFileTest, LoadOutcomes) {
    struct Case {
        const char* label;
        // An absent file and an empty one are separate rows, though both must load as an empty
        // store without complaint.
        std::optional<QByteArray> bytes;  // nullopt: no file
        int size;
        // Doubles as the expected state: a prefix means the load failed, so the store must be
        // empty and the pending mark set. Just the start of the line is compared, which leaves the
        // details after it free.
        const char* console_prefix;  // nullptr: no console line
    };
    // The rows also fix the order of the steps. A byte-order mark behind a blank is still reported
    // as such, so outer white space goes before the mark is looked for; a mark together with a
    // malformed byte is reported as a codec error, so decoding comes before both. The deep rows
    // use 600 brackets to pass the limit of 500.
    const Case cases[] = {
        {"missing", std::nullopt, 0, nullptr},
        {"empty", QByteArray(), 0, nullptr},
        {"white space only", QByteArray(" \r\n\t\xe3\x80\x80\x1c\n"), 0, nullptr},
        {"white space around", QByteArray("\n\xe3\x80\x80{\"a\": {}}\t\n"), 1, nullptr},
        {"byte-order mark", QByteArray("\xef\xbb\xbf{\"a\": {}}"), 0,
         "加载配方数据失败: Unexpected UTF-8 BOM"},
        {"mark after white space", QByteArray(" \xef\xbb\xbf{}"), 0,
         "加载配方数据失败: Unexpected UTF-8 BOM"},
        {"not JSON", QByteArray("{\"a\": "), 0, "加载配方数据失败: JSON 格式错误"},
        {"wide white space around", QByteArray("\xe2\x80\xa8\xc2\xa0{\"a\": {}}\xe3\x80\x80\xc2\x85"), 1,
         nullptr},
        {"text after the object", QByteArray("{}\xe9\x85\x8d"), 0, "加载配方数据失败: JSON 格式错误"},
        {"not UTF-8", QByteArray("{\"\xff\": {}}"), 0, "加载配方数据失败: 'utf-8' codec can't decode"},
        {"encoded surrogate", QByteArray("{\"\xed\xa0\x80\": {}}"), 0, "加载配方数据失败: 'utf-8' codec"},
        {"overlong form", QByteArray("{\"\xc0\xaf\": {}}"), 0, "加载配方数据失败: 'utf-8' codec"},
        {"cut-off sequence", QByteArray("{}\n\xe3\x80"), 0, "加载配方数据失败: 'utf-8' codec"},
        // NaN reads as a number that is not a number, as the program writes it.
        {"NaN", QByteArray("{\"a\": {\"total_output_weight\": NaN}}"), 1, nullptr},
        {"top level array", QByteArray("[{\"name\": \"a\"}]"), 0,
         "加载配方数据失败: 文件的顶层不是 JSON 对象"},
        {"top level text", QByteArray("\"配方\""), 0, "加载配方数据失败: 文件的顶层不是 JSON 对象"},
        {"too deep", QByteArray("{\"a\": ") + QByteArray(600, '[') + QByteArray(600, ']') + "}", 0,
         "加载配方数据失败: JSON 嵌套层数超过 500"},
        // The encoding is named first, then the nesting, then the JSON fault.
        {"too deep and cut off", QByteArray("{\"a\": ") + QByteArray(600, '['), 0,
         "加载配方数据失败: JSON 嵌套层数超过 500"},
        {"too deep with a malformed byte", QByteArray("{\"\xff\": ") + QByteArray(600, '['), 0,
         "加载配方数据失败: 'utf-8' codec"},
        {"byte-order mark and a malformed byte", QByteArray("\xef\xbb\xbf{\"a\": \"\xff\"}"), 0,
         "加载配方数据失败: 'utf-8' codec"},
        {"malformed name deep inside", QByteArray("{\"a\": {\"ingredients\": [{\"\xff\": 1}]}}"), 0,
         "加载配方数据失败: 'utf-8' codec"},
        {"malformed byte after the object", QByteArray("{\"a\": {}} \xc2"), 0,
         "加载配方数据失败: 'utf-8' codec"},
        {"text outside strings", QByteArray("{\"a\": \xe9\x85\x8d}"), 0, "加载配方数据失败: JSON 格式错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        console.clear();
        const QString file = path(QStringLiteral("formulas.txt"));
        // Without this a row that has no file would read the one left by the row before it.
        QFile::remove(file);
        if (c.bytes) write_file(QStringLiteral("formulas.txt"), *c.bytes);
        FormulaStore store = load_formulas(read_file_contents(file));
        EXPECT_EQ(store.size(), c.size);
        // The mark must agree with the console line in both directions. Were it set for an empty
        // file, the next save would set aside a file that holds nothing; were it missing after a
        // failure, that save would overwrite data nobody could read.
        EXPECT_EQ(store.unreadable_file_pending(), c.console_prefix != nullptr);
        if (c.console_prefix) {
            // Stops the test here on a mismatch, since the next line indexes the list.
            ASSERT_EQ(console.size(), 1);
            EXPECT_TRUE(console[0].startsWith(q(c.console_prefix))) << console[0].toStdString();
        } else {
            EXPECT_TRUE(console.isEmpty());
        }
    }
}

TEST_F(FormulaFileTest, DuplicateNamesKeepTheFirstPlaceAndTheLastValue) {
    // The first "a" fixes the place before "b" and the second supplies the value, the same outcome
    // as putting a stored name again.
    write_file(QStringLiteral("formulas.txt"), "{\"a\": {\"n\": 1}, \"b\": {}, \"a\": {\"n\": 2}}");
    FormulaStore store = load_formulas(read_file_contents(path(QStringLiteral("formulas.txt"))));
    EXPECT_EQ(store.names(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(*store.get(QStringLiteral("a")), parse(R"({"n": 2})"));
}

TEST_F(FormulaFileTest, UnreadableFileIsSetAsideBeforeTheFirstWrite) {
    const QByteArray broken = "{\"配方A\": {\"name\": \"配方A\",";
    write_file(QStringLiteral("formulas.txt"), broken);
    const QString file = path(QStringLiteral("formulas.txt"));
    FormulaStore store = load_formulas(read_file_contents(file));
    // The load sets the mark and keeps no copy itself; the file is still untouched at this point.
    // Moving it aside is left to the save.
    ASSERT_TRUE(store.unreadable_file_pending());
    ASSERT_EQ(console.size(), 1);

    store.put(q("配方B"), parse(R"({"ingredients": []})"));
    // The store now holds just 配方B, so writing it straight over the file would lose the broken
    // text for good. The save therefore has to secure the old bytes before it writes.
    EXPECT_EQ(save_formulas(file, store), std::nullopt);
    const QString copy = file + QStringLiteral(".unreadable_20250301_093015");
    // The copy holds the original bytes, not a repaired or re-encoded text, so that whatever is
    // left in it can still be recovered by hand.
    EXPECT_EQ(read_file(QFileInfo(copy).fileName()), broken);
    ASSERT_EQ(console.size(), 2);
    EXPECT_EQ(console[1], q("配方数据文件无法读取，原文件已另存为: ") + copy);
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")),
              QByteArray("{\n  \"配方B\": {\n    \"ingredients\": []\n  }\n}"));
    EXPECT_FALSE(store.unreadable_file_pending());

    // The next write replaces the file without a further copy.
    QFile::remove(copy);
    EXPECT_EQ(save_formulas(file, store), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(console.size(), 2);
}

TEST_F(FormulaFileTest, NothingIsWrittenWhenTheUnreadableFileCannotBeSetAside) {
    const QByteArray broken = "not json";
    write_file(QStringLiteral("formulas.txt"), broken);
    const QString file = path(QStringLiteral("formulas.txt"));
    FormulaStore store = load_formulas(read_file_contents(file));
    // Folders in the way of every name a copy could take make setting the
    // file aside fail.
    const QString base = QStringLiteral("formulas.txt.unreadable_20250301_093015");
    ASSERT_TRUE(QDir(dir_->path()).mkdir(base));
    // The plain name is taken by the folder above and numbering starts at _2, so the loop covers
    // _2 to _999. With one name free the save would succeed and the test would no longer reach the
    // failure.
    for (int n = 2; n < 1000; ++n) ASSERT_TRUE(QDir(dir_->path()).mkdir(base + QStringLiteral("_%1").arg(n)));
    store.put(q("配方B"), JsonDocument::object());
    // The save has to give up before it opens the real file for writing. Its message is both
    // returned and printed, so a caller can show it without reading the console.
    std::optional<QString> failure = save_formulas(file, store);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(q("保存配方数据失败: 无法读取的原配方文件未能另存")))
        << failure->toStdString();
    EXPECT_EQ(console.last(), *failure);
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")), broken);
    // The mark stays set, so a later save must again secure the file first and cannot take this
    // failed try for a finished one.
    EXPECT_TRUE(store.unreadable_file_pending());
}

TEST_F(FormulaFileTest, FailedWriteReportsTheMessage) {
    FormulaStore store;
    store.put(q("配方A"), JsonDocument::object());
    // The folder does not exist and the save does not create it, which makes the write fail on
    // every platform.
    const QString file = path(QStringLiteral("no_such_folder/formulas.txt"));
    std::optional<QString> failure = save_formulas(file, store);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(q("保存配方数据失败: ")));
    // Something must follow the fixed prefix, so the user also learns the reason.
    EXPECT_GT(failure->size(), q("保存配方数据失败: ").size());
    EXPECT_EQ(console, QStringList{*failure});
    // A failed write leaves the records in memory, so saving can be tried again.
    EXPECT_EQ(store.size(), 1);
}

TEST_F(FormulaFileTest, ValuesOfUnexpectedKindsAreKeptAndWrittenBackUnchanged) {
    copy_fixture(QStringLiteral("library/formulas_odd_kinds.txt"), QStringLiteral("formulas.txt"));
    const QString file = path(QStringLiteral("formulas.txt"));
    FormulaStore store = load_formulas(read_file_contents(file));
    EXPECT_TRUE(console.isEmpty());
    // 1号配方 is kept although the name rules refuse a leading digit for such a name: loading does
    // not apply them, so no stored record drops out because of its name.
    EXPECT_EQ(store.names(), QStringList({q("文本记录"), q("只有空行"), q("怪值"), q("怪行"), q("1号配方")}));
    EXPECT_EQ(save_formulas(file, store), std::nullopt);
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")),
              test_data(QStringLiteral("library/formulas_odd_kinds.txt")));
}

// A file as other programs write it: a lone surrogate escape in a name and a
// text, integers beyond 64 bits, decimals too small for a double. It loads,
// and is written back as it was but for the tiny decimals, which read as 0.
TEST_F(FormulaFileTest, ValuesOfOtherWritersLoadAndAreWrittenBackAsRead) {
    copy_fixture(QStringLiteral("library/formulas_other_writers.txt"), QStringLiteral("formulas.txt"));
    const QString file = path(QStringLiteral("formulas.txt"));
    FormulaStore store = load_formulas(read_file_contents(file));
    EXPECT_TRUE(console.isEmpty()) << console.join(QLatin1Char('\n')).toStdString();
    // A lone surrogate is no valid character, but a QString holds plain UTF-16 units and can carry
    // it. Losing or replacing it would change the key under which the record is found.
    const QString name = q("配方") + QChar(0xD800);
    EXPECT_EQ(store.names(), QStringList{name});
    // This points into the store, and a save may compact the memory behind it, so all reads
    // through it stand before the save below.
    const JsonValue* record = store.get(name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)["name"].qstring(), name);
    const JsonValue& line = (*record)["ingredients"][0];
    EXPECT_EQ(line["食物名称"].qstring(), q("孤") + QChar(0xDC00));
    // Calculations get the nearest double of an integer too large for 64 bits, while the digits as
    // read are kept for display and for writing back.
    EXPECT_EQ(json_number(line["用量"]), Number::of_double(1.2345678901234568e29));
    EXPECT_EQ(json_number(line["calculated_nutrients"]["蛋白质"]), Number::of_double(0.0));
    // The list shows the total as it is written.
    EXPECT_EQ(formula_list_row(name, *record).at(2), QStringLiteral("123456789012345678901234567890"));
    EXPECT_EQ(save_formulas(file, store), std::nullopt);
    EXPECT_EQ(read_file(QStringLiteral("formulas.txt")),
              test_data(QStringLiteral("library/formulas_other_writers_written.txt")));
}

TEST(FormulaStore, OrderOfPutRemoveAndRename) {
    FormulaStore store;
    for (const char* name : {"甲", "乙", "丙"})
        store.put(q(name), from_ordered_json(ordered_json{{"name", name},
                                                          {"created_user", "李四"},
                                                          {"created_time", "2025-01-01 00:00:00"},
                                                          {"updated_user", "李四"},
                                                          {"updated_time", "2025-01-01 00:00:00"}}));
    auto names = [&] { return store.names().join(QLatin1Char(',')); };

    store.put(q("甲"), parse(R"({"name": "甲", "v": 2})"));  // replacing keeps the place
    EXPECT_EQ(names(), q("甲,乙,丙"));
    EXPECT_EQ(*store.get(q("甲")), parse(R"({"name": "甲", "v": 2})"));

    EXPECT_TRUE(store.remove(q("甲")));  // removed and inserted again: at the end
    EXPECT_FALSE(store.remove(q("甲")));
    store.put(q("甲"), JsonDocument::object());
    EXPECT_EQ(names(), q("乙,丙,甲"));

    // 乙 was first and its new name goes to the end, giving 丙,甲,丁. The empty user is stored as 未知,
    // the creation data stay, and the name and update members change in their places.
    EXPECT_TRUE(store.rename_record(q("乙"), q("丁"), QString(), QStringLiteral("2025-03-01 09:30:15")));
    EXPECT_EQ(names(), q("丙,甲,丁"));
    EXPECT_FALSE(store.contains(q("乙")));
    EXPECT_EQ(json_dump_compact(*store.get(q("丁"))),
              QByteArray(
                  "{\"name\": \"丁\", \"created_user\": \"李四\", \"created_time\": \"2025-01-01 00:00:00\", "
                  "\"updated_user\": \"未知\", \"updated_time\": \"2025-03-01 09:30:15\"}"));

    // Same name: moves to the end with new update data.
    EXPECT_TRUE(store.rename_record(q("丙"), q("丙"), q("张三"), QStringLiteral("2025-03-02 10:00:00")));
    EXPECT_EQ(names(), q("甲,丁,丙"));
    EXPECT_EQ((*store.get(q("丙")))["updated_user"].qstring(), q("张三"));
    // Refused: unknown old name, or a new name that another record holds.
    EXPECT_FALSE(store.rename_record(q("无"), q("戊"), q("张三"), QString()));
    // 丁 belongs to another record, which a rename must not overwrite. The order checked next shows
    // that a refused rename has moved nothing.
    EXPECT_FALSE(store.rename_record(q("甲"), q("丁"), q("张三"), QString()));
    EXPECT_EQ(names(), q("甲,丁,丙"));

    // A record that is not an object moves unchanged.
    store.put(q("文本"), "不是对象");
    EXPECT_TRUE(store.rename_record(q("文本"), q("文本2"), q("张三"), QString()));
    // A plain text has no name or update members to set, so just its key changes.
    EXPECT_EQ(*store.get(q("文本2")), JsonDocument("不是对象").value());
    EXPECT_EQ(store.size(), 4);
}

TEST(FormulaStoreCheckpoint, RestorePutsBackTheNamedRecordsInTheirPlaces) {
    // Each change names every name it may add, replace or remove.
    struct Case {
        const char* what;
        // Covers both ends of a rename: with A2 left out, restoring would have no note that A2 was
        // absent before and should go again.
        QStringList names;
        std::function<void(FormulaStore&)> change;
    };
    const Case cases[] = {
        {"new name at the end", {q("D")}, [](FormulaStore& s) { s.put(q("D"), parse(R"({"n": 4})")); }},
        {"record replaced in its place",
         {q("B")},
         [](FormulaStore& s) { s.put(q("B"), parse(R"({"n": 0})")); }},
        {"removed and put again at the end",
         {q("B")},
         [](FormulaStore& s) {
             s.remove(q("B"));
             s.put(q("B"), parse(R"({"n": 0})"));
         }},
        {"renamed to the end",
         {q("A"), q("A2")},
         [](FormulaStore& s) { s.rename_record(q("A"), q("A2"), q("li"), q("2025-03-01 09:30:15")); }},
        {"first and last removed, one name not stored",
         {q("A"), q("C"), q("无")},
         [](FormulaStore& s) {
             s.remove(q("A"));
             s.remove(q("C"));
         }},
        {"everything removed",
         {q("C"), q("B"), q("A")},
         [](FormulaStore& s) {
             for (const QString& n : s.names()) s.remove(n);
         }},
    };
    // C is a bare number and B holds a nested array, so restoring has to bring back values of
    // several kinds.
    const FormulaStore original =
        FormulaStore::from_json(parse(R"({"A": {"n": 1}, "B": {"n": 2, "x": [1, 2]}, "C": 3})"));
    for (const Case& c : cases) {
        FormulaStore store = original;
        // Taken before the change, since it records the value and place of each named record, or
        // that the name is absent. For the name D it notes an absence, and restoring then removes
        // D.
        FormulaStore::Checkpoint before = store.checkpoint(c.names);
        c.change(store);
        // A change that did nothing would let the restore pass without having done anything.
        ASSERT_FALSE(store == original) << c.what;
        store.restore(std::move(before));
        // The dump lists the records in order, so a record put back at the wrong place fails too.
        // In the rename case A must return to the front and A2 must be gone.
        EXPECT_EQ(json_dump_compact(store.json()), json_dump_compact(original.json())) << c.what;
    }
}

// Replacing a large record again and again leaves its old copies in the
// store's arena only until a write compacts it: what a write leaves is never
// wasteful (more abandoned bytes than live ones and above 1 MiB), so the
// arena stays within about twice what the records need; without writes the
// copies pile up until compacting is due. The written bytes are those of the
// store.
TEST_F(FormulaFileTest, ReplacedRecordsDoNotGrowTheStoreWithoutBound) {
    FormulaStore store = golden_store();
    const QString file = path(QStringLiteral("formulas.txt"));
    QByteArray lines = "{\"ingredients\": [";
    // The record comes to roughly 140 kB of JSON text, so sixty rounds replace several megabytes
    // and clearly pass the 1 MiB mark.
    for (int i = 0; i < 4000; ++i)
        lines += (i ? ", " : "") + QByteArray("{\"食物名称\": \"小麦粉") + QByteArray::number(i) + "\"}";
    lines += "]}";
    for (int round = 0; round < 60; ++round) {
        store.put(q("大配方"), parse(lines.constData()));
        // Taken before the save, which may compact the store: the file must match what the store
        // held beforehand.
        const QByteArray expected = formulas_file_bytes(store);
        ASSERT_EQ(save_formulas(file, store), std::nullopt);
        ASSERT_EQ(read_file(QStringLiteral("formulas.txt")), expected);
        // The call compacts when that is due and returns whether it did, so false means the save
        // left nothing to reclaim.
        ASSERT_FALSE(store.compact_if_wasteful()) << "round " << round;
    }
    const FormulaStore reread = load_formulas(read_file_contents(file));
    EXPECT_EQ(reread, store);
    bool due = false;
    // No saves here, so old copies collect until the call itself has to compact. The loop ends at
    // that first time, and sixty rounds are the upper bound.
    for (int round = 0; round < 60 && !due; ++round) {
        store.put(q("大配方"), parse(lines.constData()));
        due = store.compact_if_wasteful();
    }
    EXPECT_TRUE(due);
    // The same record was put each time, so the store must still equal the one read from the file;
    // compacting may move data but not change it.
    EXPECT_EQ(store, reread);
}

// Look-ups in a larger store go through an index of the names, which must
// follow every change of the names.
TEST(FormulaStore, LookupsFollowEveryChangeOfTheNames) {
    FormulaStore store;
    // A plain list of names and values in the expected order. Each step changes the store and this
    // list alike, and check then compares the two.
    std::vector<std::pair<QString, long long>> model;
    auto name = [](int i) { return QStringLiteral("配方%1").arg(i); };
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        QStringList names;
        for (const auto& [n, v] : model) {
            names << n;
            const JsonValue* record = store.get(n);
            // Inside a lambda a failed ASSERT leaves just the lambda, so the later steps still run
            // and report under their own names.
            ASSERT_NE(record, nullptr) << n.toStdString();
            EXPECT_EQ(record->integer(), v) << n.toStdString();
        }
        EXPECT_EQ(store.names(), names);
        // Numbers 0 to 44 cover every name used below and a few never stored. An index entry that
        // outlives its record would be caught here as a name that is still found.
        for (int i = 0; i < 45; ++i) {
            if (!names.contains(name(i))) {
                EXPECT_EQ(store.get(name(i)), nullptr) << i;
            }
        }
    };
    for (int i = 0; i < 40; ++i) {
        store.put(name(i), JsonDocument(i));
        model.emplace_back(name(i), i);
    }
    check("filled");
    store.put(name(7), JsonDocument(700));  // in its place
    model[7].second = 700;
    check("replaced");
    store.remove(name(5));
    store.remove(name(17));
    // The higher position goes first: erasing 5 beforehand would move the entry at 17 down to 16.
    model.erase(model.begin() + 17);
    model.erase(model.begin() + 5);
    check("removed");
    store.put(name(5), JsonDocument(500));  // again, at the end
    model.emplace_back(name(5), 500);
    check("put again");
    ASSERT_TRUE(store.rename_record(name(3), name(41), QString(), QString()));
    // 配方3 is still at position 3, because both removals were behind it. Its record is a bare
    // number, so the rename carries it over unchanged.
    model.erase(model.begin() + 3);
    model.emplace_back(name(41), 3);
    check("renamed");
    // One name to be removed, one left alone and one not stored yet. After the restore 配方0 must be
    // found at the front again and 配方42 not at all.
    FormulaStore::Checkpoint before = store.checkpoint({name(0), name(39), name(42)});
    const auto kept = model;
    store.remove(name(0));
    store.put(name(42), JsonDocument(42));
    store.restore(std::move(before));
    model = kept;
    check("restored");
    // The copy needs an index of its own: removing a name from it must leave look-ups in the first
    // store as they were, which the next check confirms.
    FormulaStore copy = store;
    copy.remove(name(1));
    check("the copy changed");
    // Move assignment replaces records and index together. If the old index stayed, 配方1 would
    // still be found, or later names would lead to the wrong records.
    store = std::move(copy);
    model.erase(model.begin() + 1);
    check("moved");
}
