#include "common/number.h"

#include "common/number_text.h"

Number add_numbers(const Number& a, const Number& b) {
    if (a.is_int() && b.is_int()) return Number::of_int(a.integer + b.integer);
    return Number::of_double(a.value() + b.value());
}

QString number_text(const Number& n) { return n.is_int() ? int_text(n.integer) : double_text(n.real); }
