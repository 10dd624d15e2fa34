#pragma once

namespace heheng {

class FormulaCommands;
class SavedFormulaList;
class WorkbenchTab;

// Connects the workbench tab, the saved-formula list and the formula
// commands: the toolbar's commands and a formula chosen in the list run the
// commands; a name that the commands refuse gives the tab's name field the
// focus.
void wire_workbench(WorkbenchTab* tab, SavedFormulaList* formula_list, FormulaCommands* commands);

}  // namespace heheng
