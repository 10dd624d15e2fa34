#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "formula/label_data.h"
#include "formula/nutrients.h"
#include "ingredients/allergen_set.h"
#include "ingredients/food_label_data.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// The allergens of a formula: it contains what any of its foods contains,
// and may contain what any of them may contain and it does not contain.
// A food whose two allergen fields are not both recorded (or do not read)
// adds what it has recorded, and is named in `unrecorded`, so that nothing
// is left out silently.
struct FormulaAllergens {
    AllergenSet contains;
    AllergenSet may_contain;
    QStringList unrecorded;  // in the order of the foods
};

// The allergens of the foods (each once) with their label data, in one order.
FormulaAllergens formula_allergens(const std::vector<StatementFood>& foods,
                                   const std::vector<FoodLabelData>& data);
// The allergens of a formula's lines, its foods in the statement's order
// (statement_foods), each food's data from its first record in the table.
FormulaAllergens formula_allergens(const std::vector<FormulaLine>& lines, const IngredientTable& table);

// The allergen statement under the ingredient statement, with the label's
// names of the categories: "致敏物质提示：含有{names}；可能含有{names}" (names
// joined by "、"), each part only when its set is not empty; the empty text
// when both are. A first name that begins with "含有" is not preceded by a
// second "含有": "致敏物质提示：含有麸质的谷物及其制品、蛋类及其制品".
QString allergen_statement_line(const FormulaAllergens& allergens);

// The workbench's line beside the nutrition table, in the short names:
// "致敏物质：含有{names}；可能含有{names}；{foods}未录入" (each part only
// when it applies; names and foods joined by "、"), "致敏物质：无" when every
// food is recorded and none carries one.
QString formula_allergen_summary(const FormulaAllergens& allergens);

// The preview's notice of foods whose allergens are not yet recorded:
// "以下配料的致敏物质尚未录入，致敏物质提示可能不完整：{foods}" (joined by "、");
// the empty text when there are none.
QString unrecorded_allergens_note(const FormulaAllergens& allergens);

}  // namespace heheng
