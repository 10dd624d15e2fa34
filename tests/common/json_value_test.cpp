#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "common/json_document.h"
#include "common/json_text.h"
#include "support/core/json_values.h"

using namespace heheng;

namespace {

std::string compact(const JsonValue& v) {
    return json_dump_compact(v).toStdString();
}

}  // namespace

// Building and changing values through JsonRef: members keep their places
// when replaced and are added at the end; arrays and objects grow past the
// room they were read or built with; erasing keeps the order of the rest.
TEST(JsonValue, ChangesKeepOrderAndKinds) {
    JsonDocument doc = parse_json(R"({"a": 1, "b": [1, 2], "c": {"x": null}})");
    JsonRef root = doc.root();
    root["a"] = 2.0;                     // replaced in its place, now a double
    root["d"] = QStringLiteral("配方");  // added at the end
    JsonRef list = root["b"];
    for (int i = 3; i <= 40; ++i) list.push_back(JsonValue::of_int(i));
    root["c"]["y"] = true;
    root["c"]["x"] = nullptr;
    EXPECT_TRUE(root.erase("c"));
    EXPECT_FALSE(root.erase("c"));
    root["c"] = "后";
    std::string numbers;
    for (int i = 1; i <= 40; ++i) numbers += (i > 1 ? ", " : "") + std::to_string(i);
    EXPECT_EQ(compact(doc), R"({"a": 2.0, "b": [)" + numbers + R"(], "d": "配方", "c": "后"})");
    EXPECT_EQ(root->size(), 4u);
    EXPECT_EQ(root["b"]->size(), 40u);

    // A null becomes what is built in it; a scalar that is indexed by name
    // is replaced by an object.
    JsonDocument built;
    built.root()["k"].append() = "v";
    built.root()["n"] = 5;
    built.root()["n"]["m"] = 1;
    EXPECT_EQ(compact(built), R"({"k": ["v"], "n": {"m": 1}})");
}

// A value assigned from another place (of the same arena too) is copied, so
// later changes of either leave the other as it was; document copies are deep.
TEST(JsonValue, AssignmentsAndCopiesAreDeep) {
    JsonDocument doc = parse_json(R"({"from": {"k": [1]}, "to": 0})");
    JsonRef root = doc.root();
    root["to"] = root["from"];
    root["from"]["k"].push_back(JsonValue::of_int(2));
    root["to"]["k"] = root["to"];  // a value assigned into itself
    EXPECT_EQ(compact(doc), R"({"from": {"k": [1, 2]}, "to": {"k": {"k": [1]}}})");

    JsonDocument copy = doc;
    copy.root()["from"] = "changed";
    EXPECT_EQ(compact(doc), R"({"from": {"k": [1, 2]}, "to": {"k": {"k": [1]}}})");
    EXPECT_EQ(compact(copy), R"({"from": "changed", "to": {"k": {"k": [1]}}})");
    JsonDocument moved = std::move(copy);
    EXPECT_EQ(compact(moved), R"({"from": "changed", "to": {"k": {"k": [1]}}})");
    EXPECT_TRUE(copy->is_null());  // NOLINT: a moved-from document is null
}

// Equal values write the same text: kinds count (1 is not 1.0), NaN equals
// NaN, member order counts.
TEST(JsonValue, EqualityFollowsTheWrittenText) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"1", "1", true},
        {"1", "1.0", false},
        {"NaN", "NaN", true},
        {"-0.0", "0.0", false},
        {"-0.0", "-0.0", true},
        {"18446744073709551615", "18446744073709551615", true},
        {R"({"a": 1, "b": 2})", R"({"a": 1, "b": 2})", true},
        {R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", false},
        {R"(["x", [null]])", R"(["x", [null]])", true},
        {R"(["x", [null]])", R"(["x", [false]])", false},
        {R"("配方")", R"("配方 ")", false},
        {"[]", "{}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_json(c.a).value() == parse_json(c.b).value(), c.equal) << c.a << " vs " << c.b;
}

// Short decimals take a path of their own; every one reads as the double
// that from_chars reads from the same text.
TEST(JsonValue, DecimalsReadExactly) {
    std::string texts[] = {"0.1",
                           "0.3",
                           "2.675",
                           "1.005",
                           "100.0",
                           "0.000001",
                           "9007199254740.993",
                           "123456789012.345",
                           "1234567890123456.7",
                           "0.1234567890123456789",
                           "5e-324",
                           "1.7976931348623157e308",
                           "-0.5",
                           "33.30000000000001"};
    auto from_chars = [](const std::string& t) {
        double d = 0;
        std::from_chars(t.data(), t.data() + t.size(), d);
        return d;
    };
    // Every amount with up to three decimals below 20.
    for (int i = 0; i < 20000; ++i) {
        const std::string t = std::to_string(i / 1000) + "." + std::to_string(1000 + i % 1000).substr(1);
        auto doc = json_read(QByteArray::fromStdString(t), nullptr);
        ASSERT_TRUE(doc.has_value());
        ASSERT_EQ((*doc)->real(), from_chars(t)) << t;
    }
    for (const std::string& t : texts) {
        double expected = 0;
        const char* digits = t.data() + (t[0] == '-' ? 1 : 0);
        std::from_chars(digits, t.data() + t.size(), expected);
        if (t[0] == '-') expected = -expected;
        QString error;
        auto doc = json_read(QByteArray::fromStdString(t), &error);
        ASSERT_TRUE(doc.has_value()) << t;
        EXPECT_TRUE((*doc)->is_number_float()) << t;
        EXPECT_EQ(std::signbit((*doc)->real()), std::signbit(expected)) << t;
        EXPECT_EQ((*doc)->real(), expected) << t;
    }
}

// Member names below the top level are read through a pool: a repeated
// name is found whether either copy was written with escapes or not, and a
// name is checked for UTF-8 the first time it is read.
TEST(JsonValue, PooledNamesRepeatAndAreChecked) {
    EXPECT_EQ(
        compact(parse_json(R"({"x": {"a": 1, "\u0061": 2, "b": 3, "a": 4}, "y": [{"\u0061": 5, "a": 6}]})")),
        R"({"x": {"a": 4, "b": 3}, "y": [{"a": 6}]})");
    const char* bad[] = {"{\"a\": {\"\xff\": 1}}", "[{\"k\": 1}, {\"k\xc0\xaf\": 2}]",
                         "[{\"\xe9\x85\x8d\": 1}, {\"\xe9\x85\": 2}]"};
    for (const char* b : bad) {
        QString error;
        EXPECT_FALSE(json_read(QByteArray(b), &error).has_value()) << b;
        EXPECT_EQ(error, QStringLiteral("JSON 格式错误：文本不是有效的 UTF-8")) << b;
    }
}

// Member names of records are looked up in the pool by their bytes: names of
// any length that differ in one byte, wherever it is, stay two names, and a
// repeated one is still found again.
TEST(JsonValue, PooledNamesDifferingInAnyOneByteStayApart) {
    for (size_t n = 1; n <= 24; ++n) {
        for (size_t i = 0; i < n; ++i) {
            const std::string name(n, 'a');
            std::string other = name;
            other[i] = 'b';
            const std::string text = R"({"p": {")" + name + R"(": 1}, "q": {")" + other + R"(": 2, ")" +
                                     name + R"(": 3, ")" + other + R"(": 4}})";
            EXPECT_EQ(compact(parse_json(text.c_str())),
                      R"({"p": {")" + name + R"(": 1}, "q": {")" + other + R"(": 4, ")" + name + R"(": 3}})")
                << n << " " << i;
        }
    }
}

// A name is first tried as the one read at the same place of the object
// before: a longer name, one with an escape or malformed bytes after the
// same first bytes, or the text ending there is read as itself.
TEST(JsonValue, NamesAtTheSamePlaceAsBeforeReadAsThemselves) {
    EXPECT_EQ(
        compact(parse_json(
            R"([{"ab": 1}, {"abc": 2}, {"ab": 3}, {"a": 4}, {"ab\u0063": 5}, {"\u0061b": 6}, {"ab": 7, "ab": 8}])")),
        R"([{"ab": 1}, {"abc": 2}, {"ab": 3}, {"a": 4}, {"abc": 5}, {"ab": 6}, {"ab": 8}])");
    QString error;
    EXPECT_FALSE(json_read(QByteArray("[{\"ab\": 1}, {\"ab\xff\": 2}]"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("JSON 格式错误：文本不是有效的 UTF-8"));
    EXPECT_FALSE(json_read(QByteArray("[{\"ab\": 1}, {\"ab"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("JSON 格式错误：第 1 行第 17 列：字符串没有结束"));
}
