#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "users/user_directory.h"

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace heheng {

class SecretStore;
class PasswordChangeDialog;

// The login window: the first window of the program. run() shows it until
// it closes and answers whether a login succeeded and for which account.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    struct Result {
        bool login_success = false;
        std::optional<UserRecord> current_user;
    };

    // `directory`: the accounts to log in to; it tells the window what
    // start-up set aside and why the store may be unusable. `store` keeps
    // the remembered password; nullptr: the operating system's secret store.
    explicit LoginWindow(UserDirectory* directory, SecretStore* store = nullptr, QWidget* parent = nullptr);

    // Runs the window (through dialogs().exec) until it closes.
    Result run();

    // The login command (Return in either field, or "登录").
    void do_login();
    // The remembered login (.remember and the secret store).
    void load_remembered_user();
    void save_remembered_user(const QString& username, const QString& password);
    void clear_remembered_user();
    // The password-change dialog for the account named in the user name field.
    void open_change_password();
    // Closing by the title bar or "取消": no login.
    void on_close();

    static QString get_icon_path();

    bool remember_var() const;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // The rows of the window, top to bottom.
    void add_credential_rows(QVBoxLayout* layout);
    QWidget* options_row();
    QWidget* button_row();
    void set_icon();
    void submit_password_change(PasswordChangeDialog* dialog, const UserRecord& account,
                                const QString& username);
    void show_set_aside_notices();

    UserDirectory* directory_;
    SecretStore* store_;
    bool login_success_ = false;
    std::optional<UserRecord> current_user_;
    QLineEdit* username_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QStringList set_aside_files_;
    QString start_problem_;
    bool notices_shown_ = false;
};

}  // namespace heheng
