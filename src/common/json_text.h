#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "common/code_points.h"
#include "common/json_document.h"

namespace heheng {

// nlohmann's ordered_json, for the small files (users and settings) that
// keep their values in it; the formula store keeps its values as JsonValue.
using ordered_json = nlohmann::ordered_json;

// The program's JSON layout: two spaces of indentation per level, one member
// or element per line, ": " after a member name, "," after all but the last,
// "[]" and "{}" for empty containers, non-ASCII characters as they are, no
// line break after the last brace. Doubles are written in their shortest
// round-trip form with a decimal point or an exponent (100.0, 1e-05),
// integers without one; non-finite doubles as NaN, Infinity, -Infinity. A
// lone surrogate in a string, which has no UTF-8 form, is written as its
// escape (\ud800).
QByteArray json_dump_indented(const JsonValue& value);
QByteArray json_dump_indented(const ordered_json& value);

// The same values on one line: ", " between members and elements, ": " after
// a member name.
QByteArray json_dump_compact(const JsonValue& value);
QByteArray json_dump_compact(const ordered_json& value);

// Reading of JSON text (UTF-8) that keeps member order; nullopt and *error on
// failure. A leading byte-order mark is skipped; NaN, Infinity and -Infinity
// read as doubles (the writer's forms of non-finite values); integers read as
// integers (unsigned above the signed range, big integers with their digits
// beyond 64 bits), numbers with a fraction or an exponent as doubles (0 or
// infinity beyond the double range, by their magnitude); a \u escape of a
// surrogate without its partner is kept as that code unit; a repeated member
// name keeps its first place and takes the last value; nesting deeper than
// 1000 levels is refused, and so is text that is not well-formed UTF-8.
std::optional<JsonDocument> json_read(const QByteArray& bytes, QString* error);
std::optional<ordered_json> json_parse(const QByteArray& bytes, QString* error);

// json_read of the bytes from `begin` to `end`, which must not begin with a
// byte-order mark, into `arena` (reserved for the size of the text first);
// arrays and objects nested deeper than max_nesting levels are refused.
// Strings are checked for well-formed UTF-8 as they are read; the text
// outside strings is JSON's ASCII, so text that reads is well-formed UTF-8
// as a whole. On failure the text may still be malformed in other ways that
// a reader reports first (json_scan tells).
// A large top-level object in the program's layout is read in parts, each on
// a thread of its own (one per core, up to twelve, of at least 1 MB each),
// with the value and the error of one pass; `parts` above 0 sets their
// number whatever the size.
std::optional<JsonValue> json_read_into(const char* begin, const char* end, JsonArena* arena, int max_nesting,
                                        QString* error, int parts = 0);

// Deepest nesting of arrays and objects in JSON text (strings skipped), for
// readers that refuse deeper files before parsing them.
int json_nesting_depth(const QByteArray& bytes);

// One pass over JSON text for both checks that readers make before parsing:
// whether it is well-formed UTF-8 (no overlong forms, no encoded surrogates,
// nothing above U+10FFFF) and its deepest nesting (as json_nesting_depth).
// Runs of plain ASCII are passed eight bytes at a time.
struct JsonTextScan {
    bool utf8 = true;
    int depth = 0;
};
JsonTextScan json_scan(const QByteArray& bytes);

// Conversions between the two value types.
ordered_json to_ordered_json(const JsonValue& value);
JsonDocument from_ordered_json(const ordered_json& value);

// Conversions between QString and the JSON strings of ordered_json (bytes
// in the stored form, as JsonValue keeps them).
inline ordered_json json_string(const QString& s) {
    return ordered_json(stored_bytes(s));
}
inline QString json_qstring(const ordered_json& v) {
    return qstring_of(v.get_ref<const std::string&>());
}

}  // namespace heheng
