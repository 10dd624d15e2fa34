/*
 * Builds a page around the repository's ingredient table and turns buttons, double clicks and
 * query results into commands or into a new set of shown rows. Query results, resets, imports and
 * written changes all end in update_ingredient_tree, which keeps the view, the applied query and
 * outside listeners in step. The deletions here go through the repository and do not refresh the
 * view themselves, because its records_changed signal does that. Stored formulas and the formula
 * being edited are consulted first: a food in use stops a deletion, and labels altered by a
 * modification are put to the user.
 */
#include "ingredients/ui/ingredient_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/view_sort.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "ingredients/food_label_data.h"
#include "ingredients/ingredient_edit.h"
#include "ingredients/ingredient_repository.h"
#include "ingredients/ui/ingredient_add_dialog.h"
#include "ingredients/ui/ingredient_modify_dialog.h"
#include "ingredients/ui/ingredient_query_pane.h"
#include "ingredients/ui/ingredient_sheet_commands.h"
#include "ingredients/ui/ingredient_table_model.h"
#include "ingredients/usage_lines.h"
#include "library/formula_usage.h"

namespace heheng {

// The repository, the formulas and the draft are kept as plain pointers and not owned, so they
// must outlive the tab.
IngredientTab::IngredientTab(IngredientRepository* repository, const FormulaStore* formulas,
                             const FormulaDraft* draft, Session session,
                             ChangeImpactConfirmation confirm_change, QWidget* parent)
    : QWidget(parent),
      repository_(repository),
      formulas_(formulas),
      draft_(draft),
      session_(std::move(session)),
      confirm_change_(std::move(confirm_change)) {
    setObjectName(QStringLiteral("ingredients_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    query_pane_ = new IngredientQueryPane(repository_, this);
    // A query hands over a row list even when it found nothing, so an empty list shows no rows. A
    // reset passes no list at all, which shows the whole table.
    connect(query_pane_, &IngredientQueryPane::rows_found, this,
            [this](const std::vector<int>& rows) { update_ingredient_tree(rows); });
    connect(query_pane_, &IngredientQueryPane::query_reset, this, [this] { update_ingredient_tree(); });
    layout->addWidget(query_pane_);
    layout->addWidget(build_table_view(), 1);
    // Takes session_, not the parameter session, which was already moved from in the initializer
    // list.
    sheet_commands_ = new IngredientSheetCommands(repository_, session_, this);
    // Imported rows can bring values that the dropdowns do not offer yet, so both the view and the
    // dropdowns are renewed.
    connect(sheet_commands_, &IngredientSheetCommands::rows_imported, this, [this] {
        update_ingredient_tree();
        update_query_dropdowns();
    });
    layout->addWidget(build_button_row());

    // A table that was read or put back may have its columns elsewhere.
    connect(repository_, &IngredientRepository::table_replaced, this,
            [this] { ingredient_model_->table_changed(); });
    // A written change of records shows the whole table.
    connect(repository_, &IngredientRepository::records_changed, this, [this] { update_ingredient_tree(); });
}

// The view of the table, with 10 px margins at the sides and 5 px above
// and below.
QWidget* IngredientTab::build_table_view() {
    auto* holder = new QWidget(this);
    auto* holder_layout = new QVBoxLayout(holder);
    holder_layout->setContentsMargins(10, 5, 10, 5);
    ingredient_view_ = new QTableView(holder);
    ingredient_view_->setObjectName(QStringLiteral("ingredient_tree"));
    ingredient_view_->setAccessibleName(QStringLiteral("食材数据"));
    // The model keeps this address instead of a copy. The repository therefore has to replace its
    // table in place, after which table_changed is enough to follow it.
    ingredient_model_ = new IngredientTableModel(&repository_->table(), ingredient_view_);
    ingredient_view_->setModel(ingredient_model_);
    ingredient_view_->verticalHeader()->hide();
    ingredient_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ingredient_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ingredient_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ingredient_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ingredient_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ingredient_view_->setWordWrap(false);
    // The row height follows the font: a font height of 20 px gives rows of 26 px.
    ingredient_view_->verticalHeader()->setDefaultSectionSize(ingredient_view_->fontMetrics().height() + 6);
    install_proportional_columns(ingredient_view_, IngredientTableModel::column_widths(), 50);
    ingredient_sort_ = new ViewSort(ingredient_view_);
    // A double click with the left button modifies the selected row; the
    // event is consumed, so the view does not go on with a table that the
    // dialog may have changed.
    event_hooks_.add(ingredient_view_->viewport(), [this](QEvent* e) {
        // The type is tested before the cast, since only a mouse event may be read as QMouseEvent.
        // Returning false leaves the event to the view.
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        modify_ingredient();
        return true;
    });
    holder_layout->addWidget(ingredient_view_);
    return holder;
}

// The nine command buttons, centred, with 10 px above and below.
QWidget* IngredientTab::build_button_row() {
    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(5);
    row->addStretch(1);
    // The lambdas run at the click and read the members as they are then. The log and refresh
    // entries only emit a signal; the work is left to whoever is connected.
    add_colored_buttons(
        row,
        {{"add_ingredient_button", QStringLiteral("➕ 添加数据"), theme::green(),
          [this] { add_ingredient(); }},
         {"download_template_button", QStringLiteral("📥 下载模板"), theme::blue(),
          [this] { download_template(); }},
         {"import_ingredients_button", QStringLiteral("📂 导入数据"), theme::light_green(),
          [this] { import_ingredients(); }},
         {"modify_ingredient_button", QStringLiteral("✏️ 修改选定"), theme::orange(),
          [this] { modify_ingredient(); }},
         {"delete_ingredient_button", QStringLiteral("🗑️ 删除选定"), theme::red(),
          [this] { delete_ingredient(); }},
         {"batch_delete_button", QStringLiteral("🗑️ 批量删除"), theme::dark_red(),
          [this] { batch_delete_ingredients(); }},
         {"view_log_button", QStringLiteral("📋 查看日志"), theme::purple(), [this] { emit log_requested(); }},
         {"refresh_button", QStringLiteral("🔄 刷新"), theme::teal(), [this] { emit refresh_requested(); }},
         {"export_data_button", QStringLiteral("💾 导出数据"), theme::dark_teal(), [this] { export_data(); }}},
        theme::font(10), 15, 2, buttons);
    row->addStretch(1);
    return buttons;
}

void IngredientTab::update_query_dropdowns() {
    query_pane_->update_query_dropdowns();
}

// The numbers in `rows` are positions in the repository's table, not in the view. Given {4, 9},
// the view shows those two records, the applied query stays and table_shown is not emitted;
// callers that need the signal in that case emit it themselves.
void IngredientTab::update_ingredient_tree(const std::optional<std::vector<int>>& rows) {
    // Column positions are read again before any rows are set, because the cells are looked up
    // through them.
    ingredient_model_->table_changed();
    if (rows) {
        ingredient_model_->set_display(*rows);
    } else {
        ingredient_model_->show_all();
        // The view no longer shows a query's rows, so the query is forgotten; otherwise
        // show_table_read_again could bring its rows back.
        query_pane_->drop_applied_query();
        // The whole table was shown after it changed: the views that show
        // it elsewhere follow.
        emit table_shown();
    }
}

// The applied query is run before the view is updated, because showing every row would drop it.
// table_shown goes out once either way: from update_ingredient_tree when there is no query, and
// from the last line here when there is one.
void IngredientTab::show_table_read_again() {
    update_query_dropdowns();
    const std::optional<std::vector<int>> rows = query_pane_->applied_query_rows();
    update_ingredient_tree(rows);
    if (rows) emit table_shown();
}

// Only the dropdowns are renewed here; the view follows through the repository's records_changed.
void IngredientTab::add_ingredient() {
    IngredientAddDialog dialog(repository_, session_.user_name(), this);
    connect(&dialog, &IngredientAddDialog::record_added, this, [this] { update_query_dropdowns(); });
    dialogs().exec(&dialog);
}

// Reached from the button and from a double click, so the selection is checked here and must be
// exactly one row.
void IngredientTab::modify_ingredient() {
    const QModelIndexList selected = ingredient_view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请选择要修改的食材"));
        return;
    }
    if (selected.size() > 1) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("只能修改一个食材"));
        return;
    }
    // The row's eleven texts as the view shows them (missing as "nan"),
    // then its label fields as stored.
    const int source_row = ingredient_model_->source_row(selected.first().row());
    // The dialog receives the texts by position: first those of COLUMNS, then those of
    // LABEL_COLUMNS. source_row is needed because a sort or a query can put, say, record 7 in view
    // row 0.
    QStringList row_texts;
    for (int c = 0; c < COLUMNS().size(); ++c) row_texts << ingredient_model_->cell_text(source_row, c);
    // Read from the table and not through cell_text, which would give display texts such as 未录入 in
    // place of the stored field.
    for (const QString& column : LABEL_COLUMNS())
        row_texts << repository_->table().text(static_cast<size_t>(source_row), column);
    // The dialog gets check_labels as a callback and passes itself as the parent, so that the
    // question about changed labels belongs to the dialog.
    IngredientModifyDialog dialog(
        repository_, session_.user_name(), row_texts,
        [this](QWidget* d, const QString& food, const FieldMap& values) {
            return check_labels(d, food, values);
        },
        this);
    connect(&dialog, &IngredientModifyDialog::ingredient_modified, this, &IngredientTab::ingredient_modified);
    dialogs().exec(&dialog);
}

// Tries the modification on a one-record scratch table, so the repository's table stays untouched.
// An unknown food gives an empty list without a question; nullopt is returned only when
// confirm_change_ answers false.
std::optional<std::vector<FormulaImpact>> IngredientTab::check_labels(QWidget* dialog,
                                                                      const QString& food_name,
                                                                      const FieldMap& new_values) const {
    const IngredientTable& ingredients = repository_->table();
    const long row = ingredients.find_first(food_name);
    if (row < 0) return std::vector<FormulaImpact>();
    // The copy that every line of the food takes after the save: the first
    // record of that name with the new values, in the text form of a copy.
    IngredientTable changed = IngredientTable::empty_with_columns();
    // The scratch table takes the live table's column layout before the record is appended, so
    // that both are read under the same columns.
    changed.columns = ingredients.columns;
    changed.append(ingredients.record(static_cast<size_t>(row)));
    apply_modification(&changed, food_name, new_values);
    const FieldMap new_copy = changed.columns_text_copy(0);
    // Holds a pointer to the draft's lines, not a copy, so it is meant for use within this call
    // only.
    const EditedFormula edited{edited_formula_label(draft_->name()), &draft_->lines(),
                               draft_->input_total_text(), draft_->output_weight_text()};
    // The lookup still reads the unmodified table; the changed food enters the calculation through
    // new_copy.
    std::vector<FormulaImpact> impacts = ingredient_change_impact(
        *formulas_, &edited, food_name, new_copy, first_row_lookup(ingredients), draft_->rounding_stage());
    // Calling an empty std::function throws, so default settings stand in when no source of
    // settings was given.
    const LabelSettings edited_settings =
        label_settings_of_ ? label_settings_of_(draft_->name()) : LabelSettings();
    add_statement_changes(&impacts, *formulas_, &edited, food_name, food_label_data(changed.record(0)),
                          ingredients, label_settings_of_, edited_settings);
    // Runs before the test for emptiness, so an impact that only this function adds still leads to
    // the question.
    if (add_impacts_) add_impacts_(&impacts, food_name, new_values);
    // With no impacts, or without a confirmation function, nothing is asked. Two impacts and the
    // answer false give nullopt; two impacts and true give both back.
    if (!impacts.empty() && confirm_change_ && !confirm_change_(dialog, food_name, impacts))
        return std::nullopt;
    return impacts;
}

// The usages are gathered anew on each call, so a repeated check sees the formulas as they are at
// that moment. The heheng:: prefix is required because this method hides the free function of the
// same name.
QStringList IngredientTab::check_ingredients_in_formulas(const QStringList& food_names) const {
    std::vector<QString> current_names;
    for (const FormulaLine& line : draft_->lines()) current_names.push_back(line.name);
    return heheng::check_ingredients_in_formulas(food_names, formula_usages(*formulas_), current_names,
                                                 draft_->name());
}

void IngredientTab::delete_ingredient() {
    QModelIndexList selected = ingredient_view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请选择要删除的食材"));
        return;
    }
    // The selection model does not promise view order. Rows picked as 5, then 2 are named as 2,
    // then 5.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList shown_names;
    for (const QModelIndex& index : selected)
        shown_names << ingredient_model_->cell_text(ingredient_model_->source_row(index.row()), 0);
    const QStringList names = names_for_deletion(shown_names);
    if (names.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("未找到有效的食材名称"));
        return;
    }
    QStringList used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), delete_in_use_text(used));
        return;
    }
    // The foods as the question shows them: a table read again meanwhile
    // meets the deletion as another copy's write.
    IngredientTable seen = food_records(repository_->table(), names);
    // Asks with the number of selected rows, whereas the closing message uses names_found, which
    // apply fills in.
    if (!dialogs().question(this, QStringLiteral("确认"),
                            delete_confirm_text(static_cast<int>(selected.size()))))
        return;
    // Formulas may have changed while the question was open, so the first check no longer counts
    // and is repeated just before the write.
    used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), delete_recheck_in_use_text(used));
        return;
    }
    // Only a deletion that reached the file leaves the table and the view
    // and is logged.
    int names_found = 0;
    QString error;
    if (!repository_->apply(IngredientChange::deletion(names, session_.user_name()).seen_as(std::move(seen)),
                            &error, &names_found)) {
        // A deletion declined at a conflict is not reported as a failure; the command simply ends.
        if (!repository_->declined_at_conflict())
            dialogs().error(this, QStringLiteral("错误"), QStringLiteral("删除失败: ") + error);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), delete_success_text(names_found));
}

void IngredientTab::batch_delete_ingredients() {
    const IngredientTable& ingredients = repository_->table();
    if (ingredients.rows.empty()) return;
    QStringList names;
    // Takes the names from the table, not from the view, so neither a selection nor an applied
    // query narrows the command. A single food in use stops the whole clearing.
    for (size_t r = 0; r < ingredients.rows.size(); ++r) names << ingredients.text(r, COLUMNS()[0]);
    const QStringList used = check_ingredients_in_formulas(names);
    if (!used.isEmpty()) {
        dialogs().warning(this, QStringLiteral("无法删除"), batch_delete_in_use_text(used));
        return;
    }
    if (!dialogs().question(this, QStringLiteral("警告"),
                            batch_delete_confirm_text(static_cast<int>(ingredients.rows.size())), true))
        return;
    QString error;
    if (!repository_->apply(IngredientChange::clearing(), &error)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("清空失败: ") + error);
        return;
    }
    dialogs().information(this, QStringLiteral("成功"), QStringLiteral("所有食材数据已清空"));
}

void IngredientTab::download_template() {
    sheet_commands_->download_template();
}

// Nothing is refreshed after the call, because the rows_imported connection made in the
// constructor does it.
void IngredientTab::import_ingredients() {
    sheet_commands_->import_ingredients();
}

void IngredientTab::export_data() {
    sheet_commands_->export_data();
}

}  // namespace heheng
