/*
 * Builds the modal password dialog from an Options value: a header band, an optional account
 * selector and a PasswordChangePanel with the fields and buttons. Three static functions each fill
 * the Options for one kind of caller, and the constructor turns them into widgets in one pass. The
 * panel's cancel signal is wired to reject() here, while its submit signal is left for the owner
 * to connect. Entered text stays in the panel and is read through panel().
 */
#include "users/ui/password_change_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

#include "common/ui/theme.h"
#include "users/ui/user_ui_style.h"

namespace heheng {

// The one preset that asks for focus on the current-password field; the other two keep the default
// false. The panel gets 336 - 2 * 16 = 304 pixels of width.
PasswordChangeDialog::Options PasswordChangeDialog::login_options() {
    Options o;
    o.title = QStringLiteral("修改密码");
    o.header_text = QStringLiteral("🔐 修改密码");
    o.size = QSize(336, 520);
    o.side_margin = 16;
    o.with_current_password = true;
    o.focus_current_password = true;
    o.submit_text = QStringLiteral("确认修改");
    return o;
}

// This variant has no current-password field, so the panel's current_password() returns an empty
// string to the submit handler.
PasswordChangeDialog::Options PasswordChangeDialog::admin_options(const QStringList& account_names) {
    Options o;
    o.title = QStringLiteral("🔑 修改密码（管理员）");
    o.header_text = o.title;
    o.size = QSize(360, 520);
    o.side_margin = 18;
    o.with_current_password = false;
    o.submit_text = QStringLiteral("保存修改");
    o.with_account_selector = true;
    o.account_names = account_names;
    return o;
}

PasswordChangeDialog::Options PasswordChangeDialog::user_options() {
    Options o;
    o.title = QStringLiteral("🔑 修改密码");
    o.header_text = o.title;
    o.size = QSize(360, 450);
    o.side_margin = 18;
    o.with_current_password = true;
    o.submit_text = QStringLiteral("保存修改");
    return o;
}

PasswordChangeDialog::PasswordChangeDialog(const Options& options, QWidget* parent)
    : QDialog(parent), focus_current_(options.focus_current_password) {
    setObjectName(QStringLiteral("password_dialog"));
    setWindowTitle(options.title);
    setModal(true);
    setFixedSize(options.size);
    // A white body, so that the grey header band and the strength track stand out.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header band across the full width.
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("dialog_header"));
    header->setFixedHeight(50);
    // QLabel derives from QFrame, so a bare QFrame rule would also reach the label inside; the
    // object name limits the rule to the band.
    header->setStyleSheet(QStringLiteral("QFrame#dialog_header { background: #ecf0f1; }"));
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    auto* header_label = new QLabel(options.header_text);
    header_label->setObjectName(QStringLiteral("dialog_header_label"));
    header_label->setFont(arial_font(16, true));
    header_label->setAlignment(Qt::AlignCenter);
    set_text_colour(header_label, theme::navy());
    header_layout->addWidget(header_label);
    layout->addWidget(header);
    layout->addSpacing(10);

    // This layout has no parent yet. Widgets added to it become children of the dialog, which then
    // owns them, when layout->addLayout(body) runs below.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(options.side_margin, 0, options.side_margin, 0);
    body->setSpacing(0);
    if (options.with_account_selector) {
        auto* label = new QLabel(QStringLiteral("选择用户"));
        label->setObjectName(QStringLiteral("account_selector_label"));
        label->setFont(arial_font(10, true));
        set_text_colour(label, theme::navy());
        body->addWidget(label);
        body->addSpacing(5);
        selector_ = new QComboBox;
        selector_->setObjectName(QStringLiteral("account_selector"));
        selector_->setAccessibleName(QStringLiteral("选择用户"));
        selector_->setEditable(false);
        selector_->setFont(arial_font(10));
        selector_->addItems(options.account_names);
        // An empty list leaves the index at -1 and the current text empty.
        if (!options.account_names.isEmpty()) selector_->setCurrentIndex(0);
        // The width is capped at the room between the side margins: with 360 and 18 that is 324,
        // so a wanted width of 340 becomes 324.
        selector_->setFixedWidth(
            std::min(char_width(selector_->font(), 32) + 24, options.size.width() - 2 * options.side_margin));
        label->setBuddy(selector_);
        body->addWidget(selector_, 0, Qt::AlignLeft);
        body->addSpacing(12);
    }
    PasswordChangePanel::Options panel_options;
    panel_options.with_current_password = options.with_current_password;
    panel_options.submit_text = options.submit_text;
    panel_ = new PasswordChangePanel(panel_options);
    body->addWidget(panel_);
    layout->addLayout(body);
    layout->addStretch(1);

    connect(panel_, &PasswordChangePanel::cancel_requested, this, &QDialog::reject);
    centre_on_screen(this);
}

// Runs at each show, so a dialog shown again puts the cursor back in the field. The null check
// covers options that ask for focus but leave the field out.
void PasswordChangeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (focus_current_ && panel_->current_password_field()) panel_->current_password_field()->setFocus();
}

}  // namespace heheng
