#include "ingredients/wildcard_pattern.h"

#include "common/code_points.h"

namespace heheng {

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

// True when the segment matches the text from `start` on; *end is then the
// position after the match.
bool segment_matches_at(const std::vector<char32_t>& segment, std::string_view text, qsizetype start,
                        qsizetype* end) {
    qsizetype p = start;
    for (char32_t token : segment) {
        if (p >= static_cast<qsizetype>(text.size())) return false;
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
bool segments_found_in(const std::vector<std::vector<char32_t>>& segments, std::string_view text) {
    qsizetype pos = 0;
    for (const auto& segment : segments) {
        if (segment.empty()) continue;
        const char32_t first = segment.front();
        qsizetype start = pos;
        qsizetype end = 0;
        for (;;) {
            if (start >= static_cast<qsizetype>(text.size())) return false;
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

bool WildcardPattern::found_in_stored(std::string_view bytes) const {
    return segments_found_in(segments_, bytes);
}

}  // namespace heheng
