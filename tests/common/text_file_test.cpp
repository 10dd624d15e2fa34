#include <gtest/gtest.h>

#include "common/text_file.h"

TEST(TextFile, DecodeUtf8KeepsALeadingByteOrderMark) {
    EXPECT_EQ(decode_utf8(QByteArray("\xef\xbb\xbf{}")), QString(QChar(0xFEFF)) + QStringLiteral("{}"));
    EXPECT_EQ(decode_utf8(QByteArray("\xe9\x85\x8d")), QString::fromUtf8("配"));
    EXPECT_EQ(decode_utf8(QByteArray("\xff")), std::nullopt);
}
