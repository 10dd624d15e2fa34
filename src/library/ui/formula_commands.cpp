// The formula commands new, load, save and save as: they move a formula
// between the workbench and the formula store.
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>

#include "common/ui/dialogs.h"
#include "app/ui/heheng_app.h"
#include "common/clock.h"
#include "common/number_text.h"
#include "formula/ui/workbench_dialogs.h"
#include "formula/ui/workbench_models.h"
#include "library/formula_lines.h"
#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/ui/formula_dialogs.h"
#include "library/ui/rename_delete_dialogs.h"

namespace {

const QString kAmountHeading = QStringLiteral("用量(g)");

}  // namespace

void HeHengApp::new_formula() {
    if (!draft->saved() && !draft->empty() &&
        !dialogs().question(this, QStringLiteral("确认"), QStringLiteral("当前配方未保存，是否继续新建？")))
        return;
    NewFormulaDialog dialog(formula_library->store(), this);
    center_over(&dialog, this);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QString name = dialog.name();
    draft->start_new(name);
    update_current_formula_display();
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("已创建新配方 '") + name + QStringLiteral("'，请开始添加食材"));
}

void HeHengApp::load_formula_dialog() {
    if (formula_library->store().empty()) {
        dialogs().information(this, QStringLiteral("提示"), QStringLiteral("暂无已保存的配方"));
        return;
    }
    LoadFormulaDialog dialog(formula_library->store(), this);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    load_formula(dialog.name());
}

void HeHengApp::load_formula(const QString& formula_name) {
    if (!formula_library->store().contains(formula_name)) {
        dialogs().error(this, QStringLiteral("错误"),
                        QStringLiteral("配方 '") + formula_name + QStringLiteral("' 不存在"));
        return;
    }
    if (!draft->empty() &&
        !dialogs().question(this, QStringLiteral("确认"),
                            QStringLiteral("加载配方将覆盖当前编辑的配方，是否继续？")))
        return;
    const ordered_json record = *formula_library->store().get(formula_name);
    std::vector<FormulaLine> lines;
    for (const StoredLineView& stored_line : stored_lines(record)) {
        const long row = ingredient_repository->table().find_first(stored_line.food_name);
        if (row < 0) continue;  // the ingredient is gone: the line is left out
        FormulaLine line;
        line.name = stored_line.food_name;
        line.amount = stored_line.amount;
        line.raw = ingredient_repository->table().columns_text_copy(static_cast<size_t>(row));
        line.result = calculate_nutrients(line.raw, line.amount.value());
        lines.push_back(std::move(line));
    }
    // The stored totals are set before the redraw, which keeps the output
    // weight then.
    draft->set_name(formula_name);
    draft->set_name_text(formula_name);
    draft->take_over(std::move(lines), number_text(stored_input_total(record)),
                     number_text(stored_output_weight(record)));
    update_current_formula_display();
    if (const std::optional<QString> column = stored_sort_column(record)) {
        draft->set_sort(*column, stored_sort_reverse(record));
        const int col = static_cast<int>(current_formula_model->headings().indexOf(*column));
        if (col >= 0) sort_column(current_formula_tree, col, draft->sort_reverse());
    }
    draft->set_saved(true);
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("配方 '") + formula_name + QStringLiteral("' 已加载!"));
}

bool HeHengApp::save_current_formula() {
    const QString name = trim_formula_name(draft->name_text());
    if (const std::optional<Notice> refused = formula_name_notice(name, QStringLiteral("请输入配方名称"))) {
        show_notice(this, *refused);
        formula_name_entry->setFocus();
        return false;
    }
    if (draft->empty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法保存"));
        return false;
    }
    if (const ordered_json* existing = formula_library->store().get(name)) {
        const QString text =
            QStringLiteral("配方 '%1' 已存在！\n\n现有配方包含 %2 种食材\n更新时间: %3\n\n是否覆盖现有配方？")
                .arg(name, QString::number(stored_line_count(*existing)), conflict_time_text(*existing));
        if (!dialogs().question(this, QStringLiteral("配方已存在"), text, true)) {
            dialogs().information(this, QStringLiteral("提示"),
                                  QStringLiteral("保存已取消，请修改配方名称后重试。"));
            return false;
        }
    }
    ordered_json record =
        build_saved_record(_record_input(name), draft->sort_column(), draft->sort_reverse());
    // A failed write leaves the store, the list and the formula's state as
    // they were: only the error is shown.
    if (!_change_formulas({name}, [&](FormulaStore& formulas) { formulas.put(name, std::move(record)); }))
        return false;
    update_formula_list_display();
    draft->set_name(name);
    draft->set_saved(true);
    return true;
}

void HeHengApp::save_formula_as() {
    if (draft->empty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法另存"));
        return;
    }
    QString base = trim_formula_name(draft->name_text());
    if (base.isEmpty()) base = QStringLiteral("配方");
    SaveAsDialog dialog(base + QStringLiteral("_副本"), formula_library->store(), this);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect g = screen->geometry();
        dialog.move(g.x() + g.width() / 2 - 200, g.y() + g.height() / 2 - 90);
    }
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QString name = dialog.name();
    // A formula stored under the new name was offered for overwriting: it
    // is replaced by a new record at the end of the store. A failed write
    // puts it back and shows only the error.
    ordered_json record =
        build_saved_record(_record_input(name), draft->sort_column(), draft->sort_reverse());
    if (!_change_formulas({name}, [&](FormulaStore& formulas) {
            formulas.remove(name);
            formulas.put(name, std::move(record));
        }))
        return;
    update_formula_list_display();
    draft->set_name_text(name);
    draft->set_name(name);
    draft->set_saved(true);
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("配方已另存为：'") + name + QStringLiteral("'"));
}

RecordInput HeHengApp::_record_input(const QString& name) const {
    RecordInput in;
    in.name = name;
    in.lines = saved_lines(draft->lines());
    in.output_weight_text = draft->output_weight_text();
    in.current_user = current_user;
    in.now = timestamp_text();
    in.replaced = formula_library->store().get(name);
    return in;
}
