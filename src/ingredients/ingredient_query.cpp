#include "ingredients/ingredient_query.h"

#include <string>
#include <unordered_set>

#include "common/code_points.h"

namespace heheng {

QString query_all_text() {
    return QStringLiteral("全部");
}

QString _wildcard_to_regex(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() * 2);
    for (QChar c : pattern) {
        const char16_t u = c.unicode();
        if (u == u'*') {
            out += QStringLiteral(".*");
        } else if (u == u'?') {
            out += QLatin1Char('.');
        } else if (u == 0) {
            out += QStringLiteral("\\x{0}");
        } else if (u < 0x80 && !c.isLetterOrNumber() && u != u'_') {
            // Every ASCII punctuation mark, blank or control is escaped; a
            // backslash before a non-alphanumeric character is always literal.
            out += QLatin1Char('\\');
            out += c;
        } else {
            // Letters, digits and non-ASCII characters (surrogate halves
            // included) are never special.
            out += c;
        }
    }
    return out;
}

namespace {

constexpr char32_t kAnyChar = 0xFFFFFFFF;

// Letters match without case when they agree after a round trip through
// upper and lower case; this also pairs i with dotless ı, s with long ſ and
// σ with final ς, as a case-insensitive regular-expression search does.
char32_t fold_case_slow(char32_t c) {
    return QChar::toLower(QChar::toUpper(c));
}

// The folding of the basic plane, looked up in a table built once.
const std::vector<char16_t>& bmp_folding() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t f = fold_case_slow(c);
            t[c] = f < 0x10000 ? static_cast<char16_t>(f) : static_cast<char16_t>(c);
        }
        return t;
    }();
    return table;
}

char32_t fold_case(char32_t c) {
    // ASCII, and kana, CJK ideographs and Hangul (which have no case), are
    // answered without the table: they are what names are made of.
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    if ((c >= 0x3040 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4)) return c;
    if (c < 0x10000) {
        static const std::vector<char16_t>& table = bmp_folding();
        return table[c];
    }
    return fold_case_slow(c);
}

qsizetype text_size(QStringView s) {
    return s.size();
}
qsizetype text_size(std::string_view s) {
    return static_cast<qsizetype>(s.size());
}

// True when the segment matches the text from `start` on; *end is then the
// position after the match.
template <typename Text>
bool segment_matches_at(const std::vector<char32_t>& segment, Text text, qsizetype start, qsizetype* end) {
    qsizetype p = start;
    for (char32_t token : segment) {
        if (p >= text_size(text)) return false;
        const char32_t c = next_code_point(text, &p);
        if (token != kAnyChar && fold_case(c) != token) return false;
    }
    *end = p;
    return true;
}

}  // namespace

WildcardPattern::WildcardPattern(const QString& pattern) {
    segments_.emplace_back();
    qsizetype i = 0;
    while (i < pattern.size()) {
        const char32_t c = next_code_point(pattern, &i);
        if (c == U'*')
            segments_.emplace_back();
        else
            segments_.back().push_back(c == U'?' ? kAnyChar : fold_case(c));
    }
}

namespace {

// Searching anywhere puts an implicit "*" at both ends, so finding each
// segment leftmost after the previous one decides the match.
template <typename Text>
bool segments_found_in(const std::vector<std::vector<char32_t>>& segments, Text text) {
    qsizetype pos = 0;
    for (const auto& segment : segments) {
        if (segment.empty()) continue;
        const char32_t first = segment.front();
        qsizetype start = pos;
        qsizetype end = 0;
        for (;;) {
            if (start >= text_size(text)) return false;
            qsizetype next = start;
            const char32_t c = next_code_point(text, &next);
            if ((first == kAnyChar || fold_case(c) == first) &&
                segment_matches_at(segment, text, start, &end))
                break;
            start = next;
        }
        pos = end;
    }
    return true;
}

}  // namespace

bool WildcardPattern::found_in(QStringView text) const {
    return segments_found_in(segments_, text);
}

bool WildcardPattern::found_in_stored(std::string_view bytes) const {
    return segments_found_in(segments_, bytes);
}

namespace {

// A name or origin condition, or nothing when the text is blank.
std::optional<WildcardPattern> pattern_condition(const QString& text) {
    const QString trimmed = trimmed_text(text);
    if (trimmed.isEmpty()) return std::nullopt;
    return WildcardPattern(trimmed);
}

bool is_condition_value(const QString& value) {
    return !value.isEmpty() && value != query_all_text();
}

}  // namespace

std::vector<int> query_rows(const IngredientTable& table, const QString& name_text,
                            const QString& origin_text, const QString& source_value,
                            const QString& category_value) {
    struct PatternCondition {
        int column;
        WildcardPattern pattern;
    };
    struct ValueCondition {
        int column;
        std::string value;  // stored bytes
    };
    std::vector<PatternCondition> patterns;
    std::vector<ValueCondition> values;
    const auto value_condition = [](int column, const QString& value) {
        ValueCondition v{column, std::string()};
        append_stored_bytes(&v.value, value);
        return v;
    };
    // A condition on a column that the table lacks matches no record (every
    // field of it is missing); -1 marks that.
    if (auto re = pattern_condition(name_text)) patterns.push_back({table.column_index(COLUMNS()[0]), *re});
    if (auto re = pattern_condition(origin_text)) patterns.push_back({table.column_index(COLUMNS()[1]), *re});
    if (is_condition_value(source_value))
        values.push_back(value_condition(table.column_index(COLUMNS()[2]), source_value));
    if (is_condition_value(category_value))
        values.push_back(value_condition(table.column_index(COLUMNS()[3]), category_value));

    const IngredientRows& rows = table.rows;
    const auto present = [&](size_t row, int column) {
        return column >= 0 && !rows.is_missing(row, static_cast<size_t>(column));
    };

    std::vector<int> result;
    result.reserve(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        bool ok = true;
        // The cheap equality tests first; all conditions must hold.
        for (size_t k = 0; ok && k < values.size(); ++k) {
            const int c = values[k].column;
            if (!present(row, c) || rows.bytes(row, static_cast<size_t>(c)) != values[k].value) ok = false;
        }
        for (size_t k = 0; ok && k < patterns.size(); ++k) {
            const int c = patterns[k].column;
            if (!present(row, c) ||
                !patterns[k].pattern.found_in_stored(rows.bytes(row, static_cast<size_t>(c))))
                ok = false;
        }
        if (ok) result.push_back(static_cast<int>(row));
    }
    return result;
}

namespace {

// The distinct texts are found on the stored bytes (equal bytes, equal
// text), so each text is made once, not once per record.
template <typename Keep>
QStringList distinct_values(const IngredientTable& table, const QString& column, Keep keep) {
    QStringList out;
    const int c = table.column_index(column);
    if (c < 0) return out;
    const size_t col = static_cast<size_t>(c);
    std::unordered_set<std::string_view> seen;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        if (table.rows.is_missing(r, col)) continue;
        const std::string_view bytes = table.rows.bytes(r, col);
        if (!seen.insert(bytes).second) continue;
        const QString text = stored_text(bytes);
        if (keep(text)) out << text;
    }
    sort_by_code_points(&out);
    return out;
}

}  // namespace

QStringList distinct_sorted_values(const IngredientTable& table, const QString& column) {
    return distinct_values(table, column, [](const QString&) { return true; });
}

std::optional<QueryDropdownLists> query_dropdown_lists(const IngredientTable& table) {
    if (table.rows.empty()) return std::nullopt;
    QueryDropdownLists lists;
    lists.data_sources << query_all_text() << distinct_sorted_values(table, COLUMNS()[2]);
    lists.categories << query_all_text() << distinct_sorted_values(table, COLUMNS()[3]);
    return lists;
}

QStringList get_field_unique_values(const IngredientTable& table, const QString& field_name) {
    return distinct_values(table, field_name, [](const QString& text) {
        const QString t = trimmed_text(text);
        return !t.isEmpty() && t != QStringLiteral("0");
    });
}

}  // namespace heheng
