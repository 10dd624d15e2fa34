/*
 * Lets the user find a food in a table, enter an amount in grams and put both into the formula
 * draft. Search input restarts a timer, and when it fires the model works out the matching rows
 * from the search text and shows them. The button, a double-click and Return all end in the same
 * add step, which checks formula name, selection and amount before it changes the draft. The draft
 * and the repository are held as plain pointers from the caller, so both must stay alive while the
 * pane uses them.
 */
#include "formula/ui/ingredient_picker_pane.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/number_text.h"
#include "common/ui/dialogs.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/view_sort.h"
#include "common/ui/widget_style.h"
#include "common/ui/workbench_style.h"
#include "formula/formula_draft.h"
#include "formula/ui/picker_model.h"
#include "formula/workbench_rules.h"
#include "ingredients/ingredient_repository.h"

namespace heheng {

IngredientPickerPane::IngredientPickerPane(FormulaDraft* draft, const IngredientRepository* ingredients,
                                           QWidget* parent)
    : QGroupBox(QStringLiteral("🥗 可选食材列表"), parent), draft_(draft), ingredients_(ingredients) {
    setObjectName(QStringLiteral("picker_frame"));
    style_titled_frame(this);
    filter_job_ = new QTimer(this);
    filter_job_->setSingleShot(true);
    // Keys at 0, 100 and 200 ms lead to one filter run at about 500 ms, because each request
    // starts the wait again.
    filter_job_->setInterval(300);
    connect(filter_job_, &QTimer::timeout, this, [this] { do_filter_ingredients(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 3);
    layout->setSpacing(5);
    build_search_row(layout);
    build_picker(layout);
    auto* warning =
        make_label(QStringLiteral("⚠️ 食材数据来源于网络，请自行确认数据准确性！"),
                   theme::font(10, true), theme::red(), this);
    warning->setObjectName(QStringLiteral("picker_warning"));
    warning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(warning);
}

// The handlers connected here read the members when they run, so it does not matter that the table
// is created later, by build_picker().
void IngredientPickerPane::build_search_row(QVBoxLayout* layout) {
    const QFont f9 = theme::font(9);
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    row->addWidget(make_label(QStringLiteral("搜索:"), f9, QString(), this));
    formula_search_entry_ = new QLineEdit(this);
    formula_search_entry_->setObjectName(QStringLiteral("formula_search_entry"));
    formula_search_entry_->setAccessibleName(QStringLiteral("搜索"));
    formula_search_entry_->setFont(f9);
    formula_search_entry_->setFixedWidth(char_width(f9, 15) + 12);
    row->addWidget(formula_search_entry_);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("picker_divider"));
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    divider->setStyleSheet(QStringLiteral("background-color: #bdc3c7;"));
    row->addSpacing(5);
    row->addWidget(divider);
    row->addSpacing(5);
    row->addWidget(make_label(QStringLiteral("用量(g):"), f9, QString(), this));
    amount_entry_ = new QLineEdit(QStringLiteral("100"), this);
    amount_entry_->setObjectName(QStringLiteral("amount_entry"));
    amount_entry_->setAccessibleName(QStringLiteral("用量(g)"));
    amount_entry_->setFont(f9);
    amount_entry_->setFixedWidth(char_width(f9, 8) + 12);
    row->addWidget(amount_entry_);
    auto* add_button = make_colored_button(QStringLiteral("➕ 添加到配方"), theme::blue(), f9, 0, 0, this);
    add_button->setObjectName(QStringLiteral("add_to_formula_button"));
    row->addWidget(add_button);
    row->addStretch(1);
    layout->addLayout(row);
    connect(add_button, &QPushButton::clicked, this, [this] { add_ingredient_to_formula(); });
    // Typing a letter asks twice, once through textEdited and once on the key's release; the
    // second request only restarts the timer.
    event_hooks_.add(formula_search_entry_, [this](QEvent* e) {
        if (e->type() == QEvent::KeyRelease) filter_formula_ingredients();
        return false;
    });
    // Text changed without a key (paste from the context menu) asks as well.
    connect(formula_search_entry_, &QLineEdit::textEdited, this, [this] { filter_formula_ingredients(); });
}

void IngredientPickerPane::build_picker(QVBoxLayout* layout) {
    formula_ingredient_view_ = new QTableView(this);
    formula_ingredient_view_->setObjectName(QStringLiteral("formula_ingredient_tree"));
    formula_ingredient_view_->setAccessibleName(QStringLiteral("可选食材列表"));
    formula_ingredient_view_->setFont(theme::font(9));
    formula_ingredient_model_ = new PickerModel(&ingredients_->table(), formula_ingredient_view_);
    formula_ingredient_view_->setModel(formula_ingredient_model_);
    setup_workbench_table(formula_ingredient_view_, QAbstractItemView::SingleSelection);
    install_proportional_columns(formula_ingredient_view_, COL_WIDTHS(), 50);
    new ViewSort(formula_ingredient_view_);
    connect(formula_ingredient_view_, &QTableView::doubleClicked, this,
            [this] { add_ingredient_to_formula(); });
    // Return adds the selected food as a double-click does, so that the
    // workbench works from the keyboard.
    event_hooks_.add(formula_ingredient_view_, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        // Enter on the number pad carries KeypadModifier, which is masked out so that it counts as
        // a plain Return. Ctrl+Return or Shift+Return adds nothing.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        add_ingredient_to_formula();
        return true;
    });
    layout->addWidget(formula_ingredient_view_, 1);
}

void IngredientPickerPane::filter_formula_ingredients() {
    // A new request replaces a pending one.
    filter_job_->start();
}

void IngredientPickerPane::clear_picker_search() {
    // clear() does not emit textEdited, so no filter run follows from it; a caller that wants the
    // rows to follow has to ask for one.
    formula_search_entry_->clear();
}

// Also called directly when the table was reloaded. That does not stop a pending timer, whose
// later run filters once more with the text of that moment.
void IngredientPickerPane::do_filter_ingredients() {
    std::vector<int> rows = formula_ingredient_model_->filter_rows(formula_search_entry_->text());
    // With NoSelection the view selects nothing by itself while the rows change under it; single
    // selection returns once the new rows are in place.
    formula_ingredient_view_->setSelectionMode(QAbstractItemView::NoSelection);
    formula_ingredient_model_->table_changed();
    formula_ingredient_model_->set_display(std::move(rows));
    formula_ingredient_view_->setSelectionMode(QAbstractItemView::SingleSelection);
}

void IngredientPickerPane::picker_table_replaced() {
    // The index has to be rebuilt before the filter runs, or the search would go by names of the
    // old table.
    formula_ingredient_model_->rebuild_index();
    do_filter_ingredients();
}

void IngredientPickerPane::picker_table_kept() {
    do_filter_ingredients();
}

// The first check that fails shows its message and returns before a line is added. After a success
// the amount text stays, so several foods can be added with the same amount.
void IngredientPickerPane::add_ingredient_to_formula() {
    if (draft_->name().trimmed().isEmpty()) {
        dialogs().information(this, QStringLiteral("提示"),
                              QStringLiteral("当前配方名称为空，需要先创建新配方"));
        emit new_formula_requested();
        return;
    }
    QModelIndexList selected = formula_ingredient_view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"),
                          QStringLiteral("请先在左侧食材列表中选择要添加的食材"));
        return;
    }
    const auto amount = read_number_broad(amount_entry_->text());
    // NaN has to be caught here: it compares false with everything, so it would pass both range
    // checks below.
    if (!amount || !std::isfinite(*amount)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("请输入有效的用量数值"));
        return;
    }
    if (*amount <= 0) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("用量必须大于0"));
        return;
    }
    // The limit itself is allowed. The message spells the limit out as a number, so it has to
    // change together with the constant.
    if (*amount > kMaxLineAmount) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("用量不能超过100000g"));
        return;
    }
    // The selection counts displayed rows, while cells are read by table row. If the filter shows
    // table rows 4, 9 and 12, displayed row 1 is table row 9.
    const int source = formula_ingredient_model_->source_row(selected.first().row());
    // Collects the text of every column under its column name, so the formula line gets its own
    // set of values.
    FieldMap copy;
    for (int c = 0; c < COLUMNS().size(); ++c)
        copy.set(COLUMNS()[c], formula_ingredient_model_->cell_text(source, c));
    // An amount for a food already in the formula replaces the old one; the
    // line keeps its ingredient copy.
    draft_->add_or_replace(formula_ingredient_model_->cell_text(source, 0), copy, *amount);
    // Runs after the line is in the draft, so that the totals include it.
    draft_->update_totals();
}

}  // namespace heheng
