/*
 * Checks the shared rule for sorting table rows by a column, and that its two implementations
 * agree. The sort over texts is compared with written-out orders for numbers, not-a-number values,
 * texts and ties. That sort then serves as the reference for the one over stored bytes, first on a
 * few awkward values and then on 600 rows with many repeats. Both sorts take a list of row numbers
 * and a callback that yields a row's key, and return the row numbers in their new order.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "common/code_points.h"
#include "common/table_sort.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

namespace {

// Starts from the order 0, 1, 2 and so on, and maps the sorted row numbers back to texts, so equal
// keys can be checked by their different spellings.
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
    // In UTF-16 it starts with the unit 0xD83D, which is below 0xE000, so comparing units would
    // put it before the private-use character.
    const QString emoji = QString::fromUcs4(U"\U0001F600");  // beyond the basic plane
    const QString private_use = QString(QChar(0xE000));
    // The numeric cases would come out differently as texts: "100" would stay ahead of "20.5" and
    // "3", and in descending order "-2" would come before " 5 ".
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
    // Descending is not the ascending result read backwards, which would give 1e0, 1.0, 1, 0. The
    // three spellings of one stay in input order and only the groups change places.
    EXPECT_EQ(sorted(rows, true), (QStringList{QStringLiteral("1"), QStringLiteral("1.0"),
                                               QStringLiteral("1e0"), QStringLiteral("0")}));
}

// The sort over stored UTF-8 bytes orders rows exactly as the sort over
// texts does; a missing field shows as "nan".
TEST(TableSort, StoredBytesSortLikeTheirTexts) {
    // Index 3 must stay "nan", because the test below treats that row as missing. QStringLiteral
    // takes its length from the literal, so "a\0b" keeps all three characters. The lone surrogate
    // U+D800 has no valid UTF-8 form.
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
        // Appends to the string it is given, so each row starts with a fresh one. Plain toUtf8()
        // would not preserve a lone surrogate.
        append_stored_bytes(&stored.back(), t);
    }
    const auto missing = [&](int r) { return r == 3; };  // "nan" stands for a missing field here
    std::vector<int> order;
    for (int i = 0; i < texts.size(); ++i) order.push_back(i);
    for (bool reverse : {false, true}) {
        // The expected order is computed, not written out, so this test is only as strong as the
        // one above that pins the order of texts.
        const auto by_text = sort_rows_by_text(
            order, [&](int r) { return texts[r]; }, reverse);
        // The second callback turns stored bytes back into text, the reverse of
        // append_stored_bytes, for use where the sort needs the text itself.
        const auto by_bytes = sort_rows_by_utf8(
            order,
            [&](int r) -> std::optional<std::string_view> {
                if (missing(r)) return std::nullopt;
                // The view points into `stored`, which must not grow or change while the sort
                // runs; it was filled completely beforehand.
                return std::string_view(stored[static_cast<size_t>(r)]);
            },
            [](std::string_view b, QString* t) { stored_text_into(b, t); }, reverse);
        EXPECT_EQ(by_bytes, by_text) << reverse;
    }
}

// Many rows with many equal keys, in every class and in texts that agree in
// their first 8 or 16 bytes: the sort over stored bytes gives exactly the
// order of the sort over texts (a stable sort by the shared rule) in both
// directions and from a shuffled present order.
TEST(TableSort, StoredBytesSortKeepsTiesAndClassesOverManyRows) {
    // Several entries differ only past a prefix. "abcdefghijklmnopq" and "abcdefghijklmnopr" first
    // differ at byte 17. The longer 小麦粉 texts share their first 18 bytes, at three bytes a
    // character. "abcdefgh" with a trailing NUL differs from "abcdefgh" only in length, which a
    // key padded with zeros would hide.
    const QStringList kinds = {QStringLiteral("0"),
                               QStringLiteral("-0"),
                               QStringLiteral("0.0"),
                               QStringLiteral("-1.5"),
                               QStringLiteral("1e308"),
                               QStringLiteral("-inf"),
                               QStringLiteral("inf"),
                               QStringLiteral("NaN"),
                               QStringLiteral("１２"),
                               QStringLiteral("\u0663"),
                               QStringLiteral("\u3000"
                                              "7"),
                               QStringLiteral("1_000"),
                               QString(),
                               QStringLiteral("小麦粉"),
                               QStringLiteral("小麦粉（生）"),
                               QStringLiteral("小麦粉（生）特级"),
                               QStringLiteral("小麦粉（生）特级一"),
                               QStringLiteral("小麦粉（生）特级二"),
                               QStringLiteral("abcdefgh"),
                               QStringLiteral("abcdefgh") + QChar(0),
                               QStringLiteral("abcdefghijklmnop"),
                               QStringLiteral("abcdefghijklmnopq"),
                               QStringLiteral("abcdefghijklmnopr"),
                               QStringLiteral("é"),
                               QString(QChar(0xDC00)),
                               QString::fromUcs4(U"\U0001D7CE")};
    QStringList texts;
    std::vector<std::string> stored;
    std::vector<bool> missing;
    for (int i = 0; i < 600; ++i) {
        // Spreads 26 kinds and one extra value, 26, for a missing field over the rows. Row 1 gives
        // 7919 % 27 = 8, and row 42 gives 332612 % 27 = 26, a missing one. The pattern repeats
        // every 81 rows and meets each value three times in that span, so every key has many ties.
        const int k = (i * 7919 + i / 3) % (static_cast<int>(kinds.size()) + 1);
        const bool is_missing = k == kinds.size();
        texts << (is_missing ? QStringLiteral("nan") : kinds[k]);
        missing.push_back(is_missing);
        // Added for missing rows too, so that row numbers index `texts`, `missing` and `stored`
        // alike.
        stored.emplace_back();
        if (!is_missing) append_stored_bytes(&stored.back(), kinds[k]);
    }
    for (const bool shuffled : {false, true}) {
        std::vector<int> order;
        // 337 and 600 share no factor, so each row number occurs exactly once: 0, 337, 74 and so
        // on. Changing either number must keep that true. With this start, ties have to follow the
        // shuffled positions, so a sort that broke ties by row number would fail.
        for (int i = 0; i < texts.size(); ++i) order.push_back(shuffled ? (i * 337) % 600 : i);
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(testing::Message() << "shuffled " << shuffled << " reverse " << reverse);
            const auto by_text = sort_rows_by_text(
                order, [&](int r) { return texts[r]; }, reverse);
            const auto by_bytes = sort_rows_by_utf8(
                order,
                [&](int r) -> std::optional<std::string_view> {
                    // The flag decides, not the bytes: the text sort sees "nan" for this row, and
                    // the byte sort has to give nullopt the same place.
                    if (missing[static_cast<size_t>(r)]) return std::nullopt;
                    return std::string_view(stored[static_cast<size_t>(r)]);
                },
                [](std::string_view b, QString* t) { stored_text_into(b, t); }, reverse);
            EXPECT_EQ(by_bytes, by_text);
        }
    }
}
