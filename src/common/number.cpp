#include "common/number.h"

#include <limits>

#include "common/number_text.h"

namespace heheng {

namespace {

// a + b, held at the ends of the integer range instead of wrapping around:
// a label value that saturated on its line (a vast amount) must not turn
// into a small or negative total when a second such line is added.
long long saturating_add(long long a, long long b) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    if (b > 0 && a > kMax - b) return kMax;
    if (b < 0 && a < kMin - b) return kMin;
    return a + b;
}

}  // namespace

Number add_numbers(const Number& a, const Number& b) {
    if (a.is_int() && b.is_int()) return Number::of_int(saturating_add(a.integer, b.integer));
    return Number::of_double(a.value() + b.value());
}

QString number_text(const Number& n) {
    return n.is_int() ? int_text(n.integer) : double_text(n.real);
}

}  // namespace heheng
