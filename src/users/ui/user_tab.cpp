#include "users/ui/user_tab.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/ui/dialogs.h"
#include "common/ui/text_rows_model.h"
#include "common/ui/theme.h"
#include "common/ui/widget_style.h"
#include "users/permission.h"
#include "users/ui/password_change_dialog.h"
#include "users/user_directory.h"

namespace heheng {

namespace {

QStringList user_row(const QString& username, const QString& role, const QString& created_at,
                     const std::optional<QString>& last_login) {
    const QString role_name =
        role_from_text(role) == Role::Admin ? QStringLiteral("管理员") : QStringLiteral("普通用户");
    const QString login_text =
        last_login && !last_login->isEmpty() ? *last_login : QStringLiteral("从未登录");
    return {username, role_name, created_at, login_text};
}

// A masked entry that shows each character as "*".
QLineEdit* star_entry(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return e;
}

}  // namespace

UserTab::UserTab(UserDirectory* directory, Session session, QWidget* parent)
    : QWidget(parent), directory_(directory), session_(std::move(session)) {
    setObjectName(QStringLiteral("user_page"));
    const bool admin = session_.is_admin();
    // The group 10 pixels from the tab's edges, the button row 10 above and
    // below, the note 10 above the bottom.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(0);

    auto* group = new QGroupBox(QStringLiteral("👥 用户列表"), this);
    group->setObjectName(QStringLiteral("user_list_frame"));
    group->setFont(theme::font(10, true));
    group->setStyleSheet(QStringLiteral("QGroupBox { color: #2c3e50; }"));
    auto* group_layout = new QVBoxLayout(group);
    group_layout->setContentsMargins(10, 10, 10, 10);
    user_view_ = new QTableView(group);
    user_view_->setObjectName(QStringLiteral("user_tree"));
    user_view_->setAccessibleName(QStringLiteral("用户列表"));
    user_model_ = new TextRowsModel({QStringLiteral("用户名"), QStringLiteral("角色"),
                                     QStringLiteral("创建时间"), QStringLiteral("最后登录")},
                                    user_view_);
    user_view_->setModel(user_model_);
    user_view_->verticalHeader()->hide();
    user_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    user_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    user_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    user_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    user_view_->setFont(theme::font(10));
    for (int c = 0; c < 4; ++c) user_view_->setColumnWidth(c, 150);
    const int row_height = user_view_->fontMetrics().height() + 6;
    user_view_->verticalHeader()->setDefaultSectionSize(row_height);
    group_layout->addWidget(user_view_);
    layout->addWidget(group, 1);
    layout->addSpacing(10);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 10, 0, 10);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    const QFont f10 = theme::font(10);
    auto add_button = [&](const char* name, const QString& text, const QString& color,
                          void (UserTab::*cmd)()) {
        auto* b = make_colored_button(text, color, f10, 15, 2, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, cmd] { (this->*cmd)(); });
        buttons->addSpacing(5);
        buttons->addWidget(b);
        buttons->addSpacing(5);
    };
    if (admin) {
        add_button("add_user_button", QStringLiteral("➕ 添加用户"), theme::green(),
                   &UserTab::show_add_user_dialog);
        add_button("delete_user_button", QStringLiteral("🗑️ 删除用户"), theme::red(),
                   &UserTab::delete_selected_user);
    }
    add_button("refresh_users_button", QStringLiteral("🔄 刷新列表"), theme::blue(),
               &UserTab::refresh_user_list);
    add_button("change_password_button", QStringLiteral("🔑 修改密码"), theme::orange(),
               &UserTab::show_change_password_dialog);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto* note =
        admin ? make_label(QStringLiteral("说明：您是管理员，拥有完整的管理权限（增删改查、系统配置等）"),
                           theme::font(9), theme::green(), this)
              : make_label(QStringLiteral("说明：您是普通用户，只能查看信息和修改自己的密码"), theme::font(9),
                           theme::orange(), this);
    note->setObjectName(QStringLiteral("user_note"));
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    layout->addSpacing(10);

    connect(directory_, &UserDirectory::accounts_changed, this, &UserTab::refresh_user_list);
    refresh_user_list();
}

void UserTab::refresh_user_list() {
    std::vector<QStringList> rows;
    if (session_.is_admin()) {
        for (const UserSummary& u : directory_->get_all_users(session_.role()))
            rows.push_back(user_row(u.username, u.role, u.created_at, u.last_login));
    } else if (auto own = directory_->get_user_by_username(session_.user_name())) {
        rows.push_back(user_row(own->username, own->role, own->created_at, own->last_login));
    }
    user_model_->set_rows(std::move(rows));
}

void UserTab::show_add_user_dialog() {
    if (!session_.may(Permission::ADD_USER)) {
        dialogs().error(this, QStringLiteral("权限不足"), QStringLiteral("此操作仅限管理员"));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("add_user_dialog"));
    dialog.setWindowTitle(QStringLiteral("➕ 添加用户"));
    dialog.resize(400, 350);
    dialog.setModal(true);
    const QFont f10 = theme::font(10);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 20, 20, 0);
    auto labelled = [&](const QString& label, QWidget* field, const char* name) {
        auto* l = make_label(label, f10, QString(), &dialog);
        layout->addWidget(l);
        field->setFont(f10);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(label.left(label.size() - 1));
        field->setFixedWidth(char_width(f10, 30) + 12);
        layout->addWidget(field);
    };
    auto* username = new QLineEdit(&dialog);
    labelled(QStringLiteral("用户名:"), username, "new_username_entry");
    auto* password = star_entry(&dialog);
    labelled(QStringLiteral("密码:"), password, "new_password_entry");
    auto* confirm = star_entry(&dialog);
    labelled(QStringLiteral("确认密码:"), confirm, "confirm_password_entry");
    layout->addWidget(make_label(QStringLiteral("角色:"), f10, QString(), &dialog));
    auto* roles = new QHBoxLayout();
    auto* user_role = new QRadioButton(QStringLiteral("普通用户"), &dialog);
    user_role->setObjectName(QStringLiteral("role_user_radio"));
    user_role->setChecked(true);
    auto* admin_role = new QRadioButton(QStringLiteral("管理员"), &dialog);
    admin_role->setObjectName(QStringLiteral("role_admin_radio"));
    roles->addWidget(user_role);
    roles->addWidget(admin_role);
    roles->addStretch(1);
    layout->addLayout(roles);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 20, 0, 20);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    auto* save = make_colored_button(QStringLiteral("保存"), theme::green(), f10, 10, 0, &dialog);
    save->setObjectName(QStringLiteral("save_user_button"));
    auto* cancel = make_colored_button(QStringLiteral("取消"), theme::grey(), f10, 10, 0, &dialog);
    cancel->setObjectName(QStringLiteral("cancel_user_button"));
    buttons->addWidget(save);
    buttons->addSpacing(20);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, &dialog, [&] {
        const QString name = username->text().trimmed();
        const QString pw = password->text().trimmed();
        const QString pw2 = confirm->text().trimmed();
        if (name.isEmpty() || pw.isEmpty()) {
            dialogs().warning(&dialog, QStringLiteral("警告"), QStringLiteral("用户名和密码不能为空"));
            return;
        }
        if (pw != pw2) {
            dialogs().warning(&dialog, QStringLiteral("警告"), QStringLiteral("两次输入的密码不一致"));
            return;
        }
        const Role role = admin_role->isChecked() ? Role::Admin : Role::User;
        UserOpResult result = directory_->add_user(session_.role(), name, pw, role);
        if (result.success) {
            dialogs().information(&dialog, QStringLiteral("成功"), result.message);
            dialog.accept();
        } else {
            dialogs().error(&dialog, QStringLiteral("错误"), result.message);
        }
    });
    dialogs().exec(&dialog);
}

void UserTab::delete_selected_user() {
    if (!session_.may(Permission::DELETE_USER)) {
        dialogs().error(this, QStringLiteral("权限不足"), QStringLiteral("此操作仅限管理员"));
        return;
    }
    const QModelIndexList selected = user_view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("请选择要删除的用户"));
        return;
    }
    // An unreadable store is left as it is: no account can be looked up or removed.
    if (const std::optional<QString> problem = directory_->store_problem()) {
        dialogs().error(this, QStringLiteral("错误"), store_unreadable_text(*problem));
        return;
    }
    int first = selected.first().row();
    for (const QModelIndex& i : selected) first = std::min(first, i.row());
    const QString name = user_model_->cell_text(user_model_->source_row(first), 0);
    if (!dialogs().question(this, QStringLiteral("确认"),
                            QStringLiteral("确定要删除用户 [%1] 吗？").arg(name)))
        return;
    const auto target = directory_->get_last_user_by_username(name);
    const auto own = directory_->get_last_user_by_username(session_.user_name());
    // An account that is gone since the list was filled: nothing to delete.
    // Passing an empty id on would remove any record whose id is empty.
    if (!target) {
        dialogs().error(this, QStringLiteral("错误"), QStringLiteral("用户不存在"));
        return;
    }
    const QString target_id = target->id;
    const std::optional<QString> own_id = own ? std::optional<QString>(own->id) : std::nullopt;
    UserOpResult result = directory_->delete_user(session_.role(), target_id, own_id);
    if (result.success) {
        dialogs().information(this, QStringLiteral("成功"), result.message);
    } else {
        dialogs().error(this, QStringLiteral("错误"), result.message);
    }
}

void UserTab::show_change_password_dialog() {
    const bool admin = session_.is_admin();
    if (const std::optional<QString> problem = directory_->store_problem()) {
        dialogs().error(this, QStringLiteral("错误"), store_unreadable_text(*problem));
        return;
    }
    std::vector<UserSummary> accounts;
    QString own_target;
    if (admin) {
        accounts = directory_->get_all_users(session_.role());
        if (accounts.empty()) {
            dialogs().warning(this, QStringLiteral("警告"), QStringLiteral("没有可管理的用户"));
            return;
        }
    } else {
        auto own = directory_->get_user_by_username(session_.user_name());
        if (!own) {
            dialogs().error(this, QStringLiteral("错误"), QStringLiteral("无法找到当前用户"));
            return;
        }
        own_target = own->id;
    }
    QStringList names;
    for (const auto& a : accounts) names << a.username;
    PasswordChangeDialog dialog(
        admin ? PasswordChangeDialog::admin_options(names) : PasswordChangeDialog::user_options(), this);
    dialog.setObjectName(QStringLiteral("user_password_dialog"));
    PasswordChangePanel* panel = dialog.panel();
    connect(panel, &PasswordChangePanel::submit_requested, &dialog, [&] {
        QString target_id = own_target;
        QString current_password;
        if (admin) {
            const int index = dialog.account_selector() ? dialog.account_selector()->currentIndex() : -1;
            if (index < 0 || static_cast<size_t>(index) >= accounts.size()) return;
            target_id = accounts[static_cast<size_t>(index)].id;
        } else {
            current_password = panel->current_password();
        }
        const QString new_password = panel->new_password();
        const QString confirmation = panel->confirmation();
        if (new_password.isEmpty() || (!admin && current_password.isEmpty())) {
            dialogs().warning(&dialog, QStringLiteral("警告"), QStringLiteral("密码不能为空"));
            return;
        }
        if (new_password != confirmation) {
            dialogs().warning(&dialog, QStringLiteral("警告"), QStringLiteral("两次输入的新密码不一致"));
            return;
        }
        const auto own = directory_->get_user_by_username(session_.user_name());
        const std::optional<QString> own_id = own ? std::optional<QString>(own->id) : std::nullopt;
        UserOpResult result =
            directory_->change_password(session_.role(), target_id, current_password, new_password, own_id);
        if (result.success) {
            dialogs().information(&dialog, QStringLiteral("成功"), result.message);
            dialog.accept();
        } else {
            dialogs().error(&dialog, QStringLiteral("错误"), result.message);
        }
    });
    dialogs().exec(&dialog);
}

}  // namespace heheng
