#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "formula/formula_allergens.h"
#include "formula/label_data.h"
#include "formula/label_layout.h"
#include "formula/label_settings.h"
#include "ingredients/food_label_data.h"
#include "ingredients/ingredient_table.h"

namespace heheng {

// One entry of the ingredient statement.
struct StatementEntry {
    QString food;
    // As printed: the food's name, and for a compound food (one whose own
    // ingredients are recorded) its ingredients in brackets,
    // "酱油（水、大豆、小麦、食盐）", unless they are left out.
    QString text;
    bool small = false;     // at most 2 % of the food
    bool allergen = false;  // the food contains an allergen (set in bold when chosen)
    bool brackets_omitted = false;
};

// The ingredient statement of a formula with its label settings, and the
// allergen statement beneath it.
struct IngredientStatement {
    // In descending order of the amounts added, equal amounts in the order
    // of their first line; foods of at most 2 % keep that order too. Every
    // food is declared, added water included, except those marked as
    // evaporating during processing.
    std::vector<StatementEntry> entries;
    // The foods left out as marked "加工中挥发，不标示", in statement order.
    QStringList left_out;
    // Compound foods whose ingredients the settings ask to leave out but
    // which make up 25 % or more of the food: their brackets stay.
    QStringList brackets_kept;
    // "配料：" + the entries' texts joined by "、".
    QString generated;
    // What the label prints: the kept edited statement when it was edited
    // from this same generated statement, otherwise the generated one.
    QString text;
    bool edited = false;
    // An edited statement is kept, but the program now makes another
    // statement (the foods, amounts or marks changed): it is not used.
    bool edit_outdated = false;
    FormulaAllergens allergens;
    // allergen_statement_line of the allergens; empty: no line.
    QString allergen_line;
};

// The statement of the foods (statement_foods) with their label data in the
// same order. A compound food may leave out its ingredients only while its
// amount is below 25 % of the sum of all amounts; at 25 % and above the
// choice is ignored and the food is named in brackets_kept. Omissions asked
// for foods without recorded ingredients, and marks of foods the formula
// does not hold, change nothing.
IngredientStatement build_ingredient_statement(const std::vector<StatementFood>& foods,
                                               const std::vector<FoodLabelData>& data,
                                               const LabelSettings& settings);
// The same for a formula's lines, each food's data from its first record in
// the ingredient table.
IngredientStatement build_ingredient_statement(const std::vector<FormulaLine>& lines,
                                               const IngredientTable& table, const LabelSettings& settings);

// Where the statement's text names the foods that contain an allergen: each
// occurrence of such a food's name (longer names first, no two spans
// overlapping), also in an edited text. For the label's bold.
std::vector<TextSpan> allergen_spans(const IngredientStatement& statement);

// The preview's notices: "复合配料占食品总量 25% 及以上时须标示其原始配料，已保留括号：{foods}"
// when brackets were kept against the settings, and
// "配方的配料、用量或标示设置已改变，保存的配料表修改不再适用，已按当前配方重新生成。"
// when a kept edit is outdated; otherwise the empty text.
QString kept_brackets_note(const IngredientStatement& statement);
QString outdated_edit_note(const IngredientStatement& statement);

// What the label shows: the nutrition table's rows with their marks for
// missing data and the note about it, the statement's text (with its
// allergen foods in bold when the settings choose so) and the allergen
// statement, in the settings' format and width.
LabelInput make_label_input(const std::vector<NutritionRow>& rows,
                            const std::vector<MissingNutrient>& missing, const IngredientStatement& statement,
                            const LabelSettings& settings);

}  // namespace heheng
