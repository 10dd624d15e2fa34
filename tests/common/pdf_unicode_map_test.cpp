#include <gtest/gtest.h>

#include "common/pdf_unicode_map.h"

using namespace heheng;

namespace {

// A text map as PDF writers lay it out, after a content stream that happens
// to hold a hex string of its own.
const QByteArray kPdf = QByteArrayLiteral(
    "3 0 obj\n<< /Length 12 >>\nstream\n<2F29> Tj\nendstream\n"
    "/CIDInit /ProcSet findresource begin\nbegincmap\n"
    "4 beginbfrange\n"
    "<0000> <0000> <0000>\n"
    "<0001> <0004> [<8425> <2F29> <0009> <2EE8> ]\n"
    "<0005> <0005> <2EE9>\n"
    "<0006> <0008> <2F00>\n"
    "endbfrange\n"
    "1 beginbfchar\n<0009> <2f29>\nendbfchar\nendcmap\n");

TEST(PdfUnicodeMap, ReadsAndReplacesSingleDestinationsInPlace) {
    EXPECT_EQ(pdf_to_unicode_characters(kPdf),
              (std::vector<char16_t>{0x0000, 0x8425, 0x2F29, 0x0009, 0x2EE8, 0x2EE9, 0x2F29}));

    const std::map<char16_t, char16_t> replacements = {
        {0x2F29, 0x5C0F}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x0009, 0x0020}, {0x2F00, 0x4E00}};
    const QByteArray out = replace_pdf_to_unicode_characters(kPdf, replacements);
    // The content stream and the counting range stay; the length is kept.
    EXPECT_EQ(out, QByteArrayLiteral("3 0 obj\n<< /Length 12 >>\nstream\n<2F29> Tj\nendstream\n"
                                     "/CIDInit /ProcSet findresource begin\nbegincmap\n"
                                     "4 beginbfrange\n"
                                     "<0000> <0000> <0000>\n"
                                     "<0001> <0004> [<8425> <5C0F> <0020> <9EA6> ]\n"
                                     "<0005> <0005> <9EC4>\n"
                                     "<0006> <0008> <2F00>\n"
                                     "endbfrange\n"
                                     "1 beginbfchar\n<0009> <5C0F>\nendbfchar\nendcmap\n"));
    EXPECT_EQ(replace_pdf_to_unicode_characters(kPdf, {}), kPdf);
}

}  // namespace
