#include "common/table_sort.h"

#include <algorithm>
#include <cmath>

#include "common/code_points.h"
#include "common/number_text.h"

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

quint64 text_prefix(const QString& t) {
    quint64 p = 0;
    for (int i = 0; i < 4; ++i) p = (p << 16) | (i < t.size() ? code_point_order(t[i].unicode()) : 0);
    return p;
}

bool key_less(const SortKey& a, const SortKey& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == 0) return a.number < b.number;
    if (a.cls == 1) return false;
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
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
        std::stable_sort(pos.begin(), pos.end(), [&](size_t a, size_t b) { return key_less(keys[b], keys[a]); });
    else
        std::stable_sort(pos.begin(), pos.end(), [&](size_t a, size_t b) { return key_less(keys[a], keys[b]); });
    std::vector<int> out;
    out.reserve(order.size());
    for (size_t p : pos) out.push_back(order[p]);
    return out;
}
