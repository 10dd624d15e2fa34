#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "formula/nutrients.h"

namespace heheng {

// One food of the ingredient statement: the sum of its lines' amounts, and
// whether that sum is at most 2 % of the input total (such foods may be
// listed out of order; the statement keeps them in descending order too).
struct StatementFood {
    QString name;
    double amount = 0.0;
    bool small = false;
};

// The foods of a formula for its ingredient statement: each food once (lines
// of one name add up, in line order), in descending order of the summed
// amounts, equal sums in the order of their first line.
std::vector<StatementFood> statement_foods(const std::vector<FormulaLine>& lines);
// The names of the foods, in their order.
QStringList statement_food_names(const std::vector<StatementFood>& foods);

// The ingredient statement: "配料：" and the foods of statement_foods joined
// by "、" ("配料：小麦粉、黄油、白砂糖、食盐").
QString ingredient_statement(const std::vector<FormulaLine>& lines);

// The dialog's remark on the order of the statement; names the foods of at
// most 2 % when there are any.
QString statement_order_hint(const std::vector<StatementFood>& foods);

// A nutrient of the nutrition table whose figure rests on missing data: the
// foods (each once, in line order) whose field for it is absent, missing or
// not a finite number, counted as 0 by the calculation. Energy rests on the
// fields of protein, fat and carbohydrate.
struct MissingNutrient {
    QString key;
    QStringList foods;
};

// The nutrients of the table (in table order) that rest on missing data.
std::vector<MissingNutrient> missing_label_data(const std::vector<FormulaLine>& lines);

// Per row of the nutrition table (table order, seven rows): whether it rests
// on missing data.
std::vector<bool> missing_row_flags(const std::vector<MissingNutrient>& missing);

// The note under the table: "以下营养素含缺失数据，按 0 计算: 钠（黄油）"; nutrients
// separated by "；", foods by "、". The empty text when nothing is missing.
QString missing_data_note(const std::vector<MissingNutrient>& missing);

}  // namespace heheng
