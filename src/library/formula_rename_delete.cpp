/*
 * Decides what renaming and deleting stored formulas may do and words the messages, without
 * opening a dialog. A rename goes from rename_start to check_rename, which yields either a
 * refusing notice or the trimmed new name; changing the store is then the caller's step. Deletion
 * is carried out here by delete_formulas.
 */
#include "library/formula_rename_delete.h"

#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/formula_store.h"

namespace heheng {

const QStringList& SELECTION_HEADINGS() {
    static const QStringList headings = {QStringLiteral("配方名称"), QStringLiteral("食材数量"),
                                         QStringLiteral("投料总量(g)"), QStringLiteral("创建人"),
                                         QStringLiteral("创建时间")};
    return headings;
}

const std::vector<int>& SELECTION_WIDTHS() {
    static const std::vector<int> widths = {150, 60, 80, 70, 130};
    return widths;
}

std::vector<QStringList> selection_rows(const FormulaStore& store, const QString& exclude) {
    std::vector<QStringList> rows;
    for (const QString& name : store.names()) {
        if (!exclude.isEmpty() && name == exclude) continue;
        // The name comes from this same store, so get finds its record; it would return nullptr
        // for a name that is not stored.
        rows.push_back(formula_selection_row(name, *store.get(name)));
    }
    return rows;
}

RenameStart rename_start(const FormulaStore& store, const QString& name_field_text) {
    if (store.empty()) return RenameStart::EmptyStore;
    const QString name = trim_formula_name(name_field_text);
    if (name.isEmpty() || !store.contains(name)) return RenameStart::ChooseFormula;
    return RenameStart::RenameCurrent;
}

std::optional<Notice> check_rename(const QString& entry_text, const QString& current_name,
                                   const FormulaStore& store, QString* new_name) {
    const QString name = trim_formula_name(entry_text);
    if (std::optional<Notice> refused = formula_name_notice(name, QStringLiteral("配方名称不能为空")))
        return refused;
    // Must come before the store check: the current formula is itself stored, so an unchanged name
    // would otherwise be reported as taken.
    if (name == current_name)
        return information_notice(QStringLiteral("提示"), QStringLiteral("新配方名称与当前名称相同"));
    if (store.contains(name))
        return error_notice(QStringLiteral("错误"),
                            QStringLiteral("配方名称 '%1' 已存在，请使用其他名称").arg(name));
    // Written only on success; after a refusal the caller's string is unchanged.
    if (new_name) *new_name = name;
    return std::nullopt;
}

QString rename_success_text(const QString& old_name, const QString& new_name) {
    // Passing both names in one arg call keeps a "%2" inside the old name from being replaced by
    // the new one.
    return QStringLiteral("配方名称已从 '%1' 修改为 '%2'").arg(old_name, new_name);
}

QString selection_counter_text(int count) {
    return QStringLiteral("已选择: %1 个配方").arg(count);
}

QString delete_question_text(const QStringList& names) {
    if (names.size() == 1) return QStringLiteral("确定要删除配方 '%1' 吗？").arg(names.front());
    QStringList lines;
    for (const QString& name : names) lines << QStringLiteral("• ") + name;
    // The count goes in first and the names last, so a "%1" within a formula name is not taken for
    // a placeholder.
    return QStringLiteral("确定要删除以下 %1 个配方吗？\n\n%2\n\n此操作不可恢复！")
        .arg(names.size())
        .arg(lines.join(QLatin1Char('\n')));
}

QString delete_success_text(const QStringList& names) {
    if (names.size() == 1) return QStringLiteral("配方 '%1' 已删除!").arg(names.front());
    return QStringLiteral("已成功删除 %1 个配方!").arg(names.size());
}

int delete_formulas(FormulaStore& store, const QStringList& names) {
    int removed = 0;
    // A name listed twice counts once, since it is gone by the second attempt.
    for (const QString& name : names)
        if (store.remove(name)) ++removed;
    return removed;
}

}  // namespace heheng
