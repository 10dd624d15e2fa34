#pragma once

#include <cstddef>
#include <cstdint>

namespace heheng {

// The mapping of GB 18030 to Unicode that decode_gb18030 reads.

// Two-byte codes: lead byte 0x81..0xFE, trail byte 0x40..0x7E or 0x80..0xFE,
// at index (lead - 0x81) * 190 + (trail - 0x40), less one more for a trail
// from 0x80 on. Every code is assigned; 0 marks the few whose code point
// lies beyond the basic plane (kGb18030TwoByteSupplementary).
constexpr std::size_t kGb18030TwoByteCodes = 126 * 190;
extern const char16_t kGb18030TwoByte[kGb18030TwoByteCodes];

struct Gb18030Supplementary {
    std::uint16_t index;  // into kGb18030TwoByte
    char32_t code_point;
};
constexpr std::size_t kGb18030TwoByteSupplementaryCount = 6;
extern const Gb18030Supplementary kGb18030TwoByteSupplementary[kGb18030TwoByteSupplementaryCount];

// Four-byte codes of the basic plane, 0x81308130..0x8431A439, by their
// linear number ((b1 - 0x81) * 10 + (b2 - 0x30)) * 1260 + (b3 - 0x81) * 10 +
// (b4 - 0x30): each range maps first..last to consecutive code points from
// `code_point`. Numbers between the ranges are not valid.
struct Gb18030Range {
    std::uint16_t first;
    std::uint16_t last;
    char16_t code_point;
};
constexpr std::size_t kGb18030FourByteRangeCount = 210;
extern const Gb18030Range kGb18030FourByteRanges[kGb18030FourByteRangeCount];

}  // namespace heheng
