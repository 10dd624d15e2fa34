// The formula commands export, import template and import: the formula
// being edited to a workbook, and spreadsheets to a new stored formula.
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <exception>

#include "common/clock.h"
#include "common/console.h"
#include "common/ui/dialogs.h"
#include "common/ui/text_rows_model.h"
#include "common/xlsx_writer.h"
#include "formula/formula_draft.h"
#include "formula/nutrition_table.h"
#include "formula/ui/workbench_models.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_export.h"
#include "library/formula_import.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/ui/formula_commands.h"
#include "library/ui/rename_delete_dialogs.h"

namespace heheng {

namespace {

QString excel_filter() {
    return QStringLiteral("Excel文件 (*.xlsx)");
}
QString csv_filter() {
    return QStringLiteral("CSV文件 (*.csv)");
}

}  // namespace

void FormulaCommands::export_formula() {
    if (draft_->empty()) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法导出"));
        return;
    }
    if (has_line_above_amount_limit(draft_->lines())) {
        dialogs().warning(window_, QStringLiteral("警告"),
                          amount_limit_refusal(draft_->lines(), QStringLiteral("无法导出营养成分表")));
        return;
    }
    const QString path = choose_save_target(window_, QStringLiteral("导出配方及营养成分表"), {excel_filter()},
                                            QStringLiteral("xlsx"), QString());
    if (path.isEmpty()) return;
    ExportInput in;
    in.lines = draft_->lines();
    in.name_text = draft_->name_text();
    in.output_text = draft_->output_weight_text();
    in.stored = library_->store().get(export_formula_name(in.name_text));
    in.nutrition_rows = draft_->nutrition_rows();
    in.nrv_texts = formula_nrv_values();
    in.generation_time = timestamp_text();
    SheetError error;
    if (!write_xlsx(path, build_export_workbook(in), &error)) {
        dialogs().error(window_, QStringLiteral("错误"), export_failure_text(error));
        return;
    }
    dialogs().information(window_, QStringLiteral("成功"), export_success_text(path));
}

// Only the chosen path is handed to the writer, not which of the two filters was picked.
void FormulaCommands::download_import_template() {
    const QString path =
        choose_save_target(window_, QStringLiteral("保存配方导入模板"), {excel_filter(), csv_filter()},
                           QStringLiteral("xlsx"), QStringLiteral("配方导入模板"));
    if (path.isEmpty()) return;
    SheetError error;
    if (!write_import_template(path, &error)) {
        dialogs().error(window_, QStringLiteral("错误"), template_failure_text(error));
        return;
    }
    dialogs().information(window_, QStringLiteral("成功"), template_success_text(path));
}

// Stores the draft under the given name without asking about overwriting. It returns true only
// after the write succeeded; not_written may be null and is set only when the write itself failed,
// which lets the caller tell that case apart.
bool FormulaCommands::auto_save_for_import(const QString& name, bool* not_written) {
    try {
        // Built before the change starts, because record_input points at the record being replaced
        // and that pointer ends with the put.
        JsonDocument record = build_auto_saved_record(record_input(name));
        // A failed write shows its error and leaves the store as it was.
        if (!change_formulas({name},
                             [&](FormulaStore& formulas) { formulas.put(name, std::move(record)); })) {
            if (not_written) *not_written = true;
            return false;
        }
        // Set only after the write, so a failed one leaves the draft's name as it was.
        draft_->set_name(name);
        return true;
    } catch (const std::exception& e) {
        console_line(QStringLiteral("自动保存失败: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void FormulaCommands::import_formula() {
    // The formula being edited is checked and saved first, without asking.
    const QString edited = trim_formula_name(draft_->name_text());
    bool auto_saved = false;
    if (!draft_->empty() && !edited.isEmpty()) {
        if (const std::optional<QString> problem = check_edited_name_for_import(edited)) {
            dialogs().error(window_, QStringLiteral("错误"), *problem);
            emit name_focus_requested();
            return;
        }
        bool not_written = false;
        auto_saved = auto_save_for_import(edited, &not_written);
        // The import would replace the formula being edited, which could not
        // be stored: it stops, so that nothing of that formula is lost.
        if (not_written) return;
    }
    // Unsaved work that the automatic save did not store (a formula without
    // lines or name, a failed save) is offered for saving before the import
    // can replace it.
    if (!auto_saved && !resolve_unsaved_draft()) return;

    const QString path = choose_open_file(window_, QStringLiteral("选择要导入的配方文件"),
                                          {excel_filter(), csv_filter(), QStringLiteral("所有文件 (*.*)")});
    if (path.isEmpty()) return;
    try {
        SheetError error;
        const std::optional<CellTable> table = read_import_file(path, &error);
        if (!table) {
            dialogs().error(window_, QStringLiteral("错误"), import_read_failure_text(error));
            return;
        }
        QString refusal;
        const std::optional<ImportCheck> check = check_import_table(*table, ingredients_->table(), &refusal);
        if (!check) {
            dialogs().error(window_, QStringLiteral("错误"), refusal);
            return;
        }
        const QString report = import_report_text(*check);
        if (check->lines.empty()) {
            dialogs().error(window_, QStringLiteral("错误"), import_no_valid_data_text(report));
            return;
        }
        if (!dialogs().question(window_, QStringLiteral("确认导入"), import_confirm_text(report))) return;

        const std::optional<QString> answer =
            dialogs().get_text(window_, QStringLiteral("配方名称"), QStringLiteral("请输入配方名称:"),
                               QStringLiteral("导入配方"));
        QString name;
        if (const std::optional<Notice> refused = check_import_name(answer, library_->store(), &name)) {
            show_notice(window_, *refused);
            return;
        }

        // Take over: the totals are set before the redraw, as a load does, so
        // that the redraw keeps the output weight.
        draft_->take_over(check->lines, draft_->input_total_text(), draft_->output_weight_text());
        draft_->set_name_text(name);
        const ImportTotals totals = import_totals(*check);
        if (totals.adjusted_warning)
            dialogs().warning(window_, QStringLiteral("警告"), *totals.adjusted_warning);
        draft_->take_over(check->lines, number_text(totals.input_total), number_text(totals.output_weight));
        emit redraw_requested();
        // The imported lines are unsaved until the save below has written
        // them; a failed write has shown its error and they stay in the
        // workbench, marked unsaved.
        draft_->set_saved(false);
        if (!save_current_formula()) return;
        dialogs().information(
            window_, QStringLiteral("导入成功"),
            import_success_text(name, static_cast<int>(draft_->lines().size()),
                                number_text(totals.input_total), draft_->output_weight_text(), auto_saved));
    } catch (const std::exception& e) {
        dialogs().error(window_, QStringLiteral("错误"),
                        QStringLiteral("导入失败：\n\n") + QString::fromUtf8(e.what()));
    }
}

}  // namespace heheng
