/*
 * Builds the workbench tab in a bare window, without the main window, and checks that it follows
 * its models. Two files are written and read by the repository and the library; the draft holds
 * the open formula. Wiring comes before loading, so the list is seen to fill from the library's
 * own load. Loading a formula through the commands must then reach the line table, the name, both
 * totals and the saved flag.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "app/ui/workbench_wiring.h"
#include "formula/formula_draft.h"
#include "formula/ui/workbench_tab.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/ui/formula_commands.h"
#include "library/ui/saved_formula_list.h"
#include "support/core/json_values.h"
#include "support/ui_fixture.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

// The workbench tab built alone over its models, with the saved-formula list
// and the formula commands wired to it.
class WorkbenchAloneTest : public UiTest {};

TEST_F(WorkbenchAloneTest, ShowsTheListThePickerAndALoadedFormula) {
    write_file(QStringLiteral("swyycf.txt"), sample_ingredient_file());
    write_file(QStringLiteral("formulas.txt"), R"json({
  "B": {"ingredients": [{"食物名称": "小麦粉", "用量": 200.0}], "total_input_weight": 200.0,
        "total_output_weight": 180.0}
})json");
    heheng::IngredientRepository repository(path(QStringLiteral("swyycf.txt")));
    heheng::FormulaLibrary library(path(QStringLiteral("formulas.txt")));
    heheng::FormulaDraft draft;
    // Declared after the models, so it is destroyed before them and takes the tab, its child,
    // along while they still exist.
    QWidget window;
    FormulaCommands commands(&draft, &library, &repository, QStringLiteral("li"), &window);
    auto* list = new SavedFormulaList(&library);
    auto* tab = new WorkbenchTab(&draft, &repository, list, &window);
    wire_workbench(tab, list, &commands);
    ASSERT_EQ(repository.load(), QString());
    // The list follows the library's load by itself.
    ASSERT_EQ(library.load(), QString());
    // The repository's load is not announced to the tab here, so the picker is told by hand.
    tab->picker_table_replaced();

    // The list was made without a parent; finding it below the tab shows that the tab took it in.
    ASSERT_EQ(tab->findChild<QTableView*>(QStringLiteral("formula_list_tree")), list);
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("B"));
    EXPECT_EQ(tab->findChild<QTableView*>(QStringLiteral("formula_ingredient_tree"))->model()->rowCount(), 4);
    // ... and each written change of it.
    ASSERT_EQ(library.change({QStringLiteral("C")},
                             [](FormulaStore& store) {
                                 store.put(QStringLiteral("C"), parse_json(R"({"ingredients": []})"));
                             }),
              std::nullopt);
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("C"));

    commands.load_formula(QStringLiteral("B"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("配方 'B' 已加载!"));
    auto* lines = tab->findChild<QTableView*>(QStringLiteral("current_formula_tree"));
    ASSERT_EQ(lines->model()->rowCount(), 1);
    EXPECT_EQ(lines->model()->index(0, 1).data().toString(), QStringLiteral("小麦粉"));
    EXPECT_EQ(tab->findChild<QLineEdit*>(QStringLiteral("formula_name_entry"))->text(), QStringLiteral("B"));
    EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("total_input_label"))->text(), QStringLiteral("200.0"));
    // The stored output stays 20 g below the input; loading does not level the two.
    EXPECT_EQ(tab->findChild<QLineEdit*>(QStringLiteral("total_output_entry"))->text(),
              QStringLiteral("180.0"));
    EXPECT_TRUE(draft.saved());
}
