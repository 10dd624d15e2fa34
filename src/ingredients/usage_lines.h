#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace heheng {

// What the usage check needs to know of a stored formula: its name, the food
// names of its lines (lines without a text name left out) and whether its
// ingredient list is a non-empty list at all.
struct FormulaUsage {
    QString name;
    std::vector<QString> line_food_names;
    bool has_ingredient_list = false;
};

// The lines "• name (使用于配方: formula)" for the given foods that a stored
// formula (in store order) or the formula being edited uses; each food once,
// with the first formula found. Blank names are dropped. The formula being
// edited is labelled "当前配方: " + its name, or "当前配方（未保存）" when
// the name is blank.
QStringList check_ingredients_in_formulas(const QStringList& food_names,
                                          const std::vector<FormulaUsage>& stored_formulas,
                                          const std::vector<QString>& current_formula_names,
                                          const QString& current_formula_name);

// The first 20 usage lines joined by line breaks, followed, when there are
// more, by a line "... 还有 N 条记录".
QString usage_lines_block(const QStringList& lines);

// The refusal texts of deleting selected records, of the re-check after the
// confirmation, and of deleting all records.
QString delete_in_use_text(const QStringList& lines);
QString delete_recheck_in_use_text(const QStringList& lines);
QString batch_delete_in_use_text(const QStringList& lines);

}  // namespace heheng
