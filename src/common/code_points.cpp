/*
 * Compares, converts, trims and screens texts by code point. Comparison walks UTF-16 through
 * next_code_point, and sorting rests on it. stored_text_into and append_stored_bytes are inverse
 * conversions between UTF-16 and the stored byte form; the value-returning versions wrap them. The
 * decoder does not check its input, so the bytes must already be in the stored form.
 */
#include "common/code_points.h"

#include <algorithm>

namespace heheng {

int compare_code_points(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t ua = a[i].unicode();
        const char16_t ub = b[j].unicode();
        // Equal units outside the surrogates are equal characters, so a common prefix passes
        // without decoding. Surrogates must be decoded: U+1F600 begins with unit D83D, below FF01,
        // yet sorts after U+FF01.
        if (ua == ub && !QChar::isSurrogate(ua)) {
            ++i;
            ++j;
            continue;
        }
        const char32_t ca = next_code_point(a, &i);
        const char32_t cb = next_code_point(b, &j);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // One text is a prefix of the other here, and the shorter sorts first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void sort_by_code_points(QStringList* texts) {
    std::stable_sort(texts->begin(), texts->end(),
                     [](const QString& a, const QString& b) { return code_point_less(a, b); });
}

bool is_blank_char(char32_t c) {
    // QChar::isSpace does not count these four separators as white space.
    if (c >= 0x1c && c <= 0x1f) return true;
    return QChar::isSpace(c);
}

QString stored_text(std::string_view bytes) {
    QString out;
    stored_text_into(bytes, &out);
    return out;
}

void stored_text_into(std::string_view bytes, QString* text) {
    QString& out = *text;
    // No sequence gives more units than it has bytes (one to three bytes give one unit, four give
    // two), so this is room enough; the last resize cuts the text to what was written.
    out.resize(static_cast<qsizetype>(bytes.size()));
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const first = o;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = static_cast<char16_t>(c);
            p += 1;
        } else if (c >= 0xE0 && c < 0xF0) {  // lone surrogates too (ED A0..BF)
            *o++ = static_cast<char16_t>(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c < 0xE0) {
            *o++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            // A code point beyond the basic plane becomes a surrogate pair: F0 9F 98 80 gives
            // U+1F600, stored as D83D DE00.
            const char32_t u =
                ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
        }
    }
    out.resize(o - first);
}

void append_stored_bytes(std::string* out, QStringView text) {
    const size_t start = out->size();
    // Three bytes per unit is the upper bound, since a surrogate pair needs four for its two
    // units. The write pointer is taken only after this resize, which may move the buffer; bytes
    // already in the string stay in front.
    out->resize(start + 3 * static_cast<size_t>(text.size()));
    char* o = out->data() + start;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = *p;
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *o++ = static_cast<char>(0xC0 | (u >> 6));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            const char32_t cp = QChar::surrogateToUcs4(u, p[1]);
            // Steps over the low surrogate; the loop's own increment passes the high one.
            ++p;
            *o++ = static_cast<char>(0xF0 | (cp >> 18));
            *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {  // the basic plane, lone surrogates included
            *o++ = static_cast<char>(0xE0 | (u >> 12));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    out->resize(static_cast<size_t>(o - out->data()));
}

std::string stored_bytes(QStringView text) {
    std::string out;
    append_stored_bytes(&out, text);
    return out;
}

QString trimmed_text(const QString& text) {
    // Blank characters all lie in the basic plane, so code units suffice.
    qsizetype b = 0, e = text.size();
    while (b < e && is_blank_char(text[b].unicode())) ++b;
    while (e > b && is_blank_char(text[e - 1].unicode())) --e;
    // Returning the text itself shares its buffer, so a text without outer blanks costs no copy.
    // An all-blank text ends with b equal to e and gives an empty one.
    if (b == 0 && e == text.size()) return text;
    return text.mid(b, e - b);
}

bool is_control_or_bidi_char(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
    if (c == 0x2028 || c == 0x2029) return true;
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool has_control_or_bidi_char(QStringView text) {
    // All of them lie in the basic plane, so code units suffice.
    for (QChar c : text)
        if (is_control_or_bidi_char(c.unicode())) return true;
    return false;
}

}  // namespace heheng
