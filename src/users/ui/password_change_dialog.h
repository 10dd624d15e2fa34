#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include "users/ui/password_change_panel.h"

class QComboBox;

namespace heheng {

// The password dialog: a header band over a PasswordChangePanel, optionally
// with an account selector above the panel. Modal, not resizable, in the
// middle of the screen. The owner connects panel()->submit_requested to its
// submit command and runs the dialog with dialogs().exec(); "取消" rejects it.
class PasswordChangeDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;  // window title and header text
        QString header_text;
        QSize size;
        int side_margin = 16;  // space left and right of the panel
        bool with_current_password = true;
        bool focus_current_password = false;
        QString submit_text;
        bool with_account_selector = false;
        QStringList account_names;  // the selector's names, in store order
    };

    // The login window's dialog: "修改密码", 336 × 520, "确认修改".
    static Options login_options();
    // The user tab's dialog for an administrator: "🔑 修改密码（管理员）",
    // 360 × 520, account selector, no current-password field, "保存修改".
    static Options admin_options(const QStringList& account_names);
    // The user tab's dialog for any other role: "🔑 修改密码", 360 × 450, "保存修改".
    static Options user_options();

    explicit PasswordChangeDialog(const Options& options, QWidget* parent = nullptr);

    PasswordChangePanel* panel() const { return panel_; }
    // nullptr without a selector.
    QComboBox* account_selector() const { return selector_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    PasswordChangePanel* panel_ = nullptr;
    QComboBox* selector_ = nullptr;
    bool focus_current_ = false;
};

}  // namespace heheng
