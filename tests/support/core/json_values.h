#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "common/json_text.h"

using namespace heheng;

// A JSON document from text that the test knows to be well-formed.
inline JsonDocument parse_json(const char* text) {
    QString error;
    std::optional<JsonDocument> doc = json_read(QByteArray(text), &error);
    EXPECT_TRUE(doc.has_value()) << error.toStdString() << "\n" << text;
    return doc ? std::move(*doc) : JsonDocument();
}

// Failed comparisons show values as their compact text (beside the types,
// where gtest finds them).
namespace heheng {
inline void PrintTo(const JsonValue& value, std::ostream* os) {
    *os << json_dump_compact(value).toStdString();
}
inline void PrintTo(const JsonDocument& doc, std::ostream* os) {
    PrintTo(doc.value(), os);
}
}  // namespace heheng
