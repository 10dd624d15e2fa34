/*
 * Pins down number reading, number formatting and decimal rounding with tables of inputs and
 * expected results. The readers go through expect_reads twice: once from text, and once from bytes
 * with a fall back to text when the byte reader does not decide, so both routes must agree on the
 * same table. The rounding tests share kRoundCases, where one text serves as the expected output
 * of fixed_text and, read back by read_number_plain, as the expected double of round_half_even.
 * The last test drops the tables and holds round_half_even against fixed_text on pseudo-random
 * values, so an error common to both would only show in the tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "common/code_points.h"
#include "common/number_text.h"

using namespace heheng;

// Expected values below were checked against Python 3.11: float() for the
// readers, repr() for double_text and format(x, ".Nf") / round() for the
// rounding functions.

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// An empty optional, which in the tables means that the reader has to refuse the text. It differs
// from kNan, where the text does read and gives not-a-number.
const std::optional<double> kRefused;

struct ReadCase {
    const char* text;  // UTF-8
    std::optional<double> expected;
};

// Equal as doubles, with the sign of zero and not-a-number telling.
bool same_double(double a, double b) {
    // Not-a-number is unequal even to itself, so it has to be settled before the == below. Its
    // sign is left out, which lets "-nan" match kNan.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 holds, so only signbit tells the result of "-0" from that of "0".
    return a == b && std::signbit(a) == std::signbit(b);
}

// Takes a plain function pointer, so a reader with another signature needs a wrapper. The trace
// adds the reader's name and the text to a failure, because the line reported here is the same for
// all cases.
void expect_reads(const char* reader, std::optional<double> (*read)(const QString&), const ReadCase& c) {
    std::optional<double> got = read(QString::fromUtf8(c.text));
    SCOPED_TRACE(std::string(reader) + "(\"" + c.text + "\")");
    // Has to be an ASSERT: when just one side holds a value, going on would dereference an empty
    // optional. It returns from this helper only, so the caller's loop carries on with the next
    // case.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << (got ? std::to_string(*got) : "refused");
    if (got) {
        EXPECT_TRUE(same_double(*got, *c.expected)) << *got << " != " << *c.expected;
    }
}

// read_number_broad is also called with a second argument for the failure text, while expect_reads
// wants a function of exactly one parameter; this gives it that shape.
std::optional<double> broad(const QString& t) {
    return read_number_broad(t);
}

}  // namespace

TEST(ReadNumberBroad, ReadsLikePythonFloat) {
    // "\x1c" and "1" are separate literals because a hex escape takes in all hex digits that
    // follow, so "\x1c1" would be a single escape. Near the bottom of the range the smallest
    // double is about 4.94e-324 and half of it about 2.47e-324: 3e-324 lies above the half and
    // reads as 5e-324, 2e-324 lies below and reads as zero. Digits and exponent count together: 1
    // followed by 23 zeros with e-420 is 1e-397, hence zero, while 27 decimals with e330 give
    // 1e303.
    const ReadCase cases[] = {
        // blanks around, sign
        {" 12 ", 12.0},
        {"\t-3.5\n", -3.5},
        {"\v\f\r12\r\n", 12.0},
        {"+7", 7.0},
        {"-0", -0.0},
        {"00012", 12.0},
        {"\u30001\u3000", 1.0},  // ideographic space
        {"\u00a01\u2028", 1.0},  // no-break space, line separator
        {"\u00851", 1.0},
        {"\x1c"
         "1",
         kRefused},  // ASCII separators are not blanks for float()
        {"1\x1f", kRefused},
        {"\u200b1", kRefused},  // zero-width space is not a blank
        {"1\ufeff", kRefused},  // (a leading BOM would be dropped by fromUtf8)
        {"1 2", kRefused},
        {"- 1", kRefused},
        {"+-1", kRefused},
        // decimal point
        {"1.", 1.0},
        {".5", 0.5},
        {".", kRefused},
        {"-.", kRefused},
        {"1.2.3", kRefused},
        {"1,5", kRefused},
        // exponent
        {"1e3", 1000.0},
        {"2.5E-2", 0.025},
        {"1.e5", 100000.0},
        {"1E+2", 100.0},
        {"1e", kRefused},
        {"1e+", kRefused},
        {".e5", kRefused},
        {"e5", kRefused},
        {"1e+-5", kRefused},
        {"1e5.0", kRefused},
        // underscores between digits only
        {"1_000", 1000.0},
        {"1_2.3_4e1_0", 123400000000.0},
        {"1e1_0", 10000000000.0},
        {"_1", kRefused},
        {"1_", kRefused},
        {"1__0", kRefused},
        {"1_.5", kRefused},
        {"1._5", kRefused},
        {"1_e5", kRefused},
        {"1e_5", kRefused},
        {"-_1", kRefused},
        // decimal digits of any script
        {"１２.５", 12.5},  // full width
        {"٣.١٤", 3.14},     // Arabic-Indic
        {"۱۲", 12.0},       // extended Arabic-Indic
        {"१२३", 123.0},     // Devanagari
        {"𝟏𝟐", 12.0},       // mathematical bold, outside the basic plane
        {"１e５", 100000.0},
        {"１_０", 10.0},
        {"一二", kRefused},  // Chinese numerals are not decimal digits
        {"²", kRefused},     // superscript two is a digit but not a decimal digit
        {"Ⅻ", kRefused},
        // words, any letter case, with a sign
        {"nan", kNan},
        {"NaN", kNan},
        {"-nan", kNan},
        {"+NAN", kNan},
        {"inf", kInf},
        {"+inf", kInf},
        {"INF", kInf},
        {" -Infinity ", -kInf},
        {"iNfInItY", kInf},
        {"infinit", kRefused},
        {"infinityy", kRefused},
        {"infnity", kRefused},
        {"nana", kRefused},
        {"in f", kRefused},
        {"ｉｎｆ", kRefused},  // full-width letters are not the word
        // other refusals
        {"", kRefused},
        {"   ", kRefused},
        {"0x10", kRefused},
        {"abc", kRefused},
        {"12abc", kRefused},
        {"1/2", kRefused},
        // range: overflow to infinity, underflow to zero, subnormals exact
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e99999999999999999999", kInf},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.7976931348623158e308", 1.7976931348623157e308},
        {"1.7976931348623159e308", kInf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.1e-400", 0.0},
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
        {"100000000000000000000000e-420", 0.0},
        {"0.000000000000000000000000001e330", 1e303},
        {"5e-324", 5e-324},
        {"3e-324", 5e-324},
        {"2e-324", 0.0},
        {"4.9406564584124654e-324", 5e-324},
        {"1e-310", 1e-310},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"2.225073858507201e-308", 2.225073858507201e-308},
    };
    for (const ReadCase& c : cases) expect_reads("read_number_broad", broad, c);
    // From the stored bytes: decided there when the bytes suffice, else read as text.
    auto from_bytes = [](const QString& text) {
        const std::string bytes = stored_bytes(text);
        std::optional<double> v;
        // The returned flag says whether the bytes were enough, not whether a number was read. A
        // decided refusal returns true with v empty, as for "", and must not go on to the text
        // reading.
        if (read_number_broad_utf8(bytes, &v)) return v;
        return read_number_broad(text);
    };
    // The unary plus turns the lambda, which captures nothing, into the function pointer that
    // expect_reads takes.
    for (const ReadCase& c : cases) expect_reads("read_number_broad_utf8", +from_bytes, c);
    std::optional<double> v = 1.0;
    // Mostly bytes outside ASCII that may be a blank or a digit of another script, which these
    // bytes alone do not settle. "\xED\xB0\x80" encodes a lone surrogate, which is not valid
    // UTF-8. The last three are pure ASCII and are left to the text reading all the same.
    for (const char* undecided :
         {"\u3000"
          "1",
          "\u00a01", "１２", "\u0663", "\xF0\x9D\x9F\x8E", "\xED\xB0\x80", " ", "nan", "1_0"})
        EXPECT_FALSE(read_number_broad_utf8(undecided, &v)) << undecided;
    // Decided covers refusals too: "小麦粉" and "x1" can be no number whatever the rest holds, so no
    // second reading is needed. Bytes outside ASCII therefore do not by themselves force the fall
    // back.
    for (const char* decided : {"小麦粉", "é1", "x1", "", "12.5", " -3 "})
        EXPECT_TRUE(read_number_broad_utf8(decided, &v)) << decided;
}

TEST(ReadNumberBroad, LongDigitStringsOverflowAndUnderflow) {
    // 400 nines come to nearly 1e400, far above the largest double of about 1.8e308, without an
    // exponent in the text.
    EXPECT_EQ(read_number_broad(QString(400, QLatin1Char('9'))), kInf);
    // Comes to 1e-401, far below the smallest subnormal, so the digits have to run out to zero
    // rather than be refused.
    const QString tiny = QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    const std::optional<double> v = read_number_broad(tiny);
    ASSERT_TRUE(v);
    EXPECT_TRUE(same_double(*v, 0.0));
}

TEST(ReadNumberBroad, FailureDescriptionNamesTheText) {
    QString failure;
    EXPECT_FALSE(read_number_broad(QStringLiteral("abc"), &failure));
    EXPECT_EQ(failure, QStringLiteral("无法将文本 'abc' 读作数字"));
    // A marker text, so that a successful reading that writes to or clears the description shows
    // up below.
    failure = QStringLiteral("unchanged");
    EXPECT_EQ(read_number_broad(QStringLiteral(" 1_0 "), &failure), 10.0);
    EXPECT_EQ(failure, QStringLiteral("unchanged"));
}

// The narrower reader: underscores and digits of other scripts are refused, though broad accepts
// them. The limit to ASCII concerns the number itself, since an ideographic or no-break space
// around it is still dropped.
TEST(ReadNumberPlain, ReadsAsciiDecimalsOnly) {
    const ReadCase cases[] = {
        {"12", 12.0},
        {" 12.5 ", 12.5},
        {"\t-3\n", -3.0},
        {"+7", 7.0},
        {"1.", 1.0},
        {".5", 0.5},
        {".", kRefused},
        {"1e3", 1000.0},
        {"2.5E-2", 0.025},
        {"1e", kRefused},
        {"1e400", kInf},
        {"1e-400", 0.0},
        {"5e-324", 5e-324},
        {"nan", kNan},
        {"-inf", -kInf},
        {"Infinity", kInf},
        {"1_000", kRefused},
        {"１２", kRefused},
        {"٣", kRefused},
        {"", kRefused},
        {" ", kRefused},
        {"abc", kRefused},
        {"0x10", kRefused},
        {"1 000", kRefused},
        {"\u3000"
         "12",
         12.0},
        {"12\u00A0", 12.0},
        {"x\u3000", kRefused},
        {"1\u3000"
         "2",
         kRefused},
    };
    for (const ReadCase& c : cases) expect_reads("read_number_plain", read_number_plain, c);
    // From the UTF-8 bytes: decided there when the bytes suffice, else read as text.
    auto from_bytes = [](const QString& text) {
        // Kept in a named variable because the string_view below only points at its bytes, which
        // have to live until the call is over.
        const QByteArray utf8 = text.toUtf8();
        std::optional<double> v;
        if (read_number_plain_ascii(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), &v))
            return v;
        return read_number_plain(text);
    };
    for (const ReadCase& c : cases) expect_reads("read_number_plain_ascii", +from_bytes, c);
    std::optional<double> v = 1.0;
    // "1e400" is ordinary ASCII but out of range; the byte reader leaves it open and the text
    // reading then gives infinity, as the table expects.
    for (const char* undecided : {"nan", "-inf", "1e400",
                                  "\u3000"
                                  "12",
                                  "１２", " "})
        EXPECT_FALSE(read_number_plain_ascii(undecided, &v)) << undecided;
    for (const char* decided : {"12.5", " 7 ", "abc", "x\u3000", ""})
        EXPECT_TRUE(read_number_plain_ascii(decided, &v)) << decided;
}

TEST(PlainDigitText, FullWidthDigitsAndPointBecomeAsciiWhenTheTextThenReads) {
    // The change is all or nothing. "３.２ｇ" would become "3.2ｇ", which still does not read, so even
    // its digits stay full-width. "１_０" stays for the same reason, as the plain reading refuses
    // underscores.
    const std::pair<const char*, const char*> cases[] =
        {
            {"３.２", "3.2"},         {"３．２", "3.2"},
            {"１２", "12"},           {" ３ ", " 3 "},  // blanks stay; the plain reading allows them
            {"-１e２", "-1e2"},       {"．５", ".5"},
            {"12.5", "12.5"},         {"", ""},
            {"abc", "abc"},           {"１abc", "１abc"},  // does not read either way: kept as it is
            {"３.２ｇ", "３.２ｇ"},   {"１_０", "１_０"},
            {"\u0663", "\u0663"},                            // Arabic-Indic digits are not full-width
            {"\u0663３", "\u0663３"}, {"１。２", "１。２"},  // the ideographic full stop is no decimal point
        };
    for (const auto& [text, plain] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(plain_digit_text(QString::fromUtf8(text)), QString::fromUtf8(plain));
    }
}

// Stricter than both readers in form, since sign, exponent, blanks and a point without digits on
// either side are refused. It is as wide as the broad one in digits, and "12.５" shows that scripts
// may be mixed.
TEST(IsStrictDecimal, DigitsWithOptionalFraction) {
    const struct {
        const char* text;
        bool strict;
    } cases[] = {
        {"12", true},     {"12.5", true}, {"0", true},    {"007", true}, {"１２", true}, {"١٢.٥", true},
        {"12.５", true},  {"𝟏𝟐", true},   {"-5", false},  {"+5", false}, {"1e3", false}, {".5", false},
        {"5.", false},    {" 5", false},  {"5 ", false},  {"", false},   {".", false},   {"1.2.3", false},
        {"1_000", false}, {"nan", false}, {"inf", false}, {"一", false}, {"²", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_strict_decimal(QString::fromUtf8(c.text)), c.strict) << c.text;
}

// The text is the shortest one that reads back as the same double, with ".0" added to whole
// numbers. The exponent form starts below 0.0001 and from 1e16 on, with at least two exponent
// digits: 0.0001 stays as it is, 1e-05 does not, and 9999999999999998.0 is still written out.
// 9007199254740993 is 2^53 + 1, which no double holds, so the literal is already ...992 before it
// is formatted.
TEST(DoubleText, EqualsPythonRepr) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {100.0, "100.0"},
        {301.5, "301.5"},
        {0.35, "0.35"},
        {1e-05, "1e-05"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1.2345e-05, "1.2345e-05"},
        {-2.5e-07, "-2.5e-07"},
        {1e+16, "1e+16"},
        {-1e16, "-1e+16"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.8, "1234567890123456.8"},
        {1.5e+16, "1.5e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {0.1 + 0.2, "0.30000000000000004"},
        {776.9000000000001, "776.9000000000001"},
        {1.0 / 3.0, "0.3333333333333333"},
        {2.0 / 3.0, "0.6666666666666666"},
        {0.1, "0.1"},
        {12.5, "12.5"},
        {-12.5, "-12.5"},
        {1.0, "1.0"},
        {-1.0, "-1.0"},
        {65536.0, "65536.0"},
        {123456789012345.6, "123456789012345.6"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {5e-324, "5e-324"},
        {1e-323, "1e-323"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e+308, "1.7976931348623157e+308"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNan, "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(double_text(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(IntText, NoDecimals) {
    EXPECT_EQ(int_text(0), QStringLiteral("0"));
    EXPECT_EQ(int_text(-588), QStringLiteral("-588"));
    // The largest signed 64-bit value; a detour through double would turn it into ...808.
    EXPECT_EQ(int_text(9223372036854775807LL), QStringLiteral("9223372036854775807"));
}

namespace {

// One row serves both rounding functions, so a negative value that rounds to zero needs its minus
// sign in the text: "-0.0" is read back as negative zero and compared with its sign.
struct RoundCase {
    double value;
    int decimals;
    const char* text;  // fixed_text; round_half_even gives the double of this text
};

// Half to even on the exact binary value: 0.35 is stored a little below,
// 0.45, 12.05 and 100.15 a little above, 100.05 a little below.
const RoundCase kRoundCases[] = {
    {0.35, 1, "0.3"},
    {0.45, 1, "0.5"},
    {12.05, 1, "12.1"},
    {1.25, 1, "1.2"},
    {1.75, 1, "1.8"},
    {12.25, 1, "12.2"},
    {0.05, 1, "0.1"},
    {0.15, 1, "0.1"},
    {0.25, 1, "0.2"},
    {100.05, 1, "100.0"},
    {100.15, 1, "100.2"},
    {102.0, 1, "102.0"},
    {0.0, 1, "0.0"},
    {5e-324, 1, "0.0"},
    {2.5, 0, "2"},
    {3.5, 0, "4"},
    {0.5, 0, "0"},
    {1.5, 0, "2"},
    {17.5, 0, "18"},
    {18.5, 0, "18"},
    {6.5, 0, "6"},
    {7.5, 0, "8"},
    {60.5, 0, "60"},
    {588.4999999999999, 0, "588"},
    {123.456, 0, "123"},
    {0.125, 2, "0.12"},
    {0.375, 2, "0.38"},
    {2.675, 2, "2.67"},
    {1e-7, 3, "0.000"},
    {-0.35, 1, "-0.3"},
    {-0.45, 1, "-0.5"},
    {-2.5, 0, "-2"},
    {-3.5, 0, "-4"},
    {-0.04, 1, "-0.0"},
    {-0.0, 0, "-0"},
    {1e20, 0, "100000000000000000000"},
    {1e20, 1, "100000000000000000000.0"},
    // Next to a half by one unit in the last place, at the top of the
    // quickly decided range (2^50) and beyond it, with many decimals.
    {0.49999999999999994, 0, "0"},
    {0.5000000000000001, 0, "1"},
    {2.5000000000000004, 0, "3"},
    {0.049999999999999996, 1, "0.0"},
    {0.25000000000000006, 1, "0.3"},
    {9.995, 2, "9.99"},
    {4.35, 1, "4.3"},
    {999999.95, 1, "999999.9"},
    {-1.5, 0, "-2"},
    {-0.5, 0, "-0"},
    {1125899906842622.75, 0, "1125899906842623"},
    {1125899906842623.5, 0, "1125899906842624"},
    {1125899906842624.5, 0, "1125899906842624"},
    {1000000000000000.5, 0, "1000000000000000"},
    {1000000000000001.5, 0, "1000000000000002"},
    {123456789012.345, 3, "123456789012.345"},
    {0.1234567890123455, 15, "0.123456789012345"},
    {1.0000000000000002, 15, "1.000000000000000"},
    {1e-16, 15, "0.000000000000000"},
    {5e-324, 15, "0.000000000000000"},
    {0.12345678901234566, 16, "0.1234567890123457"},
};

}  // namespace

TEST(FixedText, HalfToEvenOnTheExactValue) {
    for (const RoundCase& c : kRoundCases)
        EXPECT_EQ(fixed_text(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " to " << c.decimals;
    // Infinities and not-a-number have no decimals, so the requested count leaves no trace in the
    // text.
    EXPECT_EQ(fixed_text(kInf, 1), QStringLiteral("inf"));
    EXPECT_EQ(fixed_text(-kInf, 0), QStringLiteral("-inf"));
    EXPECT_EQ(fixed_text(kNan, 1), QStringLiteral("nan"));
}

TEST(FixedText, LongTextsAreExact) {
    // The double nearest to 0.1 has exactly 55 decimals, so this is its full value with nothing
    // rounded off.
    EXPECT_EQ(fixed_text(0.1, 55),
              QStringLiteral("0.1000000000000000055511151231257827021181583404541015625"));
    EXPECT_EQ(fixed_text(1.7976931348623157e308, 0),
              QStringLiteral("1797693134862315708145274237317043567980705675258449965989174768031572607800285"
                             "387605895586327668781"
                             "7154045895351438246423432132688946418276846754670353751698604991057655128207624"
                             "549009038932894407586"
                             "8508455133942304583236903222948165808559332123348274797826204144723168738177180"
                             "919299881250404026184"
                             "124858368"));
    // Longer than any fixed buffer: 301 integer digits, the point and 250 zeros.
    const QString big = fixed_text(1e300, 250);
    EXPECT_EQ(big.size(), 301 + 1 + 250);
    EXPECT_TRUE(big.startsWith(QStringLiteral(
        "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
        "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
        "5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
        "0.")));
    // Doubles this large are whole numbers, so each of the 250 decimals is a zero.
    EXPECT_TRUE(big.endsWith(QStringLiteral(".") + QString(250, QLatin1Char('0'))));
}

TEST(RoundHalfEven, NearestDoubleToTheRoundedDecimal) {
    for (const RoundCase& c : kRoundCases) {
        // The expected double comes from read_number_plain, so a fault in that reader would show
        // up here as well. Each text in the table reads as a number, which the dereference relies
        // on.
        const double expected = *read_number_plain(QString::fromLatin1(c.text));
        EXPECT_TRUE(same_double(round_half_even(c.value, c.decimals), expected))
            << c.value << " to " << c.decimals << " gave " << round_half_even(c.value, c.decimals);
    }
    // More decimals than a double needs must give the value back unchanged. Scaling by 10^400
    // would overflow to infinity, so this also covers counts where simple scaling breaks down.
    EXPECT_EQ(round_half_even(5e-324, 400), 5e-324);
    EXPECT_EQ(round_half_even(0.1, 1000), 0.1);
    EXPECT_EQ(round_half_even(kInf, 1), kInf);
    EXPECT_TRUE(std::isnan(round_half_even(kNan, 1)));
}

// The rounding agrees with the exact digits of fixed_text for values spread
// over many magnitudes and for values a few units in the last place around
// the halves of one to four decimals.
TEST(RoundHalfEven, AgreesWithTheExactDigits) {
    // The fixed seed gives the same sequence each time the same build runs, so a failing value
    // comes back.
    std::mt19937_64 random(20250516);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 16);
    std::uniform_int_distribution<int> places(0, 17);
    std::uniform_int_distribution<long long> halves(0, 4000000);
    std::uniform_int_distribution<int> steps(-3, 3);
    // fixed_text supplies the exact decimal digits and reading them gives the nearest double,
    // which is what round_half_even has to return. The ASSERT leaves only this lambda, so the loop
    // goes on after a failure.
    auto expect_exact = [](double value, int decimals) {
        const double exact = *read_number_plain(fixed_text(value, decimals));
        // Hexfloat shows the exact bits; values one step apart would look alike in the default
        // output.
        ASSERT_TRUE(same_double(round_half_even(value, decimals), exact))
            << std::hexfloat << value << " to " << decimals << " gave " << round_half_even(value, decimals);
    };
    for (int i = 0; i < 20000; ++i) {
        expect_exact(mantissa(random) * std::pow(10.0, exponent(random)), places(random));
        // Runs through 1, 2, 3, 4 as i grows.
        const int decimals = 1 + i % 4;
        // With 12 drawn and two decimals this is 12.5 / 100 = 0.125, halfway between 0.12 and
        // 0.13. Most such halves have no exact double, so the result lies slightly to one side.
        double near_half = (static_cast<double>(halves(random)) + 0.5) / std::pow(10.0, decimals);
        // Counts step towards zero and moves one representable double each time: -2 makes two
        // moves down, 3 makes three moves up, and 0 keeps the value. Since near_half is at least
        // 0.00005, moving towards 0.0 always means downwards.
        for (int step = steps(random); step != 0; step += step < 0 ? 1 : -1)
            near_half = std::nextafter(near_half, step < 0 ? 0.0 : kInf);
        expect_exact(near_half, decimals);
        expect_exact(-near_half, decimals);
    }
}
