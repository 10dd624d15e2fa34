#include <gtest/gtest.h>

#include "common/json_text.h"

TEST(JsonText, IndentedLayoutKeepsOrderKindsAndNonAscii) {
    ordered_json doc = ordered_json::object();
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
    EXPECT_EQ(json_dump_compact(*parsed), QByteArrayLiteral("{\"username\": \"张三\", \"n\": [1, 2.0]}"));
    EXPECT_FALSE(json_parse(QByteArrayLiteral("{oops"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}
