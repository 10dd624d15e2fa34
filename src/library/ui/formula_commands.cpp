/*
 * Runs the user commands that move formulas between the draft being edited, the stored library and
 * spreadsheet files. New, load and import go through resolve_unsaved_draft() before they replace
 * the draft. Library writes report through written(), which shows the error and tells the command
 * whether to go on. draft_seen_ keeps the stored record as the draft last saw it:
 * see_draft_record() renews it, and stored_record_changed() compares it with the store to notice
 * changes made by another copy. As the checkpoint is taken for the draft's current name, that name
 * must be set first.
 */
#include "library/ui/formula_commands.h"

#include <QGuiApplication>
#include <QScreen>
#include <exception>

#include "common/clock.h"
#include "common/console.h"
#include "common/number_text.h"
#include "common/ui/dialogs.h"
#include "common/ui/widget_style.h"
#include "common/xlsx_writer.h"
#include "formula/formula_draft.h"
#include "formula/nutrition_table.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_export.h"
#include "library/formula_import.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_name.h"
#include "library/formula_record.h"
#include "library/formula_rename_delete.h"
#include "library/ui/delete_formula_dialog.h"
#include "library/ui/formula_name_dialog.h"
#include "library/ui/load_formula_dialog.h"
#include "library/ui/notice_box.h"
#include "library/ui/rename_dialog.h"
#include "library/ui/rename_selection_dialog.h"
#include "library/ui/row_style.h"

namespace heheng {

namespace {

QString excel_filter() {
    return QStringLiteral("Excel文件 (*.xlsx)");
}
QString csv_filter() {
    return QStringLiteral("CSV文件 (*.csv)");
}

}  // namespace

// The window is both the parent of this object and the parent of its dialogs. The draft, library
// and ingredients are used without null checks, so they must be valid for as long as commands can
// run.
FormulaCommands::FormulaCommands(FormulaDraft* draft, FormulaLibrary* library,
                                 const IngredientRepository* ingredients, QString user, QWidget* window)
    : QObject(window),
      draft_(draft),
      library_(library),
      ingredients_(ingredients),
      user_(std::move(user)),
      window_(window) {
    setObjectName(QStringLiteral("formula_commands"));
    // Another copy's change of the formula being edited is told, never
    // loaded by itself.
    connect(library_, &FormulaLibrary::changed_elsewhere, this, [this](const QStringList& names) {
        // The change may concern other formulas or leave this record equal to what the draft saw;
        // neither is signalled. The second signal argument is true when the record has gone from
        // the store.
        const QString name = draft_->name();
        if (!name.isEmpty() && names.contains(name) && stored_record_changed())
            emit stored_formula_changed(name, !library_->store().contains(name));
    });
}

bool FormulaCommands::change_formulas(const QStringList& names,
                                      const std::function<void(FormulaStore&)>& change) {
    // The checkpoint is passed only for a change of the one record the draft was taken from. A
    // draft loaded as A and saved as A passes it; saved under the new name B, it passes null.
    const FormulaStore::Checkpoint* seen = names.size() == 1 ? seen_record(names.front()) : nullptr;
    return written(library_->change(names, change, seen));
}

// No value means success. A declined conflict also returns false, but without an error box, so
// callers must stop on false and need not show anything themselves.
bool FormulaCommands::written(const std::optional<QString>& error) {
    if (!error) return true;
    if (!library_->declined_at_conflict()) dialogs().error(window_, QStringLiteral("错误"), *error);
    return false;
}

void FormulaCommands::see_draft_record() {
    // Call this after the draft has its new name and the store has its new record; earlier, the
    // checkpoint would describe the wrong name or old contents.
    draft_seen_ = library_->store().checkpoint({draft_->name()});
    emit stored_formula_in_step();
}

const FormulaStore::Checkpoint* FormulaCommands::seen_record(const QString& name) const {
    // The checkpoint counts only when it was taken for exactly this name, and never for an empty
    // one. The pointer refers to the member, so the next see_draft_record() changes what it shows.
    return !name.isEmpty() && draft_seen_.names == QStringList{name} ? &draft_seen_ : nullptr;
}

bool FormulaCommands::stored_record_changed() const {
    // An empty kept list means that no record was stored under the name when the checkpoint was
    // taken; null stands for that case below.
    const JsonValue* seen =
        draft_seen_.kept.empty() ? nullptr : &draft_seen_.kept.front().second.second.value();
    const JsonValue* now = library_->store().get(draft_->name());
    // Two records are compared by value, otherwise the pointers are compared. Null and null is
    // unchanged, null and a record means one was added, and a record and null means it was
    // deleted. Without a checkpoint for the draft's name the answer is false.
    return seen_record(draft_->name()) && (seen && now ? !(*seen == *now) : seen != now);
}

QString FormulaCommands::unsaved_draft_text() const {
    const QString name = trim_formula_name(draft_->name_text());
    if (name.isEmpty()) return QStringLiteral("当前配方尚未保存");
    return QStringLiteral("当前配方 '") + name + QStringLiteral("' 尚未保存");
}

// True means that the caller may replace the draft. It does not mean that the draft was saved,
// because declining to save also gives true.
bool FormulaCommands::resolve_unsaved_draft() {
    if (!draft_->has_unsaved_changes()) return true;
    switch (dialogs().save_question(window_, QStringLiteral("确认"),
                                    unsaved_draft_text() + QStringLiteral("，是否保存？"))) {
        case Dialogs::SaveAnswer::Save:
            // A save that is refused, cancelled or fails gives false, so the calling command stops
            // and the draft is kept.
            return save_current_formula();
        case Dialogs::SaveAnswer::DontSave:
            return true;
        case Dialogs::SaveAnswer::Cancel:
            return false;
    }
    // Reached only if the answer is none of the listed values; it then counts as a cancel.
    return false;
}

void FormulaCommands::new_formula() {
    if (!resolve_unsaved_draft()) return;
    FormulaNameDialog dialog(new_formula_dialog_setup(), library_->store(), window_);
    center_over(&dialog, window_);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QString name = dialog.name();
    draft_->start_new(name);
    draft_->update_totals();
    // Creating a formula writes nothing to the store. The checkpoint records what is stored under
    // the new name, so that a record another copy adds there later is noticed as a change.
    see_draft_record();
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
        // There are three cases: unsaved work gets the save question, a saved draft with lines
        // gets the overwrite question, and a saved empty draft is replaced without asking.
        if (!resolve_unsaved_draft()) return;
    } else if (!draft_->empty() &&
               !dialogs().question(window_, QStringLiteral("确认"),
                                   QStringLiteral("加载配方将覆盖当前编辑的配方，是否继续？"))) {
        return;
    }
    take_stored_formula(formula_name);
}

void FormulaCommands::reload_formula() {
    // Uses the name the draft is stored under, not the text of the name field, so a half-typed new
    // name does not lead to another record.
    const QString formula_name = draft_->name();
    if (!library_->store().contains(formula_name)) {
        dialogs().error(window_, QStringLiteral("错误"),
                        QStringLiteral("配方 '") + formula_name + QStringLiteral("' 不存在"));
        return;
    }
    // Unlike loading, this offers no save: the user asked for the stored version, and saving under
    // the same name would overwrite it with the draft.
    if (draft_->has_unsaved_changes() &&
        !dialogs().question(window_, QStringLiteral("确认"),
                            QStringLiteral("重新加载将放弃当前配方未保存的修改，是否继续？")))
        return;
    take_stored_formula(formula_name);
}

void FormulaCommands::take_stored_formula(const QString& formula_name) {
    // The result of get() is dereferenced without a test, so the formula must be in the store.
    // load_formula() and reload_formula() check contains() before they come here.
    const JsonDocument record(*library_->store().get(formula_name));
    LoadedFormula loaded = loaded_formula(record, ingredients_->table());
    // The stored totals are taken over with the lines; the end of the change
    // (update_totals) keeps the output weight then.
    draft_->set_name(formula_name);
    draft_->set_name_text(formula_name);
    draft_->take_over(std::move(loaded.lines), loaded.input_total_text, loaded.output_weight_text);
    draft_->update_totals();
    if (const std::optional<QString> column = stored_sort_column(record))
        draft_->set_sort(*column, stored_sort_reverse(record));
    // Set after the lines, totals and sort order, so that whatever those steps do to the flag, a
    // freshly loaded formula ends up as saved.
    draft_->set_saved(true);
    see_draft_record();
    dialogs().information(window_, QStringLiteral("成功"),
                          QStringLiteral("配方 '") + formula_name + QStringLiteral("' 已加载!"));
    // Lines above the amount limit stay, but show no figures until corrected.
    if (has_line_above_amount_limit(draft_->lines()))
        dialogs().warning(window_, QStringLiteral("警告"),
                          amount_limit_load_warning(formula_name, draft_->lines()));
}

// Saves under the name typed in the field, which may differ from the name the draft was loaded
// under. Returns true only when the record was written; each refusal, cancel or failure has
// already been shown, so callers add no message.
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
    // This also asks when a formula is saved again under its own name, since only the presence of
    // a record is tested.
    if (const JsonValue* existing = library_->store().get(name)) {
        // The three values go into a single arg() call, which replaces the markers in one pass.
        // With chained calls, a formula name containing %2 would have the line count put into it.
        const QString text =
            QStringLiteral("配方 '%1' 已存在！\n\n现有配方包含 %2 种食材\n更新时间: %3\n\n是否覆盖现有配方？")
                .arg(name, QString::number(stored_line_count(*existing)), conflict_time_text(*existing));
        if (!dialogs().question(window_, QStringLiteral("配方已存在"), text, true)) {
            dialogs().information(window_, QStringLiteral("提示"),
                                  QStringLiteral("保存已取消，请修改配方名称后重试。"));
            return false;
        }
    }
    // The record is built before the store is changed, because record_input() looks up the record
    // that is being replaced. The lambda passes it on without moving it, so running the change
    // again would store the same contents.
    JsonDocument record =
        build_saved_record(record_input(name), draft_->sort_column(), draft_->sort_reverse());
    // A failed write leaves the store, the list and the formula's state as
    // they were: only the error is shown.
    if (!change_formulas({name}, [&](FormulaStore& formulas) { formulas.put(name, record); })) return false;
    // The draft takes the name only after the write, so a failed save leaves it tied to its
    // earlier record. The checkpoint below depends on this name.
    draft_->set_name(name);
    draft_->set_saved(true);
    see_draft_record();
    return true;
}

void FormulaCommands::save_formula_as() {
    if (draft_->empty()) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法另存"));
        return;
    }
    QString base = trim_formula_name(draft_->name_text());
    // The suggested name is built from the typed one: 红烧肉 gives 红烧肉_副本, and an empty field gives
    // 配方_副本.
    if (base.isEmpty()) base = QStringLiteral("配方");
    FormulaNameDialog dialog(save_as_dialog_setup(base + QStringLiteral("_副本")), library_->store(),
                             window_);
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect g = screen->geometry();
        // The corner is placed 200 left of and 90 above the screen centre. On a 1920 x 1080 screen
        // at the origin that is (760, 450); adding g.x() and g.y() keeps the dialog on the right
        // screen when it starts elsewhere, for example at x = 2680 for a screen beginning at 1920.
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
            formulas.put(name, record);
        }))
        return;
    // From here on the draft is the copy: later saves and change notices concern the new name,
    // while the formula it came from keeps its own record.
    draft_->set_name_text(name);
    draft_->set_name(name);
    draft_->set_saved(true);
    see_draft_record();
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
    // Looked up at the time of the call, and null when the name is not stored yet. Build the
    // record before changing the store, or the replaced record is already gone.
    in.replaced = library_->store().get(name);
    return in;
}

void FormulaCommands::rename_formula() {
    switch (rename_start(library_->store(), draft_->name_text())) {
        case RenameStart::EmptyStore:
            dialogs().information(window_, QStringLiteral("提示"),
                                  QStringLiteral("暂无已保存的配方，无法重命名"));
            return;
        case RenameStart::ChooseFormula:
            load_formula_dialog_for_rename();
            return;
        case RenameStart::RenameCurrent:
            // The typed name is used here, and false marks it as the formula being edited, so the
            // draft is renamed along with the record.
            run_rename_dialog(trim_formula_name(draft_->name_text()), false);
            return;
    }
}

void FormulaCommands::load_formula_dialog_for_rename() {
    RenameSelectionDialog dialog(library_->store(), draft_->name(), window_);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    open_rename_dialog(dialog.name());
}

void FormulaCommands::open_rename_dialog(const QString& current_name) {
    // True marks a formula picked from the list, which may not be the one being edited.
    run_rename_dialog(current_name, true);
}

void FormulaCommands::run_rename_dialog(const QString& current_name, bool chosen) {
    // The rename is applied and its success box shown from inside the
    // dialog, which closes only after that box.
    RenameDialog* shown = nullptr;
    auto apply = [this, current_name, chosen, &shown](const QString& new_name) {
        // A failed write keeps the old name everywhere and the dialog open.
        if (!written(library_->rename(current_name, new_name, user_, timestamp_text()))) return false;
        // The formula being edited follows its record; a chosen formula only
        // when it is the one being edited.
        if (!chosen || draft_->name() == current_name) {
            // With A being edited, renaming a chosen B changes only the store; renaming A also
            // moves the draft to the new name. The checkpoint comes last because it reads that
            // name.
            draft_->set_name(new_name);
            draft_->set_name_text(new_name);
            see_draft_record();
        }
        dialogs().information(shown, QStringLiteral("成功"), rename_success_text(current_name, new_name));
        return true;
    };
    RenameDialog dialog(current_name, library_->store(), chosen ? QSize(400, 220) : QSize(400, 200), apply,
                        window_);
    shown = &dialog;
    center_over(&dialog, window_);
    dialogs().exec(&dialog);
}

void FormulaCommands::delete_formula() {
    if (library_->store().empty()) {
        dialogs().information(window_, QStringLiteral("提示"), QStringLiteral("暂无已保存的配方"));
        return;
    }
    // The name of the draft is passed on so that the formula being edited is left out of the
    // choice and does not lose its record.
    load_formula_dialog_for_delete(draft_->name());
}

void FormulaCommands::load_formula_dialog_for_delete(const QString& exclude_formula) {
    apply_application_row_style(this);
    DeleteFormulaDialog dialog(library_->store(), exclude_formula, window_);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QStringList names = dialog.names();
    // All chosen names go to the library in one call, so there is one result for the batch and one
    // message, not one per formula.
    if (!written(library_->remove(names))) return;
    dialogs().information(window_, QStringLiteral("成功"), delete_success_text(names));
}

void FormulaCommands::export_formula() {
    if (draft_->empty()) {
        dialogs().warning(window_, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法导出"));
        return;
    }
    // Checked before the file name is asked for, so the user is not sent through the save dialog
    // for an export that is then refused.
    if (has_line_above_amount_limit(draft_->lines())) {
        dialogs().warning(window_, QStringLiteral("警告"),
                          amount_limit_refusal(draft_->lines(), QStringLiteral("无法导出营养成分表")));
        return;
    }
    const QString path = choose_save_target(window_, QStringLiteral("导出配方及营养成分表"), {excel_filter()},
                                            QStringLiteral("xlsx"), QString());
    if (path.isEmpty()) return;
    ExportInput in;
    // Lines, totals and nutrition rows come from the draft, so unsaved edits are exported as they
    // stand. Only the stored record is looked up in the library, and it is null for a formula that
    // was never saved.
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

// Has three outcomes: true when stored; false with not_written set when the write failed and the
// import must stop; false alone when an exception was thrown, after which import_formula() falls
// back to the save question.
bool FormulaCommands::auto_save_for_import(const QString& name, bool* not_written) {
    try {
        JsonDocument record = build_auto_saved_record(record_input(name));
        // A failed write shows its error and leaves the store as it was.
        if (!change_formulas({name}, [&](FormulaStore& formulas) { formulas.put(name, record); })) {
            // The pointer is optional, so a caller that does not need to tell the two failures
            // apart may pass null.
            if (not_written) *not_written = true;
            return false;
        }
        draft_->set_name(name);
        see_draft_record();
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
    // Both lines and a name are needed for a record. A draft lacking either skips the automatic
    // save and goes to the save question below.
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
    // The try block covers reading, checking and saving, so that an exception from any of these
    // steps ends in an error box.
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
        // A table can pass the check and still yield no usable line; the report then explains why
        // each import stops here, before any question is asked.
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

        // Take over: the totals are taken over with the lines, as a load does,
        // so that the end of the change keeps the output weight.
        draft_->take_over(check->lines, draft_->input_total_text(), draft_->output_weight_text());
        // save_current_formula() reads the name from this text, so it must be set before the save
        // below.
        draft_->set_name_text(name);
        const ImportTotals totals = import_totals(*check);
        if (totals.adjusted_warning)
            dialogs().warning(window_, QStringLiteral("警告"), *totals.adjusted_warning);
        // The same lines are taken over again, now with the totals computed from the import; the
        // first call had kept the totals of the previous draft. update_totals() follows so that it
        // works from the new figures.
        draft_->take_over(check->lines, number_text(totals.input_total), number_text(totals.output_weight));
        draft_->update_totals();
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

void FormulaCommands::update_formulas_with_updated_ingredient(const QString& food_name) {
    const IngredientTable& ingredients = ingredients_->table();
    QStringList notice;
    // A negative row means that the ingredient is not in the table; both the draft and the store
    // are then left alone and no notice appears.
    const long row = ingredients.find_first(food_name);
    if (!draft_->empty() && row >= 0) {
        // Every line of the food, so that a formula that lists it twice
        // (after an import) computes no figure from a stale copy.
        if (draft_->refresh_lines(food_name, ingredients.columns_text_copy(static_cast<size_t>(row)))) {
            notice << (draft_->name().isEmpty() ? QStringLiteral("当前编辑配方") : draft_->name());
            draft_->update_totals();
        }
    }
    if (row >= 0) {
        // The update of the draft's own record is this copy's: the draft
        // stays in step with it, unless another copy's change came first.
        const bool in_step = !stored_record_changed();
        std::optional<QString> error;
        const QStringList changed = library_->update_with_ingredient(
            food_name, ingredients.columns_text_copy(static_cast<size_t>(row)), &error);
        // If the record already differed before the update, the old checkpoint is kept, so that
        // the other copy's change can still be detected.
        if (in_step && changed.contains(draft_->name())) see_draft_record();
        if (error) {
            // On an error no stored formula is added to the notice, but a draft refreshed above is
            // still reported because its lines did change.
            dialogs().error(window_, QStringLiteral("错误"), *error);
        } else {
            notice << changed;
        }
    }
    if (notice.isEmpty()) return;
    QStringList lines;
    for (const QString& name : notice) lines << QStringLiteral("• ") + name;
    dialogs().information(window_, QStringLiteral("配方更新通知"),
                          QStringLiteral("食材 [") + food_name +
                              QStringLiteral("] 信息已更新！\n\n以下配方已自动更新：\n") +
                              lines.join(QLatin1Char('\n')));
}

}  // namespace heheng
