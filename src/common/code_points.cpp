#include "common/code_points.h"

#include <algorithm>

namespace heheng {

int compare_code_points(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t ua = a[i].unicode();
        const char16_t ub = b[j].unicode();
        if (ua == ub && !QChar::isSurrogate(ua)) {
            ++i;
            ++j;
            continue;
        }
        const char32_t ca = next_code_point(a, &i);
        const char32_t cb = next_code_point(b, &j);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void sort_by_code_points(QStringList* texts) {
    std::stable_sort(texts->begin(), texts->end(),
                     [](const QString& a, const QString& b) { return code_point_less(a, b); });
}

bool is_blank_char(char32_t c) {
    if (c >= 0x1c && c <= 0x1f) return true;
    return QChar::isSpace(c);
}

QString trimmed_text(const QString& text) {
    // Blank characters all lie in the basic plane, so code units suffice.
    qsizetype b = 0, e = text.size();
    while (b < e && is_blank_char(text[b].unicode())) ++b;
    while (e > b && is_blank_char(text[e - 1].unicode())) --e;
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
