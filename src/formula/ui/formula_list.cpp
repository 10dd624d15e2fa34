// The workbench's saved-formula list, the refresh of the formula being
// edited and the stored formulas after an ingredient was modified, and the
// redraw when the workbench tab is selected.
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/text_rows_model.h"
#include "formula/formula_draft.h"
#include "formula/ui/workbench_tab.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/formula_lines.h"
#include "library/formula_record.h"
#include "library/formula_usage.h"
#include "library/ui/formula_commands.h"
#include "library/ui/formula_list_columns.h"

namespace heheng {

// Rebuilds all the rows from the library's store, in the order names() gives them, and hands them
// to the model in one call.
void WorkbenchTab::update_formula_list_display() {
    if (!formula_list_model) return;
    std::vector<QStringList> rows;
    // The result of get() is dereferenced unchecked, which relies on names() listing only formulas
    // the same store can return.
    for (const QString& name : formula_library->store().names())
        rows.push_back(formula_list_row(name, *formula_library->store().get(name)));
    formula_list_model->set_rows(std::move(rows));
}

void WorkbenchTab::on_formula_list_double_click() {
    QModelIndexList selected = formula_list_tree->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // selectedRows() promises no order and this list allows several selected rows, so the sort
    // makes the topmost one load: with view rows 5, 2 and 3 selected, row 2 is taken.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // The view row is mapped to its source row first, and column 0 of that row must hold the
    // formula name.
    formula_commands->load_formula(
        formula_list_model->cell_text(formula_list_model->source_row(selected.first().row()), 0));
}

void WorkbenchTab::update_formulas_with_updated_ingredient(const QString& food_name) {
    const IngredientTable& ingredients = ingredient_repository->table();
    QStringList notice;
    // A negative row means the food is not in the table; then neither the draft nor a stored
    // formula is touched and no notice appears.
    const long row = ingredients.find_first(food_name);
    if (!draft->empty() && row >= 0) {
        // Every line of the food, so that a formula that lists it twice
        // (after an import) computes no figure from a stale copy.
        if (draft->refresh_lines(food_name, ingredients.columns_text_copy(static_cast<size_t>(row)))) {
            notice << (draft->name().isEmpty() ? QStringLiteral("当前编辑配方") : draft->name());
            update_current_formula_display();
        }
    }
    if (row >= 0) {
        std::optional<QString> error;
        const QStringList changed = formula_library->update_with_ingredient(
            food_name, ingredients.columns_text_copy(static_cast<size_t>(row)), &error);
        // After a library error its names stay out of the notice, but a draft refreshed above is
        // still reported.
        if (error) {
            dialogs().error(this, QStringLiteral("错误"), *error);
        } else {
            notice << changed;
        }
    }
    if (notice.isEmpty()) return;
    QStringList lines;
    for (const QString& name : notice) lines << QStringLiteral("• ") + name;
    dialogs().information(this, QStringLiteral("配方更新通知"),
                          QStringLiteral("食材 [") + food_name +
                              QStringLiteral("] 信息已更新！\n\n以下配方已自动更新：\n") +
                              lines.join(QLatin1Char('\n')));
}

// An empty draft returns early and leaves the display as it is.
void WorkbenchTab::refresh_formula_on_focus() {
    if (draft->empty()) return;
    update_current_formula_display();
}

}  // namespace heheng
