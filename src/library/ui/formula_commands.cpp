// The formula commands new, load, save and save as: they move a formula
// between the workbench and the formula store.
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>

#include "common/clock.h"
#include "common/number_text.h"
#include "common/ui/dialogs.h"
#include "formula/formula_draft.h"
#include "formula/nutrition_table.h"
#include "formula/ui/workbench_dialogs.h"
#include "formula/ui/workbench_models.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/ui/formula_commands.h"
#include "library/ui/formula_dialogs.h"
#include "library/ui/rename_delete_dialogs.h"

namespace heheng {

namespace {

const QString kAmountHeading = QStringLiteral("用量(g)");

}  // namespace

FormulaCommands::FormulaCommands(FormulaDraft* draft, FormulaLibrary* library,
                                 const IngredientRepository* ingredients, QString user, QWidget* window)
    : QObject(window),
      draft_(draft),
      library_(library),
      ingredients_(ingredients),
      user_(std::move(user)),
      window_(window) {
    setObjectName(QStringLiteral("formula_commands"));
}

void FormulaCommands::set_shown_nutrition(
    std::function<std::vector<QStringList>()> rows,
    std::function<std::vector<std::pair<QString, QString>>()> nrv_texts) {
    shown_nutrition_rows_ = std::move(rows);
    shown_nrv_texts_ = std::move(nrv_texts);
}

bool FormulaCommands::change_formulas(const QStringList& names,
                                      const std::function<void(FormulaStore&)>& change) {
    const std::optional<QString> error = library_->change(names, change);
    if (!error) return true;
    dialogs().error(window_, QStringLiteral("错误"), *error);
    return false;
}

QString FormulaCommands::unsaved_draft_text() const {
    const QString name = trim_formula_name(draft_->name_text());
    if (name.isEmpty()) return QStringLiteral("当前配方尚未保存");
    return QStringLiteral("当前配方 '") + name + QStringLiteral("' 尚未保存");
}

bool FormulaCommands::resolve_unsaved_draft() {
    if (!draft_->has_unsaved_changes()) return true;
    switch (dialogs().save_question(window_, QStringLiteral("确认"),
                                    unsaved_draft_text() + QStringLiteral("，是否保存？"))) {
        case Dialogs::SaveAnswer::Save:
            return save_current_formula();
        case Dialogs::SaveAnswer::DontSave:
            return true;
        case Dialogs::SaveAnswer::Cancel:
            return false;
    }
    return false;
}

void FormulaCommands::new_formula() {
    if (!resolve_unsaved_draft()) return;
    FormulaNameDialog dialog(new_formula_dialog_setup(), library_->store(), window_);
    center_over(&dialog, window_);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QString name = dialog.name();
    draft_->start_new(name);
    emit redraw_requested();
    dialogs().information(window_, QStringLiteral("成功"),
                          QStringLiteral("已创建新配方 '") + name + QStringLiteral("'，请开始添加食材"));
}

void FormulaCommands::load_formula_dialog() {
    if (library_->store().empty()) {
        dialogs().information(window_, QStringLiteral("提示"), QStringLiteral("暂无已保存的配方"));
        return;
    }
    LoadFormulaDialog dialog(library_->store(), window_);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    load_formula(dialog.name());
}

void FormulaCommands::load_formula(const QString& formula_name) {
    if (!library_->store().contains(formula_name)) {
        dialogs().error(window_, QStringLiteral("错误"),
                        QStringLiteral("配方 '") + formula_name + QStringLiteral("' 不存在"));
        return;
    }
    // Unsaved work is saved or left first; saved lines are only replaced
    // after the question.
    if (draft_->has_unsaved_changes()) {
        if (!resolve_unsaved_draft()) return;
    } else if (!draft_->empty() &&
               !dialogs().question(window_, QStringLiteral("确认"),
                                   QStringLiteral("加载配方将覆盖当前编辑的配方，是否继续？"))) {
        return;
    }
    const JsonDocument record(*library_->store().get(formula_name));
    LoadedFormula loaded = loaded_formula(record, ingredients_->table());
    // The stored totals are set before the redraw, which keeps the output
    // weight then.
    draft_->set_name(formula_name);
    draft_->set_name_text(formula_name);
    draft_->take_over(std::move(loaded.lines), loaded.input_total_text, loaded.output_weight_text);
    emit redraw_requested();
    if (const std::optional<QString> column = stored_sort_column(record)) {
        draft_->set_sort(*column, stored_sort_reverse(record));
        emit sort_requested(*column, draft_->sort_reverse());
    }
    draft_->set_saved(true);
    dialogs().information(window_, QStringLiteral("成功"),
                          QStringLiteral("配方 '") + formula_name + QStringLiteral("' 已加载!"));
    // Lines above the amount limit stay, but show no figures until corrected.
    if (has_line_above_amount_limit(draft_->lines()))
        dialogs().warning(window_, QStringLiteral("警告"),
                          amount_limit_load_warning(formula_name, draft_->lines()));
}

bool FormulaCommands::save_current_formula() {
    const QString name = trim_formula_name(draft_->name_text());
    if (const std::optional<Notice> refused = formula_name_notice(name, QStringLiteral("请输入配方名称"))) {
        show_notice(window_, *refused);
        emit name_focus_requested();
        return false;
    }
    if (draft_->empty()) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法保存"));
        return false;
    }
    if (const JsonValue* existing = library_->store().get(name)) {
        const QString text =
            QStringLiteral("配方 '%1' 已存在！\n\n现有配方包含 %2 种食材\n更新时间: %3\n\n是否覆盖现有配方？")
                .arg(name, QString::number(stored_line_count(*existing)), conflict_time_text(*existing));
        if (!dialogs().question(window_, QStringLiteral("配方已存在"), text, true)) {
            dialogs().information(window_, QStringLiteral("提示"),
                                  QStringLiteral("保存已取消，请修改配方名称后重试。"));
            return false;
        }
    }
    JsonDocument record =
        build_saved_record(record_input(name), draft_->sort_column(), draft_->sort_reverse());
    // A failed write leaves the store, the list and the formula's state as
    // they were: only the error is shown.
    if (!change_formulas({name}, [&](FormulaStore& formulas) { formulas.put(name, std::move(record)); }))
        return false;
    draft_->set_name(name);
    draft_->set_saved(true);
    return true;
}

void FormulaCommands::save_formula_as() {
    if (draft_->empty()) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法另存"));
        return;
    }
    QString base = trim_formula_name(draft_->name_text());
    if (base.isEmpty()) base = QStringLiteral("配方");
    FormulaNameDialog dialog(save_as_dialog_setup(base + QStringLiteral("_副本")), library_->store(),
                             window_);
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect g = screen->geometry();
        dialog.move(g.x() + g.width() / 2 - 200, g.y() + g.height() / 2 - 90);
    }
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QString name = dialog.name();
    // A formula stored under the new name was offered for overwriting: it
    // is replaced by a new record at the end of the store. A failed write
    // puts it back and shows only the error.
    JsonDocument record =
        build_saved_record(record_input(name), draft_->sort_column(), draft_->sort_reverse());
    if (!change_formulas({name}, [&](FormulaStore& formulas) {
            formulas.remove(name);
            formulas.put(name, std::move(record));
        }))
        return;
    draft_->set_name_text(name);
    draft_->set_name(name);
    draft_->set_saved(true);
    dialogs().information(window_, QStringLiteral("成功"),
                          QStringLiteral("配方已另存为：'") + name + QStringLiteral("'"));
}

RecordInput FormulaCommands::record_input(const QString& name) const {
    RecordInput in;
    in.name = name;
    in.lines = saved_lines(draft_->lines());
    in.output_weight_text = draft_->output_weight_text();
    in.current_user = user_;
    in.now = timestamp_text();
    in.replaced = library_->store().get(name);
    return in;
}

}  // namespace heheng
