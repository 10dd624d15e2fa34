#include "library/ui/rename_delete_dialogs.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ui/dialogs.h"
#include "common/ui/event_hook.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/formula_notice.h"
#include "library/formula_rename_delete.h"
#include "library/formula_store.h"
#include "library/ui/formula_selection_view.h"

namespace heheng {

namespace {

// Calls `on_double_click` with the position of every double-click in the
// view's viewport.
void on_viewport_double_click(QTableView* view, std::function<void(const QPoint&)> on_double_click) {
    // The viewport is watched because a table view receives its mouse events there. Unlike the
    // view's doubleClicked signal, which needs a valid cell, this also reports double-clicks on
    // empty space. The position is in viewport coordinates, as name_at() expects.
    new EventHook(view->viewport(), [f = std::move(on_double_click)](QEvent* e) {
        if (e->type() == QEvent::MouseButtonDblClick) f(static_cast<QMouseEvent*>(e)->position().toPoint());
        return false;
    });
}

// The rename selection's and the delete dialog's list: the stored formulas
// but the excluded one, in five columns of fixed widths.
FormulaSelectionView* stored_formula_list(const FormulaStore& store, const QString& exclude,
                                          QAbstractItemView::SelectionMode mode, QWidget* parent) {
    auto* list = new FormulaSelectionView(SELECTION_HEADINGS(), selection_rows(store, exclude), mode, parent);
    // Width c belongs to heading c, so the two lists have to be changed together.
    for (size_t c = 0; c < SELECTION_WIDTHS().size(); ++c)
        list->setColumnWidth(static_cast<int>(c), SELECTION_WIDTHS()[c]);
    return list;
}

}  // namespace

// The switch has no default: a kind added to Notice without a case here would show no box at all.
void show_notice(QWidget* parent, const Notice& notice) {
    switch (notice.kind) {
        case Notice::Kind::Information:
            dialogs().information(parent, notice.title, notice.text);
            break;
        case Notice::Kind::Warning:
            dialogs().warning(parent, notice.title, notice.text);
            break;
        case Notice::Kind::Error:
            dialogs().error(parent, notice.title, notice.text);
            break;
    }
}

// ---- rename dialog

RenameDialog::RenameDialog(const QString& current_name, const FormulaStore& store, QSize size,
                           std::function<bool(const QString&)> apply, QWidget* parent)
    : QDialog(parent), store_(store), current_name_(current_name), apply_(std::move(apply)) {
    setObjectName(QStringLiteral("rename_dialog"));
    setWindowTitle(QStringLiteral("✏️ 修改配方名称"));
    setModal(true);
    resize(size);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(6);
    const QFont f10 = theme::font(10);
    layout->addWidget(make_label(QStringLiteral("当前配方名称:"), f10, QString(), this));
    auto* current = make_label(current_name, theme::font(11, true), theme::navy(), this);
    current->setObjectName(QStringLiteral("rename_current_name"));
    layout->addWidget(current);
    layout->addWidget(make_label(QStringLiteral("新配方名称:"), f10, QString(), this));
    // The entry starts with the current name, selected: typing replaces it, while moving the
    // cursor first keeps it for a small correction.
    entry_ = new QLineEdit(current_name, this);
    entry_->setObjectName(QStringLiteral("rename_entry"));
    entry_->setAccessibleName(QStringLiteral("新配方名称"));
    entry_->setFont(theme::font(10));
    entry_->setFixedWidth(char_width(entry_->font(), 30) + 12);
    entry_->selectAll();
    entry_->setFocus();
    layout->addWidget(entry_);
    layout->addStretch(1);
    const std::vector<QPushButton*> buttons = add_centred_buttons(
        layout,
        {{"rename_confirm", QStringLiteral("✅ 确认修改"), theme::green(), [this] { confirm(); }},
         {"rename_cancel", QStringLiteral("❌ 取消"), theme::red(), [this] { reject(); }}},
        f10, this, 10);
    // Enter confirms the rename. Cancel gives up autoDefault so that it does not become the
    // default button on getting the focus.
    buttons[0]->setDefault(true);
    buttons[1]->setAutoDefault(false);
}

void RenameDialog::confirm() {
    QString name;
    // check_rename() answers with a notice for a refused name; without one, `name` holds the name
    // to use. store_ is a reference, so a second attempt after a failed write is checked against
    // the store as it is then.
    if (const std::optional<Notice> refusal = check_rename(entry_->text(), current_name_, store_, &name)) {
        show_notice(this, *refusal);
        return;
    }
    // The dialog stays open when the rename could not be written.
    if (apply_ && !apply_(name)) return;
    // Reached after apply_ answered true, or when no callback was given; in that second case the
    // dialog merely reports the name.
    new_name_ = name;
    accept();
}

// ---- rename selection dialog

RenameSelectionDialog::RenameSelectionDialog(const FormulaStore& store, const QString& current_formula_name,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("rename_selection_dialog"));
    setWindowTitle(QStringLiteral("✏️ 重命名配方"));
    setModal(true);
    resize(550, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    if (!current_formula_name.isEmpty()) {
        auto* editing = make_label(QStringLiteral("⚠️ 当前正在编辑: ") + current_formula_name,
                                   theme::font(10), theme::red(), this);
        editing->setObjectName(QStringLiteral("rename_editing_line"));
        layout->addWidget(editing);
        auto* hint = make_label(QStringLiteral("此配方已被排除，不会显示在列表中"), theme::font(9),
                                theme::dark_grey(), this);
        hint->setObjectName(QStringLiteral("rename_excluded_hint"));
        layout->addWidget(hint);
    }
    layout->addWidget(
        make_label(QStringLiteral("请选择要重命名的配方:"), theme::font(10, true), QString(), this));
    list_ = stored_formula_list(store, current_formula_name, QAbstractItemView::SingleSelection, this);
    list_->setObjectName(QStringLiteral("rename_selection_list"));
    list_->setAccessibleName(QStringLiteral("请选择要重命名的配方"));
    list_->add_to(layout);
    on_viewport_double_click(list_, [this](const QPoint& pos) { double_clicked(pos); });
    add_centred_buttons(
        layout,
        {{"rename_selection_confirm", QStringLiteral("✏️ 重命名选中配方"), theme::orange(),
          [this] { choose(); }, theme::font(10, true), 18},
         {"rename_selection_cancel", QStringLiteral("❌ 取消"), theme::grey(), [this] { reject(); }}},
        theme::font(10), this, 10);
}

// The button needs a selected row and warns without one, unlike a double-click, which can fall
// back on the row under the mouse.
void RenameSelectionDialog::choose() {
    const QStringList selected = list_->selected_names();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请先选择要重命名的配方"));
        return;
    }
    name_ = selected.front();
    accept();
}

// An existing selection wins over the position: if a row is still selected, a double-click on
// empty space accepts that row. Only without a selection is the row under the mouse used, and if
// there is none the dialog stays open silently.
void RenameSelectionDialog::double_clicked(const QPoint& pos) {
    QStringList selected = list_->selected_names();
    if (selected.isEmpty()) {
        const QString at = list_->name_at(pos);
        if (at.isEmpty()) return;
        selected << at;
    }
    name_ = selected.front();
    accept();
}

// ---- delete dialog

DeleteFormulaDialog::DeleteFormulaDialog(const FormulaStore& store, const QString& exclude_formula,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("delete_formula_dialog"));
    setWindowTitle(QStringLiteral("🗑️ 删除配方"));
    setModal(true);
    resize(550, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    if (!exclude_formula.isEmpty()) {
        auto* editing = make_label(QStringLiteral("⚠️ 当前正在编辑: ") + exclude_formula +
                                       QStringLiteral("（此配方不会显示在列表中）"),
                                   theme::font(10), theme::red(), this);
        editing->setObjectName(QStringLiteral("delete_editing_line"));
        layout->addWidget(editing);
    }
    auto* bar = new QHBoxLayout();
    bar->addWidget(make_label(QStringLiteral("请选择要删除的配方:"), theme::font(11, true), QString(), this));
    bar->addStretch(1);
    counter_ = make_label(selection_counter_text(0), theme::font(10, true), theme::navy(), this);
    counter_->setObjectName(QStringLiteral("delete_selection_counter"));
    bar->addWidget(counter_);
    layout->addLayout(bar);
    layout->addWidget(make_label(QStringLiteral("提示: 按住Ctrl或Shift可多选配方"), theme::font(9),
                                 theme::dark_grey(), this));
    list_ = stored_formula_list(store, exclude_formula, QAbstractItemView::ExtendedSelection, this);
    list_->setObjectName(QStringLiteral("delete_formula_list"));
    list_->setAccessibleName(QStringLiteral("请选择要删除的配方"));
    list_->add_to(layout);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        counter_->setText(
            selection_counter_text(static_cast<int>(list_->selectionModel()->selectedRows().size())));
    });
    on_viewport_double_click(list_, [this](const QPoint& pos) { double_clicked(pos); });
    add_centred_buttons(
        layout,
        {{"delete_formula_confirm", QStringLiteral("🗑️ 批量删除"), theme::red(),
          [this] { delete_selection(); }, theme::font(10, true), 15},
         {"delete_formula_cancel", QStringLiteral("❌ 取消"), theme::grey(), [this] { reject(); }}},
        theme::font(10), this, 10);
}

// Ends in the same confirm() as a double-click, so neither way can return names without the
// question being asked.
void DeleteFormulaDialog::delete_selection() {
    const QStringList selected = list_->selected_names();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请至少选择一个要删除的配方"));
        return;
    }
    confirm(selected);
}

// The whole selection is kept: if three rows are selected when this runs, the question covers all
// three and not just the one under the mouse. The position counts only when nothing is selected.
void DeleteFormulaDialog::double_clicked(const QPoint& pos) {
    QStringList selected = list_->selected_names();
    if (selected.isEmpty()) {
        const QString at = list_->name_at(pos);
        if (at.isEmpty()) return;
        selected << at;
    }
    confirm(selected);
}

void DeleteFormulaDialog::confirm(const QStringList& names) {
    // On "no" the dialog stays open with its selection.
    if (!dialogs().question(this, QStringLiteral("确认"), delete_question_text(names))) return;
    // Filled only after a yes, since the caller deletes exactly these names once the dialog is
    // accepted.
    names_ = names;
    accept();
}

}  // namespace heheng
