/*
 * Checks text handling that works on whole code points where QString works on UTF-16 units:
 * comparing and sorting, stepping through a text or its stored bytes, and trimming blanks.
 * Characters beyond U+FFFF and lone surrogates are the cases where the two views differ.
 */
#include <gtest/gtest.h>

#include "common/code_points.h"

using namespace heheng;

namespace {

TEST(CompareCodePoints, OrderIsByCodePointsNotCodeUnits) {
    // U+1F600 is stored as the units D83D DE00. Compared by units, D83D is below FFFD and would
    // sort first; by code points 1F600 is the larger and comes last.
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
        // Reduces the result to -1, 0 or 1, so only its sign counts. The swapped call below must
        // give the opposite sign, which sorting relies on.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.toStdString() << " vs " << c.b.toStdString();
        const int back = compare_code_points(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    QStringList list = {beyond, QStringLiteral("b"), bmp_high, QStringLiteral("a")};
    sort_by_code_points(&list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral("b"), bmp_high, beyond}));
}

TEST(NextCodePoint, TextAndStoredBytesGiveTheSameCodePoints) {
    // ASCII, two- and three-byte characters and one beyond the basic plane.
    const QString text = QString::fromUtf8("a\xC3\xA9\xE4\xB9\xB3\xF0\x9F\x98\x80z");
    // The same five characters take 6 units in the text and 1 + 2 + 3 + 4 + 1 = 11 bytes in UTF-8.
    const std::vector<char32_t> expected = {U'a', 0xE9, 0x4E73, 0x1F600, U'z'};
    std::vector<char32_t> from_text, from_bytes;
    // The loop has no step of its own: next_code_point moves the index past what it has read.
    for (qsizetype i = 0; i < text.size();) from_text.push_back(next_code_point(text, &i));
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(bytes.size());)
        from_bytes.push_back(next_code_point(bytes, &i));
    EXPECT_EQ(from_text, expected);
    EXPECT_EQ(from_bytes, expected);

    // A surrogate outside a well-formed pair stands for itself, one unit long.
    const QString lone = QString(QChar(0xDE00)) + QChar(0xD83D) + QLatin1Char('x');
    qsizetype i = 0;
    EXPECT_EQ(next_code_point(lone, &i), char32_t{0xDE00});
    EXPECT_EQ(next_code_point(lone, &i), char32_t{0xD83D});
    EXPECT_EQ(i, 2);
    // Strict UTF-8 has no surrogates, but the three-byte pattern can hold one: ED B8 80 carries
    // the bits of DE00.
    const std::string_view stored_lone("\xED\xB8\x80", 3);  // U+DE00 as stored
    qsizetype j = 0;
    EXPECT_EQ(next_code_point(stored_lone, &j), char32_t{0xDE00});
    EXPECT_EQ(j, 3);
}

TEST(TrimmedText, TrimsUnicodeBlanksAndSeparators) {
    // The ideographic space, the no-break space and the control character 1F go at the ends, while
    // the space between a and b stays.
    EXPECT_EQ(trimmed_text(QString::fromUtf8("\t\u3000 a b\u00a0\x1f\n")), QStringLiteral("a b"));
    EXPECT_EQ(trimmed_text(QStringLiteral(" \t")), QString());
    EXPECT_EQ(trimmed_text(QString::fromUtf8("\u200ba")), QString::fromUtf8("\u200ba"));  // not a blank
}

}  // namespace
