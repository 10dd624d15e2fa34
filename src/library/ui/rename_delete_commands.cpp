// The formula commands rename and delete: they change the set of stored
// formulas without touching their lines.
#include <QLineEdit>

#include "common/ui/dialogs.h"
#include "app/ui/heheng_app.h"
#include "common/clock.h"
#include "formula/ui/workbench_dialogs.h"
#include "library/formula_name.h"
#include "library/formula_rename_delete.h"
#include "library/ui/rename_delete_dialogs.h"
#include "library/ui/row_style.h"

void HeHengApp::rename_formula() {
    switch (rename_start(formula_library->store(), draft->name_text())) {
        case RenameStart::EmptyStore:
            dialogs().information(this, QStringLiteral("提示"), QStringLiteral("暂无已保存的配方，无法重命名"));
            return;
        case RenameStart::ChooseFormula:
            load_formula_dialog_for_rename();
            return;
        case RenameStart::RenameCurrent:
            _run_rename_dialog(trim_formula_name(draft->name_text()), false);
            return;
    }
}

void HeHengApp::load_formula_dialog_for_rename() {
    RenameSelectionDialog dialog(formula_library->store(), draft->name(), this);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    open_rename_dialog(dialog.name());
}

void HeHengApp::open_rename_dialog(const QString& current_name) {
    _run_rename_dialog(current_name, true);
}

void HeHengApp::_run_rename_dialog(const QString& current_name, bool chosen) {
    // The rename is applied and its success box shown from inside the
    // dialog, which closes only after that box.
    RenameDialog* shown = nullptr;
    auto apply = [this, current_name, chosen, &shown](const QString& new_name) {
        // A failed write keeps the old name everywhere and the dialog open.
        if (!_change_formulas({current_name, new_name}, [&](FormulaStore& formulas) {
                formulas.rename_record(current_name, new_name, current_user, timestamp_text());
            }))
            return false;
        update_formula_list_display();
        // The formula being edited follows its record; a chosen formula only
        // when it is the one being edited.
        if (!chosen || draft->name() == current_name) {
            draft->set_name(new_name);
            draft->set_name_text(new_name);
        }
        dialogs().information(shown, QStringLiteral("成功"), rename_success_text(current_name, new_name));
        return true;
    };
    RenameDialog dialog(current_name, formula_library->store(), chosen ? QSize(400, 220) : QSize(400, 200), apply, this);
    shown = &dialog;
    center_over(&dialog, this);
    dialogs().exec(&dialog);
}

void HeHengApp::delete_formula() {
    if (formula_library->store().empty()) {
        dialogs().information(this, QStringLiteral("提示"), QStringLiteral("暂无已保存的配方"));
        return;
    }
    load_formula_dialog_for_delete(draft->name());
}

void HeHengApp::load_formula_dialog_for_delete(const QString& exclude_formula) {
    apply_application_row_style();
    DeleteFormulaDialog dialog(formula_library->store(), exclude_formula, this);
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const QStringList names = dialog.names();
    if (!_change_formulas(names, [&](FormulaStore& formulas) { delete_formulas(formulas, names); })) return;
    update_formula_list_display();
    dialogs().information(this, QStringLiteral("成功"), delete_success_text(names));
}
