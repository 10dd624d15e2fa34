/*
 * Turns GB 18030 bytes into UTF-16 in one pass that gives up with nullopt at the first invalid
 * sequence. The loop tells the code length from the first two bytes, checks the byte ranges, then
 * finds the code point: by direct index for two-byte codes, by binary search over ranges or by
 * arithmetic for four-byte codes. The only shared state is the constant tables, so calls do not
 * affect each other.
 */
#include "common/gb18030.h"

#include <algorithm>
#include <cstdint>

#include "common/gb18030_table.h"

namespace heheng {

namespace {

// The linear number of the first four-byte code beyond the basic plane,
// 0x90308130, which stands for U+10000; U+10FFFF is 0xE3329A35.
constexpr std::uint32_t kSupplementaryFirst = 189000;
constexpr std::uint32_t kSupplementaryCount = 0x100000;

bool is_lead(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

void append_code_point(QString* out, char32_t cp) {
    if (cp < 0x10000) {
        out->append(QChar(static_cast<char16_t>(cp)));
    } else {
        out->append(QChar(QChar::highSurrogate(cp)));
        out->append(QChar(QChar::lowSurrogate(cp)));
    }
}

// The code point of a two-byte code; the trail byte is valid.
char32_t two_byte_code_point(unsigned char lead, unsigned char trail) {
    // 0x7F is no trail byte, so trails from 0x80 on shift down by one: 0x7E gives column 62 and
    // 0x80 gives 63, which leaves no gap in the 190 columns.
    const std::size_t column = trail < 0x80 ? trail - 0x40u : trail - 0x41u;
    const std::size_t index = static_cast<std::size_t>(lead - 0x81u) * 190 + column;
    const char16_t unit = kGb18030TwoByte[index];
    if (unit != 0) return unit;
    for (const Gb18030Supplementary& s : kGb18030TwoByteSupplementary)
        if (s.index == index) return s.code_point;
    return 0;
}

// The code point of a four-byte code of the basic plane, or 0 when it maps
// to nothing.
char32_t basic_plane_code_point(std::uint32_t linear) {
    const Gb18030Range* end = kGb18030FourByteRanges + kGb18030FourByteRangeCount;
    // Finds the first range that starts after `linear`; the one before it is the only candidate.
    // This needs the table sorted by `first`.
    const Gb18030Range* after =
        std::upper_bound(kGb18030FourByteRanges, end, linear,
                         [](std::uint32_t n, const Gb18030Range& r) { return n < r.first; });
    if (after == kGb18030FourByteRanges) return 0;
    const Gb18030Range& range = after[-1];
    if (linear > range.last) return 0;
    return static_cast<char32_t>(range.code_point + (linear - range.first));
}

}  // namespace

std::optional<QString> decode_gb18030(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    QString out;
    // An upper bound: no code yields more UTF-16 units than it has bytes.
    out.reserve(bytes.size());
    while (p < end) {
        const unsigned char b1 = *p;
        if (b1 < 0x80) {
            out.append(QChar(static_cast<char16_t>(b1)));
            ++p;
            continue;
        }
        if (!is_lead(b1) || end - p < 2) return std::nullopt;
        const unsigned char b2 = p[1];
        if ((b2 >= 0x40 && b2 <= 0x7E) || (b2 >= 0x80 && b2 <= 0xFE)) {
            append_code_point(&out, two_byte_code_point(b1, b2));
            p += 2;
            continue;
        }
        // The digits 0x30 to 0x39 lie below the two-byte trails, so the second byte alone tells
        // the two lengths apart.
        if (b2 < 0x30 || b2 > 0x39 || end - p < 4) return std::nullopt;
        const unsigned char b3 = p[2];
        const unsigned char b4 = p[3];
        if (!is_lead(b3) || b4 < 0x30 || b4 > 0x39) return std::nullopt;
        // The last three bytes count in steps of 10, 126 and 10 values: 0x90308130 gives 15 * 10 *
        // 126 * 10 = 189000.
        const std::uint32_t linear =
            ((static_cast<std::uint32_t>(b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 +
            (b4 - 0x30);
        char32_t cp = 0;
        if (linear < kSupplementaryFirst)
            cp = basic_plane_code_point(linear);
        else if (linear - kSupplementaryFirst < kSupplementaryCount)
            cp = 0x10000 + (linear - kSupplementaryFirst);
        // 0 can mean "invalid" here because U+0000 is the single byte 0x00, handled above.
        if (cp == 0) return std::nullopt;
        append_code_point(&out, cp);
        p += 4;
    }
    return out;
}

}  // namespace heheng
