/*
 * Shows the login dialog, checks the typed account against the user directory and keeps or forgets
 * the remembered login. The constructor takes the start-up problems, builds the widgets and only
 * then fills the fields from the remembered login. do_login() records its outcome in
 * login_success_ and current_user_, which run() hands out after the dialog has closed; cancelling
 * goes through on_close(). The password change runs in a nested dialog whose submit signal leads
 * to submit_password_change(), which checks the entry step by step and leaves that dialog open on
 * a failure.
 */
#include "users/ui/login_window.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/app_directory.h"
#include "common/console.h"
#include "common/ui/dialogs.h"
#include "common/ui/theme.h"
#include "users/password_rules.h"
#include "users/remembered_login.h"
#include "users/ui/keychain_secret_store.h"
#include "users/ui/password_change_dialog.h"
#include "users/ui/user_ui_style.h"

namespace heheng {

namespace {

const QStringList& disclaimer_lines() {
    static const QStringList lines = {
        QStringLiteral("【免责声明】"),
        QStringLiteral("本软件提供的营养数据仅供参考，不作为医疗诊断依据。"),
        QStringLiteral("用户在使用本软件进行营养计算时，需自行承担风险。"),
        QStringLiteral("本软件不对因使用本软件导致的任何直接或间接损失负责。"),
        QStringLiteral("用户应确保输入数据的准确性，软件对计算结果不做任何保证。"),
        QStringLiteral("使用本软件即表示您同意上述免责声明的全部条款。"),
    };
    return lines;
}

void fill_background(QWidget* widget, const QString& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(colour));
    widget->setPalette(palette);
}

// A row with the given outer margins holding a label and a field.
QWidget* field_row(const QString& label_text, QLineEdit* field, const QString& name) {
    // The last character of label_text is cut off for the accessible name, so the text must end in
    // a one-character colon: "用户名:" gives "用户名".
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(45, 10, 45, 10);
    layout->setSpacing(0);
    auto* label = new QLabel(label_text);
    label->setObjectName(name + QStringLiteral("_label"));
    label->setFont(yahei_font(11));
    // Both rows use this same width, so their fields start at the same x position whatever the
    // label's length.
    label->setFixedWidth(char_width(label->font(), 8));
    set_text_colour(label, theme::navy());
    label->setBuddy(field);
    field->setFont(yahei_font(11));
    field->setMinimumWidth(char_width(field->font(), 22));
    field->setAccessibleName(label_text.left(label_text.size() - 1));  // without the colon
    layout->addWidget(label);
    layout->addWidget(field, 1);
    return row;
}

QPushButton* make_button(const QString& text, const QString& name, const QFont& font) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFont(font);
    button->setFlat(true);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a line edit
    // also reaches the dialog. Without this call Return would click a button, possibly "修改密码", on
    // top of the do_login() that returnPressed starts.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* title_label() {
    auto* title = new QLabel(QStringLiteral("禾衡"));
    title->setObjectName(QStringLiteral("title_label"));
    title->setFont(yahei_font(26, true));
    title->setAlignment(Qt::AlignCenter);
    set_text_colour(title, theme::darkest_navy());
    return title;
}

// The hint for a first login, which names the account and no password.
QLabel* first_login_hint() {
    auto* hint = new QLabel(QStringLiteral("首次登录请使用管理员账户 admin，初始密码请向安装人员索取"));
    hint->setObjectName(QStringLiteral("first_login_hint"));
    hint->setFont(yahei_font(9));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    set_text_colour(hint, theme::charcoal());
    return hint;
}

// The disclaimer, one paragraph per line, in a read-only text area 8 lines high.
QTextEdit* disclaimer_text() {
    auto* disclaimer = new QTextEdit;
    disclaimer->setObjectName(QStringLiteral("disclaimer_text"));
    disclaimer->setAccessibleName(QStringLiteral("免责声明"));
    disclaimer->setReadOnly(true);
    disclaimer->setFrameShape(QFrame::NoFrame);
    disclaimer->setLineWrapMode(QTextEdit::WidgetWidth);
    disclaimer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    disclaimer->setStyleSheet(
        QStringLiteral("QTextEdit { background: #dfe6e9; color: #c0392b; border: none; }"));
    disclaimer->setProperty("colour", theme::dark_red());
    const QFont footer_font = yahei_font(9, true);
    disclaimer->setFont(footer_font);
    disclaimer->document()->setDocumentMargin(2);
    QTextCursor cursor(disclaimer->document());
    QTextBlockFormat block;
    block.setTopMargin(2);
    block.setBottomMargin(2);
    block.setLineHeight(1, QTextBlockFormat::LineDistanceHeight);
    QTextCharFormat chars;
    chars.setFont(footer_font);
    chars.setForeground(QColor(theme::dark_red()));
    for (int i = 0; i < disclaimer_lines().size(); ++i) {
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(disclaimer_lines()[i], chars);
    }
    // Eight line spacings plus 4 pixels for the 2-pixel document margin above and below: a spacing
    // of 15 gives 124 pixels. Wrapped text that needs more is reached by scrolling vertically.
    disclaimer->setFixedHeight(QFontMetrics(footer_font).lineSpacing() * 8 + 4);
    return disclaimer;
}

// The footer along the bottom edge with the disclaimer.
QFrame* footer() {
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("footer"));
    fill_background(footer, theme::mist());
    auto* footer_layout = new QVBoxLayout(footer);
    footer_layout->setContentsMargins(20, 4, 20, 2);
    footer_layout->addWidget(disclaimer_text());
    return footer;
}

}  // namespace

// directory is used at once and must not be null. The window only keeps pointers to it and to the
// store and deletes neither, so both must outlive it. The store is settled in the initialiser list
// because load_remembered_user() dereferences store_ without a check.
LoginWindow::LoginWindow(UserDirectory* directory, SecretStore* store, QWidget* parent)
    : QDialog(parent), directory_(directory), store_(store ? store : &application_secret_store()) {
    // The accounts of an unreadable store that start-up set aside, and why
    // start-up could not make the store usable.
    set_aside_files_ = directory_->take_set_aside_files();
    start_problem_ = directory_->take_start_problem();
    // build() creates the fields that load_remembered_user() fills, so it has to come first.
    build();
    load_remembered_user();
}

void LoginWindow::build() {
    setObjectName(QStringLiteral("login_window"));
    setWindowTitle(QStringLiteral("禾衡 V2.0.0 - 用户登录"));
    setFixedSize(420, 520);
    setFont(yahei_font(10));
    fill_background(this, theme::paper());
    set_icon();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(25);
    layout->addWidget(title_label());
    layout->addSpacing(12);
    add_credential_rows(layout);
    layout->addWidget(options_row());
    layout->addWidget(button_row());
    // Shown while the store holds at most one account.
    if (directory_->get_all_users(Role::Admin).size() <= 1) {
        layout->addSpacing(12);
        layout->addWidget(first_login_hint());
    }
    layout->addStretch(1);
    layout->addWidget(footer());

    username_->setFocus();
    centre_on_screen(this);
}

void LoginWindow::add_credential_rows(QVBoxLayout* layout) {
    username_ = new QLineEdit;
    username_->setObjectName(QStringLiteral("username_entry"));
    layout->addWidget(field_row(QStringLiteral("用户名:"), username_, QStringLiteral("username_row")));
    password_ = new QLineEdit;
    password_->setObjectName(QStringLiteral("password_entry"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"
    layout->addWidget(field_row(QStringLiteral("密码:"), password_, QStringLiteral("password_row")));
    connect(username_, &QLineEdit::returnPressed, this, &LoginWindow::do_login);
    connect(password_, &QLineEdit::returnPressed, this, &LoginWindow::do_login);
}

QWidget* LoginWindow::options_row() {
    auto* options = new QWidget;
    options->setObjectName(QStringLiteral("options_row"));
    auto* options_layout = new QHBoxLayout(options);
    options_layout->setContentsMargins(45, 8, 45, 8);
    remember_ = new QCheckBox(QStringLiteral("记住密码"));
    remember_->setObjectName(QStringLiteral("remember_check"));
    remember_->setFont(yahei_font(10));
    set_text_colour(remember_, theme::navy());
    options_layout->addWidget(remember_);
    options_layout->addStretch(1);
    auto* change =
        make_button(QStringLiteral("修改密码"), QStringLiteral("change_password_button"), yahei_font(10));
    set_button_background(change, theme::blue(), QStringLiteral("4px 12px"));
    options_layout->addWidget(change);
    connect(change, &QPushButton::clicked, this, &LoginWindow::open_change_password);
    return options;
}

QWidget* LoginWindow::button_row() {
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("button_row"));
    auto* buttons_layout = new QHBoxLayout(buttons);
    buttons_layout->setContentsMargins(0, 18, 0, 18);
    buttons_layout->setSpacing(24);
    buttons_layout->addStretch(1);
    auto* login = make_button(QStringLiteral("登录"), QStringLiteral("login_button"), yahei_font(12, true));
    set_button_background(login, theme::green());
    auto* cancel = make_button(QStringLiteral("取消"), QStringLiteral("cancel_button"), yahei_font(12));
    set_button_background(cancel, theme::dark_grey());
    for (QPushButton* b : {login, cancel}) {
        b->setFixedWidth(char_width(b->font(), 13) + 8);
        buttons_layout->addWidget(b);
    }
    buttons_layout->addStretch(1);
    connect(login, &QPushButton::clicked, this, &LoginWindow::do_login);
    connect(cancel, &QPushButton::clicked, this, &LoginWindow::on_close);
    return buttons;
}

void LoginWindow::set_icon() {
    const QString path = get_icon_path();
    if (!QFileInfo::exists(path)) return;
    // QIcon does not report an image it cannot load, so the file is decoded once here just to
    // obtain the reader's error text.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        console_line(QStringLiteral("设置窗口图标失败: ") + reader.errorString());
        return;
    }
    setWindowIcon(QIcon(path));
}

QString LoginWindow::get_icon_path() {
    return app_file_path(QStringLiteral("岚石图标.ico"));
}

bool LoginWindow::remember_var() const {
    return remember_->isChecked();
}

// Ignores the dialog's own result code and reads the members instead: do_login() sets both before
// accept(), and without a successful login current_user_ stays nullopt.
LoginWindow::Result LoginWindow::run() {
    dialogs().exec(this);
    return Result{login_success_, current_user_};
}

void LoginWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    username_->setFocus();
    // A window can get several show events, for instance after being hidden, so notices_shown_
    // limits the notices to the first. They are queued because a modal warning opened right here
    // would hold up the show event itself.
    if (!notices_shown_ && (!set_aside_files_.isEmpty() || !start_problem_.isEmpty())) {
        notices_shown_ = true;
        // Told once the window stands, over it.
        QMetaObject::invokeMethod(this, &LoginWindow::show_set_aside_notices, Qt::QueuedConnection);
    }
}

// One warning per set-aside file, then the start-up problem. start_problem_ is kept afterwards,
// since do_login() uses it to explain failed logins.
void LoginWindow::show_set_aside_notices() {
    for (const QString& path : set_aside_files_)
        dialogs().warning(this, QStringLiteral("警告"), set_aside_notice_text(path));
    if (!start_problem_.isEmpty()) dialogs().warning(this, QStringLiteral("警告"), start_problem_);
}

void LoginWindow::do_login() {
    // Both entries are trimmed, as the password-change panel trims its own, so a password set
    // there with surrounding spaces matches here.
    const QString username = username_->text().trimmed();
    const QString password = password_->text().trimmed();
    if (username.isEmpty() || password.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("用户名和密码不能为空"));
        return;
    }
    const auto user = directory_->verify_user(username, password);
    if (!user) {
        // A store that cannot be read, or that start-up could not give an
        // account, fails every login: say why instead of blaming the input.
        QString reason = QStringLiteral("用户名或密码错误");
        // The start-up problem wins when the store is unreadable or holds no account at all;
        // otherwise an unreadable store gives its own reason. With a readable store and at least
        // one account the message stays "用户名或密码错误", even if start-up had reported a problem.
        const std::optional<QString> unreadable = directory_->store_problem();
        if (!start_problem_.isEmpty() && (unreadable || directory_->get_all_users(Role::Admin).empty()))
            reason = start_problem_;
        else if (unreadable)
            reason =
                QStringLiteral("用户数据文件 .users.json 无法读取，无法验证登录，该文件保持原样。\n原因: ") +
                *unreadable;
        dialogs().error(this, QStringLiteral("登录失败"), reason);
        password_->clear();
        password_->setFocus();
        return;
    }
    login_success_ = true;
    current_user_ = user;
    // A failed attempt returns before this, so it leaves the remembered login as it was; a success
    // with the box unticked clears it.
    if (remember_var())
        save_remembered_user(username, password);
    else
        clear_remembered_user();
    accept();
}

void LoginWindow::load_remembered_user() {
    // The heheng:: prefix is needed: inside the class the plain name finds the member, which hides
    // the free function.
    const auto login = heheng::load_remembered_user(*store_);
    if (!login) return;
    username_->setText(login->username);
    password_->setText(login->password);
    // Without the tick, the next successful login would clear what was just loaded.
    remember_->setChecked(true);
}

void LoginWindow::save_remembered_user(const QString& username, const QString& password) {
    heheng::save_remembered_user(*store_, username, password);
}

void LoginWindow::clear_remembered_user() {
    heheng::clear_remembered_user(*store_);
}

void LoginWindow::on_close() {
    login_success_ = false;
    // Called by its qualified name, because the plain call would reach the override below, which
    // calls on_close() again without end.
    QDialog::reject();
}

// Escape and the title bar's close button reach QDialog through the virtual reject(), so this
// override gives them the same path as "取消".
void LoginWindow::reject() {
    on_close();
}

void LoginWindow::open_change_password() {
    const QString username = username_->text().trimmed();
    if (username.isEmpty()) {
        dialogs().warning(this, QStringLiteral("提示"), QStringLiteral("请先输入用户名"));
        return;
    }
    // Checked before the lookup, so that an unreadable store is not reported as "用户不存在".
    if (const std::optional<QString> problem = directory_->store_problem()) {
        dialogs().error(this, QStringLiteral("错误"), store_unreadable_text(*problem));
        return;
    }
    const auto account = directory_->get_user_by_username(username);
    if (!account) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("用户不存在"));
        return;
    }
    // The lambda below holds references to account, username and dialog. They stay valid because
    // exec() keeps this function on the stack until the dialog closes, and dialog, declared last,
    // is destroyed first and takes the connection with it.
    PasswordChangeDialog dialog(PasswordChangeDialog::login_options(), this);
    connect(dialog.panel(), &PasswordChangePanel::submit_requested, &dialog,
            [this, &dialog, &account, &username] { submit_password_change(&dialog, *account, username); });
    dialogs().exec(&dialog);
}

// Runs on each submit. The checks go from the entries alone to the store: empty fields,
// confirmation, complexity, current password, then the change itself. Each failure shows one
// message and returns with the dialog still open and its entries kept, so the user can correct
// them; only a success accepts the dialog.
void LoginWindow::submit_password_change(PasswordChangeDialog* dialog, const UserRecord& account,
                                         const QString& username) {
    PasswordChangePanel* panel = dialog->panel();
    const QString current = panel->current_password();
    const QString new_password = panel->new_password();
    const QString confirmation = panel->confirmation();
    if (current.isEmpty() || new_password.isEmpty() || confirmation.isEmpty()) {
        dialogs().warning(dialog, QStringLiteral("警告"), QStringLiteral("所有字段都不能为空"));
        return;
    }
    if (new_password != confirmation) {
        dialogs().error(dialog, QStringLiteral("错误"), QStringLiteral("两次输入的新密码不一致"));
        return;
    }
    const auto [valid, message] = validate_password_complexity(new_password);
    if (!valid) {
        dialogs().warning(dialog, QStringLiteral("密码复杂度不足"), message);
        return;
    }
    // The current password is checked for every account, administrators too,
    // against the digest as it is stored now.
    const UserRecord stored = directory_->get_user_by_id(account.id).value_or(account);
    // stored falls back to the account found when the dialog opened if the id is no longer known.
    // The entry is hashed first because the record holds a digest, not the text.
    if (hash_password(current) != stored.password) {
        dialogs().error(dialog, QStringLiteral("错误"), QStringLiteral("原密码错误"));
        return;
    }
    const UserOpResult result =
        directory_->change_password(role_from_text(stored.role), stored.id, current, new_password, stored.id);
    if (!result.success) {
        dialogs().error(dialog, QStringLiteral("错误"), result.message);
        return;
    }
    dialogs().information(dialog, QStringLiteral("成功"), QStringLiteral("密码修改成功"));
    // Keeps a remembered login usable, since the old password no longer matches; with the box
    // unticked nothing is written.
    if (remember_var()) save_remembered_user(username, new_password);
    dialog->accept();
}

}  // namespace heheng
