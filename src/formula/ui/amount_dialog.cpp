/*
 * Builds a small modal dialog that asks for one line's new amount and accepts it only after
 * several checks. The confirm button leads to submit(), which either shows a reason in error_ and
 * leaves the dialog open, or stores the number in amount_ and accepts. The caller runs the dialog
 * first and reads amount() only after acceptance, because amount_ is 0 until then.
 */
#include "formula/ui/amount_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/number_text.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "formula/workbench_rules.h"

namespace heheng {

AmountDialog::AmountDialog(const QString& food_name, const QString& amount_text, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("amount_dialog"));
    setWindowTitle(QStringLiteral("✏️ 修改用量"));
    setModal(true);
    resize(400, 220);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(8);
    auto* heading = make_label(QStringLiteral("📝 修改食材用量"), theme::font(14, true), QString(), this);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    auto* food = make_label(QStringLiteral("食材: ") + food_name, theme::font(11), theme::navy(), this);
    food->setObjectName(QStringLiteral("amount_dialog_food"));
    food->setAlignment(Qt::AlignCenter);
    layout->addWidget(food);

    auto* row = new QHBoxLayout();
    row->addStretch(1);
    const QFont f11 = theme::font(11);
    row->addWidget(make_label(QStringLiteral("用量(g):"), f11, QString(), this));
    entry_ = new QLineEdit(amount_text, this);
    entry_->setObjectName(QStringLiteral("amount_dialog_entry"));
    entry_->setAccessibleName(QStringLiteral("用量(g)"));
    entry_->setFont(f11);
    entry_->setFixedWidth(char_width(f11, 15) + 12);
    // With the old amount selected, the first key typed replaces it.
    entry_->selectAll();
    entry_->setFocus();
    row->addWidget(entry_);
    row->addStretch(1);
    layout->addLayout(row);

    error_ = make_label(QString(), theme::font(9), theme::red(), this);
    error_->setObjectName(QStringLiteral("amount_dialog_error"));
    error_->setAlignment(Qt::AlignCenter);
    layout->addWidget(error_);
    // An edit removes the last refusal, so the message does not stay beside a text it was not
    // about.
    connect(entry_, &QLineEdit::textChanged, error_, [this] { error_->clear(); });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    const QFont f10 = theme::font(10);
    auto* confirm = make_colored_button(QStringLiteral("✅ 确认"), theme::green(), f10, 12, 0, this);
    confirm->setObjectName(QStringLiteral("amount_dialog_confirm"));
    auto* cancel = make_colored_button(QStringLiteral("❌ 取消"), theme::grey(), f10, 12, 0, this);
    cancel->setObjectName(QStringLiteral("amount_dialog_cancel"));
    confirm->setDefault(true);
    // A push button in a dialog is auto-default and takes over Enter while it has the focus;
    // switching that off keeps Enter with the confirm button.
    cancel->setAutoDefault(false);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(confirm, &QPushButton::clicked, this, [this] { submit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void AmountDialog::submit() {
    const QString text = entry_->text().trimmed();
    // Puts the focus back in the entry so the text can be corrected at once; amount_ stays as it
    // was.
    auto refuse = [this](const QString& message) {
        error_->setText(message);
        entry_->setFocus();
    };
    if (text.isEmpty()) return refuse(QStringLiteral("⚠️ 用量不能为空"));
    const auto value = read_number_broad(text);
    // The finite test must come before the range tests: NaN compares false with both of them and
    // would be accepted.
    if (!value || !std::isfinite(*value)) return refuse(QStringLiteral("⚠️ 请输入有效的数字"));
    if (*value <= 0) return refuse(QStringLiteral("⚠️ 用量必须大于0"));
    // The limit itself is allowed; only a larger amount is refused.
    if (*value > kMaxLineAmount) return refuse(QStringLiteral("⚠️ 用量不能超过100000g"));
    amount_ = *value;
    accept();
}

}  // namespace heheng
