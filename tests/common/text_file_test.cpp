#include <gtest/gtest.h>

#include "common/text_file.h"
#include "support/app_fixture.h"

TEST(TextFile, DecodeUtf8KeepsALeadingByteOrderMark) {
    EXPECT_EQ(decode_utf8(QByteArray("\xef\xbb\xbf{}")), QString(QChar(0xFEFF)) + QStringLiteral("{}"));
    EXPECT_EQ(decode_utf8(QByteArray("\xe9\x85\x8d")), QString::fromUtf8("配"));
    EXPECT_EQ(decode_utf8(QByteArray("\xff")), std::nullopt);
}

TEST_F(AppDirTest, SetAsideKeepsEveryUnreadableContentOfTheSameSecond) {
    const QString file = path(QStringLiteral("data.txt"));
    QString error;
    EXPECT_TRUE(set_aside_unreadable_file(file, &error).isEmpty());  // no file, nothing to keep
    write_file(QStringLiteral("data.txt"), "first");
    const QString first = set_aside_unreadable_file(file, &error);
    EXPECT_EQ(first, file + QStringLiteral(".unreadable_20250301_093015"));
    EXPECT_EQ(set_aside_unreadable_file(file, &error), first);  // the same content is kept once
    write_file(QStringLiteral("data.txt"), "second");
    const QString second = set_aside_unreadable_file(file, &error);
    EXPECT_EQ(second, first + QStringLiteral("_2"));
    EXPECT_EQ(read_file(QStringLiteral("data.txt.unreadable_20250301_093015")), QByteArray("first"));
    EXPECT_EQ(read_file(QStringLiteral("data.txt.unreadable_20250301_093015_2")), QByteArray("second"));
}
