#include "common/number_text.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The blanks that may stand around a number: the white space that Python's
// float() strips (ASCII tab, LF, VT, FF, CR and space, and the Unicode spaces
// and line separators), but not the ASCII separators U+001C..U+001F.
bool is_number_blank(char32_t c) { return QChar::isSpace(c); }

// Code points of a text, so that digits outside the basic plane count too.
std::u32string code_points(const QString& text) {
    std::u32string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4()) out.push_back(c);
    return out;
}

std::u32string trimmed_points(const QString& text) {
    std::u32string cps = code_points(text);
    size_t b = 0, e = cps.size();
    while (b < e && is_number_blank(cps[b])) ++b;
    while (e > b && is_number_blank(cps[e - 1])) --e;
    return cps.substr(b, e - b);
}

bool equals_ignoring_case(const std::string& a, const char* lower) {
    std::string l(lower);
    if (a.size() != l.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != l[i]) return false;
    }
    return true;
}

// The value of an unsigned decimal literal that from_chars found out of the
// double range: infinity when it overflows, zero when it underflows. Only
// magnitudes from about 1e308 up overflow and only magnitudes below 1e-323
// underflow, so the sign of the decimal exponent of the first significant
// digit decides. The exponent is read saturating, so that
// "1e99999999999999999999" overflows rather than wrapping around.
double out_of_range_value(const char* first, const char* last) {
    const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
    const char* dot = std::find(first, e, '.');
    const char* lead_digit = std::find_if(first, e, [](char c) { return c >= '1' && c <= '9'; });
    if (lead_digit == e) return 0.0;
    long long lead = lead_digit < dot ? static_cast<long long>(dot - lead_digit) - 1
                                      : -static_cast<long long>(lead_digit - dot);
    long long exp10 = 0;
    if (e != last) {
        const char* p = e + 1;
        bool negative = false;
        if (p != last && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        for (; p != last; ++p)
            if (exp10 < 1000000000LL) exp10 = exp10 * 10 + (*p - '0');
        if (negative) exp10 = -exp10;
    }
    return lead + exp10 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Reads a validated ASCII decimal literal: [sign] digits [. digits] [e [sign] digits].
double parse_ascii_decimal(const std::string& s) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0.0;
    auto res = std::from_chars(first, last, value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) value = out_of_range_value(first, last);
    return negative ? -value : value;
}

// Validates the literal grammar: digits [ . digits ] [ e [sign] digits ],
// at least one digit in mantissa; underscores only between two digits when
// allowed. Produces the ASCII form without underscores.
bool literal_to_ascii(const std::u32string& cps, size_t start, bool any_script, bool underscores,
                      std::string* out) {
    auto digit_of = [&](char32_t c) -> int {
        if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
        if (!any_script) return -1;
        if (QChar::category(c) == QChar::Number_DecimalDigit) return QChar::digitValue(c);
        return -1;
    };
    size_t i = start;
    size_t n = cps.size();
    auto read_digits = [&](std::string* dst) -> bool {
        bool any = false;
        while (i < n) {
            int d = digit_of(cps[i]);
            if (d >= 0) {
                dst->push_back(static_cast<char>('0' + d));
                any = true;
                ++i;
            } else if (underscores && cps[i] == U'_' && any && i + 1 < n && digit_of(cps[i + 1]) >= 0) {
                ++i;
            } else {
                break;
            }
        }
        return any;
    };
    bool int_part = read_digits(out);
    bool frac_part = false;
    if (i < n && cps[i] == U'.') {
        out->push_back('.');
        ++i;
        frac_part = read_digits(out);
    }
    if (!int_part && !frac_part) return false;
    if (i < n && (cps[i] == U'e' || cps[i] == U'E')) {
        out->push_back('e');
        ++i;
        if (i < n && (cps[i] == U'+' || cps[i] == U'-')) {
            out->push_back(static_cast<char>(cps[i]));
            ++i;
        }
        if (!read_digits(out)) return false;
    }
    return i == n;
}

std::optional<double> read_number(const QString& text, bool any_script, bool underscores) {
    std::u32string cps = trimmed_points(text);
    if (cps.empty()) return std::nullopt;
    size_t i = 0;
    std::string ascii;
    if (cps[0] == U'+' || cps[0] == U'-') {
        ascii.push_back(static_cast<char>(cps[0]));
        i = 1;
    }
    // Words: nan, inf, infinity (ASCII letters only).
    std::string word;
    bool all_ascii_letters = i < cps.size();
    for (size_t k = i; k < cps.size(); ++k) {
        char32_t c = cps[k];
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')) word.push_back(static_cast<char>(c));
        else {
            all_ascii_letters = false;
            break;
        }
    }
    if (all_ascii_letters) {
        bool neg = !ascii.empty() && ascii[0] == '-';
        if (equals_ignoring_case(word, "nan")) return std::nan("");
        if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity"))
            return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return std::nullopt;
    }
    if (!literal_to_ascii(cps, i, any_script, underscores, &ascii)) return std::nullopt;
    return parse_ascii_decimal(ascii);
}

}  // namespace

std::optional<double> read_number_broad(const QString& text) { return read_number(text, true, true); }

std::optional<double> read_number_broad(const QString& text, QString* failure) {
    auto v = read_number(text, true, true);
    if (!v && failure) *failure = QStringLiteral("无法将文本 '%1' 读作数字").arg(text);
    return v;
}

std::optional<double> read_number_plain(const QString& text) { return read_number(text, false, false); }

bool is_strict_decimal(const QString& text) {
    std::u32string cps = code_points(text);
    auto is_digit = [](char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; };
    size_t i = 0, n = cps.size();
    size_t int_start = i;
    while (i < n && is_digit(cps[i])) ++i;
    if (i == int_start) return false;
    if (i == n) return true;
    if (cps[i] != U'.') return false;
    ++i;
    size_t frac_start = i;
    while (i < n && is_digit(cps[i])) ++i;
    return i > frac_start && i == n;
}

QString double_text(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = false;
    size_t pos = 0;
    if (sci[0] == '-') {
        negative = true;
        pos = 1;
    }
    size_t epos = sci.find('e');
    std::string mantissa = sci.substr(pos, epos - pos);
    int exp10 = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    std::string out = negative ? "-" : "";
    if (exp10 < -4 || exp10 >= 16) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
        out += ebuf;
    } else if (exp10 >= 0) {
        size_t int_len = static_cast<size_t>(exp10) + 1;
        if (digits.size() <= int_len) {
            out += digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    } else {
        out += "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString int_text(long long value) { return QString::number(value); }

namespace {

// The exact binary value of a finite double rounded to `decimals` places
// (halves to even), as fixed-point ASCII text. The buffer holds the longest
// case: a sign, 309 integer digits, the point and the decimals.
std::string fixed_ascii(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    std::vector<char> buf(static_cast<size_t>(decimals) + 320);
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    return std::string(buf.data(), res.ptr);
}

}  // namespace

QString fixed_text(double value, int decimals) {
    if (!std::isfinite(value)) return double_text(value);
    std::string text = fixed_ascii(value, decimals);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

double round_half_even(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    return parse_ascii_decimal(fixed_ascii(value, decimals));
}
