#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/json_value.h"
#include "formula/rounding_stage.h"
#include "ingredients/ingredient_change.h"
#include "ingredients/ingredient_table.h"
#include "ingredients/semi_finished_source.h"
#include "library/change_impact.h"

namespace heheng {

class FormulaLibrary;
class FormulaStore;
class IngredientRepository;
struct LabelSettings;

// Semi-finished products: a stored formula made into a food of the
// ingredient table, an ordinary row of swyycf.txt whose 数据来源
// "配方:{formula}" names the formula it is made from. Its nutrients are
// those of 100 g of the formula's output, its 配料组成 the formula's own
// ingredient statement, its allergens the union of the formula's foods'.

// The label settings of a stored formula, by name.
using FormulaSettings = std::function<LabelSettings(const QString& formula_name)>;

// What a semi-finished food of a stored formula holds: its fields, or why
// it cannot be made (then `fields` is empty).
struct SemiFinishedFields {
    // 数据来源, 食物分类, the seven nutrients and the three label columns,
    // in LOGGED_COLUMNS order.
    FieldMap fields;
    QString problem;
};

// The fields of the food made from the stored formula `formula_name`, its
// lines as loading the formula takes them from `table`, rounding nothing:
// each nutrient per 100 g of the output weight from the lines' unrounded
// values (energy from the energy factors over those values), written as the
// shortest decimal that reads back as the same double, in the plain form
// that the modify dialog accepts ("12.345", "0.0"). 配料组成 is the
// formula's ingredient statement with every compound food's ingredients in
// brackets (the foods marked as evaporating left out); the allergen columns
// are the union of the foods' sets, and are left not recorded when a food's
// allergens are not recorded. Refused for a formula that is not stored
// ("配方 '{name}' 不存在"), has a food that the table lacks ("配方 '{name}' 中有食材
// 不在食材表中"), or has no nutrition table: no lines, or a line above the
// amount limit ("配方 '{name}' 没有营养成分表").
SemiFinishedFields semi_finished_fields(const FormulaStore& store, const QString& formula_name,
                                        const IngredientTable& table, const LabelSettings& settings);

// The change that writes them as the food `food_name`: a modification of
// the food's records when the table holds it (logged with the first
// record's old values and `extra_log_lines`), else an addition of a new
// record, 食物产地 "自制". Nullopt when the food holds these fields already.
std::optional<IngredientChange> semi_finished_change(const IngredientTable& table, const QString& food_name,
                                                     const FieldMap& fields, const QString& operator_name,
                                                     const QStringList& extra_log_lines = {});

// The ingredient copy (COLUMNS in their text form) of a table's row once
// `values` are set in it, as the lines of the food take it after a change.
FieldMap modified_copy(const IngredientTable& table, size_t row, const FieldMap& values);

// The foods made from a formula (each once, table order).
QStringList semi_finished_foods(const IngredientTable& table, const QString& formula_name);
// The formula a food (its first record) is made from, or nullopt.
std::optional<QString> formula_of_food(const IngredientTable& table, const QString& food_name);

// The refusal of lines that would make the formula `formula_name` use
// itself, directly or through the formulas of the semi-finished foods it
// uses: "配方 'A' 不能使用自己：A → 馅料 → A", the chain naming the foods
// from the formula down to the one made from it. `foods` are the foods of
// the formula's lines; `new_food`, when given, is taken as made from the
// formula (it is about to be). The empty text when there is no such chain.
QString self_use_problem(const FormulaStore& store, const IngredientTable& table, const QString& formula_name,
                         const QStringList& foods, const QString& new_food = QString());

// One food of the update chain: the semi-finished food and its formula.
struct SemiFinishedStep {
    QString formula;
    QString food;
};

// The semi-finished foods to update after the foods `changed` changed,
// level by level in dependency order: level 1 holds the foods whose formulas
// use a changed food and nothing else that is updated, each later level the
// foods whose formulas use a food of an earlier level; each food once, in
// store order within its level. Foods in a chain of formulas that use
// themselves are left out.
std::vector<std::vector<SemiFinishedStep>> semi_finished_levels(const FormulaStore& store,
                                                                const IngredientTable& table,
                                                                const QStringList& changed);

// The table after a change and the update chain that follows it: the
// foods of every level with their new fields, applied to the table level
// by level. Steps whose food would not change are left out; a step whose
// fields cannot be made (semi_finished_fields refuses) is left out too.
struct SemiFinishedChain {
    std::vector<std::vector<SemiFinishedStep>> levels;
    IngredientTable table;
};
SemiFinishedChain simulate_semi_finished_chain(const FormulaStore& store, IngredientTable table,
                                               const QStringList& changed, const FormulaSettings& settings);

// The impact report of a change that the update chain carries on: `impacts`
// (the report of the changed food, ingredient_change_impact) followed by the
// formulas that use the chain's foods, level by level, each formula once,
// their labels compared between `before` and the chain's table. A formula
// already in the report (it uses the changed food and a food of the chain)
// gets its whole change. The formula being edited likewise.
void add_chain_impacts(std::vector<FormulaImpact>* impacts, const FormulaStore& store,
                       const EditedFormula* edited, const IngredientTable& before,
                       const SemiFinishedChain& chain, RoundingStage stage);

// What updating semi-finished foods wrote: the foods whose change reached
// the file, in the order written, and the reason of a write that failed
// (the updates stop there).
struct SemiFinishedUpdate {
    QStringList foods;
    QString error;
    // The foods whose formula could not be made into their fields, each as
    // "{food}（{why}）": they keep their values.
    QStringList not_updated;
};

// Writes the foods `first` (made from a formula just saved or set as a
// semi-finished product) and then the update chain of every food that
// changed (semi_finished_levels of `changed` and of the foods of `first`),
// level by level, each food through the repository like any change: the
// per-write copy, and a modification log record that ends with the
// formulas whose label the food's change alters (changed_label_log_line,
// rounded at `stage`). `written` is called after each written food, so that
// the formulas using it take its new values before the next level is made.
// Foods whose fields stay as they are, and formulas that cannot be made
// into a food (not_updated), are passed over.
SemiFinishedUpdate update_semi_finished_foods(IngredientRepository* repository, const FormulaLibrary& library,
                                              const std::vector<SemiFinishedStep>& first,
                                              const QStringList& changed, const FormulaSettings& settings,
                                              const QString& operator_name, RoundingStage stage,
                                              const std::function<void(const QString& food)>& written);

}  // namespace heheng
