#pragma once

#include <QString>

namespace heheng {

// A number that keeps its kind: an integer is written without decimals, a
// double always with a decimal point or an exponent. Values that reach a
// file or a screen carry their kind with them.
struct Number {
    enum class Kind { Integer, Double };
    Kind kind = Kind::Integer;
    long long integer = 0;
    double real = 0.0;

    static Number of_int(long long v) { return Number{Kind::Integer, v, 0.0}; }
    static Number of_double(double v) { return Number{Kind::Double, 0, v}; }

    bool is_int() const { return kind == Kind::Integer; }
    double value() const { return is_int() ? static_cast<double>(integer) : real; }

    friend bool operator==(const Number& a, const Number& b) {
        return a.kind == b.kind && (a.is_int() ? a.integer == b.integer : a.real == b.real);
    }
    friend bool operator!=(const Number& a, const Number& b) { return !(a == b); }
};

// Sum in the way the program adds label values: integer + integer stays an
// integer (held at the ends of the integer range, never wrapping around),
// anything with a double becomes a double.
Number add_numbers(const Number& a, const Number& b);

// The text of a number: an integer without decimals, a double by double_text.
QString number_text(const Number& n);

}  // namespace heheng
