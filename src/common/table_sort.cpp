#include "common/table_sort.h"

#include <algorithm>
#include <array>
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

// A row's place in the sort by stored bytes: its key, compared as an
// unsigned number (a number's value in that order, or a text's first eight
// bytes, big-endian), and its position in the present order.
struct Ranked {
    quint64 key;
    quint32 pos;
};

// A text's place: its first eight bytes as the key, the next eight as a
// second key and its size, so that texts equal in their first eight bytes
// are mostly told apart without reading them again.
struct RankedText {
    quint64 key;
    quint64 next;
    quint32 pos;
    quint32 size;
};

// The bits of a value in an order that compares as unsigned numbers do:
// negative values below positive ones, -0 equal to 0.
quint64 number_order(double value) {
    if (value == 0.0) value = 0.0;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr quint64 kSign = 1ull << 63;
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

// Eight bytes of a text from `from` on, big-endian, zeros past its end.
quint64 bytes_at(std::string_view t, size_t from) {
    quint64 p = 0;
    for (size_t i = from; i < from + 8; ++i)
        p = (p << 8) | (i < t.size() ? static_cast<unsigned char>(t[i]) : 0u);
    return p;
}

// A stable sort by key, a byte at a time from the lowest; a byte that all
// keys share costs no pass. Equal keys keep their order.
template <typename Item>
void radix_sort(std::vector<Item>* items) {
    const size_t n = items->size();
    if (n < 2) return;
    std::vector<std::array<size_t, 256>> counts(8);
    for (const Item& r : *items)
        for (int b = 0; b < 8; ++b) ++counts[static_cast<size_t>(b)][(r.key >> (8 * b)) & 0xFF];
    std::vector<Item> buffer(n);
    Item* from = items->data();
    Item* to = buffer.data();
    for (int b = 0; b < 8; ++b) {
        std::array<size_t, 256>& count = counts[static_cast<size_t>(b)];
        if (count[(from[0].key >> (8 * b)) & 0xFF] == n) continue;
        size_t sum = 0;
        for (size_t& c : count) {
            const size_t here = c;
            c = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) to[count[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items->data()) std::copy(from, from + n, items->data());
}

}  // namespace

std::vector<int> sort_rows_by_utf8(const std::vector<int>& order,
                                   const std::function<std::optional<std::string_view>(int)>& bytes_of,
                                   const std::function<void(std::string_view, QString*)>& decode,
                                   bool reverse) {
    // Numbers before not-a-number values before texts (the other way round
    // descending); numbers by value, texts by bytes, which is code-point
    // order. Each class is sorted on its own, equal keys in present order.
    const quint64 flip = reverse ? ~0ull : 0ull;
    std::vector<Ranked> numbers;
    std::vector<RankedText> texts;
    std::vector<quint32> nans;
    numbers.reserve(order.size());
    texts.reserve(order.size());
    QString text;  // reused: a text is decoded only when its bytes leave its reading open
    for (size_t i = 0; i < order.size(); ++i) {
        const quint32 pos = static_cast<quint32>(i);
        const std::optional<std::string_view> bytes = bytes_of(order[i]);
        if (!bytes) {
            nans.push_back(pos);  // "nan"
            continue;
        }
        std::optional<double> value;
        if (!read_number_broad_utf8(*bytes, &value)) {
            decode(*bytes, &text);
            value = read_number_broad(text);
        }
        if (!value)
            texts.push_back(RankedText{bytes_at(*bytes, 0) ^ flip, bytes_at(*bytes, 8), pos,
                                       static_cast<quint32>(bytes->size())});
        else if (std::isnan(*value))
            nans.push_back(pos);
        else
            numbers.push_back(Ranked{number_order(*value) ^ flip, pos});
    }
    radix_sort(&numbers);
    radix_sort(&texts);
    // Texts equal in their first eight bytes are told apart by the next
    // eight and their size, and only beyond sixteen bytes by all of them.
    auto text_less = [&](const RankedText& x, const RankedText& y) {
        if (x.next != y.next) return x.next < y.next;
        if (x.size <= 16 || y.size <= 16) return x.size < y.size;
        return *bytes_of(order[x.pos]) < *bytes_of(order[y.pos]);
    };
    for (size_t a = 0; a < texts.size();) {
        size_t b = a + 1;
        while (b < texts.size() && texts[b].key == texts[a].key) ++b;
        if (b - a > 1)
            std::sort(texts.begin() + static_cast<std::ptrdiff_t>(a),
                      texts.begin() + static_cast<std::ptrdiff_t>(b),
                      [&](const RankedText& x, const RankedText& y) {
                          if (reverse ? text_less(y, x) : text_less(x, y)) return true;
                          if (reverse ? text_less(x, y) : text_less(y, x)) return false;
                          return x.pos < y.pos;
                      });
        a = b;
    }
    std::vector<int> out;
    out.reserve(order.size());
    auto put = [&](const auto& ranked) {
        for (const auto& r : ranked) out.push_back(order[r.pos]);
    };
    if (reverse)
        put(texts);
    else
        put(numbers);
    for (quint32 pos : nans) out.push_back(order[pos]);
    if (reverse)
        put(numbers);
    else
        put(texts);
    return out;
}

}  // namespace heheng
