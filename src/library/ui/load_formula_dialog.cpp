#include "library/ui/load_formula_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "common/ui/proportional_columns.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/formula_record.h"
#include "library/formula_store.h"
#include "library/ui/formula_list_columns.h"
#include "library/ui/formula_selection_view.h"

namespace heheng {

LoadFormulaDialog::LoadFormulaDialog(const FormulaStore& store, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("load_formula_dialog"));
    setWindowTitle(QStringLiteral("📂 选择配方"));
    setModal(true);
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(
        make_label(QStringLiteral("请选择要加载的配方:"), theme::font(10, true), QString(), this));
    std::vector<QStringList> rows;
    for (const QString& name : store.names()) rows.push_back(formula_list_row(name, *store.get(name)));
    list_ = new FormulaSelectionView(formula_list_headings(), std::move(rows),
                                     QAbstractItemView::ExtendedSelection, this);
    list_->setObjectName(QStringLiteral("load_formula_list"));
    list_->setAccessibleName(QStringLiteral("请选择要加载的配方"));
    install_proportional_columns(list_, {120, 60, 80, 80, 60, 120, 60, 120}, 50);
    list_->add_to(layout);
    connect(list_, &QTableView::doubleClicked, this, [this] { choose(); });
    add_centred_buttons(
        layout,
        {{"load_formula_confirm", QStringLiteral("✅ 加载选中配方"), theme::green(), [this] { choose(); }},
         {"load_formula_cancel", QStringLiteral("❌ 取消"), theme::red(), [this] { reject(); }}},
        theme::font(10), this);
}

void LoadFormulaDialog::choose() {
    const QStringList selected = list_->selected_names();
    if (selected.isEmpty()) return;
    name_ = selected.front();
    accept();
}

}  // namespace heheng
