// The formula workbench tab: its layout, the ingredient picker with its
// filter, and adding the picked ingredient to the formula being edited.
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/ui/dialogs.h"
#include "common/ui/event_hook.h"
#include "common/ui/proportional_columns.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "common/ui/view_sort.h"
#include "common/ui/widget_style.h"
#include "formula/formula_draft.h"
#include "formula/nutrients.h"
#include "formula/nutrition_table.h"
#include "formula/ui/label_preview_dialog.h"
#include "formula/ui/workbench_dialogs.h"
#include "formula/ui/workbench_models.h"
#include "formula/ui/workbench_style.h"
#include "formula/ui/workbench_tab.h"
#include "formula/workbench_rules.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"
#include "library/ui/formula_commands.h"
#include "library/ui/formula_list_columns.h"

namespace heheng {

namespace {

// The bold font set here passes down to child widgets that set none of their own, which is why the
// contents of a frame set theirs. The style sheet names QGroupBox as its type, so the title colour
// does not reach labels and fields inside.
QGroupBox* titled_frame(const QString& title, const QString& object_name, QWidget* parent) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(object_name);
    frame->setFont(theme::font(10, true));
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: #2c3e50; }"));
    return frame;
}

// Contents of a frame use the normal font, not the frame title's bold one.
void plain_font(QWidget* w, int points = 9) {
    w->setFont(theme::font(points));
}

}  // namespace

// The filter timer and the widgets are built before the commands are connected, because the
// handlers below use the name field, the table and its model without checking them. The draft, the
// library, the commands and the ingredient repository are used without a null check as well, and
// must outlive the tab's use of them.
WorkbenchTab::WorkbenchTab(FormulaDraft* draft, const IngredientRepository* ingredients,
                           FormulaLibrary* library, FormulaCommands* commands, QWidget* parent)
    : QWidget(parent),
      draft(draft),
      ingredient_repository(ingredients),
      formula_library(library),
      formula_commands(commands) {
    setObjectName(QStringLiteral("formula_page"));
    _filter_job = new QTimer(this);
    // Starting a running timer begins its interval again, so the filter runs 300 ms after the last
    // request: requests at 0, 100 and 200 ms lead to one run at 500 ms.
    _filter_job->setSingleShot(true);
    _filter_job->setInterval(300);
    connect(_filter_job, &QTimer::timeout, this, [this] { _do_filter_ingredients(); });
    setup_formula_tab();

    // The commands' results show in the workbench.
    connect(formula_commands, &FormulaCommands::redraw_requested, this,
            [this] { update_current_formula_display(); });
    connect(formula_commands, &FormulaCommands::name_focus_requested, this,
            [this] { formula_name_entry->setFocus(); });
    connect(formula_commands, &FormulaCommands::sort_requested, this,
            [this](const QString& column, bool reverse) {
                // The request names a column by its heading text. indexOf gives -1 for a heading
                // the table lacks, and such a request is dropped.
                const int col = static_cast<int>(current_formula_model->headings().indexOf(column));
                if (col >= 0) sort_column(current_formula_tree, col, reverse);
            });
    // The commands get functions and not values, so the rows and reference texts are read from the
    // widgets at the time of the call and not as they stand now, when the tab has only just been
    // built.
    formula_commands->set_shown_nutrition([this] { return _shown_nutrition_rows(); },
                                          [this] { return _shown_nrv_texts(); });
}

// Passes the sort to the ViewSort that make_sortable stored for this table. A table that was never
// made sortable has no entry and is left as it is.
void WorkbenchTab::sort_column(QTableView* tree, int col, bool reverse) {
    const auto sort = view_sorts.find(tree);
    if (sort != view_sorts.end()) sort->second->sort(col, reverse);
}

// Gives the table a ViewSort and stores it by table for sort_column. Only the sorts of the current
// formula are reported on, to _current_formula_sorted. The test compares pointers, so
// current_formula_tree has to be assigned before its own call, or its sorts would go unreported.
void WorkbenchTab::make_sortable(QTableView* tree, const std::vector<int>& sortable_columns) {
    auto* sort = new ViewSort(tree, sortable_columns);
    view_sorts[tree] = sort;
    if (tree == current_formula_tree)
        connect(sort, &ViewSort::sorted, this,
                [this](int col, bool reverse) { _current_formula_sorted(col, reverse); });
}

// Builds the tab from top to bottom: the toolbar, the saved formulas, then the three panes side by
// side. The draft and the library are connected at the end, when the widgets that their handlers
// write to exist. The amount and total fields start with fixed texts; only the list of saved
// formulas is filled here.
void WorkbenchTab::setup_formula_tab() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(5);

    // Toolbar: the name of the formula being edited and the formula commands.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("formula_toolbar"));
    toolbar->setFixedHeight(50);
    toolbar->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one widget, so the background is not handed on to the label, field
    // and buttons inside it.
    toolbar->setStyleSheet(QStringLiteral("#formula_toolbar { background-color: %1; }").arg(theme::slate()));
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(10, 0, 10, 0);
    bar->setSpacing(5);
    const QFont f10 = theme::font(10);
    auto* name_label =
        make_label(QStringLiteral("配方名称:"), theme::font(10, true), QStringLiteral("white"), toolbar);
    bar->addWidget(name_label);
    formula_name_entry = new QLineEdit(toolbar);
    formula_name_entry->setObjectName(QStringLiteral("formula_name_entry"));
    formula_name_entry->setAccessibleName(QStringLiteral("配方名称"));
    // Read-only stops typing but not setText, so _show_draft can still write the name, and the
    // field can still take the focus when the commands ask for it.
    formula_name_entry->setReadOnly(true);
    formula_name_entry->setFont(f10);
    connect(formula_name_entry, &QLineEdit::textChanged, this, [this](const QString& text) {
        // textChanged also fires when _show_draft writes the field. The text then equals the
        // draft's already, and the comparison ends the round between field and draft.
        if (text != draft->name_text()) draft->set_name_text(text);
    });
    formula_name_entry->setFixedWidth(char_width(f10, 25) + 12);
    bar->addWidget(formula_name_entry);
    bar->addSpacing(5);
    const QFont f9 = theme::font(9);
    // The button actions copy this pointer, so they stay valid after this method returns. The
    // label preview is the one action handled by the tab itself and captures this instead.
    FormulaCommands* commands = formula_commands;
    add_colored_buttons(bar,
                        {{"rename_formula_button", QStringLiteral("✏️ 修改配方名称"),
                          theme::orange(), [commands] { commands->rename_formula(); }},
                         {"new_formula_button", QStringLiteral("💾 新建配方"), theme::blue(),
                          [commands] { commands->new_formula(); }},
                         {"load_formula_button", QStringLiteral("📂 加载配方"), theme::light_green(),
                          [commands] { commands->load_formula_dialog(); }},
                         {"save_formula_button", QStringLiteral("💾 保存配方"), theme::green(),
                          [commands] { commands->save_current_formula(); }},
                         {"save_formula_as_button", QStringLiteral("📋 另存为"), theme::dark_orange(),
                          [commands] { commands->save_formula_as(); }},
                         {"delete_formula_button", QStringLiteral("🗑️ 删除配方"), theme::red(),
                          [commands] { commands->delete_formula(); }},
                         {"export_formula_button", QStringLiteral("📤 导出配方及营养成分表"), theme::purple(),
                          [commands] { commands->export_formula(); }},
                         {"download_import_template_button", QStringLiteral("📥 下载导入模板"), theme::teal(),
                          [commands] { commands->download_import_template(); }},
                         {"import_formula_button", QStringLiteral("📥 导入配方"), theme::dark_orange(),
                          [commands] { commands->import_formula(); }},
                         {"label_preview_button", QStringLiteral("🏷️ 标签预览"), theme::dark_teal(),
                          [this] { show_label_preview(); }}},
                        f9, 0, 0, toolbar);
    bar->addStretch(1);
    layout->addWidget(toolbar);

    // The saved formulas.
    auto* list_frame =
        titled_frame(QStringLiteral("📋 已保存的配方列表"), QStringLiteral("formula_list_frame"), this);
    auto* list_layout = new QVBoxLayout(list_frame);
    // Every frame of the tab keeps 2 px under its title and 3 px above its
    // bottom edge: the title brings room of its own, and on the smallest
    // screen the tab has no height to spare.
    list_layout->setContentsMargins(5, 2, 5, 3);
    formula_list_tree = new QTableView(list_frame);
    formula_list_tree->setObjectName(QStringLiteral("formula_list_tree"));
    formula_list_tree->setAccessibleName(QStringLiteral("已保存的配方列表"));
    plain_font(formula_list_tree);
    // The view is the model's parent, so the model is deleted along with it. The other tables of
    // the tab own their models in the same way.
    formula_list_model = new TextRowsModel(formula_list_headings(), formula_list_tree);
    formula_list_tree->setModel(formula_list_model);
    setup_workbench_table(formula_list_tree, QAbstractItemView::ExtendedSelection);
    install_proportional_columns(formula_list_tree, {120, 60, 80, 80, 70, 130, 70, 130}, 50);
    set_visible_rows(formula_list_tree, 3, 3);
    connect(formula_list_tree, &QTableView::doubleClicked, this, [this] { on_formula_list_double_click(); });
    list_layout->addWidget(formula_list_tree);
    layout->addWidget(list_frame);

    auto* panes = new QHBoxLayout();
    panes->setSpacing(5);
    // The panes have the only stretch in the tab's main layout, so height to spare goes to them
    // and not to the toolbar or the list.
    layout->addLayout(panes, 1);

    // Left pane: the ingredient picker.
    auto* left =
        titled_frame(QStringLiteral("🥗 可选食材列表"), QStringLiteral("picker_frame"), this);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(5, 2, 5, 3);
    left_layout->setSpacing(5);
    auto* search_row = new QHBoxLayout();
    search_row->setSpacing(5);
    search_row->addWidget(make_label(QStringLiteral("搜索:"), f9, QString(), left));
    formula_search_entry = new QLineEdit(left);
    formula_search_entry->setObjectName(QStringLiteral("formula_search_entry"));
    formula_search_entry->setAccessibleName(QStringLiteral("搜索"));
    formula_search_entry->setFont(f9);
    formula_search_entry->setFixedWidth(char_width(f9, 15) + 12);
    search_row->addWidget(formula_search_entry);
    auto* divider = new QFrame(left);
    divider->setObjectName(QStringLiteral("picker_divider"));
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    divider->setStyleSheet(QStringLiteral("background-color: #bdc3c7;"));
    search_row->addSpacing(5);
    search_row->addWidget(divider);
    search_row->addSpacing(5);
    search_row->addWidget(make_label(QStringLiteral("用量(g):"), f9, QString(), left));
    // Starts at 100, so a food can be added without typing an amount first.
    amount_entry = new QLineEdit(QStringLiteral("100"), left);
    amount_entry->setObjectName(QStringLiteral("amount_entry"));
    amount_entry->setAccessibleName(QStringLiteral("用量(g)"));
    amount_entry->setFont(f9);
    amount_entry->setFixedWidth(char_width(f9, 8) + 12);
    search_row->addWidget(amount_entry);
    auto* add_button = make_colored_button(QStringLiteral("➕ 添加到配方"), theme::blue(), f9, 0, 0, left);
    add_button->setObjectName(QStringLiteral("add_to_formula_button"));
    search_row->addWidget(add_button);
    search_row->addStretch(1);
    left_layout->addLayout(search_row);
    connect(add_button, &QPushButton::clicked, this, [this] { add_ingredient_to_formula(); });
    event_hooks.add(formula_search_entry, [this](QEvent* e) {
        // Acts on the release, when the field already holds the typed character; at the press it
        // would still hold the old text. Returning false leaves the key to the field. A typed
        // letter asks here and through textEdited, but both restart the same timer, so the filter
        // runs once.
        if (e->type() == QEvent::KeyRelease) filter_formula_ingredients();
        return false;
    });
    // Text changed without a key (paste from the context menu) asks as well.
    connect(formula_search_entry, &QLineEdit::textEdited, this, [this] { filter_formula_ingredients(); });

    formula_ingredient_tree = new QTableView(left);
    formula_ingredient_tree->setObjectName(QStringLiteral("formula_ingredient_tree"));
    formula_ingredient_tree->setAccessibleName(QStringLiteral("可选食材列表"));
    plain_font(formula_ingredient_tree);
    // The model is given the address of the repository's table and not a table of its own, so it
    // has to be told when that table changes: _formula_picker_table_replaced rebuilds its index,
    // and each filter run calls table_changed.
    formula_ingredient_model = new PickerModel(&ingredient_repository->table(), formula_ingredient_tree);
    formula_ingredient_tree->setModel(formula_ingredient_model);
    // One row at a time: add_ingredient_to_formula takes the first selected row and would pass
    // over others.
    setup_workbench_table(formula_ingredient_tree, QAbstractItemView::SingleSelection);
    install_proportional_columns(formula_ingredient_tree, COL_WIDTHS(), 50);
    make_sortable(formula_ingredient_tree);
    connect(formula_ingredient_tree, &QTableView::doubleClicked, this,
            [this] { add_ingredient_to_formula(); });
    // Return adds the selected food as a double-click does, so that the
    // workbench works from the keyboard.
    event_hooks.add(formula_ingredient_tree, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        // Enter on the keypad arrives with KeypadModifier set, so that flag is masked out before
        // the test. Return and keypad Enter therefore add the food, while Ctrl+Return or
        // Shift+Return is left to the table.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        add_ingredient_to_formula();
        // True ends the handling of the key here, so the table does not act on the same press too.
        return true;
    });
    left_layout->addWidget(formula_ingredient_tree, 1);
    auto* warning =
        make_label(QStringLiteral("⚠️ 食材数据来源于网络，请自行确认数据准确性！"),
                   theme::font(10, true), theme::red(), left);
    warning->setObjectName(QStringLiteral("picker_warning"));
    warning->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    left_layout->addWidget(warning);
    // The stretches are 6, 3 and 3, so the picker gets half of the width: of 1200 pixels about
    // 600, with 300 for each of the others, as far as their minimum widths allow.
    panes->addWidget(left, 6);

    // Middle pane: the formula being edited.
    auto* middle = titled_frame(QStringLiteral("📝 当前配方"), QStringLiteral("current_formula_frame"), this);
    auto* middle_layout = new QVBoxLayout(middle);
    middle_layout->setContentsMargins(5, 2, 5, 3);
    middle_layout->setSpacing(5);
    auto* edit_row = new QHBoxLayout();
    edit_row->setSpacing(5);
    auto* edit_button =
        make_raised_button(QStringLiteral("✏️ 修改用量"), theme::orange(), f9, middle);
    edit_button->setObjectName(QStringLiteral("edit_amount_button"));
    auto* delete_button =
        make_raised_button(QStringLiteral("🗑️ 删除配料"), theme::red(), f9, middle);
    delete_button->setObjectName(QStringLiteral("delete_line_button"));
    edit_row->addWidget(edit_button);
    edit_row->addWidget(delete_button);
    edit_row->addStretch(1);
    middle_layout->addLayout(edit_row);
    connect(edit_button, &QPushButton::clicked, this, [this] { edit_formula_ingredient_amount(); });
    connect(delete_button, &QPushButton::clicked, this, [this] { delete_formula_ingredient(); });

    auto* totals_row = new QHBoxLayout();
    totals_row->setSpacing(5);
    totals_row->addWidget(
        make_label(QStringLiteral("投料总量:"), theme::font(9, true), theme::navy(), middle));
    total_input_label = make_label(QStringLiteral("0"), f9, theme::red(), middle);
    total_input_label->setObjectName(QStringLiteral("total_input_label"));
    total_input_label->setAccessibleName(QStringLiteral("投料总量"));
    // Called for the starting text too, so that the label has its fixed size and its spoken
    // description from the beginning and not only after the first change of the total.
    show_input_total(total_input_label->text());
    totals_row->addWidget(total_input_label);
    totals_row->addSpacing(20);
    totals_row->addWidget(
        make_label(QStringLiteral("产出总量:"), theme::font(9, true), theme::navy(), middle));
    total_output_entry = new QLineEdit(QStringLiteral("0"), middle);
    total_output_entry->setObjectName(QStringLiteral("total_output_entry"));
    total_output_entry->setAccessibleName(QStringLiteral("产出总量"));
    total_output_entry->setFont(f9);
    total_output_entry->setStyleSheet(QStringLiteral("color: #27ae60;"));
    total_output_entry->setFixedWidth(char_width(f9, 10) + 12);
    total_output_entry->setValidator(new OutputWeightValidator(total_output_entry));
    totals_row->addWidget(total_output_entry);
    // What the user types is the output weight at once; the checks run on
    // focus-out and Enter.
    connect(total_output_entry, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing 95 passes through 9, so the draft holds the unfinished 9 for a moment. That is
        // why nothing is checked here. A text written by _show_draft matches the draft and is not
        // sent back.
        if (text != draft->output_weight_text()) draft->set_output_weight_text(text);
    });
    totals_row->addStretch(1);
    middle_layout->addLayout(totals_row);
    event_hooks.add(total_output_entry, [this](QEvent* e) {
        if (e->type() == QEvent::FocusOut) {
            // The field's own context menu (to paste a value) takes the focus
            // only for a moment: the user is still editing.
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) on_total_output_focus_out();
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) on_total_output_focus_out();
        }
        // The hook only listens: the field still gets the focus change or the key, which it needs
        // to hide its cursor and to handle Enter in its own way.
        return false;
    });

    current_formula_tree = new QTableView(middle);
    current_formula_tree->setObjectName(QStringLiteral("current_formula_tree"));
    current_formula_tree->setAccessibleName(QStringLiteral("当前配方"));
    plain_font(current_formula_tree);
    // Takes the address of the draft's own lines, so the model reads them in place. The draft must
    // keep that container for as long as the model lives.
    current_formula_model = new CurrentFormulaModel(&draft->lines(), current_formula_tree);
    current_formula_tree->setModel(current_formula_model);
    setup_workbench_table(current_formula_tree, QAbstractItemView::ExtendedSelection);
    // Set after the common table setup, so that this policy is the one that holds for this table.
    current_formula_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 序号 is 25 wide with a minimum of 50: it starts at its minimum.
    install_proportional_columns(current_formula_tree, {50, 200, 50}, 50);
    // Columns count from 0, so only the third one can be sorted by its heading.
    // current_formula_tree is assigned above, which make_sortable needs in order to report the
    // sorts.
    make_sortable(current_formula_tree, {2});
    connect(current_formula_tree, &QTableView::doubleClicked, this,
            [this] { edit_formula_ingredient_amount(); });
    event_hooks.add(current_formula_tree, [this](QEvent* e) {
        // Reached only when the window's Delete shortcut did not take the key.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            delete_formula_ingredient();
            return true;
        }
        return false;
    });
    middle_layout->addWidget(current_formula_tree, 1);
    panes->addWidget(middle, 3);

    // Right pane: the nutrition table and the NRV reference values.
    auto* right = titled_frame(QStringLiteral("📋 营养成分表"), QStringLiteral("nutrition_frame"), this);
    auto* right_layout = new QVBoxLayout(right);
    right_layout->setContentsMargins(5, 2, 5, 3);
    right_layout->setSpacing(0);
    formula_nutrition_table = new QTableView(right);
    formula_nutrition_table->setObjectName(QStringLiteral("formula_nutrition_table"));
    formula_nutrition_table->setAccessibleName(QStringLiteral("营养成分表"));
    plain_font(formula_nutrition_table);
    formula_nutrition_model = new NutritionTableModel(
        {QStringLiteral("项目"), QStringLiteral("每100克"), QStringLiteral("NRV%")}, formula_nutrition_table);
    formula_nutrition_model->set_alignment(Qt::AlignCenter);
    formula_nutrition_table->setModel(formula_nutrition_model);
    setup_workbench_table(formula_nutrition_table, QAbstractItemView::ExtendedSelection);
    // The model's alignment covers the cells; the headings belong to the header view and are
    // centred separately.
    formula_nutrition_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    formula_nutrition_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without scroll bars the table has to be tall enough for its rows. The least height set below
    // is therefore taken from the number of nutrients and not written as a figure.
    formula_nutrition_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    install_proportional_columns(formula_nutrition_table, {80, 80, 80}, 50);
    // Eight rows where the pane has the room; on the smallest screen the
    // seven nutrients, all that the table ever holds.
    set_visible_rows(formula_nutrition_table, 8, static_cast<int>(NUTRIENT_FORMAT().size()));
    right_layout->addWidget(formula_nutrition_table, 1);
    // In place of the table, when its figures cannot be computed: the reason.
    nutrition_notice = make_label(QString(), f9, theme::red(), right);
    nutrition_notice->setObjectName(QStringLiteral("nutrition_notice"));
    nutrition_notice->setAccessibleName(QStringLiteral("营养成分表说明"));
    nutrition_notice->setWordWrap(true);
    nutrition_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    nutrition_notice->hide();
    // The notice has the same stretch as the table, and a hidden widget takes no room in a layout,
    // so whichever of the two is shown fills the same space.
    right_layout->addWidget(nutrition_notice, 1);

    auto* sentence_strip = new QWidget(right);
    sentence_strip->setObjectName(QStringLiteral("nutrition_sentence_strip"));
    sentence_strip->setAttribute(Qt::WA_StyledBackground, true);
    sentence_strip->setStyleSheet(QStringLiteral("#nutrition_sentence_strip { background-color: white; }"));
    auto* sentence_layout = new QHBoxLayout(sentence_strip);
    sentence_layout->setContentsMargins(5, 1, 5, 1);
    auto* sentence = make_label(QStringLiteral("儿童青少年应避免过量摄入盐油糖。"), f9,
                                QStringLiteral("black"), sentence_strip);
    sentence->setObjectName(QStringLiteral("nutrition_sentence"));
    // Wrapped at 300 pixels: one line while the text is shorter.
    sentence->setWordWrap(true);
    // A wrapping label may be made narrow and break early, so its minimum width is set to that of
    // the text. A text 180 pixels wide gives a minimum of 182 and stays on one line; one of 400
    // pixels gives 300, the same as the maximum, and wraps.
    sentence->setMinimumWidth(std::min(300, sentence->fontMetrics().horizontalAdvance(sentence->text()) + 2));
    sentence->setMaximumWidth(300);
    sentence->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sentence_layout->addWidget(sentence);
    sentence_layout->addStretch(1);
    sentence_strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    right_layout->addWidget(sentence_strip);
    right_layout->addSpacing(10);

    auto* nrv_frame = titled_frame(QStringLiteral("📐 NRV参考值标准"), QStringLiteral("nrv_frame"), right);
    auto* nrv_layout = new QVBoxLayout(nrv_frame);
    nrv_layout->setContentsMargins(5, 2, 5, 3);
    auto* nrv_scroll = new QScrollArea(nrv_frame);
    nrv_scroll->setObjectName(QStringLiteral("nrv_scroll"));
    nrv_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    nrv_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    nrv_scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("nrv_strip"));
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#nrv_strip { background-color: %1; }").arg(theme::pale_grey()));
    auto* cells = new QHBoxLayout(strip);
    cells->setContentsMargins(5, 5, 5, 5);
    cells->setSpacing(8);
    const QFont f9b = theme::font(9, true);
    for (const auto& [key, text] : formula_nrv_values()) {
        auto* cell = new QVBoxLayout();
        cell->setSpacing(2);
        auto* key_label = make_label(key + QStringLiteral(":"), f9, QString(), strip);
        key_label->setAlignment(Qt::AlignCenter);
        cell->addWidget(key_label);
        auto* value = new QLabel(text, strip);
        // _shown_nrv_texts finds the label again by this name, so the prefix and the key have to
        // stay the same in both places.
        value->setObjectName(QStringLiteral("nrv_value_") + key);
        value->setFont(f9b);
        value->setAlignment(Qt::AlignCenter);
        // A fixed width keeps the value boxes equal, however short or long their texts are.
        value->setFixedWidth(char_width(f9b, 6) + 8);
        value->setStyleSheet(QStringLiteral("color: #2980b9; background-color: #e8f4f8; padding: 2px;"));
        cell->addWidget(value, 0, Qt::AlignHCenter);
        cells->addLayout(cell);
    }
    // The strip is as high as its cells with the font's metrics.
    strip->adjustSize();
    nrv_scroll->setWidget(strip);
    // The strip's height is only right after adjustSize, so this has to follow it. The scroll bar
    // is always shown and takes its height from the same area: a strip of 50 pixels and a bar of
    // 15 need 65, or the bar would cover the bottom of the cells. Without a frame there is nothing
    // more to add.
    nrv_scroll->setFixedHeight(strip->height() + nrv_scroll->horizontalScrollBar()->sizeHint().height());
    nrv_layout->addWidget(nrv_scroll);
    // Height the pane has beyond its contents goes to the nutrition table's
    // eighth row first, then under the reference values.
    nrv_frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    right_layout->addWidget(nrv_frame);
    right_layout->addStretch(0);
    panes->addWidget(right, 3);

    connect(draft, &FormulaDraft::field_changed, this, [this] { _show_draft(); });
    // The list shows the stored formulas: it follows each load and each
    // written change of the library.
    connect(formula_library, &FormulaLibrary::changed, this, [this] { update_formula_list_display(); });
    // The signal reports later changes only; formulas the library already holds are shown by this
    // call.
    update_formula_list_display();
}

void WorkbenchTab::show_input_total(const QString& text) {
    // The text is set first, because sizeHint below measures the text the label holds at that
    // moment.
    total_input_label->setText(text);
    total_input_label->setAccessibleDescription(text);
    // The label keeps the size of its text as a fixed size. A widget of free
    // size that changes its text asks every layout up to the notebook to
    // relayout, and the notebook then repaints the whole tab; a new total of
    // the same width now repaints the label alone.
    const QSize hint = total_input_label->sizeHint();
    // A fixed size is a minimum and a maximum that are equal, so both are compared. Going from 100
    // to 250 in a font whose digits are equally wide gives the same hint and leaves the size
    // alone; going from 100 to 1000 sets a wider one.
    if (total_input_label->minimumSize() != hint || total_input_label->maximumSize() != hint)
        total_input_label->setFixedSize(hint);
}

// Copies the name, the input total and the output weight from the draft to their fields, each only
// when it differs. While the user types, the draft already has the field's text, so the field is
// not written again. Without the comparison setText would move the cursor to the end in the middle
// of an edit.
void WorkbenchTab::_show_draft() {
    if (formula_name_entry->text() != draft->name_text()) formula_name_entry->setText(draft->name_text());
    if (total_input_label->text() != draft->input_total_text()) show_input_total(draft->input_total_text());
    if (total_output_entry->text() != draft->output_weight_text())
        set_output_weight_text(total_output_entry, draft->output_weight_text());
}

void WorkbenchTab::filter_formula_ingredients() {
    // A new request replaces a pending one.
    _filter_job->start();
}

void WorkbenchTab::clear_picker_search() {
    // clear() does not emit textEdited, and no key is released, so emptying the field this way
    // does not start the filter. The rows shown stay as they are until a filter run is asked for.
    formula_search_entry->clear();
}

// Applies the search text to the picker. The matching rows are worked out first, then the model is
// told that the table changed and gets the new rows. Does nothing while there is no model.
void WorkbenchTab::_do_filter_ingredients() {
    if (!formula_ingredient_model) return;
    std::vector<int> rows = formula_ingredient_model->filter_rows(formula_search_entry->text());
    // With NoSelection the view cannot select a row of its own accord while the rows change under
    // it. The mode put back below has to be the one chosen when the table was built.
    formula_ingredient_tree->setSelectionMode(QAbstractItemView::NoSelection);
    formula_ingredient_model->table_changed();
    formula_ingredient_model->set_display(std::move(rows));
    formula_ingredient_tree->setSelectionMode(QAbstractItemView::SingleSelection);
}

// For a table that was replaced as a whole. The index is rebuilt before the filter runs, so that
// the filter does not work with one made from the old table. It runs at once and not through the
// timer, so the picker does not show outdated rows for 300 ms.
void WorkbenchTab::_formula_picker_table_replaced() {
    if (!formula_ingredient_model) return;
    formula_ingredient_model->rebuild_index();
    _do_filter_ingredients();
}

// Shared by the add button, a double-click and Return in the picker. The name, the selection and
// the amount are checked in that order, and the first failure shows its message and ends the call
// with the formula's lines untouched. After that the row's texts are copied into the draft and the
// display is updated.
void WorkbenchTab::add_ingredient_to_formula() {
    // A name of spaces only counts as empty. Once new_formula returns, the call ends without
    // adding the food, so the user has to add it again.
    if (draft->name().trimmed().isEmpty()) {
        dialogs().information(this, QStringLiteral("提示"),
                              QStringLiteral("当前配方名称为空，需要先创建新配方"));
        formula_commands->new_formula();
        return;
    }
    QModelIndexList selected = formula_ingredient_tree->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"),
                          QStringLiteral("请先在左侧食材列表中选择要添加的食材"));
        return;
    }
    const auto amount = read_number_broad(amount_entry->text());
    // The test for a finite number has to come before the range checks: every comparison with NaN
    // is false, so NaN would pass both of them and reach the draft as an amount.
    if (!amount || !std::isfinite(*amount)) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("请输入有效的用量数值"));
        return;
    }
    if (*amount <= 0) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("用量必须大于0"));
        return;
    }
    // An amount equal to the limit is accepted, as only a greater one is refused. The message
    // spells the figure out, so it has to change together with kMaxLineAmount.
    if (*amount > kMaxLineAmount) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("用量不能超过100000g"));
        return;
    }
    // The selected row counts the rows as shown. After a filter or a sort, row 0 of the view may
    // be row 57 of the table, so it is translated before any text is read.
    const int source = formula_ingredient_model->source_row(selected.first().row());
    QStringList texts;
    for (int c = 0; c < COLUMNS().size(); ++c) texts << formula_ingredient_model->cell_text(source, c);
    FieldMap copy;
    // The texts were collected in the order of COLUMNS(), so the same position pairs each field
    // name with its value. The first column's text is also what is passed to the draft as the
    // food's name.
    for (int c = 0; c < COLUMNS().size(); ++c) copy.set(COLUMNS()[c], texts[c]);
    // An amount for a food already in the formula replaces the old one; the
    // line keeps its ingredient copy.
    draft->add_or_replace(texts.first(), copy, *amount);
    update_current_formula_display();
}

// Refuses an empty formula and one with a line above the amount limit before anything is computed.
// The rows are computed anew from the draft and not read from the table on the screen, so the
// preview does not depend on what that table shows at the moment.
void WorkbenchTab::show_label_preview() {
    if (draft->empty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("当前配方为空，无法预览标签"));
        return;
    }
    // Looks at the draft's lines themselves, so it holds however they got there and not only for
    // those that passed the check in add_ingredient_to_formula.
    if (has_line_above_amount_limit(draft->lines())) {
        dialogs().warning(this, QStringLiteral("警告"),
                          amount_limit_refusal(draft->lines(), QStringLiteral("无法预览标签")));
        return;
    }
    // The rows as the workbench's nutrition table computes them.
    const std::vector<NutritionRow> rows =
        compute_nutrition_table(draft->lines(), draft->output_weight_text());
    LabelPreviewDialog dialog(rows, draft->lines(), draft->name(), this);
    center_over(&dialog, this);
    // The dialog and the rows live on the stack. That works because exec returns only when the
    // dialog has been closed.
    dialogs().exec(&dialog);
}

// Reads the texts the nutrition model displays, one list per row with its cells in column order,
// so a caller gets the figures as shown, rounding included. Without a table or a model the result
// is empty.
std::vector<QStringList> WorkbenchTab::_shown_nutrition_rows() const {
    std::vector<QStringList> rows;
    if (!formula_nutrition_table || !formula_nutrition_table->model()) return rows;
    const QAbstractItemModel* m = formula_nutrition_table->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < m->columnCount(); ++c) texts << m->index(r, c).data().toString();
        rows.push_back(texts);
    }
    return rows;
}

std::vector<std::pair<QString, QString>> WorkbenchTab::_shown_nrv_texts() const {
    std::vector<std::pair<QString, QString>> texts;
    for (const auto& entry : formula_nrv_values()) {
        const QString& key = entry.first;
        // findChild searches the whole tree below the tab, so it reaches the labels inside the
        // scroll area. A key without a label is left out; the others keep the order of
        // formula_nrv_values().
        if (const auto* label = findChild<QLabel*>(QStringLiteral("nrv_value_") + key))
            texts.emplace_back(key, label->text());
    }
    return texts;
}

}  // namespace heheng
