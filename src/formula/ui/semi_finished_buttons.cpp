/*
 * Offers two commands for semi-finished products and enables them only while they apply. Changes
 * of the draft lead to update_state(), and clicks leave as signals for the owner to carry out. The
 * selected food is fetched through a callback whenever it is needed, so no copy of the selection
 * is kept here.
 */
#include "formula/ui/semi_finished_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "common/ui/theme.h"
#include "common/ui/workbench_style.h"
#include "formula/formula_draft.h"
#include "ingredients/semi_finished_source.h"

namespace heheng {

SemiFinishedButtons::SemiFinishedButtons(FormulaDraft* draft, std::function<QString()> selected_food,
                                         QWidget* parent)
    : QWidget(parent), draft_(draft), selected_food_(std::move(selected_food)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    const QFont f9 = theme::font(9);
    set_button_ = make_raised_button(QStringLiteral("🧩 设为半成品"), theme::teal(), f9, this);
    set_button_->setObjectName(QStringLiteral("set_semi_finished_button"));
    open_button_ = make_raised_button(QStringLiteral("🔗 打开半成品配方"), theme::blue(), f9, this);
    open_button_->setObjectName(QStringLiteral("open_semi_finished_button"));
    row->addWidget(set_button_);
    row->addWidget(open_button_);
    connect(set_button_, &QPushButton::clicked, this, [this] { emit set_semi_finished_requested(); });
    connect(open_button_, &QPushButton::clicked, this, [this] {
        // Looked up again at the click, since the selection may have changed after the button was
        // last enabled.
        const QString formula = selected_formula();
        if (!formula.isEmpty()) emit open_formula_requested(formula);
    });
    connect(draft_, &FormulaDraft::field_changed, this, [this] { update_state(); });
    connect(draft_, &FormulaDraft::lines_reset, this, [this] { update_state(); });
    connect(draft_, &FormulaDraft::lines_changed, this, [this] { update_state(); });
    // Sets the first state. The draft's signals do not cover a change of selection, so whoever
    // handles the selection has to call update_state() itself.
    update_state();
}

// Goes from the food's name to its line and from there to the line's data source, which names the
// formula. No selection, no matching line, or a source that is absent, without a value or not of a
// semi-finished product all end in the empty text.
QString SemiFinishedButtons::selected_formula() const {
    const QString food = selected_food_();
    const long index = food.isEmpty() ? -1 : draft_->find_line(food);
    if (index < 0) return QString();
    const Field* source = draft_->lines()[static_cast<size_t>(index)].raw.find(QStringLiteral("数据来源"));
    if (!source || !*source) return QString();
    return semi_finished_formula(**source).value_or(QString());
}

void SemiFinishedButtons::update_state() {
    set_button_->setEnabled(!draft_->empty() && draft_->saved() && !draft_->name().isEmpty());
    open_button_->setEnabled(!selected_formula().isEmpty());
}

}  // namespace heheng
