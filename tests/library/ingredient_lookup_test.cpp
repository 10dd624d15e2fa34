#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "ingredients/ingredient_table.h"
#include "library/ingredient_lookup.h"

using namespace heheng;

// The lookup finds the first row of every name, whether its names are
// indexed on one thread or in parts on several (down to two rows a part):
// repeated names across parts, missing names and names it lacks.
TEST(IngredientLookup, FindsTheFirstRowOfEachNameIndexedInPartsOrNot) {
    QByteArray file("食物名称\t能量(kJ)\r\n");
    for (int row = 0; row < 300; ++row) {
        // Every seventh row repeats the name of a row far before it; every
        // eleventh has no name.
        if (row % 11 == 5) {
            file += "nan\t1\r\n";
            continue;
        }
        const int name = row % 7 == 3 ? row / 5 : row;
        file += QStringLiteral("食物%1\t%2\r\n").arg(name).arg(row).toUtf8();
    }
    QString error;
    const auto table = parse_ingredient_file(file, &error);
    ASSERT_TRUE(table) << error.toStdString();
    auto first_row = [&](const QString& name) {
        for (size_t row = 0; row < table->rows.size(); ++row)
            if (!table->rows.is_missing(row, 0) && table->text(row, QStringLiteral("食物名称")) == name)
                return static_cast<long>(row);
        return -1L;
    };
    for (const size_t rows_per_part : {size_t(2), size_t(7), size_t(1000)}) {
        SCOPED_TRACE(rows_per_part);
        const IngredientLookup lookup(*table, rows_per_part);
        for (int name = 0; name < 320; ++name) {
            const QString text = QStringLiteral("食物%1").arg(name);
            EXPECT_EQ(lookup.row(text), first_row(text)) << name;
            EXPECT_EQ(lookup.row_utf8(text.toStdString()), first_row(text)) << name;
        }
        EXPECT_EQ(lookup.row(QStringLiteral("nan")), -1);
        EXPECT_EQ(lookup.row(QString()), -1);
    }
}
