#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "library/formula_notice.h"

namespace heheng {

class FormulaStore;

// The rules and texts of renaming and deleting stored formulas.

// Headings and widths (pixels) of the rename selection list and the delete
// list: 配方名称 150, 食材数量 60, 投料总量(g) 80, 创建人 70, 创建时间 130.
const QStringList& SELECTION_HEADINGS();
const std::vector<int>& SELECTION_WIDTHS();

// One row (formula_selection_row) per stored formula in store order, leaving
// out the formula named `exclude` (nothing is left out for an empty name).
std::vector<QStringList> selection_rows(const FormulaStore& store, const QString& exclude);

// What the rename command does with the name field's text.
enum class RenameStart {
    EmptyStore,     // "暂无已保存的配方，无法重命名"
    ChooseFormula,  // open the selection dialog
    RenameCurrent,  // open the rename dialog for the trimmed name field
};
RenameStart rename_start(const FormulaStore& store, const QString& name_field_text);

// The confirmation checks of the rename dialog on the entry's text: the box of
// the first failing check, in the order empty, forbidden character, leading
// digit, same as the current name, stored name. Sets *new_name to the trimmed
// text when nothing fails.
std::optional<Notice> check_rename(const QString& entry_text, const QString& current_name,
                                   const FormulaStore& store, QString* new_name);

// "配方名称已从 '{old}' 修改为 '{new}'"
QString rename_success_text(const QString& old_name, const QString& new_name);

// "已选择: {count} 个配方"
QString selection_counter_text(int count);
// The delete question for the selected names (list order): one name asks
// "确定要删除配方 '{name}' 吗？", several list them with "• ".
QString delete_question_text(const QStringList& names);
// The success message after deleting the selected names.
QString delete_success_text(const QStringList& names);
// Removes each name that is still stored; returns how many were removed.
int delete_formulas(FormulaStore& store, const QStringList& names);

}  // namespace heheng
