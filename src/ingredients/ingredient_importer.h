#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "common/cell_value.h"
#include "ingredients/ingredient_sheets.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// Tests the data rows of an import sheet one by one, so that a long import
// can report progress between chunks. The grid must outlive the importer;
// the names of `table` are taken when the importer is made.
//
// A row whose cells are all empty is skipped. The others are tested in
// this order, the first failing test deciding: name, origin, data source
// and category not blank ("食物名称为空" ...); the trimmed name not among the
// table's names ("食材名称 [name] 已存在于数据库中"); no truth value in a
// nutrient column ("钠(mg)为逻辑值 TRUE，应为数字"); the plausibility check
// on the values as read. Rows of the sheet are not compared with each other.
// Refused rows keep their values as read.
//
// A valid row is stored with its values as read: texts untrimmed (nutrient
// texts with their full-width digits and point made ASCII, plain_digit_text),
// missing values missing, truth values of the text columns as True/False,
// numbers as decimal texts: a
// fractional number in its shortest form (12.5), a whole number as 12, or
// as 12.0 when its column also holds a fractional number or an empty cell
// in a row that is not skipped. Name cells that are numbers take part in
// the tests with that same text.
//
// The label columns (LABEL_COLUMNS) are optional: a sheet that carries one
// imports its cells too. The allergen cells take part in the plausibility
// check as texts; a recorded allergen set is stored in its plain form
// ("蛋类、乳", "无"), and a cell that records nothing leaves the field
// missing, so that a table gains a label column only for a recorded value.
class IngredientImporter {
public:
    IngredientImporter(const CellGrid& grid, const ImportHeader& header, const IngredientTable& table);

    // Data rows of the sheet (after the header), skipped ones included.
    int row_count() const;
    int rows_done() const { return next_row_ - 1; }
    bool finished() const { return rows_done() >= row_count(); }
    // Tests up to `count` further rows.
    void process(int count);
    ImportOutcome take_outcome() { return std::move(outcome_); }

private:
    QString cell_text(const CellValue& value, size_t column) const;
    void test_row(const CellRow& values);

    const CellGrid& grid_;
    std::vector<int> column_of_;
    std::vector<bool> decimal_column_;  // whole numbers get ".0"
    QSet<QString> existing_names_;
    int next_row_ = 1;
    ImportOutcome outcome_;
};

// The text of a number cell: shortest decimal form; a whole number without
// decimals, or with ".0" when `decimal_column`. Whole numbers from 1e16 on
// keep the exponent form (1e+16).
QString import_number_text(double value, bool decimal_column);

// The text of a truth-value cell where the import stores or names one:
// "True" or "False".
QString import_bool_text(bool value);

}  // namespace heheng
