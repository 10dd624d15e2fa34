#include "library/ui/rename_selection_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/ui/formula_selection_view.h"

namespace heheng {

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
    list_ = FormulaSelectionView::of_stored_formulas(store, current_formula_name,
                                                     QAbstractItemView::SingleSelection, this);
    list_->setObjectName(QStringLiteral("rename_selection_list"));
    list_->setAccessibleName(QStringLiteral("请选择要重命名的配方"));
    list_->add_to(layout);
    list_->on_double_click([this](const QStringList& names) {
        name_ = names.front();
        accept();
    });
    add_centred_buttons(
        layout,
        {{"rename_selection_confirm", QStringLiteral("✏️ 重命名选中配方"), theme::orange(),
          [this] { choose(); }, theme::font(10, true), 18},
         {"rename_selection_cancel", QStringLiteral("❌ 取消"), theme::grey(), [this] { reject(); }}},
        theme::font(10), this, 10);
}

void RenameSelectionDialog::choose() {
    const QStringList selected = list_->selected_names();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请先选择要重命名的配方"));
        return;
    }
    name_ = selected.front();
    accept();
}

}  // namespace heheng
