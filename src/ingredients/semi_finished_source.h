#pragma once

#include <QString>
#include <optional>

namespace heheng {

// A semi-finished food is an ordinary food of the ingredient table that a
// stored formula was made into: its 数据来源 names the formula.

// 食物分类 of a semi-finished food: "半成品".
QString semi_finished_category();
// 数据来源 of the food made from a formula: "配方:{formula}".
QString semi_finished_source(const QString& formula_name);
// The formula that a 数据来源 text names, or nullopt for a plain food.
std::optional<QString> semi_finished_formula(const QString& source);
// 数据来源 of a food that is kept as a plain food once its formula is
// renamed or deleted: "原配方:{formula}" (no longer a link).
QString former_formula_source(const QString& formula_name);

}  // namespace heheng
