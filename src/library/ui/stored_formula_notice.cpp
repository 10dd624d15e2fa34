/*
 * Builds a bar that appears when the stored record behind the edited formula changes elsewhere,
 * and connects it to the formula commands. Their signals show or hide it, the reload button calls
 * back into them, and the dismiss button only hides the bar. It keeps no state of its own beyond
 * its text and visibility.
 */
#include "library/ui/stored_formula_notice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "library/ui/formula_commands.h"

namespace heheng {

StoredFormulaNotice::StoredFormulaNotice(FormulaCommands* commands, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("stored_formula_notice"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The rule is tied to the object name, so the orange stays off the child widgets; the name set
    // above must match it.
    setStyleSheet(QStringLiteral("#stored_formula_notice { background-color: %1; }").arg(theme::orange()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    text_ = make_label(QString(), theme::font(10, true), QStringLiteral("white"), this);
    text_->setObjectName(QStringLiteral("stored_formula_notice_text"));
    row->addWidget(text_, 1);
    reload_ = new QPushButton(QStringLiteral("重新加载"), this);
    reload_->setObjectName(QStringLiteral("stored_formula_reload_button"));
    reload_->setAccessibleName(reload_->text());
    auto* dismiss = new QPushButton(QStringLiteral("忽略"), this);
    dismiss->setObjectName(QStringLiteral("stored_formula_dismiss_button"));
    dismiss->setAccessibleName(dismiss->text());
    row->addWidget(reload_);
    row->addWidget(dismiss);
    connect(reload_, &QPushButton::clicked, commands, &FormulaCommands::reload_formula);
    connect(dismiss, &QPushButton::clicked, this, &QWidget::hide);
    connect(commands, &FormulaCommands::stored_formula_changed, this, &StoredFormulaNotice::show_change);
    connect(commands, &FormulaCommands::stored_formula_in_step, this, &QWidget::hide);
    // An explicit hide keeps the bar from appearing together with its parent.
    hide();
}

void StoredFormulaNotice::show_change(const QString& name, bool removed) {
    const QString text =
        removed ? QStringLiteral("⚠️ 配方 '%1' 已被其他用户删除或重命名")
                : QStringLiteral("⚠️ 配方 '%1' 的已保存版本已被其他用户修改");
    text_->setText(text.arg(name));
    text_->setAccessibleName(text_->text());
    // A removed record leaves nothing to load, so only dismissing is offered. The visibility is
    // set on every call because an earlier notice may have hidden the button.
    reload_->setVisible(!removed);
    show();
}

}  // namespace heheng
