#include <gtest/gtest.h>

#include "common/code_points.h"

namespace {

TEST(CompareCodePoints, OrderIsByCodePointsNotCodeUnits) {
    const QString bmp_high = QString::fromUtf8("\xEF\xBF\xBD");     // U+FFFD
    const QString beyond = QString::fromUtf8("\xF0\x9F\x98\x80");   // U+1F600
    const QString beyond2 = QString::fromUtf8("\xF0\x9F\x98\x81");  // U+1F601
    const QString lone_high = QString(QChar(0xD83D));
    struct Case {
        QString a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {QString(), QString(), 0},
        {QString(), QStringLiteral("a"), -1},
        {QStringLiteral("a"), QStringLiteral("ab"), -1},
        {QStringLiteral("B"), QStringLiteral("a"), -1},
        {QStringLiteral("乳类"), QStringLiteral("肉类"), -1},
        {bmp_high, beyond, -1},
        {QStringLiteral("x") + beyond, QStringLiteral("x") + bmp_high, 1},
        {beyond, beyond2, -1},
        {beyond, beyond, 0},
        {lone_high, bmp_high, -1},  // a lone surrogate is its own value
        {lone_high + QStringLiteral("A"), beyond, -1},
    };
    for (const Case& c : cases) {
        const int r = compare_code_points(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.toStdString() << " vs " << c.b.toStdString();
        const int back = compare_code_points(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    QStringList list = {beyond, QStringLiteral("b"), bmp_high, QStringLiteral("a")};
    sort_by_code_points(&list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), bmp_high, beyond}));
}

TEST(TrimmedText, TrimsUnicodeBlanksAndSeparators) {
    EXPECT_EQ(trimmed_text(QString::fromUtf8("\t\u3000 a b\u00a0\x1f\n")), QStringLiteral("a b"));
    EXPECT_EQ(trimmed_text(QStringLiteral(" \t")), QString());
    EXPECT_EQ(trimmed_text(QString::fromUtf8("\u200ba")), QString::fromUtf8("\u200ba"));  // not a blank
}

}  // namespace
