/*
 * Links the three objects by signals and slots alone: requests from the tab and the list run the
 * commands, and one signal goes back from the commands to the tab. Call it once for the same
 * objects, as a second call would run every command twice per request. Qt drops a connection when
 * either end is destroyed, so nothing is kept here to undo.
 */
#include "app/ui/workbench_wiring.h"

#include "formula/ui/workbench_tab.h"
#include "library/ui/formula_commands.h"
#include "library/ui/saved_formula_list.h"

namespace heheng {

void wire_workbench(WorkbenchTab* tab, SavedFormulaList* formula_list, FormulaCommands* commands) {
    QObject::connect(tab, &WorkbenchTab::rename_formula_requested, commands,
                     &FormulaCommands::rename_formula);
    QObject::connect(tab, &WorkbenchTab::new_formula_requested, commands, &FormulaCommands::new_formula);
    QObject::connect(tab, &WorkbenchTab::load_formula_requested, commands,
                     &FormulaCommands::load_formula_dialog);
    QObject::connect(tab, &WorkbenchTab::save_formula_requested, commands,
                     &FormulaCommands::save_current_formula);
    QObject::connect(tab, &WorkbenchTab::save_formula_as_requested, commands,
                     &FormulaCommands::save_formula_as);
    QObject::connect(tab, &WorkbenchTab::delete_formula_requested, commands,
                     &FormulaCommands::delete_formula);
    QObject::connect(tab, &WorkbenchTab::export_formula_requested, commands,
                     &FormulaCommands::export_formula);
    QObject::connect(tab, &WorkbenchTab::import_template_requested, commands,
                     &FormulaCommands::download_import_template);
    QObject::connect(tab, &WorkbenchTab::import_formula_requested, commands,
                     &FormulaCommands::import_formula);
    // A choice in the list goes straight to load_formula, while the tab's load request goes
    // through load_formula_dialog.
    QObject::connect(formula_list, &SavedFormulaList::formula_chosen, commands,
                     &FormulaCommands::load_formula);
    QObject::connect(commands, &FormulaCommands::name_focus_requested, tab, &WorkbenchTab::focus_name_entry);
}

}  // namespace heheng
