#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

#include "common/backups.h"
#include "common/ui/dialogs.h"
#include "app/ui/heheng_app.h"
#include "common/console.h"
#include "common/text_file.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ui/ingredient_model.h"
#include "ingredients/usage_lines.h"
#include "library/formula_usage.h"

QStringList HeHengApp::check_ingredients_in_formulas(const QStringList& food_names) const {
    std::vector<QString> current_names;
    for (const FormulaLine& line : draft->lines()) current_names.push_back(line.name);
    return ::check_ingredients_in_formulas(food_names, formula_usages(formulas), current_names,
                                           draft->name());
}

bool HeHengApp::_set_aside_unreadable_ingredient_file(QString* error) {
    if (!ingredient_file_unreadable) return true;
    // The table was loaded as empty from a file that could not be read: keep
    // that file's contents under a name of its own before it is replaced.
    // The per-write copy alone would not do: a failed copy does not stop the
    // write, and a second write within the same second replaces the copy.
    QString aside_error;
    const QString aside = set_aside_unreadable_file(ingredient_file, &aside_error);
    if (aside.isEmpty() && !aside_error.isEmpty()) {
        *error = aside_error;
        return false;
    }
    if (!aside.isEmpty()) console_line(QStringLiteral("无法读取的食材数据文件已另存为: ") + aside);
    ingredient_file_unreadable = false;
    return true;
}

void HeHengApp::_restore_ingredients(IngredientTable table) {
    ingredients = std::move(table);
    if (ingredient_model) ingredient_model->table_changed();
}

bool HeHengApp::_backup_and_write_ingredients(QString* error) {
    if (!_set_aside_unreadable_ingredient_file(error)) return false;
    backup_file(ingredient_file);
    return write_ingredient_file(ingredient_file, ingredients, error);
}

void HeHengApp::delete_ingredient() {
    QModelIndexList selected = ingredient_tree->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请选择要删除的食材"));
        return;
    }
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList shown_names;
    for (const QModelIndex& index : selected)
        shown_names << ingredient_model->cell_text(ingredient_model->source_row(index.row()), 0);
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
    if (!dialogs().question(this, QStringLiteral("确认"), delete_confirm_text(static_cast<int>(selected.size()))))
        return;
    used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), delete_recheck_in_use_text(used));
        return;
    }
    // Only a deletion that reached the file leaves the table and the view
    // and is logged.
    IngredientTable before = ingredients;
    const DeletionResult result = delete_by_names(&ingredients, names);
    QString error;
    if (!_backup_and_write_ingredients(&error)) {
        _restore_ingredients(std::move(before));
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("删除失败: ") + error);
        return;
    }
    for (const auto& [name, record] : result.deleted) log_deletion(name, record);
    update_ingredient_tree();
    dialogs().information(this, QStringLiteral("成功"), delete_success_text(result.names_found));
}

void HeHengApp::batch_delete_ingredients() {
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
    IngredientTable before = std::move(ingredients);
    clear_table(&ingredients);
    QString error;
    if (!_backup_and_write_ingredients(&error)) {
        _restore_ingredients(std::move(before));
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("清空失败: ") + error);
        return;
    }
    update_ingredient_tree();
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("所有食材数据已清空"));
}
