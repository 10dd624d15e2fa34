#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace heheng {

// Reading text as a number, the broad rule of the ingredient table: blanks
// around it, a sign, a decimal point, an exponent, underscores between
// digits, decimal digits of any script, and "nan", "inf", "infinity" in any
// letter case. Anything else does not read.
std::optional<double> read_number_broad(const QString& text);

// Like read_number_broad, but when the text does not read it also gives the
// description of the failure that the plausibility messages show.
std::optional<double> read_number_broad(const QString& text, QString* failure);

// The plain decimal reading of the nutrient calculation: blanks around, an
// optional sign, digits with an optional decimal point and an optional
// exponent; also "nan"/"inf"/"infinity". Callers that need a finite value
// check std::isfinite themselves.
std::optional<double> read_number_plain(const QString& text);

// read_number_plain of the text whose UTF-8 bytes these are, decided from
// the bytes when they need no decoding (plain ASCII numbers, and texts that
// plainly are none): true with the reading in *value. False when the text
// must be decoded and read by read_number_plain.
bool read_number_plain_ascii(std::string_view utf8, std::optional<double>* value);
// The same for read_number_broad: false when the text must be decoded and
// read by read_number_broad.
bool read_number_broad_utf8(std::string_view utf8, std::optional<double>* value);

// The text with its full-width digits (U+FF10..U+FF19) and full-width points
// (U+FF0E) as ASCII digits and points, when it then reads by the plain rule
// (read_number_plain): "３．２" gives "3.2". Chinese input methods type these
// easily, and the calculation reads plain decimals only. Any other text is
// given back as it is.
QString plain_digit_text(const QString& text);

// The value of an unsigned decimal literal (digits, a point, an exponent)
// that std::from_chars finds out of the double range: infinity when its
// magnitude is too large, 0 when it is too small (whichever way it is
// written: 1e-400 and 0.000…1 alike).
double out_of_range_decimal(const char* first, const char* last);

// The strict decimal form of the modify dialog: one or more decimal digits
// (of any script), optionally a point and one or more digits. No sign, no
// exponent, no blanks.
bool is_strict_decimal(const QString& text);

// Shortest text that reads back as the same double, with at least one
// decimal; exponent form below 1e-4 and from 1e16 ("100.0", "1e-05",
// "1e+16", "inf", "nan").
QString double_text(double value);

// Appends the double_text of a value to an ASCII buffer.
void append_double_text(std::string* out, double value);

// An integer without decimals.
QString int_text(long long value);

// The exact binary value of x rounded to `decimals` places (0 or more),
// halves to the even neighbour, as fixed-point text ("0.3" for 0.35, "2" for
// 2.5). Infinity and not-a-number give double_text.
QString fixed_text(double value, int decimals);

// The double nearest to x rounded to `decimals` places, halves to even on
// the exact binary value.
double round_half_even(double value, int decimals);

}  // namespace heheng
