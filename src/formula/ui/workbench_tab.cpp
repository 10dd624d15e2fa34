/*
 * Assembles the formula page: a toolbar, the list of saved formulas, and beneath them the picker,
 * the current formula with its allergens, and the nutrition pane. The panes work on one shared
 * draft, so a change made in one reaches the others through the draft and not through this tab.
 * Commands on whole formulas are passed on as signals for the owner to handle; the label preview
 * is the exception and is run here. The remaining methods hand calls from outside to the pane
 * concerned.
 */
#include "formula/ui/workbench_tab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "common/ui/workbench_style.h"
#include "formula/formula_draft.h"
#include "formula/ui/current_formula_pane.h"
#include "formula/ui/formula_allergen_label.h"
#include "formula/ui/ingredient_picker_pane.h"
#include "formula/ui/label_preview_dialog.h"
#include "formula/ui/nutrition_pane.h"
#include "formula/ui/semi_finished_buttons.h"
#include "ingredients/ingredient_repository.h"

namespace heheng {

WorkbenchTab::WorkbenchTab(FormulaDraft* draft, const IngredientRepository* ingredients,
                           QWidget* formula_list, QWidget* parent)
    : QWidget(parent), draft_(draft), ingredients_(ingredients) {
    setObjectName(QStringLiteral("formula_page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(5);
    layout->addWidget(build_toolbar());
    // The list widget is made by the caller; placing it in the frame's layout gives it a new
    // parent, so it is destroyed with this tab.
    layout->addWidget(build_formula_list_frame(formula_list));

    auto* panes = new QHBoxLayout();
    panes->setSpacing(5);
    // Only this row has a stretch, so height beyond what the toolbar and the list need goes to the
    // panes.
    layout->addLayout(panes, 1);
    picker_pane_ = new IngredientPickerPane(draft_, ingredients, this);
    // Connected signal to signal: the picker's request leaves the tab as the same signal the
    // toolbar's button for a new formula sends, so the owner needs one handler for both.
    connect(picker_pane_, &IngredientPickerPane::new_formula_requested, this,
            &WorkbenchTab::new_formula_requested);
    // The stretches 6, 3 and 3 share the width as 2 : 1 : 1. With 1200 pixels to share, the picker
    // gets 600 and the two columns 300 each, unless a minimum width forces another split.
    panes->addWidget(picker_pane_, 6);
    // Beneath the formula, next to its nutrition table: its allergens.
    auto* formula_column = new QVBoxLayout();
    formula_column->setSpacing(0);
    current_formula_pane_ = new CurrentFormulaPane(draft_, this);
    // The buttons belong to the pane, so the pane has to be created before these connections are
    // made.
    connect(current_formula_pane_->semi_finished_buttons(), &SemiFinishedButtons::set_semi_finished_requested,
            this, &WorkbenchTab::set_semi_finished_requested);
    connect(current_formula_pane_->semi_finished_buttons(), &SemiFinishedButtons::open_formula_requested,
            this, &WorkbenchTab::open_formula_requested);
    formula_column->addWidget(current_formula_pane_, 1);
    // No pointer is kept: the label is given the draft and the ingredients, and its parent
    // destroys it.
    formula_column->addWidget(new FormulaAllergenLabel(draft_, ingredients, this));
    panes->addLayout(formula_column, 3);
    nutrition_pane_ = new NutritionPane(draft_, this);
    panes->addWidget(nutrition_pane_, 3);
}

QWidget* WorkbenchTab::build_toolbar() {
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("formula_toolbar"));
    toolbar->setFixedHeight(50);
    toolbar->setAttribute(Qt::WA_StyledBackground, true);
    toolbar->setStyleSheet(QStringLiteral("#formula_toolbar { background-color: %1; }").arg(theme::slate()));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(10, 0, 10, 0);
    bar->setSpacing(5);
    const QFont f10 = theme::font(10);
    bar->addWidget(
        make_label(QStringLiteral("配方名称:"), theme::font(10, true), QStringLiteral("white"), toolbar));
    formula_name_entry_ = new QLineEdit(toolbar);
    formula_name_entry_->setObjectName(QStringLiteral("formula_name_entry"));
    formula_name_entry_->setAccessibleName(QStringLiteral("配方名称"));
    // Read-only stops typing only; setText() still works, so the program can change the name
    // through the field.
    formula_name_entry_->setReadOnly(true);
    formula_name_entry_->setFont(f10);
    formula_name_entry_->setFixedWidth(char_width(f10, 25) + 12);
    // The field shows the name the draft shows; a text put into it is that name.
    connect(formula_name_entry_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Field and draft update each other, and the comparison on both sides ends the round trip.
        // When the draft goes from "A" to "B", the field still holds "A" and is set to "B"; its
        // textChanged then finds the draft at "B" already and writes nothing.
        if (text != draft_->name_text()) draft_->set_name_text(text);
    });
    connect(draft_, &FormulaDraft::field_changed, this, [this](FormulaDraft::Field field) {
        if (field == FormulaDraft::Field::NameText && formula_name_entry_->text() != draft_->name_text())
            formula_name_entry_->setText(draft_->name_text());
    });
    // Fills the field for the first time, as the draft reports only later changes. The text equals
    // the draft's, so the connection above does not write it back.
    formula_name_entry_->setText(draft_->name_text());
    bar->addWidget(formula_name_entry_);
    bar->addSpacing(5);
    // Turns a signal of this tab into a click handler. The inner lambda copies the member pointer,
    // because the handler is called long after this method and its locals are gone.
    auto request = [this](void (WorkbenchTab::*signal)()) {
        return [this, signal] { emit(this->*signal)(); };
    };
    // The handlers emit a request, except the last, which opens the preview directly. Buttons
    // appear from left to right in the order of this list.
    add_colored_buttons(bar,
                        {{"rename_formula_button", QStringLiteral("✏️ 修改配方名称"),
                          theme::orange(), request(&WorkbenchTab::rename_formula_requested)},
                         {"new_formula_button", QStringLiteral("💾 新建配方"), theme::blue(),
                          request(&WorkbenchTab::new_formula_requested)},
                         {"load_formula_button", QStringLiteral("📂 加载配方"), theme::light_green(),
                          request(&WorkbenchTab::load_formula_requested)},
                         {"save_formula_button", QStringLiteral("💾 保存配方"), theme::green(),
                          request(&WorkbenchTab::save_formula_requested)},
                         {"save_formula_as_button", QStringLiteral("📋 另存为"), theme::dark_orange(),
                          request(&WorkbenchTab::save_formula_as_requested)},
                         {"delete_formula_button", QStringLiteral("🗑️ 删除配方"), theme::red(),
                          request(&WorkbenchTab::delete_formula_requested)},
                         {"export_formula_button", QStringLiteral("📤 导出配方及营养成分表"), theme::purple(),
                          request(&WorkbenchTab::export_formula_requested)},
                         {"download_import_template_button", QStringLiteral("📥 下载导入模板"), theme::teal(),
                          request(&WorkbenchTab::import_template_requested)},
                         {"import_formula_button", QStringLiteral("📥 导入配方"), theme::dark_orange(),
                          request(&WorkbenchTab::import_formula_requested)},
                         {"label_preview_button", QStringLiteral("🏷️ 标签预览"), theme::dark_teal(),
                          [this] { show_label_preview(); }}},
                        theme::font(9), 0, 0, toolbar);
    // Takes up the width that is left, which keeps the buttons together at the left edge.
    bar->addStretch(1);
    return toolbar;
}

QWidget* WorkbenchTab::build_formula_list_frame(QWidget* formula_list) {
    auto* frame = new QGroupBox(QStringLiteral("📋 已保存的配方列表"), this);
    frame->setObjectName(QStringLiteral("formula_list_frame"));
    style_titled_frame(frame);
    auto* layout = new QVBoxLayout(frame);
    // Every frame of the tab keeps 2 px under its title and 3 px above its
    // bottom edge: the title brings room of its own, and on the smallest
    // screen the tab has no height to spare.
    layout->setContentsMargins(5, 2, 5, 3);
    layout->addWidget(formula_list);
    return frame;
}

void WorkbenchTab::filter_formula_ingredients() {
    picker_pane_->filter_formula_ingredients();
}

void WorkbenchTab::clear_picker_search() {
    picker_pane_->clear_picker_search();
}

// To be called after the ingredient table was replaced; picker_table_kept() is its counterpart for
// a table that stayed. What either means for the rows shown is decided by the picker pane.
void WorkbenchTab::picker_table_replaced() {
    picker_pane_->picker_table_replaced();
}

void WorkbenchTab::picker_table_kept() {
    picker_pane_->picker_table_kept();
}

void WorkbenchTab::add_ingredient_to_formula() {
    picker_pane_->add_ingredient_to_formula();
}

void WorkbenchTab::delete_formula_ingredient() {
    current_formula_pane_->delete_formula_ingredient();
}

void WorkbenchTab::refresh_formula_on_focus() {
    // An empty draft is left alone, so gaining the focus does not touch its totals.
    if (!draft_->empty()) draft_->update_totals();
}

void WorkbenchTab::focus_name_entry() {
    formula_name_entry_->setFocus();
}

// Both refusals come before the dialog is built, so it is never given an empty formula or one with
// a line above the amount limit. The empty draft is tested first and gets its own message.
void WorkbenchTab::show_label_preview() {
    if (draft_->empty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法预览标签"));
        return;
    }
    if (has_line_above_amount_limit(draft_->lines())) {
        dialogs().warning(this, QStringLiteral("警告"),
                          amount_limit_refusal(draft_->lines(), QStringLiteral("无法预览标签")));
        return;
    }
    // The dialog is a local object and is gone when this method returns, so nothing may keep a
    // pointer to it. It gets the draft's values as they are at this moment, and the ingredient
    // table is fetched anew for each preview.
    LabelPreviewDialog dialog(draft_->lines(), draft_->output_weight_text(), draft_->name(),
                              draft_->rounding_stage(), label_context_, ingredients_->table(), this);
    // Placed before it is shown, over the whole window and not just over this tab.
    center_over(&dialog, window());
    dialogs().exec(&dialog);
}

}  // namespace heheng
