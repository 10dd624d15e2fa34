/*
 * Checks two row sorts against each other and against fixed orders. Each sort takes a list of row
 * numbers and a callback that yields one row's content, and returns the row numbers in sorted
 * order. The first test spells out the expected order for numbers, texts and ties; the second
 * needs no expected order, since it requires the sort over stored bytes to return the same row
 * numbers as the sort over texts. Both run ascending and descending, because a tie must keep its
 * order either way.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "common/table_sort.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

namespace {

// Starts from the order 0, 1, 2 and so on, then maps the returned row numbers back to texts, so a
// test can state its result as readable texts.
QStringList sorted(const QStringList& texts, bool reverse) {
    std::vector<int> order;
    for (int i = 0; i < texts.size(); ++i) order.push_back(i);
    QStringList out;
    for (int i : sort_rows_by_text(
             order, [&](int r) { return texts[r]; }, reverse))
        out << texts[i];
    return out;
}

}  // namespace

TEST(TableSort, NumbersByValueTextsByCodePointsStableBothWays) {
    struct Case {
        QStringList input;
        bool reverse;
        QStringList expected;
    };
    // In UTF-16 this is the pair D83D DE00, so comparing units would wrongly put it before U+E000.
    const QString emoji = QString::fromUcs4(U"\U0001F600");  // beyond the basic plane
    const QString private_use = QString(QChar(0xE000));
    const std::vector<Case> cases = {
        {{QStringLiteral("100"), QStringLiteral("20.5"), QStringLiteral("3")},
         false,
         {QStringLiteral("3"), QStringLiteral("20.5"), QStringLiteral("100")}},
        {{QStringLiteral("1e3"), QStringLiteral(" 5 "), QStringLiteral("-2")},
         true,
         {QStringLiteral("1e3"), QStringLiteral(" 5 "), QStringLiteral("-2")}},
        // Code points, not UTF-16 units: U+1F600 comes after U+E000.
        {{emoji, private_use, QStringLiteral("b")}, false, {QStringLiteral("b"), private_use, emoji}},
        // A lone surrogate is the code point of its unit: after U+D7FF, before U+E000.
        {{private_use, QString(QChar(0xDC00)) + QStringLiteral("a"),
          QString(QChar(0xD7FF)) + QStringLiteral("z")},
         false,
         {QString(QChar(0xD7FF)) + QStringLiteral("z"), QString(QChar(0xDC00)) + QStringLiteral("a"),
          private_use}},
        // Texts equal in their first four characters are told apart by the rest.
        {{QStringLiteral("abcdz"), QStringLiteral("abcd"), QStringLiteral("abcda")},
         false,
         {QStringLiteral("abcd"), QStringLiteral("abcda"), QStringLiteral("abcdz")}},
        // Numbers before not-a-number values before texts.
        {{QStringLiteral("x"), QStringLiteral("nan"), QStringLiteral("2")},
         false,
         {QStringLiteral("2"), QStringLiteral("nan"), QStringLiteral("x")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(c.input, c.reverse), c.expected) << c.input.join(u'|').toStdString();

    // Equal keys keep their present order ascending and descending.
    const QStringList rows = {QStringLiteral("1"), QStringLiteral("1.0"), QStringLiteral("0"),
                              QStringLiteral("1e0")};
    EXPECT_EQ(sorted(rows, false), (QStringList{QStringLiteral("0"), QStringLiteral("1"),
                                                QStringLiteral("1.0"), QStringLiteral("1e0")}));
    // The three spellings of 1 stay in input order. Simply reversing the ascending result would
    // give "1e0", "1.0", "1", "0" and break this.
    EXPECT_EQ(sorted(rows, true), (QStringList{QStringLiteral("1"), QStringLiteral("1.0"),
                                               QStringLiteral("1e0"), QStringLiteral("0")}));
}

// The sort over stored UTF-8 bytes orders rows exactly as the sort over
// texts does; a missing field shows as "nan".
TEST(TableSort, StoredBytesSortLikeTheirTexts) {
    // The list mixes plain and full-width digits, surrogates, an empty text and near-equal pairs.
    // "abcdefghz" and "abcdefgh" differ only after eight bytes, and the literal "a\0b" keeps its
    // embedded NUL, so it must not tie with "a".
    const QStringList texts = {QStringLiteral("100"),
                               QStringLiteral("２０"),
                               QStringLiteral("小麦粉"),
                               QStringLiteral("nan"),
                               QStringLiteral("abcdefghz"),
                               QStringLiteral("abcdefgh"),
                               QString::fromUcs4(U"\U0001F600"),
                               QString(QChar(0xE000)),
                               QString(QChar(0xD800)),
                               QString(QChar(0xD7FF)),
                               QStringLiteral(" 5 "),
                               QStringLiteral("1e3"),
                               QString(),
                               QStringLiteral("-inf"),
                               QStringLiteral("1"),
                               QStringLiteral("1.0"),
                               QStringLiteral("a\0b"),
                               QStringLiteral("a")};
    std::vector<std::string> stored;
    for (const QString& t : texts) {
        stored.emplace_back();
        // The bytes for texts[r] land in stored[r], so both sorts can use the same row number.
        append_stored_bytes(&stored.back(), t);
    }
    // Row 3 is the text "nan" for one sort and no value for the other, so equal results show that
    // both rank alike. The index must move if the list is reordered.
    const auto missing = [&](int r) { return r == 3; };  // "nan" stands for a missing field here
    std::vector<int> order;
    for (int i = 0; i < texts.size(); ++i) order.push_back(i);
    for (bool reverse : {false, true}) {
        const auto by_text = sort_rows_by_text(
            order, [&](int r) { return texts[r]; }, reverse);
        const auto by_bytes = sort_rows_by_utf8(
            order,
            [&](int r) -> std::optional<std::string_view> {
                if (missing(r)) return std::nullopt;
                // The view points into stored, which must stay unchanged while the sort runs.
                return std::string_view(stored[static_cast<size_t>(r)]);
            },
            [](std::string_view b, QString* t) { stored_text_into(b, t); }, reverse);
        EXPECT_EQ(by_bytes, by_text) << reverse;
    }
}
