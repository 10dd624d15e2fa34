/*
 * Lets the user pick stored formulas and hands back the names once their deletion is confirmed;
 * nothing is deleted here. The button and a double click both end in confirm(), which asks the
 * question, stores the names and accepts. The caller should read names() only after the dialog was
 * accepted, since the list stays empty until then.
 */
#include "library/ui/delete_formula_dialog.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/formula_rename_delete.h"
#include "library/ui/formula_selection_view.h"

namespace heheng {

DeleteFormulaDialog::DeleteFormulaDialog(const FormulaStore& store, const QString& exclude_formula,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("delete_formula_dialog"));
    setWindowTitle(QStringLiteral("🗑️ 删除配方"));
    setModal(true);
    resize(550, 450);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    // An empty name means that no formula is left out, so the line explaining the gap in the list
    // is not shown.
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
    list_ = FormulaSelectionView::of_stored_formulas(store, exclude_formula,
                                                     QAbstractItemView::ExtendedSelection, this);
    list_->setObjectName(QStringLiteral("delete_formula_list"));
    list_->setAccessibleName(QStringLiteral("请选择要删除的配方"));
    list_->add_to(layout);
    // The connection belongs to the selection model the view has now. Giving the view another
    // model later would install a new selection model and the counter would stop following. Rows
    // are counted, not cells, so three selected formulas count as 3.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        counter_->setText(
            selection_counter_text(static_cast<int>(list_->selectionModel()->selectedRows().size())));
    });
    // A double click passes its own names straight to confirm(), without the empty check that the
    // button needs.
    list_->on_double_click([this](const QStringList& names) { confirm(names); });
    add_centred_buttons(
        layout,
        {{"delete_formula_confirm", QStringLiteral("🗑️ 批量删除"), theme::red(),
          [this] { delete_selection(); }, theme::font(10, true), 15},
         {"delete_formula_cancel", QStringLiteral("❌ 取消"), theme::grey(), [this] { reject(); }}},
        theme::font(10), this, 10);
}

void DeleteFormulaDialog::delete_selection() {
    const QStringList selected = list_->selected_names();
    // The button can be pressed with nothing selected; the warning then leaves the dialog open for
    // another try.
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请至少选择一个要删除的配方"));
        return;
    }
    confirm(selected);
}

void DeleteFormulaDialog::confirm(const QStringList& names) {
    // On "no" the dialog stays open with its selection.
    if (!dialogs().question(this, QStringLiteral("确认"), delete_question_text(names))) return;
    // The names are stored before accept(), because accepting ends exec() and the caller reads
    // them next.
    names_ = names;
    accept();
}

}  // namespace heheng
