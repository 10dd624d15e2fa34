#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/json_text.h"
#include "common/xlsx_writer.h"
#include "formula/label_settings.h"
#include "formula/nutrients.h"
#include "formula/nutrition_table.h"
#include "ingredients/food_label_data.h"
#include "ingredients/ingredient_table.h"
#include "library/ingredient_lookup.h"

namespace heheng {

class FormulaStore;

// What a modified ingredient does to the labels of the formulas that use it,
// worked out before the change is written. Every label is the nutrition
// table of a FormulaDraft holding the formula's lines, as the workbench
// shows it.

// One row of a label whose shown texts differ before and after the change.
struct LabelRowChange {
    // 项目 as the nutrition table shows it ("—饱和脂肪"), or the statement:
    // "配料表", "致敏物质提示" (without NRV%).
    QString item;
    QString before;
    QString after;
    QString nrv_before;
    QString nrv_after;
};

// The label of one formula before and after the change.
struct FormulaImpact {
    QString formula;                      // the stored name, or the label of the formula being edited
    std::vector<LabelRowChange> changes;  // empty: the label stays as it is
};

// The rows whose texts differ between two nutrition tables, in label order.
std::vector<LabelRowChange> label_row_changes(const std::vector<NutritionRow>& before,
                                              const std::vector<NutritionRow>& after);

// The formula being edited, as the impact needs it.
struct EditedFormula {
    QString label;  // "当前配方: {name}" or "当前配方（未保存）"
    const std::vector<FormulaLine>* lines = nullptr;
    QString input_text;   // the shown input total
    QString output_text;  // the output-weight field
};

// The label of the formula being edited in usage lists and the impact report.
QString edited_formula_label(const QString& current_formula_name);

// The impact of giving `food_name` the ingredient copy `new_copy`: one entry
// per stored formula that has a line of that food (store order), then the
// formula being edited when it has one. `lookup` gives the copies as they
// are now; every line of the food (also a second line of it) takes the new
// copy afterwards. The tables round at `stage`, as the workbench does.
std::vector<FormulaImpact> ingredient_change_impact(const FormulaStore& store, const EditedFormula* edited,
                                                    const QString& food_name, const FieldMap& new_copy,
                                                    const IngredientLookup& lookup,
                                                    RoundingStage stage = RoundingStage::PerLine);

// The formulas' label settings by name (the defaults for a formula without).
using LabelSettingsOf = std::function<LabelSettings(const QString& formula)>;

// Adds to each impact (as ingredient_change_impact made them) the lines of
// its label's statements that giving `food_name` the label data `new_data`
// changes, after its nutrition rows: "配料表" and "致敏物质提示" with the
// old and the new text ("（无）" for no allergen statement), as the label
// prints them with the formula's settings (`settings_of` by stored name; the
// formula being edited with `edited_settings`). `table` is the ingredient
// table as it is now; nothing is looked up when the food's label data stay.
void add_statement_changes(std::vector<FormulaImpact>* impacts, const FormulaStore& store,
                           const EditedFormula* edited, const QString& food_name,
                           const FoodLabelData& new_data, const IngredientTable& table,
                           const LabelSettingsOf& settings_of, const LabelSettings& edited_settings);

// The names of the formulas whose label changes, in report order.
QStringList formulas_with_changed_label(const std::vector<FormulaImpact>& impacts);

// The line of the modification log naming them: "标签变化的配方: 甲、乙", or
// "标签变化的配方: 无" when every label stays.
QString changed_label_log_line(const std::vector<FormulaImpact>& impacts);

// The impact report as a workbook: the sheet "标签变化" with one row per
// formula and changed label row (配方, 项目, 原值, 新值, 原NRV%, 新NRV%), and
// the sheet "标签不变" naming the formulas whose label stays.
XlsxWorkbook change_impact_workbook(const QString& food_name, const std::vector<FormulaImpact>& impacts);

}  // namespace heheng
