#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingredients/ingredient_table.h"

using namespace heheng;

// Large files have their records read in parts on several threads. Whatever
// the number of parts, and so wherever the parts' ends fall, the table read
// (or the failure and its reason) is the one of a single pass.

namespace {

QByteArray utf8(const char* s) {
    return QByteArray(s);
}

void expect_same_in_parts(const char* name, const QByteArray& bytes, const std::vector<size_t>& part_counts) {
    QString one_error;
    const std::optional<IngredientTable> one = parse_ingredient_file_in_parts(bytes, 1, &one_error);
    for (const size_t parts : part_counts) {
        QString error;
        const std::optional<IngredientTable> read = parse_ingredient_file_in_parts(bytes, parts, &error);
        ASSERT_EQ(read.has_value(), one.has_value()) << name << ", " << parts << " parts";
        if (!one) {
            EXPECT_EQ(error, one_error) << name << ", " << parts << " parts";
            continue;
        }
        EXPECT_EQ(read->columns, one->columns) << name << ", " << parts << " parts";
        ASSERT_EQ(read->rows.size(), one->rows.size()) << name << ", " << parts << " parts";
        ASSERT_EQ(read->rows.width(), one->rows.width()) << name << ", " << parts << " parts";
        for (size_t r = 0; r < one->rows.size(); ++r)
            for (size_t c = 0; c < one->rows.width(); ++c) {
                ASSERT_EQ(read->rows.is_missing(r, c), one->rows.is_missing(r, c))
                    << name << ", " << parts << " parts, row " << r << ", column " << c;
                ASSERT_EQ(read->rows.bytes(r, c), one->rows.bytes(r, c))
                    << name << ", " << parts << " parts, row " << r << ", column " << c;
            }
    }
}

}  // namespace

TEST(IngredientFileInParts, EveryPartCountReadsTheTableOfOnePass) {
    const std::string long_text(300, 'x');  // a size mark of two bytes
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"CR LF",
         utf8("名称\t分类\t钠\r\n盐\t调味品\t39311\r\n糖\t调味品\t\r\n米\t谷类\t5\r\n面\t谷类\t3\r\n")},
        {"LF", utf8("名称\t分类\t钠\n盐\t调味品\t39311\n糖\t调味品\t\n米\t谷类\t5\n面\t谷类\t3\n")},
        {"CR", utf8("名称\t分类\t钠\r盐\t调味品\t39311\r糖\t调味品\t\r米\t谷类\t5\r面\t谷类\t3\r")},
        {"mixed and CR CR LF", utf8("名称\t钠\r\n盐\t1\r糖\t2\n米\t3\r\r\n面\t4\n\r豆\t5\r\n")},
        {"empty lines everywhere",
         utf8("名称\t钠\r\n\r\n\r\n盐\t1\r\n\n\n\r\r糖\t2\r\n\r\n\r\n\r\n米\t3\r\n\r\n")},
        {"last line without line end", utf8("名称\t钠\r\n盐\t1\r\n糖\t2\r\n米\t3")},
        {"last line a single byte", utf8("名称\t钠\r\n盐\t1\r\n糖\t2\r\nz")},
        {"short lines", utf8("名称\t分类\t钠\r\n盐\r\n糖\t调味品\r\n\t\t\r\n米\t\t5\r\n面\r\n")},
        {"missing markers",
         utf8("名称\t分类\t钠\r\nNA\tnan\t-nan\r\n盐\tNULL\t1.#IND\r\n糖\t#N/A N/A\t<NA>\r\n")},
        {"byte-order marks",
         utf8("\xEF\xBB\xBF\r\n\xEF\xBB\xBF名称\t钠\r\n\xEF\xBB\xBF盐\t1\r\n糖\t\xEF\xBB\xBF\r\n米\t3\r\n")},
        {"repeated and long texts",
         utf8("名称\t分类\t备注\r\n盐\t调味品\t") + QByteArray::fromStdString(long_text) +
             "\r\n糖\t调味品\t" + QByteArray::fromStdString(long_text) + "\r\n米\t谷类\t" +
             QByteArray::fromStdString(long_text) + utf8("y\r\n面\t调味品\t短\r\n")},
        // Quoted fields: within a part they read as in one pass; a quoted
        // field with a line end inside that a part's end cuts is read again
        // in one pass.
        {"quotes",
         utf8("名称\t钠\r\n\"酱油\t特级\"\t1\r\n他说\"好\"\t2\r\n\"x\"\"y\"\t3\r\n\"a\"b\"\t4\r\n")},
        {"quoted line ends",
         utf8("名称\t钠\r\n\"多行\r\n名称\"\t1\r\n\"只有\n换行\"\t2\r\n盐\t\"回\r车\"\r\n米\t3\r\n")},
        {"quoted header", utf8("\"名\r\n称\"\t钠\r\n盐\t1\r\n糖\t2\r\n")},
        {"header only", utf8("名称\t钠\r\n")},
        {"header and empty lines", utf8("名称\t钠\r\n\r\n\r\n\n")},
        // Failures in any part, the last among them: the reason and its line
        // are the one pass's.
        {"too many fields in the last line", utf8("名称\t钠\r\n盐\t1\r\n糖\t2\r\n米\t3\r\n面\t4\t5\r\n")},
        {"too many fields in the first line", utf8("名称\t钠\r\n盐\t1\t0\r\n糖\t2\r\n米\t3\r\n面\t4\t5\r\n")},
        {"too many fields behind a quoted line end",
         utf8("名称\t钠\r\n\"多\r\n行\"\t1\r\n糖\t2\r\n\r\n米\t3\t4\r\n")},
        {"not UTF-8 in the last line", utf8("名称\t钠\r\n盐\t1\r\n糖\t2\r\n米\t\xE4\xB8\r\n")},
        {"not UTF-8 in a repeated field", utf8("名称\t分类\r\n盐\t谷类\r\n糖\t谷类\r\n米\t谷\xFF\r\n")},
        {"unterminated quote in the last line", utf8("名称\t钠\r\n盐\t1\r\n糖\t2\r\n\"米\t3\r\n")},
        {"unterminated quote in the first line", utf8("名称\t钠\r\n\"盐\t1\r\n糖\t2\r\n米\t3\r\n")},
    };
    for (const auto& c : cases) {
        // With n parts of r bytes of records the k-th part ends at the line
        // end at or behind k r / n (rounded down): as many parts as the
        // file has bytes make every line end of the records a part's end.
        const auto size = static_cast<size_t>(c.bytes.size());
        expect_same_in_parts(c.name, c.bytes, {2, 3, 4, 5, 7, size});
    }
}

TEST(IngredientFileInParts, ALargerTableReadsAlikeInAnyNumberOfParts) {
    // Names that never repeat, categories and amounts that repeat (the
    // column's shared texts), a short line now and then, CR LF and LF.
    QByteArray bytes = utf8("食物名称\t食物分类\t能量(kJ)\t钠(mg)\r\n");
    const char* categories[] = {"谷类", "蔬菜", "调味品", "肉类"};
    for (int i = 0; i < 3000; ++i) {
        bytes += "食物" + QByteArray::number(i) + '\t' + categories[i % 4];
        if (i % 37 != 0) bytes += '\t' + QByteArray::number(i % 50) + '\t' + QByteArray::number(i * 7 % 1000);
        bytes += i % 5 == 0 ? "\n" : "\r\n";
        if (i % 400 == 0) bytes += "\r\n";
    }
    QString error;
    const std::optional<IngredientTable> one = parse_ingredient_file_in_parts(bytes, 1, &error);
    ASSERT_TRUE(one) << error.toStdString();
    EXPECT_EQ(one->rows.size(), 3000u);
    EXPECT_EQ(one->rows.bytes(2999, 0), "食物2999");
    EXPECT_EQ(one->rows.bytes(2997, 1), "蔬菜");
    EXPECT_TRUE(one->rows.is_missing(37, 2));
    expect_same_in_parts("3000 records", bytes, {2, 3, 4, 5, 8, 13, 21, 40});
}
