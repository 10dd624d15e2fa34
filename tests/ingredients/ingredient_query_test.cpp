/*
 * Checks wildcard patterns, row queries and value lists against small hand-made tables. The
 * matcher is tested by comparison: the wildcard pattern is also turned into a regular expression,
 * and both must give the same verdict on a grid of patterns and texts. The query tests share one
 * table and name the expected result by row index, so the order of its rows is part of the
 * expectations. The remaining tests build their own tables to fix how missing, empty, blank and
 * zero texts are listed and in which order.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "common/code_points.h"
#include "ingredients/ingredient_query.h"
#include "ingredients/wildcard_pattern.h"

using namespace heheng;

namespace {

// Gives a present field even for "": an empty text and a missing field are different values here,
// and the expected rows and lists below depend on that difference.
Field T(const char* text) {
    return Field(QString::fromUtf8(text));
}
const Field M;  // missing

// Whether the pattern finds itself in a text as a field stores it.
bool found(const WildcardPattern& pattern, const QString& text) {
    return pattern.found_in_stored(stored_bytes(text));
}

// The regular expression that a wildcard pattern stands for: "*" is any run
// of characters, "?" any one character, everything else stands for itself
// (escaped). The pattern's matcher is checked against it.
QString wildcard_regex(const QString& pattern) {
    // The loop walks UTF-16 units, not characters. A surrogate pair stays intact because its
    // halves are copied one after the other with nothing put between them.
    QString out;
    // An escaped mark or a "*" takes two units, so twice the length suffices except for a zero
    // character, which takes five; the string then simply grows.
    out.reserve(pattern.size() * 2);
    for (QChar c : pattern) {
        const char16_t u = c.unicode();
        if (u == u'*') {
            // The dot also has to cover line ends, which depends on the option the caller sets on
            // the expression, not on this text.
            out += QStringLiteral(".*");
        } else if (u == u'?') {
            out += QLatin1Char('.');
        } else if (u == 0) {
            // This branch must come before the ASCII one: zero is below 0x80 and not alphanumeric,
            // so it would otherwise go into the expression as a backslash and a raw zero.
            out += QStringLiteral("\\x{0}");
        } else if (u < 0x80 && !c.isLetterOrNumber() && u != u'_') {
            // Every ASCII punctuation mark, blank or control is escaped; a
            // backslash before a non-alphanumeric character is always literal.
            out += QLatin1Char('\\');
            out += c;
        } else {
            // Letters, digits and non-ASCII characters (surrogate halves
            // included) are never special.
            out += c;
        }
    }
    return out;
}

// Name, origin, data source, category; the nutrients do not matter here.
IngredientTable query_table() {
    IngredientTable t;
    t.columns = {QStringLiteral("食物名称"), QStringLiteral("食物产地"), QStringLiteral("数据来源"),
                 QStringLiteral("食物分类")};
    // Rows 3 and 4 form a pair: an empty name against a missing one. Row 6 has a blank before its
    // source, so it must not be found with rows 1, 3, 4, 7 and 8. New rows belong at the end, or
    // the indices expected below shift.
    t.rows = {
        {T("(1)号牛奶"), T("北京"), T("中国食物成分表"), T("乳类")},  // 0
        {T("axb"), T("上海"), T("企业检测"), T("其他")},              // 1
        {T("a.b"), M, M, T("其他")},                                  // 2
        {T(""), T("天津"), T("企业检测"), T("")},                     // 3
        {M, T("北京"), T("企业检测"), T("其他")},                     // 4
        {T("水牛肉"), T("内蒙古"), T("中国食物成分表"), T("肉类")},   // 5
        {T("牛腱肉"), T("内蒙古"), T(" 企业检测"), T("肉类")},        // 6
        {T("Whole MILK"), T("NZ"), T("企业检测"), T("乳类")},         // 7
        {T("ＡＢＣ饼干"), T("Ωmega"), T("企业检测"), T("其他")},      // 8
    };
    return t;
}

TEST(WildcardToRegex, EscapesEverythingButTheWildcards) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("牛?肉"), QStringLiteral("牛.肉")},
        {QStringLiteral("*牛*"), QStringLiteral(".*牛.*")},
        {QStringLiteral("a.b"), QStringLiteral("a\\.b")},
        {QStringLiteral("(1)"), QStringLiteral("\\(1\\)")},
        {QStringLiteral("a_b 9"), QStringLiteral("a_b\\ 9")},
    };
    for (const auto& [pattern, regex] : cases)
        EXPECT_EQ(wildcard_regex(pattern), regex) << pattern.toStdString();
    // Every ASCII special character stands for itself.
    const QString specials = QStringLiteral("\\^$.|+()[]{}-#&~/ \t'\"");
    // The anchors force the expression to account for the whole text, so a mark that kept a
    // special meaning could not pass on a partial match.
    QRegularExpression re(QLatin1Char('^') + wildcard_regex(specials) + QLatin1Char('$'));
    ASSERT_TRUE(re.isValid());
    EXPECT_TRUE(re.match(specials).hasMatch());
}

// The direct matcher of the query finds what a case-insensitive search with
// the regular expression finds.
TEST(WildcardPattern, AgreesWithTheRegularExpression) {
    const QStringList patterns = {QStringLiteral("牛"),    QStringLiteral("牛?肉"), QStringLiteral("牛*肉"),
                                  QStringLiteral("*"),     QStringLiteral("?"),     QStringLiteral("??"),
                                  QStringLiteral("a*b*c"), QStringLiteral("a.b"),   QStringLiteral("(1)"),
                                  QStringLiteral("*奶*"),  QStringLiteral("MiLk"),  QStringLiteral("?*?"),
                                  QStringLiteral("aab"),   QStringLiteral("\\d")};
    // The null text separates "*", which matches it, from "?", which does not. "aaab" makes "aab"
    // fail at the first position and succeed at the second, so the search has to restart one
    // character on.
    const QStringList texts = {QString(),
                               QStringLiteral("牛"),
                               QStringLiteral("水牛肉"),
                               QStringLiteral("牛腱肉"),
                               QStringLiteral("牛\n肉"),
                               QStringLiteral("axb"),
                               QStringLiteral("a.b"),
                               QStringLiteral("(1)号"),
                               QStringLiteral("acbc"),
                               QStringLiteral("aaab"),
                               QStringLiteral("Whole MILK"),
                               QStringLiteral("x\\dy"),
                               QString::fromUtf8("\xF0\xA0\x80\x80")};
    for (const QString& p : patterns) {
        const WildcardPattern wp(p);
        // Without the dot option "牛?肉" would miss "牛\n肉" in the expression, and the two sides
        // would disagree.
        const QRegularExpression re(wildcard_regex(p), QRegularExpression::CaseInsensitiveOption |
                                                           QRegularExpression::DotMatchesEverythingOption);
        ASSERT_TRUE(re.isValid());
        for (const QString& t : texts)
            EXPECT_EQ(found(wp, t), re.match(t).hasMatch()) << p.toStdString() << " in " << t.toStdString();
    }
    // "?" is one character, also beyond the basic plane.
    EXPECT_FALSE(found(WildcardPattern(QStringLiteral("??")), QString::fromUtf8("\xF0\xA0\x80\x80")));
    // Case pairs beyond ASCII, as a case-insensitive search pairs them.
    EXPECT_TRUE(found(WildcardPattern(QString::fromUtf8("straße")), QString::fromUtf8("STRAẞE")));
    // Case partners can differ in UTF-8 length: "ſ" takes two bytes and "S" one, the Kelvin sign
    // three and "k" one. A matcher on bytes therefore cannot assume that pattern and text advance
    // equally.
    EXPECT_TRUE(found(WildcardPattern(QString::fromUtf8("ſ")), QStringLiteral("S")));
    EXPECT_TRUE(found(WildcardPattern(QString::fromUtf8("σ")), QString::fromUtf8("ς")));
    EXPECT_TRUE(found(WildcardPattern(QStringLiteral("k")), QString::fromUtf8("\u212A")));  // Kelvin sign
}

// One query and the row indices it must return, in ascending order. Name and origin are patterns;
// source and category are compared as whole values, where "全部" or an empty text sets no condition.
struct QueryCase {
    const char* label;
    const char* name;
    const char* origin;
    const char* source;
    const char* category;
    std::vector<int> rows;
};

TEST(QueryRows, ConditionsAsTheQueryFrameGivesThem) {
    const IngredientTable table = query_table();
    // Conditions are combined by intersection: source "企业检测" gives rows 1, 3, 4, 7, 8 and category
    // "其他" gives 1, 2, 4, 8, so both together give 1, 4, 8. "?" leaves out row 3, whose name is
    // empty, while "*" accepts it; neither accepts the missing name of row 4.
    const std::vector<QueryCase> cases = {
        {"no condition", "", "", "全部", "全部", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"empty dropdown values are no condition", "  ", "", "", "", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"brackets are literal", "(1)", "", "全部", "全部", {0}},
        {"a point is literal", "a.b", "", "全部", "全部", {2}},
        {"? is exactly one character", "?", "", "全部", "全部", {0, 1, 2, 5, 6, 7, 8}},
        {"* alone needs a name", "*", "", "全部", "全部", {0, 1, 2, 3, 5, 6, 7, 8}},
        {"anywhere in the name", "牛", "", "全部", "全部", {0, 5, 6}},
        {"leading and trailing * change nothing", "*牛*", "", "全部", "全部", {0, 5, 6}},
        {"blanks around the pattern are trimmed", " 牛\t", "", "全部", "全部", {0, 5, 6}},
        {"? between", "牛?肉", "", "全部", "全部", {6}},
        {"* between", "牛*肉", "", "全部", "全部", {5, 6}},
        {"letter case is ignored", "milk", "", "全部", "全部", {7}},
        {"full-width letters fold too", "ａｂｃ", "", "全部", "全部", {8}},
        {"Greek letters fold", "", "ΩMEGA", "全部", "全部", {8}},
        {"origin pattern, missing origin never matches", "", "*", "全部", "全部", {0, 1, 3, 4, 5, 6, 7, 8}},
        {"name and origin together", "牛", "内蒙古", "全部", "全部", {5, 6}},
        {"source equals untrimmed", "", "", "企业检测", "全部", {1, 3, 4, 7, 8}},
        {"source with a blank is another value", "", "", " 企业检测", "全部", {6}},
        {"category", "", "", "全部", "其他", {1, 2, 4, 8}},
        {"source and category", "", "", "企业检测", "其他", {1, 4, 8}},
        {"all four", "*b*", "上海", "企业检测", "其他", {1}},
        {"nothing matches", "鸡", "", "全部", "全部", {}},
    };
    for (const QueryCase& c : cases) {
        // The cases share one expectation, so the label is what tells in a failure message which
        // of them went wrong.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(query_rows(table, QString::fromUtf8(c.name), QString::fromUtf8(c.origin),
                             QString::fromUtf8(c.source), QString::fromUtf8(c.category)),
                  c.rows);
    }
}

// A lacking column matters once a condition is set on it. "全部" on the absent source and category
// still lets the row through, while an origin of "*" finds nothing, just as it does for a missing
// field.
TEST(QueryRows, AColumnTheTableLacksMatchesNothing) {
    IngredientTable t;
    t.columns = {QStringLiteral("食物名称")};
    t.rows = {{T("牛奶")}};
    EXPECT_EQ(query_rows(t, QStringLiteral("牛"), QString(), QStringLiteral("全部"), QStringLiteral("全部")),
              std::vector<int>{0});
    EXPECT_TRUE(query_rows(t, QString(), QStringLiteral("*"), QString(), QString()).empty());
    EXPECT_TRUE(query_rows(t, QString(), QString(), QStringLiteral("企业检测"), QString()).empty());
    EXPECT_TRUE(query_rows(IngredientTable::empty_with_columns(), QString(), QString(), QString(), QString())
                    .empty());
}

// U+E000 sorts before U+20000 by code points, although its UTF-16 code unit
// is larger than the surrogates of U+20000.
const char* const kPrivateUse = "\xEE\x80\x80";     // U+E000
// In UTF-16 this starts with the unit 0xD840, which is below 0xE000, so ordering by units would
// put it before the private-use character.
const char* const kBeyondBmp = "\xF0\xA0\x80\x80";  // U+20000

// Missing fields add no entry, whereas an empty text and a single blank are values of their own.
// "全部" stands first, outside the sorted order.
TEST(QueryDropdowns, DistinctValuesInCodePointOrder) {
    IngredientTable t;
    t.columns = {QStringLiteral("食物名称"), QStringLiteral("数据来源"), QStringLiteral("食物分类")};
    t.rows = {
        {T("a"), T(kBeyondBmp), T("肉类")}, {T("b"), T("企业检测"), M},
        {T("c"), T(kPrivateUse), T("")},    {T("d"), M, T("乳类")},
        {T("e"), T("企业检测"), T(" ")},    {T("f"), T("A"), T("肉类")},
    };
    auto lists = query_dropdown_lists(t);
    // Must stop the test on failure, since the lists are dereferenced below.
    ASSERT_TRUE(lists.has_value());
    EXPECT_EQ(lists->data_sources,
              (QStringList{QStringLiteral("全部"), QStringLiteral("A"), QStringLiteral("企业检测"),
                           QString::fromUtf8(kPrivateUse), QString::fromUtf8(kBeyondBmp)}));
    EXPECT_EQ(lists->categories, (QStringList{QStringLiteral("全部"), QString(), QStringLiteral(" "),
                                              QStringLiteral("乳类"), QStringLiteral("肉类")}));
    // A table with columns but no rows yields no lists at all, not lists holding just "全部".
    EXPECT_FALSE(query_dropdown_lists(IngredientTable::empty_with_columns()).has_value());
    EXPECT_TRUE(distinct_sorted_values(t, QStringLiteral("食物产地")).isEmpty());
}

// A text is left out when it is empty or "0" after trimming, the ideographic space U+3000 counting
// as blank. The test is on the text, not the number, so "0.0" and "00" stay.
TEST(GetFieldUniqueValues, LeavesOutBlankAndZeroTexts) {
    IngredientTable t;
    t.columns = {QStringLiteral("食物名称"), QStringLiteral("食物产地")};
    t.rows = {{T("1"), T("北京")}, {T("2"), T(" 北京")}, {T("3"), T("0")},      {T("4"), T(" 0 ")},
              {T("5"), T("0.0")},  {T("6"), T("")},      {T("7"), T("  ")},     {T("8"), M},
              {T("9"), T("北京")}, {T("10"), T("00")},   {T("11"), T("\u3000")}};
    // Kept values are not trimmed, so "北京" with and without a leading blank are two entries, while
    // the repeated "北京" appears once. "0.0" precedes "00" because the point (0x2E) sorts before
    // the digit (0x30).
    EXPECT_EQ(get_field_unique_values(t, QStringLiteral("食物产地")),
              (QStringList{QStringLiteral(" 北京"), QStringLiteral("0.0"), QStringLiteral("00"),
                           QStringLiteral("北京")}));
    EXPECT_TRUE(get_field_unique_values(t, QStringLiteral("数据来源")).isEmpty());
}

}  // namespace
