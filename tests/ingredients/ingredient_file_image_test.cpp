/*
 * Checks IngredientFileImage, which holds the file bytes of a table and follows changes to it.
 * Each test builds an image from a table, changes a copy of that table, and passes the copy to
 * update together with a list from kept_records that says which old record each new one is. The
 * result is compared with serialize_ingredient_file on the changed table, so that function sets
 * the standard here. The list has to be worked out against the table the image saw last, or it
 * would point at the wrong lines.
 */
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <vector>

#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_file_image.h"
#include "ingredients/ingredient_table.h"

using namespace heheng;

// The bytes of a changed table made from the bytes last written: the lines
// of unchanged records are kept, the others written anew, and the result is
// byte for byte what writing the whole table gives.

namespace {

// Names, quoted fields (tab, quote, line break), missing markers, empty
// fields and a short line: every way a field is written.
const char kFile[] =
    "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)\t糖(g)"
    "\t钠("
    "mg)\n"
    "小麦粉\t中国\t实测\t谷类\t1439\t11.2\t1.5\t0.3\t73.6\t0.4\t3.1\n"
    "\"特级\"\"面\"\"\"\t中国\t\"实\t测\"\t谷类\t1500\tnan\t\t0.2\t70\t1\t2\n"
    "牛肉\t\"内蒙\r\n古\"\t实测\t肉类\t523\t20.2\t2.3\t1.1\t1.2\t0\t53.6\n"
    "白糖\t中国\tNA\t糖类\t1674\t0\t0\t0\t99.9\t99.9\t2\n"
    "盐\t中国\t实测\n"
    "鸡蛋\t中国\t实测\t蛋类\t602\t13.3\t8.8\t2.7\t2.8\t0.2\t131.5\n";

// Repeats the records, not the header, to get a longer table: 3 copies give 18 records. The first
// line feed ends the header, as no header name holds one. If parsing fails, the test is marked as
// failed and goes on with an empty table.
IngredientTable sample_table(size_t copies = 1) {
    QByteArray bytes(kFile);
    const qsizetype header_end = bytes.indexOf('\n') + 1;
    const QByteArray records = bytes.mid(header_end);
    for (size_t i = 1; i < copies; ++i) bytes += records;
    std::optional<IngredientTable> table = parse_ingredient_file(bytes, nullptr);
    EXPECT_TRUE(table);
    return table ? *table : IngredientTable();
}

// The column is a position in kFile's header, so 0 is the name, 5 the protein and 10 the sodium.
// The row must already exist.
void set(IngredientTable* t, size_t row, int column, const QString& text) {
    t->rows[row][static_cast<size_t>(column)] = Field(text);
}

}  // namespace

TEST(IngredientFileImage, AChangedTableGivesTheBytesOfItsWholeWrite) {
    struct Case {
        const char* what;
        std::function<void(IngredientTable*)> change;
    };
    // An unpaired surrogate has no UTF-8 form and is written as "?", one byte. A line length
    // worked out as three bytes for it would be wrong.
    const QString lone_surrogate = QString(QChar(0xD800)) + QStringLiteral("面");
    const Case cases[] = {
        {"nothing changed", [](IngredientTable*) {}},
        {"a number of the same length", [](IngredientTable* t) { set(t, 0, 5, QStringLiteral("11.3")); }},
        {"a longer text", [](IngredientTable* t) { set(t, 2, 0, QStringLiteral("牛肉（里脊，生）")); }},
        {"a shorter text", [](IngredientTable* t) { set(t, 0, 0, QStringLiteral("面")); }},
        {"the first and the last record",
         [](IngredientTable* t) {
             set(t, 0, 4, QStringLiteral("1"));
             set(t, t->rows.size() - 1, 10, QStringLiteral("131.55"));
         }},
        {"a text that needs quotes",
         [](IngredientTable* t) { set(t, 3, 1, QStringLiteral("中\t\"国\"\n")); }},
        {"a quoted text made plain", [](IngredientTable* t) { set(t, 1, 0, QStringLiteral("特级面")); }},
        {"a field made missing", [](IngredientTable* t) { t->rows[3][0] = Field(); }},
        {"a field made empty", [](IngredientTable* t) { set(t, 3, 4, QString()); }},
        {"a lone surrogate", [&](IngredientTable* t) { set(t, 0, 0, lone_surrogate); }},
        {"the short line completed", [](IngredientTable* t) { set(t, 4, 10, QStringLiteral("3")); }},
        {"every record changed (more stretches than are edited in place)",
         [](IngredientTable* t) {
             // Changes the fat field in each record, which leaves no unchanged line between the
             // changed ones.
             for (size_t r = 0; r < t->rows.size(); ++r) set(t, r, 6, QString::number(r));
         }},
        {"the first record removed",
         [](IngredientTable* t) { t->rows.erase_if([](size_t r) { return r == 0; }); }},
        {"the last record removed",
         [](IngredientTable* t) {
             // The index is taken before erase_if starts, so the condition does not depend on a
             // size that may change during the removal.
             const size_t last = t->rows.size() - 1;
             t->rows.erase_if([&](size_t r) { return r == last; });
         }},
        {"records removed apart and together",
         [](IngredientTable* t) { t->rows.erase_if([](size_t r) { return r == 1 || r == 3 || r == 4; }); }},
        {"every record removed", [](IngredientTable* t) { t->rows.erase_if([](size_t) { return true; }); }},
        {"a food's records deleted by name",
         [](IngredientTable* t) { delete_by_names(t, {QStringLiteral("牛肉")}); }},
        {"one record appended",
         [](IngredientTable* t) {
             // Only the name and the sodium are set; the nine fields between them are missing and
             // must still be written as empty fields with their tabs.
             FieldMap salt;
             salt.set(COLUMNS()[0], Field(QStringLiteral("海盐")));
             salt.set(COLUMNS()[10], Field(QStringLiteral("39311")));
             t->append(salt);
         }},
        {"a food's records modified by name",
         [](IngredientTable* t) {
             FieldMap values;
             values.set(COLUMNS()[5], Field(QStringLiteral("21")));
             apply_modification(t, QStringLiteral("牛肉"), values);
         }},
        {"a label column added",
         [](IngredientTable* t) {
             // The table lacks this column, so it is added for the whole table. Each line gets one
             // more field and the header changes as well, though only the 鸡蛋 records receive a
             // value.
             FieldMap values;
             values.set(ALLERGEN_COLUMN(), Field(QStringLiteral("蛋类")));
             apply_modification(t, QStringLiteral("鸡蛋"), values);
         }},
    };
    // With three copies each name occurs three times, so the changes by name touch lines that lie
    // apart from each other.
    for (size_t copies : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << copies << " copies of the records");
            const IngredientTable before = sample_table(copies);
            IngredientFileImage image(before);
            ASSERT_EQ(image.bytes(), serialize_ingredient_file(before));
            // The changed table starts as a copy, not as a second parse. Untouched records of a
            // copy count as kept, while a field set again to the same text does not, so equal text
            // alone is not what pairs records.
            IngredientTable after = before;
            c.change(&after);
            image.update(after, kept_records(before.rows, after.rows));
            EXPECT_EQ(image.bytes().toStdString(), serialize_ingredient_file(after).toStdString());
            EXPECT_EQ(image.records(), after.rows.size());
            // A second change builds on the first one's lines.
            IngredientTable again = after;
            // After the removal of every record there is no row to set, and the second update then
            // runs on an unchanged empty table. Otherwise the middle record changes, for example
            // row 3 of 6.
            if (!again.rows.empty()) set(&again, again.rows.size() / 2, 0, QStringLiteral("再改"));
            // The pairing is now against after.rows, the state of the first update. Indices into
            // before.rows would be off as soon as a record had been removed.
            image.update(again, kept_records(after.rows, again.rows));
            EXPECT_EQ(image.bytes().toStdString(), serialize_ingredient_file(again).toStdString());
        }
    }
}

TEST(IngredientFileImage, RecordsArePairedWithTheOnesTheyKeptAndOthersWrittenAnew) {
    struct Case {
        const char* what;
        std::function<void(IngredientTable*)> change;
        std::vector<long> kept;
    };
    // Entry i of the list is the old index of new record i, or -1 if its line must be written
    // anew. Removing records 0 and 4 of six leaves {1, 2, 3, 5}: the indices skip the removed
    // records but still rise.
    const Case cases[] = {
        {"one field set",
         [](IngredientTable* t) { set(t, 2, 3, QStringLiteral("肉")); },
         {0, 1, -1, 3, 4, 5}},
        // Setting a field again stores its text again: its line is written
        // anew, which gives the same bytes.
        {"a field set to its text",
         [](IngredientTable* t) { set(t, 0, 0, QStringLiteral("小麦粉")); },
         {-1, 1, 2, 3, 4, 5}},
        {"records removed",
         [](IngredientTable* t) { t->rows.erase_if([](size_t r) { return r == 0 || r == 4; }); },
         {1, 2, 3, 5}},
        {"a record appended",
         [](IngredientTable* t) { t->rows.push_back({Field(QStringLiteral("醋"))}); },
         {0, 1, 2, 3, 4, 5, -1}},
        {"a column added", [](IngredientTable* t) { t->rows.set_width(12); }, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IngredientTable before = sample_table();
        IngredientTable after = before;
        c.change(&after);
        EXPECT_EQ(kept_records(before.rows, after.rows), c.kept);
    }
}

TEST(IngredientFileImage, KeptRecordsOutOfOrderOrOtherColumnsWriteTheTableWhole) {
    const IngredientTable before = sample_table();
    IngredientFileImage image(before);
    IngredientTable reordered = before;
    // Five records remain, so the list passed below has the right length and only its order is
    // wrong.
    reordered.rows.erase_if([](size_t r) { return r == 5; });
    // Claims that the first two records swapped places: not a change the
    // image can follow, so the lines come from the table itself.
    image.update(reordered, {1, 0, 2, 3, 4});
    EXPECT_EQ(image.bytes(), serialize_ingredient_file(reordered));

    // The rows are untouched and the list pairs each with itself, so only the column names show
    // that the header line has changed. Going by the list alone would leave the old header in the
    // bytes.
    IngredientTable renamed = before;
    renamed.columns[1] = QStringLiteral("产地");
    // The image has followed the table without its last record, so it is built afresh; the list of
    // six below refers to the rows of before.
    image = IngredientFileImage(before);
    image.update(renamed, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(image.bytes(), serialize_ingredient_file(renamed));
}
