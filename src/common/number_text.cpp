#include "common/number_text.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "common/code_points.h"

namespace heheng {

namespace {

// The blanks that may stand around a number: ASCII tab, LF, VT, FF, CR and
// space, and the Unicode spaces and line separators, but not the ASCII
// separators U+001C..U+001F.
bool is_number_blank(char32_t c) {
    return QChar::isSpace(c);
}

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
    if (res.ec == std::errc::result_out_of_range) value = out_of_range_decimal(first, last);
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

// Fast answers for the common cases: a plain ASCII decimal reads straight
// through from_chars, and a text that cannot start a number is refused
// without decoding. Anything else goes the full way.
enum class Quick { Value, NotANumber, Unsure };

// The quick reading of code units (QChar or the bytes of a UTF-8 text). A
// start beyond ASCII is looked at as its first UTF-16 unit; in bytes, for the
// broad reading, the character of two or three bytes that they start with
// (four bytes stand for a surrogate pair and leave the reading unsure, as a
// surrogate unit does).
template <typename Unit>
char16_t unit_value(Unit c) {
    if constexpr (std::is_same_v<Unit, QChar>)
        return c.unicode();
    else
        return static_cast<unsigned char>(c);
}

template <typename Unit>
Quick quick_read_units(const Unit* p, const Unit* end, bool any_script, double* out) {
    const bool empty = p == end;
    auto ascii_space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (p < end && ascii_space(unit_value(*p))) ++p;
    while (end > p && ascii_space(unit_value(*(end - 1)))) --end;
    if (p == end) return empty ? Quick::NotANumber : Quick::Unsure;
    const char16_t first = unit_value(*p);
    const bool may_start = (first >= u'0' && first <= u'9') || first == u'+' || first == u'-' ||
                           first == u'.' || first == u'i' || first == u'I' || first == u'n' || first == u'N';
    if (!may_start) {
        if (first < 0x80) return Quick::NotANumber;
        char16_t lead = first;
        if constexpr (!std::is_same_v<Unit, QChar>) {
            // The plain reading leaves such bytes to the reading of the text.
            if (!any_script) return Quick::Unsure;
            const auto* b = reinterpret_cast<const unsigned char*>(p);
            const int length = utf8_sequence_length(b, reinterpret_cast<const unsigned char*>(end));
            if (length == 2)
                lead = static_cast<char16_t>((b[0] & 0x1F) << 6 | (b[1] & 0x3F));
            else if (length == 3)
                lead = static_cast<char16_t>((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
            else
                return Quick::Unsure;
        }
        // A non-ASCII start can be a blank or (when allowed) a digit of another script.
        if (QChar::isSpace(lead) || QChar::isSurrogate(lead)) return Quick::Unsure;
        if (any_script && QChar::category(char32_t(lead)) == QChar::Number_DecimalDigit) return Quick::Unsure;
        return Quick::NotANumber;
    }
    char buf[64];
    const auto n = end - p;
    if (n >= static_cast<decltype(n)>(sizeof buf)) return Quick::Unsure;
    for (decltype(end - p) k = 0; k < n; ++k) {
        const char16_t c = unit_value(p[k]);
        const bool ok =
            (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
        if (!ok) return Quick::Unsure;
        buf[k] = static_cast<char>(c);
    }
    const char* b = buf;
    const char* e = buf + n;
    bool negative = false;
    if (*b == '+' || *b == '-') {
        negative = *b == '-';
        ++b;
    }
    if (b == e || !((*b >= '0' && *b <= '9') || *b == '.')) return Quick::Unsure;
    double v = 0.0;
    auto res = std::from_chars(b, e, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != e) return Quick::Unsure;
    *out = negative ? -v : v;
    return Quick::Value;
}

Quick quick_read(const QString& text, bool any_script, double* out) {
    return quick_read_units(text.constData(), text.constData() + text.size(), any_script, out);
}

std::optional<double> read_number(const QString& text, bool any_script, bool underscores) {
    double quick = 0.0;
    switch (quick_read(text, any_script, &quick)) {
        case Quick::Value:
            return quick;
        case Quick::NotANumber:
            return std::nullopt;
        case Quick::Unsure:
            break;
    }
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
        if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))
            word.push_back(static_cast<char>(c));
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

// The quick reading of UTF-8 bytes: true with the reading in *value when
// it is decided without decoding.
bool read_number_quick(std::string_view utf8, bool any_script, std::optional<double>* value) {
    double quick = 0.0;
    switch (quick_read_units(utf8.data(), utf8.data() + utf8.size(), any_script, &quick)) {
        case Quick::Value:
            *value = quick;
            return true;
        case Quick::NotANumber:
            *value = std::nullopt;
            return true;
        case Quick::Unsure:
            break;
    }
    return false;
}

}  // namespace

// Only magnitudes from about 1e308 up overflow and only magnitudes below
// 1e-323 underflow, so the sign of the decimal exponent of the first
// significant digit decides. The exponent is read saturating, so that
// "1e99999999999999999999" overflows rather than wrapping around.
double out_of_range_decimal(const char* first, const char* last) {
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

std::optional<double> read_number_broad(const QString& text) {
    return read_number(text, true, true);
}

std::optional<double> read_number_broad(const QString& text, QString* failure) {
    auto v = read_number(text, true, true);
    if (!v && failure) *failure = QStringLiteral("无法将文本 '%1' 读作数字").arg(text);
    return v;
}

std::optional<double> read_number_plain(const QString& text) {
    return read_number(text, false, false);
}

bool read_number_plain_ascii(std::string_view utf8, std::optional<double>* value) {
    return read_number_quick(utf8, false, value);
}

bool read_number_broad_utf8(std::string_view utf8, std::optional<double>* value) {
    return read_number_quick(utf8, true, value);
}

QString plain_digit_text(const QString& text) {
    constexpr char16_t kFullWidthPoint = u'\uFF0E';
    constexpr char16_t kFullWidthZero = u'\uFF10';
    constexpr char16_t kFullWidthNine = u'\uFF19';
    QString plain = text;
    bool changed = false;
    for (QChar& c : plain) {
        const char16_t u = c.unicode();
        if (u == kFullWidthPoint) {
            c = QLatin1Char('.');
            changed = true;
        } else if (u >= kFullWidthZero && u <= kFullWidthNine) {
            c = QLatin1Char(static_cast<char>('0' + (u - kFullWidthZero)));
            changed = true;
        }
    }
    if (!changed || !read_number_plain(plain)) return text;
    return plain;
}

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

void append_double_text(std::string* out, double value) {
    if (std::isnan(value)) {
        *out += "nan";
        return;
    }
    if (std::isinf(value)) {
        *out += value < 0 ? "-inf" : "inf";
        return;
    }
    // Shortest round-trip digits in scientific form: [-]d[.ddd]e±XX.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    if (*p == '-') {
        out->push_back('-');
        ++p;
    }
    char digits[32];
    size_t nd = 0;
    while (p < res.ptr && *p != 'e') {
        if (*p != '.') digits[nd++] = *p;
        ++p;
    }
    int exp10 = 0;
    if (p < res.ptr) {
        ++p;
        bool neg = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        std::from_chars(p, res.ptr, exp10);
        if (neg) exp10 = -exp10;
    }
    if (exp10 < -4 || exp10 >= 16) {
        out->push_back(digits[0]);
        if (nd > 1) {
            out->push_back('.');
            out->append(digits + 1, nd - 1);
        }
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', exp10 < 0 ? -exp10 : exp10);
        *out += ebuf;
    } else if (exp10 >= 0) {
        const size_t int_len = static_cast<size_t>(exp10) + 1;
        if (nd <= int_len) {
            out->append(digits, nd);
            out->append(int_len - nd, '0');
            *out += ".0";
        } else {
            out->append(digits, int_len);
            out->push_back('.');
            out->append(digits + int_len, nd - int_len);
        }
    } else {
        *out += "0.";
        out->append(static_cast<size_t>(-exp10 - 1), '0');
        out->append(digits, nd);
    }
}

QString double_text(double value) {
    std::string out;
    append_double_text(&out, value);
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString int_text(long long value) {
    return QString::number(value);
}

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

namespace {

// The powers of ten that are exact doubles (up to 1e22); the quick rounding
// uses those up to 1e15.
constexpr int kQuickDecimals = 15;
constexpr double kPowersOfTen[kQuickDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// round_half_even decided without writing the digits, for a finite value
// whose scaled magnitude is not a half. The scaled magnitude s = |value| *
// 10^decimals is the exact product rounded to nearest; rounding never moves
// a value across a double, and below 2^50 every half k + 0.5 is a double, so
// s lies on the same side of each half as the exact product, or on it. The
// distance (s - floor(s)) - 0.5 keeps that side (the first difference is
// exact, the second is rounded the same monotone way). When it is not 0, the
// nearer integer neighbour n is the exact product rounded, and n /
// 10^decimals (both exact doubles, the division correctly rounded) is the
// double nearest to it, as reading its digits gives. A half, a large value
// or many decimals are left to the exact digits (false).
bool quick_round_half_even(double value, int decimals, double* rounded) {
    if (decimals < 0 || decimals > kQuickDecimals) return false;
    const double scale = kPowersOfTen[decimals];
    const double scaled = std::fabs(value) * scale;
    if (!(scaled < 0x1p50)) return false;
    const double whole = std::floor(scaled);
    const double from_half = (scaled - whole) - 0.5;
    if (from_half == 0.0) return false;
    const double nearest = from_half < 0 ? whole : whole + 1.0;
    *rounded = std::copysign(nearest / scale, value);
    return true;
}

}  // namespace

double round_half_even(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    double rounded = 0.0;
    if (quick_round_half_even(value, decimals, &rounded)) return rounded;
    return parse_ascii_decimal(fixed_ascii(value, decimals));
}

}  // namespace heheng
