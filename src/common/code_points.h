#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

namespace heheng {

// Compares two texts by Unicode code points, without locale: negative when a
// sorts before b, 0 when equal, positive after. Unlike a UTF-16 code-unit
// comparison, characters beyond the basic plane sort after U+E000..U+FFFF.
int compare_code_points(QStringView a, QStringView b);

// Strict "a before b" by code points, for std::sort and friends.
inline bool code_point_less(QStringView a, QStringView b) {
    return compare_code_points(a, b) < 0;
}

// Sorts texts by code points (stable; equal texts keep their order).
void sort_by_code_points(QStringList* texts);

// True for the characters that the program trims from typed texts: Unicode
// white space, plus the separators U+001C..U+001F.
bool is_blank_char(char32_t c);

// The text without leading and trailing blanks (is_blank_char).
QString trimmed_text(const QString& text);

// True for the characters that change how a text reads without being seen:
// the control characters (U+0000..U+001F, U+007F..U+009F: line breaks and
// tabs among them), the line and paragraph separators U+2028 and U+2029, and
// the bidirectional marks, embeddings, overrides and isolates (U+061C,
// U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), with which "exe.txt"
// can be made to read as "txt.exe".
bool is_control_or_bidi_char(char32_t c);

// True when the text holds such a character.
bool has_control_or_bidi_char(QStringView text);

// The code point starting at *i, advancing *i past it. A surrogate that is
// not part of a well-formed pair stands for itself.
inline char32_t next_code_point(QStringView s, qsizetype* i) {
    const char16_t u = s[*i].unicode();
    if (QChar::isHighSurrogate(u) && *i + 1 < s.size() && QChar::isLowSurrogate(s[*i + 1].unicode())) {
        const char32_t cp = QChar::surrogateToUcs4(u, s[*i + 1].unicode());
        *i += 2;
        return cp;
    }
    *i += 1;
    return u;
}

// The length of the well-formed UTF-8 sequence that starts at p (1 to 4), or
// 0 when it is not one: a stray continuation byte, an overlong form, an
// encoded surrogate, a code point above U+10FFFF or a sequence cut by `end`.
inline int utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    const std::ptrdiff_t left = end - p;
    auto cont = [p](int i) { return (p[i] & 0xC0) == 0x80; };
    // The common three-byte characters (CJK among them) first.
    if (c >= 0xE1 && c <= 0xEF && c != 0xED) return left >= 3 && cont(1) && cont(2) ? 3 : 0;
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
    if (c == 0xE0) return left >= 3 && p[1] >= 0xA0 && p[1] <= 0xBF && cont(2) ? 3 : 0;
    if (c == 0xED) return left >= 3 && p[1] >= 0x80 && p[1] <= 0x9F && cont(2) ? 3 : 0;
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;
        if (c == 0xF4 && p[1] > 0x8F) return 0;
        return 4;
    }
    return 0;
}

// The program's stored form of texts as bytes: UTF-8, with a lone UTF-16
// surrogate (which UTF-8 has no form for) in the three-byte form of its code
// unit, so that a text converted to bytes and back is the text it was. The
// ingredient table keeps its fields in this form and the JSON values their
// strings (a lone surrogate there comes from a \u escape).
QString stored_text(std::string_view bytes);
// stored_text into a text whose buffer is reused.
void stored_text_into(std::string_view bytes, QString* text);
void append_stored_bytes(std::string* out, QStringView text);
// append_stored_bytes into a new string.
std::string stored_bytes(QStringView text);

// The code point of bytes in the stored form at *i, advancing *i past it; a
// lone surrogate stands for itself.
inline char32_t next_code_point(std::string_view s, qsizetype* i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + *i;
    const unsigned c = p[0];
    if (c < 0x80) {
        *i += 1;
        return c;
    }
    if (c < 0xE0) {
        *i += 2;
        return ((c & 0x1F) << 6) | (p[1] & 0x3F);
    }
    if (c < 0xF0) {
        *i += 3;
        return ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    }
    *i += 4;
    return ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

}  // namespace heheng
