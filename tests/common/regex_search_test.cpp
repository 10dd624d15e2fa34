/*
 * Runs every pattern against every subject through both RegexSearch and QRegularExpression, and
 * takes Qt's answer as the expected one. The literal checks at the end do not depend on that
 * comparison.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "common/regex_search.h"

using namespace heheng;

// The picker's search gives exactly what QRegularExpression with Unicode
// properties gives, for every pattern against every text, line breaks, lone
// surrogates and characters beyond the basic plane included.
TEST(RegexSearch, FindsWhatQRegularExpressionFinds) {
    // Half of a surrogate pair, which makes any subject holding it malformed UTF-16.
    const QString lone_high = QString(QChar(0xD800));
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // The last pattern is an unclosed group and therefore invalid.
    const QStringList patterns = {
        QStringLiteral("米.豆|^鱼"),  QStringLiteral("a.c"),    QStringLiteral("c$"),
        QStringLiteral("^b"),         QStringLiteral("(?m)^b"), QStringLiteral("\\R"),
        QStringLiteral("\\w+粉"),     QStringLiteral("^$"),     QStringLiteral("."),
        QStringLiteral("\\x{1F600}"), QStringLiteral("[^a]"),   QStringLiteral("(a|b)*c"),
        QStringLiteral("\\bc"),       QStringLiteral("(")};
    const QStringList subjects = {QString(),
                                  QStringLiteral("米粉豆"),
                                  QStringLiteral("鱼米豆"),
                                  QStringLiteral("a\nc"),
                                  QStringLiteral("a\r\nc"),
                                  QStringLiteral("abc\r"),
                                  QStringLiteral("x\nb"),
                                  QStringLiteral("x\rb"),
                                  QStringLiteral("小麦粉"),
                                  emoji,
                                  QStringLiteral("a") + lone_high + QStringLiteral("c"),
                                  QStringLiteral("c\n")};
    for (const QString& p : patterns) {
        // Without this option \w covers only ASCII, and "\w+粉" would not be found in "小麦粉".
        const QRegularExpression qt(p, QRegularExpression::UseUnicodePropertiesOption);
        const RegexSearch ours(p);
        // An invalid pattern is not skipped: the loop below still searches with it, and both sides
        // must then report no match.
        EXPECT_EQ(ours.is_valid(), qt.isValid()) << p.toStdString();
        for (const QString& s : subjects)
            EXPECT_EQ(ours.found_in(s), qt.match(s).hasMatch())
                << p.toStdString() << " / " << s.toStdString();
    }
    // A few answers spelled out.
    EXPECT_TRUE(RegexSearch(QStringLiteral("米.豆")).found_in(QStringLiteral("米粉豆")));
    // The "a" stands before the lone surrogate, yet a malformed subject gives no match at all.
    EXPECT_FALSE(RegexSearch(QStringLiteral("a")).found_in(QStringLiteral("a") + lone_high));
    EXPECT_FALSE(RegexSearch(QStringLiteral("(")).found_in(QStringLiteral("(")));
}
