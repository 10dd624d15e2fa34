/*
 * Checks that read_foreign_encoded_table recognises a tab-separated table stored as GB 18030 or
 * UTF-16 and returns nothing for other bytes. One text is turned into bytes in several ways, by a
 * hex literal for GB 18030 and by the utf16 helper for both byte orders. Each case pairs such
 * bytes with the encoding name and file tag expected. One loop runs the cases and compares columns
 * and rows, so a new case needs only a new entry.
 */
#include <gtest/gtest.h>

#include "ingredients/foreign_encoded_table.h"

using namespace heheng;

namespace {

// Writes each 16-bit unit as two bytes in the order asked for: 食 is U+98DF, so DF 98 in little
// endian and 98 DF in big endian. Surrogates pass through unit by unit and unchecked, which lets a
// case hold a lone one.
QByteArray utf16(const QString& text, bool big_endian, bool mark) {
    QByteArray out;
    const QString all = mark ? QChar(0xFEFF) + text : text;
    for (const QChar c : all) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    }
    return out;
}

}  // namespace

// A table file that is not UTF-8 is offered for conversion only when it
// reads strictly in the other encoding and holds the table's header there.
TEST(ForeignEncodedTable, ReadsGb18030AndUtf16Strictly) {
    const QString text = QString::fromUtf8("食物名称\t钠(mg)\r\n食盐\t39311\r\n𠀀\t\r\n");
    // The same text in GB 18030 (食盐 and 𠀀 with its four-byte code).
    const QByteArray gb = QByteArray::fromHex(
        "cab3ceefc3fbb3c609c4c6286d67290d0acab3d1ce0933393331310d0a9532823609"
        "0d0a");
    // The cut case drops 82 36 09 0D 0A from the end of gb, so the text stops at 95 32, half of
    // the four-byte code. The case that is no table decodes well but has three fields under a
    // header of two.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* encoding;  // nullptr: none
        const char* file_tag;
    } cases[] = {
        {"GB 18030", gb, "GB18030", "gb18030"},
        {"GB 18030 with its mark", QByteArray::fromHex("84319533") + gb, "GB18030", "gb18030"},
        {"UTF-16 LE with a mark", utf16(text, false, true), "UTF-16", "utf16le"},
        {"UTF-16 BE with a mark", utf16(text, true, true), "UTF-16", "utf16be"},
        {"UTF-16 LE", utf16(text, false, false), "UTF-16", "utf16le"},
        {"UTF-16 BE", utf16(text, true, false), "UTF-16", "utf16be"},
        {"UTF-8", text.toUtf8() + "\t\t\r\n", nullptr, nullptr},
        {"empty", QByteArray(), nullptr, nullptr},
        {"GB 18030 without the name column", QByteArray::fromHex("c3fbb3c6090d0a"), nullptr, nullptr},
        {"GB 18030 with a byte that is none", gb + "\x80", nullptr, nullptr},
        {"GB 18030 cut in a character", gb.chopped(5), nullptr, nullptr},
        {"GB 18030 that is no table", gb + "1\t2\t3\r\n", nullptr, nullptr},
        {"UTF-16 with a lone surrogate", utf16(text + QChar(0xD800), false, true), nullptr, nullptr},
        {"UTF-16 of an odd length", utf16(text, false, true) + "x", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<ForeignEncodedTable> found = read_foreign_encoded_table(c.bytes);
        ASSERT_EQ(found.has_value(), c.encoding != nullptr) << c.what;
        if (!found) continue;
        EXPECT_EQ(found->encoding, QString::fromLatin1(c.encoding)) << c.what;
        EXPECT_EQ(found->file_tag, QString::fromLatin1(c.file_tag)) << c.what;
        EXPECT_EQ(found->table.columns,
                  (QStringList{QString::fromUtf8("食物名称"), QStringLiteral("钠(mg)")}))
            << c.what;
        // A wrong count must end the test here, because rows[0] and rows[1] are read next.
        ASSERT_EQ(found->table.rows.size(), 2u) << c.what;
        EXPECT_EQ(found->table.rows[0],
                  (std::vector<Field>{QString::fromUtf8("食盐"), QStringLiteral("39311")}))
            << c.what;
        EXPECT_EQ(found->table.rows[1], (std::vector<Field>{QString::fromUtf8("𠀀"), Field()})) << c.what;
    }
}
