#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/text_file.h"
#include "ingredients/ingredient_table.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// Reading and writing swyycf.txt: tab-separated UTF-8 with a header line,
// double-quote quoting, eighteen missing markers, CR LF when written.

namespace {

QByteArray utf8(const char* s) {
    return QByteArray(s);
}
QString qs(const char* s) {
    return QString::fromUtf8(s);
}

IngredientTable parse_ok(const QByteArray& bytes) {
    QString error;
    std::optional<IngredientTable> table = parse_ingredient_file(bytes, &error);
    EXPECT_TRUE(table) << error.toStdString();
    return table ? *table : IngredientTable();
}

std::string show(const QByteArray& bytes) {
    return bytes.toStdString();
}

}  // namespace

TEST(IngredientFile, GoldenFilesRoundTripByteForByte) {
    for (const char* name : {"canonical.txt", "other_order.txt", "extra_column.txt",
                             "extra_column_appended.txt", "no_sodium.txt", "no_sodium_completed.txt"}) {
        const QByteArray bytes = test_data(QStringLiteral("ingredients/") + qs(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        EXPECT_EQ(show(serialize_ingredient_file(parse_ok(bytes))), show(bytes)) << name;
    }
}

TEST(IngredientFile, FieldsAreReadExactlyAsTheyStand) {
    const IngredientTable t = parse_ok(test_data(QStringLiteral("ingredients/canonical.txt")));
    EXPECT_EQ(t.columns, COLUMNS());
    ASSERT_EQ(t.rows.size(), 4u);
    for (const auto& row : t.rows) EXPECT_EQ(row.size(), 11u);
    EXPECT_EQ(t.field(0, qs("钠(mg)")), Field(qs("3")));
    // No trimming and no number conversion; empty fields are missing.
    EXPECT_EQ(t.field(1, qs("钠(mg)")), Field(qs(" 12 ")));
    EXPECT_EQ(t.field(1, qs("能量(kJ)")), Field(qs("1.2e1")));
    EXPECT_EQ(t.field(1, qs("蛋白质(g)")), Field(qs("3.0")));
    EXPECT_EQ(t.field(1, qs("食物产地")), Field());
    EXPECT_EQ(t.text(1, qs("饱和脂肪(g)")), qs("nan"));
    // Quoted fields: tab, doubled quotes, CR LF, LF and CR inside.
    EXPECT_EQ(t.field(2, qs("食物名称")), Field(qs("酱油\t特级")));
    EXPECT_EQ(t.field(2, qs("数据来源")), Field(qs("他说\"好\"")));
    EXPECT_EQ(t.field(3, qs("食物名称")), Field(qs("多行\r\n名称")));
    EXPECT_EQ(t.field(3, qs("食物产地")), Field(qs("只有\n换行")));
    EXPECT_EQ(t.field(3, qs("数据来源")), Field(qs("只有\r回车")));
    EXPECT_EQ(t.field(3, qs("食物分类")), Field(qs("\"引号开头")));
    EXPECT_EQ(t.field(3, qs("能量(kJ)")), Field(qs("结尾引号\"")));
    EXPECT_EQ(t.field(3, qs("蛋白质(g)")), Field(qs("１２")));
    EXPECT_EQ(t.find_first(qs("酱油\t特级")), 2);
}

TEST(IngredientFile, LineEndsByteOrderMarkAndEmptyLines) {
    const QByteArray expected = utf8("食物名称\t钠(mg)\r\n盐\t39311\r\n糖\t\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"CR LF", expected},
        {"LF", utf8("食物名称\t钠(mg)\n盐\t39311\n糖\t\n")},
        {"CR", utf8("食物名称\t钠(mg)\r盐\t39311\r糖\t\r")},
        {"mixed", utf8("食物名称\t钠(mg)\r盐\t39311\n糖\t\r\n")},
        {"no final line end", utf8("食物名称\t钠(mg)\r\n盐\t39311\r\n糖\t")},
        {"BOM", utf8("\xEF\xBB\xBF食物名称\t钠(mg)\r\n盐\t39311\r\n糖\t\r\n")},
        {"empty lines", utf8("\r\n\n\r食物名称\t钠(mg)\r\n\r\n\n盐\t39311\r\r糖\t\n\n\r\n")},
        // A header line behind empty lines may start with a mark of its own.
        {"BOM after an empty line", utf8("\r\n\xEF\xBB\xBF食物名称\t钠(mg)\r\n盐\t39311\r\n糖\t\r\n")},
        {"BOM, empty lines, BOM", utf8("\xEF\xBB\xBF\n\r\n\xEF\xBB\xBF食物名称\t钠(mg)\n盐\t39311\n糖\t\n")},
        {"a line of a BOM alone", utf8("\r\n\xEF\xBB\xBF\r\n\r\n食物名称\t钠(mg)\r\n盐\t39311\r\n糖\t\r\n")},
    };
    for (const auto& c : cases) {
        IngredientTable t = parse_ok(c.bytes);
        EXPECT_EQ(t.rows.size(), 2u) << c.name;
        EXPECT_EQ(show(serialize_ingredient_file(t)), show(expected)) << c.name;
        // The column completion of a load finds the name column.
        complete_columns(&t);
        EXPECT_EQ(t.columns.count(qs("食物名称")), 1) << c.name;
    }
}

TEST(IngredientFile, OnlyOneByteOrderMarkIsSkipped) {
    for (const char* bytes :
         {"\xEF\xBB\xBF\xEF\xBB\xBF食物名称\r\n盐\r\n", "\r\n\xEF\xBB\xBF\xEF\xBB\xBF食物名称\r\n盐\r\n"}) {
        const IngredientTable t = parse_ok(utf8(bytes));
        ASSERT_EQ(t.columns.size(), 1);
        EXPECT_EQ(t.columns[0], QChar(0xFEFF) + qs("食物名称"));
    }
}

TEST(IngredientFile, QuotingOnRead) {
    const struct {
        const char* line;  // a record line of the header 名称 \t 备注
        Field name;
        Field note;
    } cases[] = {
        {"\"a\"\"b\"\tx", qs("a\"b"), qs("x")},
        {"\"ab\"cd\tx", qs("abcd"), qs("x")},  // text after the closing quote belongs to the field
        {"5\"寸\tx", qs("5\"寸"), qs("x")},    // a quote inside a bare field is ordinary
        {"ab\"\tx", qs("ab\""), qs("x")},
        {"\"a\tb\"\tx", qs("a\tb"), qs("x")},
        {"\"a\r\nb\"\t\"c\nd\"", qs("a\r\nb"), qs("c\nd")},
        {"\"a\rb\"", qs("a\rb"), Field()},
        {"\"\"\tx", Field(), qs("x")},    // quoted empty text is missing
        {"\"NA\"\tx", Field(), qs("x")},  // the markers apply to quoted fields too
        {"\" 12 \"\t 12 ", qs(" 12 "), qs(" 12 ")},
        {"\"\"\"\"\t\"\"\"\"\"\"", qs("\""), qs("\"\"")},
        {"x", qs("x"), Field()},  // short line: the rest is missing
        {"\t", Field(), Field()},
    };
    for (const auto& c : cases) {
        const IngredientTable t = parse_ok(utf8("名称\t备注\r\n") + utf8(c.line) + "\r\n");
        ASSERT_EQ(t.rows.size(), 1u) << c.line;
        EXPECT_EQ(t.rows[0][0], c.name) << c.line;
        EXPECT_EQ(t.rows[0][1], c.note) << c.line;
    }
}

TEST(IngredientFile, QuotingOnWriteReadsBackEqual) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"plain", "plain"},
        {" 12 ", " 12 "},
        {"1.2e1", "1.2e1"},
        {"a\tb", "\"a\tb\""},
        {"他说\"好\"", "\"他说\"\"好\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\rb", "\"a\rb\""},
        {"a\nb", "\"a\nb\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"'single'", "'single'"},
    };
    for (const auto& c : cases) {
        IngredientTable t;
        t.columns = QStringList{qs("名称"), qs("备注")};
        t.rows.push_back({Field(qs(c.text)), Field(qs("x"))});
        const QByteArray bytes = serialize_ingredient_file(t);
        EXPECT_EQ(show(bytes), show(utf8("名称\t备注\r\n") + utf8(c.written) + "\tx\r\n")) << c.text;
        const IngredientTable back = parse_ok(bytes);
        ASSERT_EQ(back.rows.size(), 1u) << c.text;
        EXPECT_EQ(back.rows[0], t.rows[0]) << c.text;
    }
}

TEST(IngredientFile, EncodesEveryPlaneAsUtf8) {
    IngredientTable t;
    t.columns = QStringList{qs("名称")};
    const QString text = qs("a é 中 𝟏𝟐 \uFEFF \uFFFE ") + QChar(0xFFFF);
    t.rows.push_back({Field(text)});
    const QByteArray bytes = serialize_ingredient_file(t);
    EXPECT_EQ(show(bytes), show(utf8("名称\r\n") + text.toUtf8() + "\r\n"));
    EXPECT_EQ(parse_ok(bytes).rows, t.rows);
    // An unpaired surrogate cannot be encoded; it is written as '?'.
    const QString lone = QString(QChar(0xD800)) + QLatin1Char('x') + QChar(0xDC00);
    t.rows[0][0] = lone;
    EXPECT_EQ(show(serialize_ingredient_file(t)), show(utf8("名称\r\n?x?\r\n")));
    // In memory the field keeps its surrogates.
    EXPECT_EQ(t.rows[0][0], Field(lone));
}

TEST(IngredientFile, HeaderNamesAreQuotedLikeFields) {
    IngredientTable t;
    t.columns = QStringList{qs("名\t称"), qs("备\"注")};
    const QByteArray bytes = serialize_ingredient_file(t);
    EXPECT_EQ(show(bytes), show(utf8("\"名\t称\"\t\"备\"\"注\"\r\n")));
    EXPECT_EQ(parse_ok(bytes).columns, t.columns);
}

// The written size is what is written: quoted header names with doubled
// quotes and the tabs between them, quoted fields, lone surrogates written
// as '?', and no bytes beyond the last line end.
TEST(IngredientFile, WritesExactlyItsBytesForEveryKindOfField) {
    QStringList quote_columns;
    QByteArray quote_header;
    for (int i = 0; i < 140; ++i) {
        quote_columns << qs("\"");
        quote_header += "\t\"\"\"\"";
    }
    const QByteArray plain_header =
        serialize_ingredient_file(IngredientTable::empty_with_columns()).chopped(2);
    const QString lone = QString(QChar(0xD800));
    const struct {
        const char* what;
        QStringList columns;
        std::vector<std::vector<Field>> rows;
        QByteArray written;
    } cases[] = {
        {"eleven columns and 140 named by a quote",
         COLUMNS() + quote_columns,
         {},
         plain_header + quote_header + "\r\n"},
        {"the same with a record of quotes",
         COLUMNS() + quote_columns,
         {std::vector<Field>(151, Field(qs("\"")))},
         plain_header + quote_header + "\r\n" + QByteArray("\"\"\"\"\t").repeated(150) + "\"\"\"\"\r\n"},
        {"names with tabs, quotes and line breaks",
         {qs("a\tb"), qs("\"\"\""), qs("c\r\nd")},
         {},
         "\"a\tb\"\t\"\"\"\"\"\"\"\"\t\"c\r\nd\"\r\n"},
        {"lone surrogates and quotes in one field",
         {lone + qs("名") + lone, qs("x")},
         {{Field(lone + qs("\"") + lone), Field()}, {Field(), Field(lone)}},
         "?名?\tx\r\n\"?\"\"?\"\t\r\n\t?\r\n"},
        {"missing fields only",
         {qs("a"), qs("b"), qs("c")},
         {{Field(), Field(), Field()}},
         "a\tb\tc\r\n\t\t\r\n"},
    };
    for (const auto& c : cases) {
        IngredientTable t;
        t.columns = c.columns;
        t.rows = c.rows;
        EXPECT_EQ(show(serialize_ingredient_file(t)), show(c.written)) << c.what;
    }
    // The file of 151 columns reads back with its names.
    IngredientTable wide;
    wide.columns = COLUMNS() + quote_columns;
    EXPECT_EQ(parse_ok(serialize_ingredient_file(wide)).columns, wide.columns);
}

TEST(IngredientFile, MissingMarkers) {
    const char* markers[] = {"#N/A", "#N/A N/A", "#NA",     "-1.#IND", "-1.#QNAN", "-NaN",
                             "-nan", "1.#IND",   "1.#QNAN", "<NA>",    "N/A",      "NA",
                             "NULL", "NaN",      "None",    "n/a",     "nan",      "null"};
    for (const char* m : markers) {
        EXPECT_TRUE(is_missing_marker(qs(m))) << m;
        const IngredientTable t = parse_ok(utf8("名称\t备注\r\n") + m + "\t" + m + "\r\n");
        ASSERT_EQ(t.rows.size(), 1u) << m;
        EXPECT_EQ(t.rows[0][0], Field()) << m;
        EXPECT_EQ(t.rows[0][1], Field()) << m;
        // Written back as empty fields.
        EXPECT_EQ(show(serialize_ingredient_file(t)), show(utf8("名称\t备注\r\n\t\r\n"))) << m;
    }
    // Only the whole, exact text is a marker.
    const char* texts[] = {"na",   "Na",   "NAN",  "nAn",     " NA",      "NA ",     "none",
                           "NONE", "Null", "n/a ", "N/A N/A", "#N/A#N/A", "1.#IND0", "-",
                           "0",    "nil",  "-inf", "inf",     "#n/a",     "\"NA\""};
    for (const char* text : texts) {
        EXPECT_FALSE(is_missing_marker(qs(text))) << text;
        const IngredientTable t =
            parse_ok(utf8("名称\r\n") + QByteArray(text).replace("\"", "\"\"").prepend('"') + "\"\r\n");
        ASSERT_EQ(t.rows.size(), 1u) << text;
        EXPECT_EQ(t.rows[0][0], Field(qs(text))) << text;
    }
}

TEST(IngredientFile, FoodNamedNaLoadsWithMissingName) {
    const IngredientTable t = parse_ok(utf8("食物名称\t钠(mg)\r\nNA\t5\r\nnull\t6\r\n"));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.field(0, qs("食物名称")), Field());
    EXPECT_EQ(t.text(0, qs("食物名称")), qs("nan"));
    EXPECT_EQ(t.text(1, qs("食物名称")), qs("nan"));
    EXPECT_EQ(t.find_first(qs("NA")), -1);
    EXPECT_EQ(t.find_first(qs("nan")), -1);
}

// A formula's lines are looked up together: each name at its first row, as
// find_first finds it one by one.
TEST(IngredientFile, NamesLookedUpTogetherFindTheirFirstRows) {
    IngredientTable t =
        parse_ok(utf8("食物名称\t钠(mg)\r\n盐\t1\r\n糖\t2\r\nNA\t3\r\n盐\t4\r\n"
                      "\"酱油\t特级\"\t5\r\n\t6\r\n"));
    t.rows.set(5, 0, Field(QString()));  // an empty name, as column completion leaves it
    const QStringList names = {qs("糖"), qs("盐"), qs("无"),         qs("盐"),
                               qs("NA"), qs(""),   qs("酱油\t特级"), qs("nan")};
    const std::vector<long> expected = {1, 0, -1, 0, -1, 5, 4, -1};
    EXPECT_EQ(t.find_first_of_each(names), expected);
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(t.find_first(names[i]), expected[static_cast<size_t>(i)]) << names[i].toStdString();
    EXPECT_EQ(t.find_first_of_each({}), std::vector<long>());
    const IngredientTable no_names = parse_ok(utf8("钠(mg)\r\n1\r\n"));
    EXPECT_EQ(no_names.find_first_of_each({qs("盐")}), std::vector<long>{-1});
}

TEST(IngredientFile, UnreadableFiles) {
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "文件为空或没有表头"},
        {"only a BOM", utf8("\xEF\xBB\xBF"), "文件为空或没有表头"},
        {"only line ends", utf8("\r\n\n\r"), "文件为空或没有表头"},
        {"line ends and a BOM", utf8("\r\n\xEF\xBB\xBF\n"), "文件为空或没有表头"},
        {"too many fields", utf8("a\tb\r\n1\t2\r\n1\t2\t3\r\n"), "第 3 行有 3 个字段，表头只有 2 个"},
        {"trailing tab", utf8("a\tb\r\n1\t2\t\r\n"), "第 2 行有 3 个字段，表头只有 2 个"},
        {"physical line named", utf8("a\tb\r\n\r\n\"x\r\ny\"\t2\n\n1\t2\t3"),
         "第 6 行有 3 个字段，表头只有 2 个"},
        // A quote that opens a field and never closes would swallow the rest
        // of the file into one field; such a file is refused instead.
        {"unterminated quote", utf8("a\tb\r\n\"open\tx\r\n2\t3\r\n"), "第 2 行的引号没有结束"},
        {"unterminated quote in header", utf8("\"a\tb\r\n"), "第 1 行的引号没有结束"},
        {"invalid byte", utf8("a\xFF\r\n"), "文件不是有效的 UTF-8 文本"},
        {"truncated sequence", utf8("a\tb\r\n1\t\xE4\xB8"), "文件不是有效的 UTF-8 文本"},
        {"overlong encoding", utf8("a\xC0\x80\r\n"), "文件不是有效的 UTF-8 文本"},
        {"encoded surrogate", utf8("a\xED\xA0\x80\r\n"), "文件不是有效的 UTF-8 文本"},
        {"GBK", utf8("\xCA\xB3\xCE\xEF\xC3\xFB\xB3\xC6\r\n"),
         "文件不是有效的 UTF-8 文本"},  // 食物名称 in GBK
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(parse_ingredient_file(c.bytes, &error)) << c.name;
        EXPECT_EQ(error, qs(c.reason)) << c.name;
    }
}

TEST(IngredientFile, StrictUtf8Everywhere) {
    // Sequences at the edges of UTF-8, each in a record field of its own line.
    const struct {
        const char* bytes;
        const char* text;  // nullptr: not UTF-8
    } cases[] = {
        {"\xC2\x80", "\u0080"},
        {"\xDF\xBF", "\u07FF"},
        {"\xE0\xA0\x80", "\u0800"},
        {"\xED\x9F\xBF", "\uD7FF"},
        {"\xEE\x80\x80", "\uE000"},
        {"\xEF\xBF\xBF", "\uFFFF"},
        {"\xF0\x90\x80\x80", "\U00010000"},
        {"\xF4\x8F\xBF\xBF", "\U0010FFFF"},
        {"\x80", nullptr},              // stray continuation byte
        {"\xC1\xBF", nullptr},          // overlong
        {"\xE0\x9F\xBF", nullptr},      // overlong
        {"\xF0\x8F\xBF\xBF", nullptr},  // overlong
        {"\xED\xA0\x80", nullptr},      // surrogate
        {"\xF4\x90\x80\x80", nullptr},  // above U+10FFFF
        {"\xF5\x80\x80\x80", nullptr},
        {"\xE4\xB8", nullptr},  // truncated before the tab
        {"\xE4\xB8\xAD\xAD", nullptr},
    };
    for (const auto& c : cases) {
        // The bytes bare, quoted, after a closing quote, and in a line that
        // also has too many fields: the reason is always the encoding.
        const QByteArray lines[] = {
            utf8("x\t") + c.bytes,
            utf8("x\t\"") + c.bytes + "\"",
            utf8("x\t\"q\"") + c.bytes,
            utf8("x\t") + c.bytes + "\ty",
        };
        for (size_t k = 0; k < 4; ++k) {
            const QByteArray bytes = utf8("名称\t备注\r\nx\tok\r\n") + lines[k] + "\r\n";
            QString error;
            const auto t = parse_ingredient_file(bytes, &error);
            if (c.text && k < 3) {
                ASSERT_TRUE(t) << k << " " << error.toStdString();
                const QString prefix = k == 2 ? qs("q") : QString();
                EXPECT_EQ(t->rows[1][1], Field(prefix + qs(c.text))) << k;
            } else {
                EXPECT_FALSE(t) << k;
                EXPECT_EQ(error,
                          c.text ? qs("第 3 行有 3 个字段，表头只有 2 个") : qs("文件不是有效的 UTF-8 文本"))
                    << k;
            }
        }
    }
    // Not UTF-8 in the header, and in a quote that never closes.
    QString error;
    EXPECT_FALSE(parse_ingredient_file(utf8("名\xFF称\r\nx\r\n"), &error));
    EXPECT_EQ(error, qs("文件不是有效的 UTF-8 文本"));
    EXPECT_FALSE(parse_ingredient_file(utf8("名称\r\n\"x\xFF\r\n"), &error));
    EXPECT_EQ(error, qs("文件不是有效的 UTF-8 文本"));
    // A repeated value is shared and read the same each time.
    IngredientTable t = parse_ok(utf8("名称\t类\r\na\t谷类\r\nb\t谷类\r\nc\t谷类\r\n"));
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(t.rows[r][1], Field(qs("谷类")));
    // Setting one of them changes that record alone; a copy keeps its own.
    const IngredientTable before = t;
    t.rows[1][1] = qs("薯类");
    t.rows[2][1] = Field();
    EXPECT_EQ(show(serialize_ingredient_file(t)), show(utf8("名称\t类\r\na\t谷类\r\nb\t薯类\r\nc\t\r\n")));
    EXPECT_EQ(show(serialize_ingredient_file(before)),
              show(utf8("名称\t类\r\na\t谷类\r\nb\t谷类\r\nc\t谷类\r\n")));
    EXPECT_NE(t.rows, before.rows);
}

// The start-up backup relies on it: a file that reads as a table is valid
// UTF-8 throughout. A faulty sequence anywhere (in a field, a missing
// marker, a blank line, behind the last line end) makes reading fail.
TEST(IngredientFile, AFileThatReadsIsValidUtf8Throughout) {
    const QByteArray file =
        utf8("\xEF\xBB\xBF名称\t备注\r\n米\tnan\r\n\r\n  \r\n\"引\"\"号\"\t\r\n\n面\t粉\r");
    ASSERT_TRUE(parse_ingredient_file(file, nullptr));
    for (const char* faulty : {"\xFF", "\x80", "\xE4\xB8", "\xED\xA0\x80", "\xC1\xBF"}) {
        for (qsizetype at = 0; at <= file.size(); ++at) {
            QByteArray bytes = file;
            bytes.insert(at, faulty);
            if (is_valid_utf8(bytes)) continue;  // inside a character of its own
            EXPECT_FALSE(parse_ingredient_file(bytes, nullptr)) << "at " << at << " " << faulty;
        }
    }
}

TEST(IngredientFile, ShortLinesArePaddedWithMissingFields) {
    const IngredientTable t = parse_ok(utf8("a\tb\tc\r\n1\r\n1\t2\r\n"));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0], (std::vector<Field>{qs("1"), Field(), Field()}));
    EXPECT_EQ(t.rows[1], (std::vector<Field>{qs("1"), qs("2"), Field()}));
    EXPECT_EQ(show(serialize_ingredient_file(t)), show(utf8("a\tb\tc\r\n1\t\t\r\n1\t2\t\r\n")));
}

TEST(IngredientFile, ColumnOrderOfTheFileIsKept) {
    const IngredientTable t = parse_ok(test_data(QStringLiteral("ingredients/other_order.txt")));
    ASSERT_EQ(t.columns.size(), 11);
    EXPECT_EQ(t.columns[0], qs("钠(mg)"));
    EXPECT_EQ(t.columns[1], qs("食物名称"));
    EXPECT_EQ(t.text(0, qs("食物名称")), qs("大米"));
    EXPECT_EQ(t.text(0, qs("能量(kJ)")), qs("1442"));
    EXPECT_EQ(t.text(1, qs("钠(mg)")), qs("131.5"));
    EXPECT_EQ(t.text(1, qs("食物产地")), qs("nan"));
    // A record keyed by the file's columns, the copy in COLUMNS order.
    EXPECT_EQ(t.record(0).entries().front(), std::make_pair(qs("钠(mg)"), Field(qs("3.8"))));
    const FieldMap copy = t.columns_text_copy(1);
    ASSERT_EQ(copy.entries().size(), 11u);
    EXPECT_EQ(copy.entries()[0], std::make_pair(qs("食物名称"), Field(qs("鸡蛋"))));
    EXPECT_EQ(copy.entries()[1], std::make_pair(qs("食物产地"), Field(qs("nan"))));
    EXPECT_EQ(copy.entries()[10], std::make_pair(qs("钠(mg)"), Field(qs("131.5"))));
}

TEST(IngredientFile, ExtraColumnTravelsAlong) {
    IngredientTable t = parse_ok(test_data(QStringLiteral("ingredients/extra_column.txt")));
    ASSERT_EQ(t.columns.size(), 12);
    EXPECT_EQ(t.columns[11], qs("备注"));
    complete_columns(&t);  // nothing to add
    EXPECT_EQ(t.columns.size(), 12);
    EXPECT_EQ(t.text(0, qs("备注")), qs("新米"));

    IngredientRecord added;
    const char* values[] = {"鸡蛋", "", "中国食物成分表", "蛋类", "602", "13.3", "8.8", "2.7",
                            "2.8",  "", "131.5"};
    for (int c = 0; c < 11; ++c) {
        const QString v = qs(values[c]);
        added.set(COLUMNS()[c], v.isEmpty() ? Field() : Field(v));
    }
    t.append(added);
    EXPECT_EQ(t.field(1, qs("备注")), Field());
    EXPECT_EQ(show(serialize_ingredient_file(t)),
              show(test_data(QStringLiteral("ingredients/extra_column_appended.txt"))));
}

TEST(IngredientFile, ColumnCompletion) {
    IngredientTable t = parse_ok(test_data(QStringLiteral("ingredients/no_sodium.txt")));
    ASSERT_EQ(t.columns.size(), 10);
    complete_columns(&t);
    EXPECT_EQ(t.columns, COLUMNS());
    // Completed with the empty text, not missing.
    EXPECT_EQ(t.field(0, qs("钠(mg)")), Field(QString()));
    EXPECT_EQ(t.text(1, qs("钠(mg)")), QString());
    const QByteArray written = serialize_ingredient_file(t);
    EXPECT_EQ(show(written), show(test_data(QStringLiteral("ingredients/no_sodium_completed.txt"))));
    // Written empty, hence missing after the next load.
    const IngredientTable again = parse_ok(written);
    EXPECT_EQ(again.field(0, qs("钠(mg)")), Field());
    EXPECT_EQ(again.text(1, qs("钠(mg)")), qs("nan"));

    // Absent columns are appended in COLUMNS order behind the file's own.
    IngredientTable partial = parse_ok(utf8("备注\t能量(kJ)\t食物名称\r\nx\t1\r\n"));
    complete_columns(&partial);
    QStringList expected = {qs("备注"), qs("能量(kJ)"), qs("食物名称")};
    for (const QString& c : COLUMNS())
        if (!expected.contains(c)) expected << c;
    EXPECT_EQ(partial.columns, expected);
    ASSERT_EQ(partial.rows[0].size(), 12u);
    EXPECT_EQ(partial.rows[0][2], Field());           // missing in the file stays missing
    EXPECT_EQ(partial.rows[0][3], Field(QString()));  // completed
}

TEST(IngredientFile, TableWithoutColumnsWritesOneLineEnd) {
    EXPECT_EQ(show(serialize_ingredient_file(IngredientTable())), "\r\n");
    EXPECT_EQ(show(serialize_ingredient_file(IngredientTable::empty_with_columns())),
              show(utf8("食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)"
                        "\t碳水化合物(g)\t糖(g)\t钠(mg)\r\n")));
}

TEST(IngredientFile, WriteAndReadAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("swyycf.txt"));
    QString error;
    const QByteArray golden = test_data(QStringLiteral("ingredients/canonical.txt"));
    const IngredientTable t = parse_ok(golden);
    ASSERT_TRUE(write_file_atomic(path, serialize_ingredient_file(t), &error)) << error.toStdString();
    const FileContents written = read_file_contents(path);
    ASSERT_TRUE(written.bytes);
    EXPECT_EQ(show(*written.bytes), show(golden));
    const std::optional<IngredientTable> back = parse_ingredient_file(*written.bytes, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->columns, t.columns);
    EXPECT_EQ(back->rows, t.rows);
}

TEST(IngredientFile, TextsOfEveryLengthReadBackExactly) {
    // Lengths around the storage's boundaries: word-wise copies (8, 16 bytes)
    // and the one- to three-byte size marks (127/128, 16383/16384). Each text
    // comes twice (the second is shared with the first) and once more with
    // its last byte changed, which must not be taken for it.
    QByteArray file = utf8("名称\t备注\r\n");
    std::vector<QByteArray> expected;
    for (int length : {1, 2, 7, 8, 9, 15, 16, 17, 24, 127, 128, 129, 300, 16383, 16384, 20000}) {
        QByteArray text;
        for (int i = 0; i < length; ++i) text.append(static_cast<char>('a' + i % 26));
        QByteArray other = text;
        other.back() = '#';
        for (const QByteArray& t : {text, text, other}) {
            file += "r\t" + t + "\r\n";
            expected.push_back(t);
        }
    }
    // Multi-byte characters, and a short last field without a line end.
    for (const char* t : {"谷类", "谷类", "谷米", "中国食物成分表第6版", "中国食物成分表标准版"}) {
        file += utf8("r\t") + t + "\r\n";
        expected.push_back(utf8(t));
    }
    file += "r\tz";
    expected.push_back("z");

    IngredientTable t = parse_ok(file);
    ASSERT_EQ(t.rows.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(t.rows[r][1], Field(QString::fromUtf8(expected[r]))) << r;
        EXPECT_EQ(t.rows.bytes(r, 1), expected[r].toStdString()) << r;
    }
    EXPECT_EQ(show(serialize_ingredient_file(t)), show(file + "\r\n"));

    // Texts set afterwards, long and short, read back and are written alike.
    const QString long_text = QString(200, QChar(0x7C73));
    t.rows[0][1] = long_text;
    t.rows[1][1] = QString();
    EXPECT_EQ(t.rows[0][1], Field(long_text));
    EXPECT_EQ(t.rows[1][1], Field(QString()));
    EXPECT_EQ(t.rows[2][1], Field(qs("#")));
    const QByteArray written = serialize_ingredient_file(t);
    EXPECT_TRUE(written.startsWith(utf8("名称\t备注\r\nr\t") + long_text.toUtf8() + "\r\nr\t\r\nr\t#\r\n"));
}

// A table written on several threads, in parts as small as one record, gives
// the bytes and the line starts of the same table written on one thread.
TEST(IngredientFile, WrittenInPartsGivesTheBytesOfOneThread) {
    const QString lone = QString(QChar(0xD800));
    auto table_of = [](const QStringList& columns, const std::vector<std::vector<Field>>& rows) {
        IngredientTable t;
        t.columns = columns;
        t.rows = rows;
        return t;
    };
    std::vector<std::vector<Field>> plain_then_quoted;
    for (int i = 0; i < 9; ++i) plain_then_quoted.push_back({Field(QString::number(i)), Field(qs("中"))});
    plain_then_quoted.push_back({Field(qs("a\tb")), Field(qs("\"c\"\r\nd"))});
    std::vector<std::vector<Field>> surrogates;
    for (int i = 0; i < 7; ++i)
        surrogates.push_back({Field(i % 3 ? qs("面") : lone + qs("面") + lone), Field(), Field(qs("x"))});
    QByteArray mixed = utf8("食物名称\t备注\t能量(kJ)\t其他\t另一列\r\n");
    for (int i = 0; i < 37; ++i)
        mixed += QByteArray::number(i) + (i % 5   ? "\t\"x\ty\"\t12\t1\r\n"
                                          : i % 2 ? "\r\n"
                                                  : "\tNA\t\t\"\"\"\"\t多\r\n");
    const struct {
        const char* what;
        IngredientTable table;
    } cases[] = {
        {"no columns", IngredientTable()},
        {"columns and no record", IngredientTable::empty_with_columns()},
        {"one record", table_of({qs("名称")}, {{Field(qs("面"))}})},
        {"records fewer than threads",
         table_of({qs("a"), qs("b")},
                  {{Field(qs("1")), Field()}, {Field(), Field(qs("2"))}, {Field(qs("3")), Field(qs("\""))}})},
        {"quoted fields in the last record only", table_of({qs("a"), qs("b")}, plain_then_quoted)},
        {"lone surrogates and missing fields", table_of({qs("a"), qs("b"), qs("c")}, surrogates)},
        {"short lines, missing markers, quotes and an extra column", parse_ok(mixed)},
        {"the sample table completed",
         [] {
             IngredientTable t = parse_ok(utf8("食物名称\t能量(kJ)\r\n\"米\r\n\"\t1\r\n面\r\n"));
             complete_columns(&t);
             return t;
         }()},
    };
    for (const auto& c : cases) {
        std::vector<size_t> one_starts;
        const QByteArray one = serialize_ingredient_file(c.table, &one_starts, c.table.rows.size() + 1);
        ASSERT_EQ(one_starts.size(), c.table.rows.size() + 1) << c.what;
        EXPECT_EQ(one_starts.back(), static_cast<size_t>(one.size())) << c.what;
        for (const size_t rows_per_thread : {1, 2, 3, 5}) {
            std::vector<size_t> starts;
            EXPECT_EQ(show(serialize_ingredient_file(c.table, &starts, rows_per_thread)), show(one))
                << c.what << ", parts of " << rows_per_thread;
            EXPECT_EQ(starts, one_starts) << c.what << ", parts of " << rows_per_thread;
        }
    }
}

// A table large enough to be shared out by default is written as on one
// thread.
TEST(IngredientFile, LargeTableIsWrittenAsOnOneThread) {
    IngredientTable t;
    t.columns = QStringList{qs("名称"), qs("备注")};
    const size_t n = 2 * kSerializeRowsPerThread + 7;
    for (size_t r = 0; r < n; ++r)
        t.rows.push_back({Field(QString::number(r)), r % 1000 == 999 ? Field(qs("\"注\"")) : Field()});
    std::vector<size_t> one_starts;
    std::vector<size_t> starts;
    const QByteArray one = serialize_ingredient_file(t, &one_starts, n + 1);
    EXPECT_TRUE(serialize_ingredient_file(t, &starts) == one);
    EXPECT_TRUE(starts == one_starts);
}

// A large table copied on several threads holds the same records, and the
// copy changes apart from the table.
TEST(IngredientFile, LargeTableCopiedOnThreadsIsTheSame) {
    IngredientTable t;
    t.columns = QStringList{qs("名称"), qs("备注"), qs("能量(kJ)")};
    for (size_t r = 0; r < 2 * kSerializeRowsPerThread + 3; ++r)
        t.rows.push_back({Field(QString::number(r)), r % 7 ? Field() : Field(qs("注")), Field(qs("12"))});
    IngredientRows copy = t.rows.copy_on_threads();
    EXPECT_TRUE(copy == t.rows);
    copy[5][1] = Field(qs("改"));
    EXPECT_EQ(t.rows[5][1], Field());
    EXPECT_EQ(copy[5][1], Field(qs("改")));
}
