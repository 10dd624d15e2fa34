/*
 * Shows the draft's lines and totals, and turns the user's actions into calls on the draft. The
 * pane keeps no copy of the formula: buttons, keys and the output-weight entry change the draft,
 * and the draft's signals lead back to show_lines, show_changed_lines, show_totals and apply_sort.
 * Two flags break the loops this creates: sorting_ stops a sort from starting itself again, and
 * total_output_validating_ stops an error box that takes the focus from starting a second
 * validation.
 */
#include "formula/ui/current_formula_pane.h"

#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/ui/dialogs.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/view_sort.h"
#include "common/ui/widget_style.h"
#include "common/ui/workbench_style.h"
#include "formula/formula_draft.h"
#include "formula/ui/amount_dialog.h"
#include "formula/ui/current_formula_model.h"
#include "formula/ui/output_weight_validator.h"
#include "formula/ui/semi_finished_buttons.h"
#include "formula/workbench_rules.h"

namespace heheng {

namespace {

// table_sorted compares this with the model's heading, so it must match the text given in
// CurrentFormulaModel's constructor.
const QString kAmountHeading = QStringLiteral("用量(g)");

// Display rows of a view's selection, top to bottom.
std::vector<int> selected_display_rows(QTableView* view) {
    std::vector<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
    // The selection may list its rows in another order than the table, for instance after clicks
    // with Ctrl held.
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

CurrentFormulaPane::CurrentFormulaPane(FormulaDraft* draft, QWidget* parent)
    : QGroupBox(QStringLiteral("📝 当前配方"), parent), draft_(draft) {
    setObjectName(QStringLiteral("current_formula_frame"));
    style_titled_frame(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 3);
    layout->setSpacing(5);
    // The buttons must come before the table, because build_table connects the table's selection
    // to semi_finished_buttons_.
    build_buttons(layout);
    build_totals(layout);
    build_table(layout);

    // A reset rebuilds all rows, while lines_changed only refreshes the texts of the lines it
    // names.
    connect(draft_, &FormulaDraft::lines_reset, this, [this] { show_lines(); });
    connect(draft_, &FormulaDraft::lines_changed, this,
            [this](const std::vector<int>& lines) { show_changed_lines(lines); });
    connect(draft_, &FormulaDraft::field_changed, this, [this](FormulaDraft::Field field) {
        if (field == FormulaDraft::Field::Totals) show_totals();
        if (field == FormulaDraft::Field::Sort) apply_sort();
    });
    connect(draft_, &FormulaDraft::plausibility_failed, this,
            [this](double sum) { show_plausibility_failure(sum); });
    // The draft may already hold a formula when the pane is made, and no signal will announce it,
    // so the first drawing is done by hand.
    show_lines();
    show_totals();
}

void CurrentFormulaPane::build_buttons(QVBoxLayout* layout) {
    const QFont f9 = theme::font(9);
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    auto* edit_button = make_raised_button(QStringLiteral("✏️ 修改用量"), theme::orange(), f9, this);
    edit_button->setObjectName(QStringLiteral("edit_amount_button"));
    auto* delete_button = make_raised_button(QStringLiteral("🗑️ 删除配料"), theme::red(), f9, this);
    delete_button->setObjectName(QStringLiteral("delete_line_button"));
    row->addWidget(edit_button);
    row->addWidget(delete_button);
    // The food of the one selected line, for the link to its formula.
    semi_finished_buttons_ = new SemiFinishedButtons(
        draft_,
        [this] {
            if (!current_formula_view_) return QString();  // the table is built after the buttons
            const std::vector<int> rows = selected_display_rows(current_formula_view_);
            // No selection or several rows give an empty name, as neither points to a single food.
            if (rows.size() != 1) return QString();
            return current_formula_model_->cell_text(current_formula_model_->source_row(rows.front()), 1);
        },
        this);
    row->addStretch(1);
    layout->addLayout(row);
    // A row of their own, so that the pane stays as narrow as before.
    auto* semi_row = new QHBoxLayout();
    semi_row->addWidget(semi_finished_buttons_);
    semi_row->addStretch(1);
    layout->addLayout(semi_row);
    connect(edit_button, &QPushButton::clicked, this, [this] { edit_formula_ingredient_amount(); });
    connect(delete_button, &QPushButton::clicked, this, [this] { delete_formula_ingredient(); });
}

void CurrentFormulaPane::build_totals(QVBoxLayout* layout) {
    const QFont f9 = theme::font(9);
    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    row->addWidget(make_label(QStringLiteral("投料总量:"), theme::font(9, true), theme::navy(), this));
    total_input_label_ = make_label(QStringLiteral("0"), f9, theme::red(), this);
    total_input_label_->setObjectName(QStringLiteral("total_input_label"));
    total_input_label_->setAccessibleName(QStringLiteral("投料总量"));
    // Sets the label's fixed size from the start, with the same rule as for later totals.
    show_input_total(total_input_label_->text());
    row->addWidget(total_input_label_);
    row->addSpacing(20);
    row->addWidget(make_label(QStringLiteral("产出总量:"), theme::font(9, true), theme::navy(), this));
    total_output_entry_ = new QLineEdit(QStringLiteral("0"), this);
    total_output_entry_->setObjectName(QStringLiteral("total_output_entry"));
    total_output_entry_->setAccessibleName(QStringLiteral("产出总量"));
    total_output_entry_->setFont(f9);
    total_output_entry_->setStyleSheet(QStringLiteral("color: #27ae60;"));
    total_output_entry_->setFixedWidth(char_width(f9, 10) + 12);
    // The entry is the validator's parent and deletes it together with itself.
    total_output_entry_->setValidator(new OutputWeightValidator(total_output_entry_));
    row->addWidget(total_output_entry_);
    // What the user types is the output weight at once; the checks run on
    // focus-out and Enter.
    connect(total_output_entry_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The entry also changes when show_totals writes the draft's text into it; the comparison
        // keeps that from being sent back to the draft as a new value.
        if (text != draft_->output_weight_text()) draft_->set_output_weight_text(text);
    });
    row->addStretch(1);
    layout->addLayout(row);
    event_hooks_.add(total_output_entry_, [this](QEvent* e) {
        if (e->type() == QEvent::FocusOut) {
            // The field's own context menu (to paste a value) takes the focus
            // only for a moment: the user is still editing.
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) on_total_output_focus_out();
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Key_Enter is the key on the number pad. Both keys run the validation without the
            // focus having to leave the field.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) on_total_output_focus_out();
        }
        return false;
    });
}

void CurrentFormulaPane::build_table(QVBoxLayout* layout) {
    current_formula_view_ = new QTableView(this);
    current_formula_view_->setObjectName(QStringLiteral("current_formula_tree"));
    current_formula_view_->setAccessibleName(QStringLiteral("当前配方"));
    current_formula_view_->setFont(theme::font(9));
    // The model keeps a pointer to the draft's own vector, so it reads changed lines without a
    // copy, and the draft has to outlive its use.
    current_formula_model_ = new CurrentFormulaModel(&draft_->lines(), current_formula_view_);
    // setModel gives the view a new selection model, so the connection to selectionChanged below
    // has to come after it.
    current_formula_view_->setModel(current_formula_model_);
    setup_workbench_table(current_formula_view_, QAbstractItemView::ExtendedSelection);
    current_formula_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 序号 is 25 wide with a minimum of 50: it starts at its minimum.
    install_proportional_columns(current_formula_view_, {50, 200, 50}, 50);
    sort_ = new ViewSort(current_formula_view_, {2});
    connect(sort_, &ViewSort::sorted, this, [this](int col, bool reverse) { table_sorted(col, reverse); });
    connect(current_formula_view_->selectionModel(), &QItemSelectionModel::selectionChanged,
            semi_finished_buttons_, &SemiFinishedButtons::update_state);
    // A model reset clears the selection without a selectionChanged signal, so the buttons need
    // this second connection to notice it.
    connect(current_formula_model_, &QAbstractItemModel::modelReset, semi_finished_buttons_,
            &SemiFinishedButtons::update_state);
    // The clicked index is not passed on: the edit works on the selected row, exactly as it does
    // for the button.
    connect(current_formula_view_, &QTableView::doubleClicked, this,
            [this] { edit_formula_ingredient_amount(); });
    event_hooks_.add(current_formula_view_, [this](QEvent* e) {
        // Reached only when the window's Delete shortcut did not take the key.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            delete_formula_ingredient();
            return true;
        }
        return false;
    });
    layout->addWidget(current_formula_view_, 1);
}

// rebuild() puts the rows back in line order with fresh numbers, so the draft's sort has to be
// applied again afterwards.
void CurrentFormulaPane::show_lines() {
    current_formula_model_->rebuild();
    apply_sort();
}

void CurrentFormulaPane::show_changed_lines(const std::vector<int>& lines) {
    current_formula_model_->lines_changed(lines);
    // A new amount can move a line to another place in the sorted table, so refreshing its text is
    // not enough.
    apply_sort();
}

// Brings the table into the order stored in the draft. It does nothing while a sort is under way,
// when no column is stored, or when the stored heading is not in this table.
void CurrentFormulaPane::apply_sort() {
    if (sorting_) return;
    const std::optional<QString>& column = draft_->sort_column();
    if (!column) return;
    const int col = static_cast<int>(current_formula_model_->headings().indexOf(*column));
    if (col < 0) return;
    // While this is set, table_sorted does not write the order back to the draft it has just come
    // from.
    sorting_ = true;
    sort_->sort(col, draft_->sort_reverse());
    sorting_ = false;
}

// Reached from a sort by the user and from apply_sort. Only the first is stored in the draft; the
// flag is set around set_sort so that the field_changed signal it may raise does not sort again.
void CurrentFormulaPane::table_sorted(int column, bool reverse) {
    const QString heading = current_formula_model_->headings().value(column);
    if (!sorting_) {
        sorting_ = true;
        draft_->set_sort(heading, reverse);
        sorting_ = false;
    }
    // Runs in both cases: the numbers follow the display order for the amount column only, so the
    // row with 序号 1 is then the top one.
    if (heading == kAmountHeading) current_formula_model_->renumber();
}

void CurrentFormulaPane::show_totals() {
    if (total_input_label_->text() != draft_->input_total_text())
        show_input_total(draft_->input_total_text());
    // Writing an equal text would still move the cursor to the end, which would disturb someone
    // typing in the middle of the number.
    if (total_output_entry_->text() != draft_->output_weight_text())
        set_output_weight_text(total_output_entry_, draft_->output_weight_text());
}

void CurrentFormulaPane::show_input_total(const QString& text) {
    total_input_label_->setText(text);
    total_input_label_->setAccessibleDescription(text);
    // The label keeps the size of its text as a fixed size. A widget of free
    // size that changes its text asks every layout up to the notebook to
    // relayout, and the notebook then repaints the whole tab; a new total of
    // the same width now repaints the label alone.
    const QSize hint = total_input_label_->sizeHint();
    // Both limits are compared because setFixedSize sets minimum and maximum together; when the
    // hint is unchanged, the layouts are not asked again.
    if (total_input_label_->minimumSize() != hint || total_input_label_->maximumSize() != hint)
        total_input_label_->setFixedSize(hint);
}

void CurrentFormulaPane::show_plausibility_failure(double sum) {
    // The error box takes the focus from the output-weight field; that
    // focus-out must not start a validation while the box is open.
    const bool was_validating = total_output_validating_;
    total_output_validating_ = true;
    dialogs().error(this, plausibility_title(), plausibility_message(sum));
    // Puts back the earlier value and does not just clear it: when the failure arrives during
    // on_total_output_focus_out, the flag belongs to that call and must stay set until it ends.
    total_output_validating_ = was_validating;
}

// Only changes the draft and redraws nothing itself; the table and the totals follow through the
// signals connected in the constructor.
void CurrentFormulaPane::delete_formula_ingredient() {
    const std::vector<int> rows = selected_display_rows(current_formula_view_);
    if (rows.empty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请先选中要删除的配料行"));
        return;
    }
    QStringList names;
    // The names are collected in full before remove_lines, since the rows shift once lines are
    // gone.
    for (int r : rows) names << current_formula_model_->cell_text(current_formula_model_->source_row(r), 1);
    // Each selected row removes the last line of its name, walking from the
    // last selected row to the first.
    draft_->remove_lines(names);
    draft_->update_totals();
}

void CurrentFormulaPane::edit_formula_ingredient_amount() {
    const std::vector<int> rows = selected_display_rows(current_formula_view_);
    // An amount belongs to one line, so several selected rows are turned away just like none.
    if (rows.size() != 1) {
        dialogs().warning(this, QStringLiteral("提示"), QStringLiteral("请先选择一个食材"));
        return;
    }
    // After a sort the display row is not the line index, so it is translated before the name is
    // read.
    const int source = current_formula_model_->source_row(rows.front());
    const QString name = current_formula_model_->cell_text(source, 1);
    const long index = draft_->find_line(name);
    if (index < 0) {
        dialogs().warning(this, QStringLiteral("提示"),
                          QStringLiteral("未找到食材 '") + name + QStringLiteral("'"));
        return;
    }
    // The entry starts with the draft's present amount, in the same number format as the table's
    // amount column.
    AmountDialog dialog(name, number_text(draft_->lines()[static_cast<size_t>(index)].amount), this);
    center_over(&dialog, window());
    // Everything below changes the formula, so a cancelled dialog must return here.
    if (dialogs().exec(&dialog) != QDialog::Accepted) return;
    const double amount = dialog.amount();
    draft_->set_amount(static_cast<size_t>(index), amount);
    // The totals still come from the old amount until this call, so it comes before the success
    // message.
    draft_->update_totals();
    dialogs().information(this, QStringLiteral("成功"),
                          QStringLiteral("已将 ") + name + QStringLiteral(" 的用量修改为 ") +
                              double_text(amount) + QStringLiteral("g"));
}

// Brings the output weight into the range from above 0 up to the input total. For an input of 200,
// the text "250" gives an error and becomes 200, "0" becomes 200 silently, and "150" is kept for
// the 100 g check. The steps go from unreadable text to range to plausibility, each relying on the
// one before.
void CurrentFormulaPane::on_total_output_focus_out() {
    if (total_output_validating_) return;
    total_output_validating_ = true;
    // Clears the flag when the method is left, whichever return is taken; otherwise one refused
    // value would block all later checks.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{total_output_validating_};

    const QString input_text = draft_->input_total_text().trimmed();
    const auto input_value =
        input_text.isEmpty() ? std::optional<double>(0.0) : read_number_broad(input_text);
    // Without a usable input total the bound is 0, so an output of 5 is refused and reset to the
    // text for 0.
    const double input = input_value && std::isfinite(*input_value) ? *input_value : 0.0;
    const QString input_shown = double_text(input);
    // A reset to the input total changes the output weight as a typed value
    // does: the formula is unsaved.
    auto reset_to_input = [&] {
        draft_->set_output_weight_text(input_shown);
        draft_->set_saved(false);
    };

    const QString text = draft_->output_weight_text().trimmed();
    // An empty field is taken as no wish of the user's own, so it gets the input total without an
    // error box.
    if (text.isEmpty()) return reset_to_input();
    const auto value = read_number_broad(text);
    // Rules out NaN and infinity before the comparisons; NaN would be neither below 0 nor above
    // the input and would slip through both.
    if (!value || !std::isfinite(*value)) return reset_to_input();
    double output = *value;
    if (output < 0) {
        dialogs().error(this, QStringLiteral("输入错误"), QStringLiteral("产出总量不能小于0"));
        return reset_to_input();
    }
    // An output equal to the input is accepted; only a larger one is an error.
    if (output > input) {
        dialogs().error(this, QStringLiteral("输入错误"),
                        QStringLiteral("产出总量不能大于投料总量 (") + input_shown + QStringLiteral("g)"));
        return reset_to_input();
    }
    if (output == 0 && input > 0) {
        draft_->set_output_weight_text(input_shown);
        // Keeps the local number in step with the text just written, so the check below uses the
        // input total and is not skipped for a 0.
        output = input;
    }
    draft_->set_saved(false);
    // The result is not read here: a failure comes back as the draft's plausibility_failed signal,
    // which show_plausibility_failure answers. With either total at 0 there is nothing to relate
    // to 100 g.
    if (input > 0 && output > 0) draft_->apply_100g_check(Number::of_double(input), output);
}

}  // namespace heheng
