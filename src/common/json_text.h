#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

using ordered_json = nlohmann::ordered_json;

// The program's JSON layout: two spaces of indentation per level, one member
// or element per line, ": " after a member name, "," after all but the last,
// "[]" and "{}" for empty containers, non-ASCII characters as they are, no
// line break after the last brace. Doubles are written in their shortest
// round-trip form with a decimal point or an exponent (100.0, 1e-05),
// integers without one.
QByteArray json_dump_indented(const ordered_json& value);

// The same values on one line: ", " between members and elements, ": " after
// a member name.
QByteArray json_dump_compact(const ordered_json& value);

// Parses UTF-8 JSON text keeping member order; nullopt and *error on failure.
// A leading byte-order mark is skipped; NaN, Infinity and -Infinity read as
// doubles (the writer's forms of non-finite values); a repeated member name
// keeps its first place and takes the last value; nesting deeper than 1000
// levels is refused.
std::optional<ordered_json> json_parse(const QByteArray& bytes, QString* error);
// json_parse of text the caller has found to be well-formed UTF-8 already
// (json_scan), which is then not checked again.
std::optional<ordered_json> json_parse_checked_utf8(const QByteArray& bytes, QString* error);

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

// Conversions between QString and the JSON strings (UTF-8).
inline ordered_json json_string(const QString& s) {
    return ordered_json(s.toStdString());
}
inline QString json_qstring(const ordered_json& v) {
    return QString::fromStdString(v.get<std::string>());
}
