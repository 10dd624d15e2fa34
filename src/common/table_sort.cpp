#include "common/table_sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/code_points.h"
#include "common/number_text.h"

namespace heheng {

namespace {

// Maps a UTF-16 code unit so that comparing mapped units orders texts by code points.
inline quint64 code_point_order(char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return static_cast<quint64>(c) + 0x2000;
    if (c >= 0xE000) return static_cast<quint64>(c) - 0x800;
    return c;
}

struct SortKey {
    int cls;  // 0 number, 1 not-a-number, 2 text
    double number;
    quint64 prefix;  // the first four code units in code-point order, for a quick compare
    QString text;
};

// The first four units in code-point order. A lone surrogate among them has
// no place in that order (its code point lies between U+D7FF and U+E000, whose
// units are taken), so such a text is marked to be compared in full.
constexpr quint64 kComparedInFull = ~0ull;

quint64 text_prefix(const QString& t) {
    quint64 p = 0;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < 4; ++i) {
        quint64 unit = 0;
        if (i < n) {
            const char16_t c = t[i].unicode();
            const bool paired =
                (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(t[i + 1].unicode())) ||
                (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(t[i - 1].unicode()));
            if (QChar::isSurrogate(c) && !paired) return kComparedInFull;
            unit = code_point_order(c);
        }
        p = (p << 16) | unit;
    }
    return p;
}

bool key_less(const SortKey& a, const SortKey& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == 0) return a.number < b.number;
    if (a.cls == 1) return false;
    if (a.prefix != b.prefix && a.prefix != kComparedInFull && b.prefix != kComparedInFull)
        return a.prefix < b.prefix;
    return compare_code_points(a.text, b.text) < 0;
}

}  // namespace

std::vector<int> sort_rows_by_text(const std::vector<int>& order, const std::function<QString(int)>& text_of,
                                   bool reverse) {
    std::vector<SortKey> keys;
    keys.reserve(order.size());
    for (int row : order) {
        QString t = text_of(row);
        auto v = read_number_broad(t);
        if (v) {
            keys.push_back(SortKey{std::isnan(*v) ? 1 : 0, *v, 0, QString()});
        } else {
            const quint64 prefix = text_prefix(t);
            keys.push_back(SortKey{2, 0.0, prefix, std::move(t)});
        }
    }
    std::vector<size_t> pos(order.size());
    for (size_t i = 0; i < pos.size(); ++i) pos[i] = i;
    if (reverse)
        std::stable_sort(pos.begin(), pos.end(),
                         [&](size_t a, size_t b) { return key_less(keys[b], keys[a]); });
    else
        std::stable_sort(pos.begin(), pos.end(),
                         [&](size_t a, size_t b) { return key_less(keys[a], keys[b]); });
    std::vector<int> out;
    out.reserve(order.size());
    for (size_t p : pos) out.push_back(order[p]);
    return out;
}

namespace {

struct Utf8Key {
    int cls;  // 0 number, 1 not-a-number, 2 text
    double number;
    quint64 prefix;  // the first eight bytes, big-endian, for a quick compare
    std::string_view text;
};

bool utf8_key_less(const Utf8Key& a, const Utf8Key& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == 0) return a.number < b.number;
    if (a.cls == 1) return false;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return a.text < b.text;
}

quint64 byte_prefix(std::string_view t) {
    quint64 p = 0;
    for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
    return p;
}

}  // namespace

std::vector<int> sort_rows_by_utf8(const std::vector<int>& order,
                                   const std::function<std::optional<std::string_view>(int)>& bytes_of,
                                   const std::function<void(std::string_view, QString*)>& decode,
                                   bool reverse) {
    std::vector<Utf8Key> keys;
    keys.reserve(order.size());
    QString text;  // reused: no text is allocated per row
    for (int row : order) {
        const std::optional<std::string_view> bytes = bytes_of(row);
        if (!bytes) {
            keys.push_back(Utf8Key{1, 0.0, 0, {}});  // "nan"
            continue;
        }
        decode(*bytes, &text);
        auto v = read_number_broad(text);
        if (v)
            keys.push_back(Utf8Key{std::isnan(*v) ? 1 : 0, *v, 0, {}});
        else
            keys.push_back(Utf8Key{2, 0.0, byte_prefix(*bytes), *bytes});
    }
    std::vector<size_t> pos(order.size());
    for (size_t i = 0; i < pos.size(); ++i) pos[i] = i;
    if (reverse)
        std::stable_sort(pos.begin(), pos.end(),
                         [&](size_t a, size_t b) { return utf8_key_less(keys[b], keys[a]); });
    else
        std::stable_sort(pos.begin(), pos.end(),
                         [&](size_t a, size_t b) { return utf8_key_less(keys[a], keys[b]); });
    std::vector<int> out;
    out.reserve(order.size());
    for (size_t p : pos) out.push_back(order[p]);
    return out;
}

}  // namespace heheng
