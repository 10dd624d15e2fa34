/*
 * Deletes the selected ingredients, or empties the whole table, for the ingredient tab. Both paths
 * first look for the foods in the stored formulas and in the current draft, refuse if one is in
 * use, ask the user, and then alter the table inside repository_->change, whose false result leads
 * to an error message. Deleting a selection repeats the usage check after the question and logs
 * the removed records; emptying the table sets the old contents aside so that they can be put
 * back.
 */
#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "common/backups.h"
#include "common/console.h"
#include "common/text_file.h"
#include "common/ui/dialogs.h"
#include "formula/formula_draft.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/modification_log.h"
#include "ingredients/ui/ingredient_table_model.h"
#include "ingredients/ui/ingredient_tab.h"
#include "ingredients/usage_lines.h"
#include "library/formula_usage.h"

namespace heheng {

// The names on the draft's lines are passed along with the usages of the stored formulas, so a
// food used only in the formula being edited is taken into account too. The heheng:: prefix
// reaches the free function, which this method's own name would otherwise hide.
QStringList IngredientTab::check_ingredients_in_formulas(const QStringList& food_names) const {
    std::vector<QString> current_names;
    for (const FormulaLine& line : draft_->lines()) current_names.push_back(line.name);
    return heheng::check_ingredients_in_formulas(food_names, formula_usages(*formulas_), current_names,
                                                 draft_->name());
}

void IngredientTab::delete_ingredient() {
    QModelIndexList selected = ingredient_tree_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请选择要删除的食材"));
        return;
    }
    // Qt does not promise an order for selectedRows(), so the rows are sorted to collect the names
    // from top to bottom as the view shows them.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList shown_names;
    // index.row() counts rows of the view; source_row turns it into the row that cell_text
    // expects.
    for (const QModelIndex& index : selected)
        shown_names << ingredient_model_->cell_text(ingredient_model_->source_row(index.row()), 0);
    const QStringList names = names_for_deletion(shown_names);
    if (names.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("未找到有效的食材名称"));
        return;
    }
    QStringList used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), delete_in_use_text(used));
        return;
    }
    if (!dialogs().question(this, QStringLiteral("确认"),
                            delete_confirm_text(static_cast<int>(selected.size()))))
        return;
    // The usage is read afresh because the first result dates from before the question was
    // answered.
    used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), delete_recheck_in_use_text(used));
        return;
    }
    // Only a deletion that reached the file leaves the table and the view
    // and is logged.
    DeletionResult result;
    QString error;
    // The names were fixed before the question, so a later change of the selection does not alter
    // what is deleted. The result is filled while the lambda runs and is read only after a
    // successful change.
    if (!repository_->change([&](IngredientTable& table) { result = delete_by_names(&table, names); },
                             &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("删除失败: ") + error);
        return;
    }
    // The records come from the result, because by now the table no longer holds them.
    for (const auto& [name, record] : result.deleted)
        heheng::log_deletion(log_file_, name, session_.user_name(), record);
    dialogs().information(this, QStringLiteral("成功"), delete_success_text(result.names_found));
}

void IngredientTab::batch_delete_ingredients() {
    const IngredientTable& ingredients = repository_->table();
    // With nothing to delete, the command ends without a message.
    if (ingredients.rows.empty()) return;
    QStringList names;
    for (size_t r = 0; r < ingredients.rows.size(); ++r) names << ingredients.text(r, COLUMNS()[0]);
    const QStringList used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), batch_delete_in_use_text(used));
        return;
    }
    if (!dialogs().question(this, QStringLiteral("警告"),
                            batch_delete_confirm_text(static_cast<int>(ingredients.rows.size())), true))
        return;
    // The table as it was is moved aside, not copied, and moved back when
    // the write fails.
    IngredientTable before;
    QString error;
    if (!repository_->change(
            [&](IngredientTable& table) {
                // A moved-from table is left with unspecified contents, so clear_table must follow
                // to give it a defined state before it is written. The variable before has to
                // outlive the call, as both lambdas refer to it.
                before = std::move(table);
                clear_table(&table);
            },
            &error, [&](IngredientTable& table) { table = std::move(before); })) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("清空失败: ") + error);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("所有食材数据已清空"));
}

}  // namespace heheng
