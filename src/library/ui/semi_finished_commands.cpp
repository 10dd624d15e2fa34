/*
 * Links formulas to the foods made from them, and keeps the two in step through dialogs and
 * repository writes. Saving a formula, changing an ingredient and making a formula a food all go
 * through update(), which runs the chain of dependent foods, collects the formulas refreshed on
 * the way and reports failures. Renaming and deleting take two steps: an ask_before_ method
 * returns the user's decision as a FoodFate, and apply_fate writes it once the formula's own
 * change is stored. Table, store and draft are borrowed pointers shared with the rest of the
 * program, so each command reads their current state.
 */
#include "library/ui/semi_finished_commands.h"

#include <QWidget>

#include "common/code_points.h"
#include "common/ui/dialogs.h"
#include "formula/formula_draft.h"
#include "formula/label_settings.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/usage_lines.h"
#include "library/formula_library.h"
#include "library/formula_usage.h"

namespace heheng {

namespace {

QString bullet_list(const QStringList& items) {
    QStringList lines;
    for (const QString& item : items) lines << QStringLiteral("• ") + item;
    return lines.join(QLatin1Char('\n'));
}

QStringList foods_of(const std::vector<SemiFinishedStep>& steps) {
    QStringList foods;
    for (const SemiFinishedStep& s : steps) foods << s.food;
    return foods;
}

// Only the outer quotes are added here, the inner ones come from the separator: A and B become
// 'A'、'B'. An empty list would give a bare pair of quotes, and the callers here pass at least one
// name.
QString quoted_list(const QStringList& names) {
    return QStringLiteral("'") + names.join(QStringLiteral("'、'")) + QStringLiteral("'");
}

}  // namespace

SemiFinishedCommands::SemiFinishedCommands(IngredientRepository* ingredients, FormulaLibrary* library,
                                           FormulaDraft* draft, QString user, QWidget* window)
    : QObject(window),
      ingredients_(ingredients),
      library_(library),
      draft_(draft),
      user_(std::move(user)),
      window_(window) {
    setObjectName(QStringLiteral("semi_finished_commands"));
}

// The returned function holds the library pointer and not this object. It looks the settings up
// when called, so the library must outlive it.
FormulaSettings SemiFinishedCommands::settings() const {
    const FormulaLibrary* library = library_;
    return [library](const QString& name) { return library->label_settings().settings(name); };
}

// An empty list of refreshed formulas means success with nothing to report, while nullopt means
// that a write failed and the user has already been told. Callers must test for nullopt before
// using the list.
std::optional<QStringList> SemiFinishedCommands::update(const std::vector<SemiFinishedStep>& first,
                                                        const QStringList& changed) {
    QStringList refreshed;
    const SemiFinishedUpdate update =
        update_semi_finished_foods(ingredients_, *library_, first, changed, settings(), user_,
                                   draft_->rounding_stage(), [this, &refreshed](const QString& food) {
                                       // Without a refresh callback the foods are still written,
                                       // but no formula is refreshed or named. Several foods of a
                                       // chain can touch the same formula, so a name is added only
                                       // at its first appearance.
                                       if (!refresh_) return;
                                       for (const QString& name : refresh_(food))
                                           if (!refreshed.contains(name)) refreshed << name;
                                   });
    // Foods that could not be updated cause only a warning, and the run still counts as successful
    // unless an error is set too.
    if (!update.not_updated.isEmpty())
        dialogs().warning(
            window_, QStringLiteral("警告"),
            QStringLiteral("以下半成品未能随配方更新，仍保留原有数据：\n") + bullet_list(update.not_updated));
    if (!update.error.isEmpty()) {
        dialogs().error(window_, QStringLiteral("错误"), QStringLiteral("保存失败: ") + update.error);
        return std::nullopt;
    }
    return refreshed;
}

QStringList SemiFinishedCommands::usage_lines(const QStringList& foods) const {
    std::vector<QString> current;
    // The draft's lines are passed next to the stored formulas, so a food used only in unsaved
    // edits is reported as well.
    for (const FormulaLine& line : draft_->lines()) current.push_back(line.name);
    return check_ingredients_in_formulas(foods, formula_usages(library_->store()), current, draft_->name());
}

// Every check and question comes before the single update() call, so each early return up to there
// leaves table and store as they were.
void SemiFinishedCommands::set_as_semi_finished() {
    const QString formula = draft_->name();
    // The food's values are computed below from the stored record, not from the draft. The draft
    // therefore has to be non-empty, saved and present in the store under its name.
    if (draft_->empty() || !draft_->saved() || !library_->store().contains(formula)) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("请先保存配方，再设为半成品"));
        return;
    }
    const std::optional<QString> answer =
        dialogs().get_text(window_, QStringLiteral("设为半成品"), QStringLiteral("半成品食材名称:"), formula);
    // A cancelled dialog ends quietly, whereas an accepted but blank name gets a warning.
    if (!answer) return;
    const QString food = trimmed_text(*answer);
    if (food.isEmpty()) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("半成品名称不能为空"));
        return;
    }
    const IngredientTable& table = ingredients_->table();
    const bool exists = table.find_first(food) >= 0;
    // An existing food may be overwritten only if it already belongs to this formula. Any other
    // food of that name keeps its values, and the user has to choose another name.
    if (exists && formula_of_food(table, food) != formula) {
        dialogs().warning(window_, QStringLiteral("无法设为半成品"),
                          QStringLiteral("食材 '") + food + QStringLiteral("' 已存在，且不是配方 '") +
                              formula + QStringLiteral("' 的半成品，请换一个名称"));
        return;
    }
    QStringList used;
    for (const FormulaLine& line : draft_->lines()) used << line.name;
    // The chosen name is passed along because a new food is not in the table yet, so the table
    // alone could not show that a line of the formula uses it.
    const QString self_use = self_use_problem(library_->store(), table, formula, used, food);
    if (!self_use.isEmpty()) {
        dialogs().error(window_, QStringLiteral("无法设为半成品"), self_use);
        return;
    }
    const SemiFinishedFields fields =
        semi_finished_fields(library_->store(), formula, table, settings()(formula));
    if (!fields.problem.isEmpty()) {
        dialogs().warning(window_, QStringLiteral("无法设为半成品"),
                          fields.problem + QStringLiteral("，无法设为半成品"));
        return;
    }
    // A new food has no earlier values to compare with, so only an existing one is checked for
    // altered labels. The question is left out when there are no impacts or no confirmation
    // callback is set.
    if (exists) {
        std::vector<FormulaImpact> impacts;
        add_chain_to_impacts(&impacts, food, fields.fields);
        if (!impacts.empty() && confirm_ && !confirm_(window_, food, impacts)) return;
    }
    const std::optional<QStringList> refreshed = update({SemiFinishedStep{formula, food}}, {});
    if (!refreshed) return;
    // The signal follows a successful write and is sent for a new food only; an updated one adds
    // no row.
    if (!exists) emit food_added();
    QString text = QStringLiteral("配方 '") + formula + QStringLiteral("' 已设为半成品 '") + food +
                   QStringLiteral("'（食物分类：半成品，数据来源：") + semi_finished_source(formula) +
                   QStringLiteral("）");
    if (!refreshed->isEmpty()) text += QStringLiteral("\n\n以下配方已自动更新：\n") + bullet_list(*refreshed);
    dialogs().information(window_, QStringLiteral("成功"), text);
}

// Works on the lines passed in, not on the draft or the stored record, so a formula can be checked
// before it is saved.
bool SemiFinishedCommands::check_self_use(const QString& name, const std::vector<FormulaLine>& lines) {
    QStringList used;
    for (const FormulaLine& line : lines) used << line.name;
    const QString problem = self_use_problem(library_->store(), ingredients_->table(), name, used);
    if (problem.isEmpty()) return true;
    dialogs().error(window_, QStringLiteral("无法保存"), problem);
    return false;
}

void SemiFinishedCommands::formula_saved(const QString& name) {
    std::vector<SemiFinishedStep> steps;
    // One formula can have several foods under different names, and each becomes a step of its
    // own.
    for (const QString& food : semi_finished_foods(ingredients_->table(), name))
        steps.push_back(SemiFinishedStep{name, food});
    if (steps.empty()) return;
    const std::optional<QStringList> refreshed = update(steps, {});
    // A failure was already shown by update(). When no formula was refreshed the foods have been
    // updated without a notice.
    if (!refreshed || refreshed->isEmpty()) return;
    dialogs().information(window_, QStringLiteral("配方更新通知"),
                          QStringLiteral("半成品 ") + quoted_list(foods_of(steps)) +
                              QStringLiteral(" 已随配方更新！\n\n以下配方已自动更新：\n") +
                              bullet_list(*refreshed));
}

void SemiFinishedCommands::follow_ingredient_change(const QString& food_name, QStringList* updated) {
    // The changed food itself is already written, so the list of foods to write first stays empty
    // and only the chain above it runs.
    const std::optional<QStringList> refreshed = update({}, {food_name});
    if (!refreshed || refreshed->isEmpty()) return;
    // A notice that tells of semi-finished foods updated lists each formula
    // once, also the formula being edited and its stored record of the same
    // name.
    *updated += *refreshed;
    updated->removeDuplicates();
}

// Simulates the change and writes nothing, so it must run while the table still holds the old
// values. A food that is not in the table adds no impacts.
void SemiFinishedCommands::add_chain_to_impacts(std::vector<FormulaImpact>* impacts, const QString& food_name,
                                                const FieldMap& new_values) const {
    const IngredientTable& before = ingredients_->table();
    const FormulaStore& store = library_->store();
    const long row = before.find_first(food_name);
    if (row < 0) return;
    const EditedFormula edited{edited_formula_label(draft_->name()), &draft_->lines(),
                               draft_->input_total_text(), draft_->output_weight_text()};
    // A filled list is taken as already holding the direct impacts, so they are computed only for
    // an empty one. The chain's impacts are added to either.
    if (impacts->empty())
        *impacts = ingredient_change_impact(store, &edited, food_name,
                                            modified_copy(before, static_cast<size_t>(row), new_values),
                                            first_row_lookup(before), draft_->rounding_stage());
    // Only a food that semi-finished products are made of needs the table
    // copied.
    if (semi_finished_levels(store, before, {food_name}).empty()) return;
    // The modification goes into a copy, which leaves `before` available for comparing old and new
    // labels.
    IngredientTable after = before;
    apply_modification(&after, food_name, new_values);
    const SemiFinishedChain chain = simulate_semi_finished_chain(store, after, {food_name}, settings());
    add_chain_impacts(impacts, store, &edited, before, chain, draft_->rounding_stage());
}

std::optional<SemiFinishedCommands::FoodFate> SemiFinishedCommands::ask_before_rename(
    QWidget* parent, const QString& old_name, const QString& new_name) {
    FoodFate fate;
    // Set for every answer, but apply_fate reads it only for Follow.
    fate.new_formula = new_name;
    for (const QString& food : semi_finished_foods(ingredients_->table(), old_name))
        fate.foods.push_back(SemiFinishedStep{old_name, food});
    // No foods means no question. The empty fate lets the rename go ahead, unlike nullopt, which
    // stops it.
    if (fate.foods.empty()) return fate;
    const QStringList foods = foods_of(fate.foods);
    const int answer = dialogs().choice(
        parent, QStringLiteral("半成品"),
        QStringLiteral("配方 '") + old_name + QStringLiteral("' 是半成品 ") + quoted_list(foods) +
            QStringLiteral(" 的配方，重命名后如何处理？\n\n随配方改名：与配方同名的半成品改名为 '") +
            new_name + QStringLiteral("'，继续随配方更新\n保留为普通食材：数据来源改为 '") +
            former_formula_source(old_name) + QStringLiteral("'，不再随配方更新"),
        {QStringLiteral("随配方改名"), QStringLiteral("保留为普通食材"), QStringLiteral("取消")});
    // The answer is the index of the button: 0 follows the rename, 1 keeps plain foods, and
    // anything else counts as cancelling. The delete question has its buttons in another order, so
    // its indices mean something different.
    if (answer == 1) return fate;
    if (answer != 0) return std::nullopt;
    fate.kind = FoodFate::Kind::Follow;
    // Foods with a name of their own keep it. If formula A has only the food B, renaming A to C
    // changes just B's data source, so the two name checks below are not needed.
    if (!foods.contains(old_name)) return fate;
    // The food named after the formula takes the new name: refused while a
    // formula uses it under the old one, or another food has the new one.
    const QStringList used = usage_lines({old_name});
    if (!used.isEmpty()) {
        dialogs().warning(parent, QStringLiteral("无法重命名"),
                          QStringLiteral("半成品 '") + old_name +
                              QStringLiteral("' 已被以下配方使用，不能随配方改名:\n\n") +
                              usage_lines_block(used) + QStringLiteral("\n\n可选择保留为普通食材。"));
        return std::nullopt;
    }
    if (ingredients_->table().find_first(new_name) >= 0) {
        dialogs().warning(parent, QStringLiteral("无法重命名"),
                          QStringLiteral("食材 '") + new_name + QStringLiteral("' 已存在，半成品 '") +
                              old_name + QStringLiteral("' 不能随配方改名。"));
        return std::nullopt;
    }
    return fate;
}

std::optional<SemiFinishedCommands::FoodFate> SemiFinishedCommands::ask_before_delete(
    QWidget* parent, const QStringList& names) {
    FoodFate fate;
    QStringList formulas;
    // Only formulas that have foods are named in the question, while the steps collect the foods
    // of all of them.
    for (const QString& name : names) {
        const QStringList foods = semi_finished_foods(ingredients_->table(), name);
        if (!foods.isEmpty()) formulas << name;
        for (const QString& food : foods) fate.foods.push_back(SemiFinishedStep{name, food});
    }
    if (fate.foods.empty()) return fate;
    const QStringList foods = foods_of(fate.foods);
    const int answer = dialogs().choice(
        parent, QStringLiteral("半成品"),
        QStringLiteral("配方 ") + quoted_list(formulas) + QStringLiteral(" 是半成品 ") + quoted_list(foods) +
            QStringLiteral(" 的配方，删除后如何处理？\n\n保留为普通食材：数据来源改为 '") +
            (formulas.size() == 1 ? former_formula_source(formulas.first())
                                  : QStringLiteral("原配方:配方名称")) +
            QStringLiteral("'，不再随配方更新\n一并删除：从食材表中删除这些半成品"),
        {QStringLiteral("保留为普通食材"), QStringLiteral("一并删除"), QStringLiteral("取消")});
    if (answer == 0) return fate;
    if (answer != 1) return std::nullopt;
    // A single food in use refuses the whole deletion, including the formulas', because nullopt
    // stops the caller. The user can start again and keep the foods as plain ones.
    const QStringList used = usage_lines(foods);
    if (!used.isEmpty()) {
        dialogs().warning(parent, QStringLiteral("无法删除"),
                          QStringLiteral("以下半成品已被配方使用，不能一并删除:\n\n") +
                              usage_lines_block(used) + QStringLiteral("\n\n可选择保留为普通食材。"));
        return std::nullopt;
    }
    fate.kind = FoodFate::Kind::Delete;
    return fate;
}

// Expects a fate from one of the ask_before_ methods, whose checks on use and on taken names are
// not repeated here.
void SemiFinishedCommands::apply_fate(const FoodFate& fate) {
    if (fate.foods.empty()) return;
    QString error;
    if (fate.kind == FoodFate::Kind::Delete) {
        // All foods go into one deletion, so there is a single write and at most one error
        // message.
        if (!ingredients_->apply(IngredientChange::deletion(foods_of(fate.foods), user_), &error))
            dialogs().error(window_, QStringLiteral("错误"), QStringLiteral("删除失败: ") + error);
        return;
    }
    for (const SemiFinishedStep& step : fate.foods) {
        // Table and row are looked up anew for each food, since the write of the previous pass may
        // have changed them. A food that has disappeared meanwhile is skipped.
        const IngredientTable& table = ingredients_->table();
        const long row = table.find_first(step.food);
        if (row < 0) continue;
        FieldMap values;
        std::vector<Field> old_values;
        // The old values are read before the write, because the change carries both them and the
        // new ones.
        for (const QString& column : LOGGED_COLUMNS())
            old_values.emplace_back(table.text(static_cast<size_t>(row), column));
        if (fate.kind == FoodFate::Kind::Follow) {
            // Only the food that shares the formula's name is renamed. When A becomes C, food A
            // becomes C and food B stays B, but both get the data source of C.
            if (step.food == step.formula) values.set(COLUMNS()[0], fate.new_formula);
            values.set(COLUMNS()[2], semi_finished_source(fate.new_formula));
        } else {
            // A plain food keeps its name and values. Its source now names the former formula,
            // which ends the link that update() follows.
            values.set(COLUMNS()[2], former_formula_source(step.formula));
        }
        if (!ingredients_->apply(IngredientChange::modification(step.food, old_values, values, user_),
                                 &error)) {
            // The first failed write ends the loop, so a series of foods shows one error at most;
            // those written before it keep their new values.
            dialogs().error(window_, QStringLiteral("错误"), QStringLiteral("保存失败: ") + error);
            return;
        }
    }
}

}  // namespace heheng
