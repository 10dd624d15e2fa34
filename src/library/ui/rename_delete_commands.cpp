// The formula commands rename and delete: they change the set of stored
// formulas without touching their lines.
#include <QLineEdit>

#include "common/clock.h"
#include "common/ui/dialogs.h"
#include "formula/formula_draft.h"
#include "formula/ui/workbench_dialogs.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_name.h"
#include "library/formula_rename_delete.h"
#include "library/ui/formula_commands.h"
#include "library/ui/rename_delete_dialogs.h"
#include "library/ui/row_style.h"

namespace heheng {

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
    run_rename_dialog(current_name, true);
}

void FormulaCommands::run_rename_dialog(const QString& current_name, bool chosen) {
    // The rename is applied and its success box shown from inside the
    // dialog, which closes only after that box.
    RenameDialog* shown = nullptr;
    auto apply = [this, current_name, chosen, &shown](const QString& new_name) {
        // A failed write keeps the old name everywhere and the dialog open.
        if (!change_formulas({current_name, new_name}, [&](FormulaStore& formulas) {
                formulas.rename_record(current_name, new_name, user_, timestamp_text());
            }))
            return false;
        // The formula being edited follows its record; a chosen formula only
        // when it is the one being edited.
        if (!chosen || draft_->name() == current_name) {
            draft_->set_name(new_name);
            draft_->set_name_text(new_name);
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
    load_formula_dialog_for_delete(draft_->name());
}

void FormulaCommands::load_formula_dialog_for_delete(const QString& exclude_formula) {
    apply_application_row_style();
    DeleteFormulaDialog dialog(library_->store(), exclude_formula, window_);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QStringList names = dialog.names();
    if (!change_formulas(names, [&](FormulaStore& formulas) { delete_formulas(formulas, names); })) return;
    dialogs().information(window_, QStringLiteral("成功"), delete_success_text(names));
}

}  // namespace heheng
