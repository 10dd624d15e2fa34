#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "common/json_arena.h"
#include "common/json_text.h"

using namespace heheng;

TEST(JsonText, IndentedLayoutKeepsOrderKindsAndNonAscii) {
    ordered_json doc = ordered_json::object();
    // The values differ in kind on purpose: the integer 0 is written as 0 but the double 100.0
    // keeps its point, 1e16 gets a sign in its exponent, and an empty array or object stays on one
    // line.
    doc["配方A"] = {{"name", "配方A"},
                    {"ingredients", ordered_json::array()},
                    {"total_input_weight", 301.5},
                    {"total_output_weight", 0},
                    {"sort_column", nullptr},
                    {"sort_reverse", false},
                    {"small", 1e-05},
                    {"big", 1e16},
                    {"whole", 100.0},
                    {"obj", ordered_json::object()},
                    {"quote", "a\"b\\c\n"}};
    const QByteArray expected =
        "{\n"
        "  \"配方A\": {\n"
        "    \"name\": \"配方A\",\n"
        "    \"ingredients\": [],\n"
        "    \"total_input_weight\": 301.5,\n"
        "    \"total_output_weight\": 0,\n"
        "    \"sort_column\": null,\n"
        "    \"sort_reverse\": false,\n"
        "    \"small\": 1e-05,\n"
        "    \"big\": 1e+16,\n"
        "    \"whole\": 100.0,\n"
        "    \"obj\": {},\n"
        "    \"quote\": \"a\\\"b\\\\c\\n\"\n"
        "  }\n"
        "}";
    EXPECT_EQ(json_dump_indented(doc), expected);
}

TEST(JsonText, CompactAndParseRoundTrip) {
    QString error;
    auto parsed = json_parse(QByteArrayLiteral("{\"username\": \"张三\", \"n\": [1, 2.0]}"), &error);
    ASSERT_TRUE(parsed.has_value());
    // 1 and 2.0 come back as they were written, so the trip keeps integers and doubles apart.
    EXPECT_EQ(json_dump_compact(*parsed), QByteArrayLiteral("{\"username\": \"张三\", \"n\": [1, 2.0]}"));
    EXPECT_FALSE(json_parse(QByteArrayLiteral("{oops"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(JsonText, ParsesKindsEscapesAndRefusesMalformedText) {
    QString error;
    auto doc = json_parse(
        QByteArrayLiteral("\xEF\xBB\xBF {\"i\": -12, \"u\": 18446744073709551615, \"f\": 1.0, \"e\": 2e3,"
                          " \"s\": \"a\\u00e9\\ud83d\\ude00\\n\\\"\", \"n\": NaN, \"inf\": -Infinity,"
                          " \"dup\": 1, \"x\": [true, false, null], \"dup\": 2}"),
        &error);
    ASSERT_TRUE(doc.has_value()) << error.toStdString();
    EXPECT_TRUE((*doc)["i"].is_number_integer());
    EXPECT_EQ((*doc)["i"].get<long long>(), -12);
    EXPECT_TRUE((*doc)["u"].is_number_unsigned());
    EXPECT_TRUE((*doc)["f"].is_number_float());
    EXPECT_TRUE((*doc)["e"].is_number_float());
    EXPECT_EQ(json_qstring((*doc)["s"]),
              QStringLiteral("a\u00e9") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\n\""));
    EXPECT_TRUE(std::isnan((*doc)["n"].get<double>()));
    // A repeated name keeps its first place with the last value.
    EXPECT_TRUE(
        json_dump_compact(*doc).endsWith(QByteArrayLiteral("\"dup\": 2, \"x\": [true, false, null]}")));

    const char* bad[] = {"",          "{",
                         "{\"a\" 1}", "[1,]",
                         "01",        "1.",
                         "\"\\x\"",   "\"\\ud800\\uzzzz\"",
                         "\"a\nb\"",  "{\"a\": 1} x",
                         "\"\xff\"",  "\"\xc0\xaf\"",
                         "nul",       "-"};
    for (const char* b : bad) EXPECT_FALSE(json_parse(QByteArray(b), &error).has_value()) << b;
    EXPECT_TRUE(error.startsWith(QStringLiteral("JSON 格式错误")));
    EXPECT_FALSE(json_parse(QByteArray(1200, '[') + QByteArray(1200, ']'), &error).has_value());
}

// Values that other writers of the store put there read and are written
// back as they stand: a lone surrogate escape (kept as that code unit and
// written as its escape in lower case), integers beyond 64 bits (their
// digits), and decimals beyond the double range (0 for a magnitude too
// small, infinity for one too large, however they are written).
TEST(JsonText, LoneSurrogatesHugeIntegersAndOutOfRangeDecimals) {
    const QByteArray zeros(400, '0');
    const struct {
        QByteArray text;
        QByteArray written;  // empty: the text itself
    } cases[] = {
        {"[\"\\ud800\"]", {}},
        {"[\"\\udfff\"]", {}},
        {"[\"a\\uD800b\\uDC00\"]", "[\"a\\ud800b\\udc00\"]"},  // lower-case digits
        {"[\"\\udc00\\ud800\"]", {}},                          // low before high: two lone units
        {"[\"\\ud800\\ud800\"]", {}},
        {"[\"\\ud800\\u0041\"]", "[\"\\ud800A\"]"},
        {"[\"\\ud800\\n\"]", "[\"\\ud800\\n\"]"},
        {"[\"\\ud83d\\ude00\"]", "[\"\xF0\x9F\x98\x80\"]"},  // a pair is one character
        {"[\"\xED\x9F\xBF\\ud7ff\"]", "[\"\xED\x9F\xBF\xED\x9F\xBF\"]"},
        {"{\"\\ud800\": 1}", {}},
        {"[123456789012345678901234567890, -123456789012345678901234567890]", {}},
        {"[18446744073709551616, -9223372036854775809]", {}},
        {"[18446744073709551615, -9223372036854775808]", {}},
        {"[0." + zeros + "1, -0." + zeros + "1]", "[0.0, -0.0]"},
        {"[1e-400, 1E-400, 0.5e-330, 1" + zeros + "e-800]", "[0.0, 0.0, 0.0, 0.0]"},
        {"[1e400, -1" + zeros + ".5, 0.001e312]", "[Infinity, -Infinity, Infinity]"},
    };
    for (const auto& c : cases) {
        const QByteArray written = c.written.isEmpty() ? c.text : c.written;
        QString error;
        const std::optional<JsonDocument> doc = json_read(c.text, &error);
        ASSERT_TRUE(doc) << c.text.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(json_dump_compact(*doc).toStdString(), written.toStdString());
        // The values pass ordered_json unchanged, as the users' files take them.
        const std::optional<ordered_json> parsed = json_parse(c.text, &error);
        ASSERT_TRUE(parsed) << c.text.toStdString();
        EXPECT_EQ(json_dump_compact(*parsed).toStdString(), written.toStdString());
        EXPECT_EQ(json_dump_compact(from_ordered_json(to_ordered_json(doc->value()))).toStdString(),
                  written.toStdString());
    }

    // The lone unit is the text's, and a text holding one is stored as read.
    const std::optional<JsonDocument> doc = json_read("[\"x\\ud800\", \"\\udc00y\"]", nullptr);
    ASSERT_TRUE(doc);
    EXPECT_EQ((**doc)[0].qstring(), QStringLiteral("x") + QChar(0xD800));
    EXPECT_EQ((**doc)[1].qstring(), QChar(0xDC00) + QStringLiteral("y"));
    JsonDocument built;
    built.root().make_array();
    built.root().append() = (**doc)[0].qstring();
    EXPECT_EQ(json_dump_compact(built), QByteArray("[\"x\\ud800\"]"));
    const std::optional<ordered_json> users = json_parse("{\"username\": \"\\ud800\"}", nullptr);
    ASSERT_TRUE(users);
    EXPECT_EQ(json_qstring((*users)["username"]), QString(QChar(0xD800)));
    EXPECT_EQ(json_string(QString(QChar(0xD800))), (*users)["username"]);

    // A huge integer is a number of its own kind.
    const std::optional<JsonDocument> big = json_read("-123456789012345678901234567890", nullptr);
    ASSERT_TRUE(big);
    EXPECT_TRUE((*big)->is_big_integer());
    EXPECT_TRUE((*big)->is_number());
    EXPECT_FALSE((*big)->is_number_integer());
    EXPECT_EQ((*big)->big_integer_digits(), "-123456789012345678901234567890");
    EXPECT_EQ(JsonDocument(big->value()).value(), big->value());
    EXPECT_NE(big->value(), json_read("-123456789012345678901234567891", nullptr)->value());
}

// The one-pass scan agrees with the two separate checks on every case:
// strings with brackets and escapes, non-ASCII text, and broken encodings.
TEST(JsonText, OnePassScanMatchesEncodingAndNestingChecks) {
    const struct {
        const char* bytes;
        bool utf8;
        int depth;
    } cases[] = {
        {"{}", true, 1},
        {"[[1, [2]], {\"a\": [3]}]", true, 3},
        {"{\"[[[{\": \"]]]}\\\"[\", \"b\": [1]}", true, 2},
        {"{\"名称\": [\"小麦粉\", {\"x\": \"\\\\\"}]}          ", true, 3},
        {"[\"\\\xE4\xB8\xAD\"]", true, 1},
        {"{\"a\": \"\xFF\"}", false, 1},
        {"[\"\xED\xA0\x80\"]", false, 1},      // an encoded surrogate
        {"[\"\xC0\xAF\"]", false, 1},          // an overlong form
        {"[\"\xE4\xB8\"]", false, 1},          // a truncated sequence
        {"[\"\xF4\x90\x80\x80\"]", false, 1},  // above U+10FFFF
        {"                [[[[                ]]]]", true, 4},
        // Three-byte characters at the edges of the lead bytes.
        {"[\"\xE1\x80\x80\xEC\xBF\xBF\xEE\x80\x80\xEF\xBF\xBF\xED\x9F\xBF\"]", true, 1},
        {"[\"\xE1\x80"
         "A\"]",
         false, 1},                 // a continuation byte missing
        {"[\"\xEF\xBF", false, 1},  // truncated at the end
    };
    for (const auto& c : cases) {
        // Brackets inside strings do not count: in the third case just the object and the array
        // [1] do, which gives 2. Broken encoding does not stop the count either, as
        // "[\"\xC0\xAF\"]" is expected to give utf8 false and still depth 1.
        const QByteArray bytes(c.bytes);
        const JsonTextScan scan = json_scan(bytes);
        EXPECT_EQ(scan.utf8, c.utf8) << c.bytes;
        EXPECT_EQ(scan.depth, c.depth) << c.bytes;
        EXPECT_EQ(scan.depth, json_nesting_depth(bytes)) << c.bytes;
    }
}

// Large objects find repeated names another way than small ones: both keep
// a repeated name at its first place with its last value, at every depth.
TEST(JsonText, RepeatedNamesInLargeAndNestedObjects) {
    // One size for each way of finding repeated names. There must be at least 2 members, since k1
    // is the one repeated at the end.
    for (int members : {3, 40}) {
        QByteArray text = "{";
        QByteArray expected = "{";
        for (int i = 0; i < members; ++i) {
            const QByteArray n = QByteArray::number(i);
            // Each inner object holds "a" twice, first as an array and then as a number: k2 is
            // written {"a": [2, {"b": 2}], "a": 2} and must read as {"a": 2}.
            text += "\"k" + n + "\": {\"a\": [" + n + ", {\"b\": " + n + "}], \"a\": " + n + "}, ";
            if (i > 0) expected += ", ";
            // k1 keeps its second place but takes the value that the text gives at its very end.
            // With 3 members the result is {"k0": {"a": 0}, "k1": "last", "k2": {"a": 2}}.
            expected += "\"k" + n + "\": " + (i == 1 ? QByteArray("\"last\"") : "{\"a\": " + n + "}");
        }
        text += "\"k1\": \"last\"}";
        expected += "}";
        QString error;
        auto doc = json_parse(text, &error);
        ASSERT_TRUE(doc.has_value()) << error.toStdString();
        EXPECT_EQ(json_dump_compact(*doc).toStdString(), expected.toStdString()) << members;
    }
}

namespace {

// What reading a text into an arena gives: its compact text or its error.
std::string read_in(const QByteArray& text, int max_nesting, int parts) {
    JsonArena arena;
    QString error;
    const std::optional<JsonValue> value =
        json_read_into(text.constData(), text.constData() + text.size(), &arena, max_nesting, &error, parts);
    return value ? json_dump_compact(*value).toStdString() : "error: " + error.toStdString();
}

// A store-like top-level object of 60 records in the program's layout.
QByteArray layout_text() {
    ordered_json doc = ordered_json::object();
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        doc["配方" + n] = {{"name", "配方" + n},
                           {"ingredients", {{{"食物名称", "米" + n}, {"用量", 10.5 + i}}, {{"x", nullptr}}}},
                           {"total", i},
                           {"sort_reverse", i % 2 == 0}};
    }
    return json_dump_indented(doc);
}

}  // namespace

// A large top-level object is read in parts on threads; whatever the number
// of parts, and wherever a part boundary is guessed, the value and the error
// are those of one pass: a repeated name in a later part keeps the first
// place, the first fault in the text is the one named, and a guess that is
// not a member's start (text in another layout) still reads right.
TEST(JsonText, ReadingInPartsGivesTheValueAndErrorOfOnePass) {
    const QByteArray base = layout_text();
    const qsizetype late = base.size() * 9 / 10;
    auto changed_after = [&](qsizetype from, const char* what, const char* by) {
        QByteArray t = base;
        const qsizetype at = t.indexOf(what, from);
        EXPECT_GE(at, 0) << what;
        return t.replace(at, qsizetype(std::strlen(what)), by);
    };
    QByteArray nested_two_in;  // members of a nested object two spaces in, as the top level's are
    for (int i = 0; i < 40; ++i)
        nested_two_in +=
            (i ? ",\n  \"" : "{\n  \"") + QByteArray::number(i) + "\": {\n  \"a\": 1,\n  \"b\": [2]\n  }";
    nested_two_in += "\n}";
    QByteArray deep = base;
    deep.insert(deep.lastIndexOf("\"x\": null"), "\"deep\": [[[[1]]]], ");
    struct Case {
        const char* what;
        QByteArray text;
        int max_nesting;
    };
    const Case cases[] = {
        {"as written", base, INT_MAX},
        {"repeated name in a later part",
         changed_after(late, "\n}", ",\n  \"配方3\": \"last\",\n  \"配方59\": 0\n}"), INT_MAX},
        {"missing colon in a later part", changed_after(late, "\": ", "\" "), INT_MAX},
        {"malformed UTF-8 in a later part", changed_after(late, "米", "\xff"), INT_MAX},
        {"faults in the first and a later part",
         changed_after(late, "\": ", "\" ").replace(base.indexOf("true"), 4, "tru"), INT_MAX},
        {"unescaped control character in a later part", changed_after(late, "米", "\t"), INT_MAX},
        {"nesting too deep in a later part", deep, 5},
        {"content after the object", base + " x", INT_MAX},
        {"object closed before a guessed member",
         changed_after(base.size() / 2, ",\n  \"配方", "\n}\n  \"配方"), INT_MAX},
        {"nested members two spaces in", nested_two_in, INT_MAX},
        {"one member", "{\n  \"a\": 1\n}", INT_MAX},
        {"not an object", "[\n  \"a\",\n  \"b\"\n]", INT_MAX},
    };
    for (const Case& c : cases) {
        const std::string one_pass = read_in(c.text, c.max_nesting, 1);
        for (int parts : {2, 3, 5, 8})
            EXPECT_EQ(read_in(c.text, c.max_nesting, parts), one_pass) << c.what << ", " << parts;
    }
    // The cases above are faults where they are meant to be.
    EXPECT_EQ(read_in(cases[2].text, INT_MAX, 1).rfind("error: JSON 格式错误：第 ", 0), 0u);
    EXPECT_NE(read_in(cases[1].text, INT_MAX, 1).find(R"("配方3": "last")"), std::string::npos);
}
