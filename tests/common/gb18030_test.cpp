#include <gtest/gtest.h>

#include <QList>
#include <cstdio>
#include <set>

#include "common/gb18030.h"
#include "common/gb18030_table.h"

using namespace heheng;

namespace {

std::string show(const std::optional<QString>& text) {
    if (!text) return "invalid";
    std::string out;
    for (const char32_t cp : text->toUcs4()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(cp));
        out += buf;
    }
    return out;
}

}  // namespace

// Code points as iconv decodes them, at the edges of every kind of code.
TEST(Gb18030, DecodesKnownCodePoints) {
    const struct {
        const char* hex;
        const char* code_points;  // "invalid" for a sequence that is none
    } cases[] = {
        {"41097E", "0041 0009 007E"},
        {"CAB3CEEFC3FBB3C6", "98DF 7269 540D 79F0"},  // 食物名称
        {"8140", "4E02"},
        {"A1A1", "3000"},
        {"A2E3", "20AC"},
        {"A8BF", "01F9"},
        {"A989", "303E"},
        {"AAA1", "E000"},  // user-defined area
        {"D7FA", "E810"},
        {"A140", "E4C6"},
        {"FEFE", "E4C5"},
        {"FE4F", "FA29"},
        {"FE50", "2E81"},
        {"A6D9", "FE10"},
        {"FE59", "9FB4"},
        {"FE51", "20087"},  // two-byte codes beyond the basic plane
        {"FE91", "241FE"},
        {"81308130", "0080"},
        {"81308131", "0081"},
        {"8130D330", "0452"},
        {"8135F437", "E7C7"},
        {"8139EF30", "3401"},
        {"82358F33", "9FA6"},
        {"84318336", "FE1A"},
        {"8431A439", "FFFF"},
        {"90308130", "10000"},
        {"9534A433", "20B29"},
        {"E3329A35", "10FFFF"},
        {"", ""},
        {"80", "invalid"},
        {"FF", "invalid"},
        {"81", "invalid"},
        {"817F", "invalid"},
        {"81FF", "invalid"},
        {"8130", "invalid"},
        {"813081", "invalid"},
        {"8130813A", "invalid"},
        {"81308130FF", "invalid"},
        {"8431A530", "invalid"},  // between the basic plane and the planes beyond
        {"8F39FE39", "invalid"},
        {"E3329A36", "invalid"},  // beyond U+10FFFF
        {"FE39FE39", "invalid"},
        {"84318236", "invalid"},  // four-byte codes of characters that have a two-byte code
        {"82359037", "invalid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(decode_gb18030(QByteArray::fromHex(c.hex))), c.code_points) << c.hex;
}

// The tables give every character of the basic plane one code at most:
// ASCII, the two-byte codes and the four-byte ranges cover every code point
// but the surrogates and 24 private-use code points, each exactly once, and
// the ranges are ordered and apart.
TEST(Gb18030, TablesCoverTheBasicPlaneOnce) {
    std::set<char32_t> seen;
    size_t codes = 0;
    for (char32_t c = 0; c < 0x80; ++c) seen.insert(c);
    for (const char16_t unit : kGb18030TwoByte) {
        if (unit == 0) continue;
        ++codes;
        EXPECT_TRUE(seen.insert(unit).second) << std::hex << unit;
    }
    for (const Gb18030Supplementary& s : kGb18030TwoByteSupplementary) {
        EXPECT_EQ(kGb18030TwoByte[s.index], 0);
        EXPECT_GT(s.code_point, 0xFFFFu);
    }
    EXPECT_EQ(codes + kGb18030TwoByteSupplementaryCount, kGb18030TwoByteCodes);
    for (size_t i = 0; i < kGb18030FourByteRangeCount; ++i) {
        const Gb18030Range& r = kGb18030FourByteRanges[i];
        ASSERT_LE(r.first, r.last);
        if (i > 0) {
            EXPECT_GT(r.first, kGb18030FourByteRanges[i - 1].last);
        }
        for (std::uint32_t n = r.first; n <= r.last; ++n)
            EXPECT_TRUE(seen.insert(r.code_point + (n - r.first)).second) << n;
    }
    EXPECT_EQ(kGb18030FourByteRanges[kGb18030FourByteRangeCount - 1].last, 39419);
    size_t missing = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) {
            EXPECT_FALSE(seen.count(c));
        } else if (!seen.count(c)) {
            EXPECT_TRUE(c >= 0xE78D && c <= 0xE864) << std::hex << c;
            ++missing;
        }
    }
    EXPECT_EQ(missing, 24u);
}
