/*
 * Drives the login window and the password dialog as a user would, with key presses and mouse
 * clicks, and then checks the message boxes, the account store, the remembered login and the
 * widgets. Modal dialogs do not wait for a person: a queue of handlers plays the part of their
 * event loops, one handler per dialog in the order in which they open. A test that changes a
 * password therefore queues the password dialog's script first and then calls run_login, which
 * puts its own script in front. Accounts and secrets live in the fixture, so a second window in
 * the same test acts as the next program start.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include "support/core/memory_secret_store.h"
#include "support/ui_fixture.h"
#include "users/remembered_login.h"
#include "users/ui/login_window.h"
#include "users/ui/password_change_dialog.h"
#include "users/ui/user_ui_style.h"
#include "users/user_directory.h"

using namespace heheng;

namespace {

using Kind = ScriptedDialogs::Kind;

const QString kRemember = QStringLiteral(".remember");

// Looks a widget up by its object name at any depth below the parent. EXPECT is used because
// ASSERT returns without a value and so fits only void functions; the name is reported before the
// caller gets the null pointer.
template <class W>
W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// The button's handlers run before mouseClick returns, including any scripted dialog they open, so
// the effects can be checked on the next line.
void click(QWidget* parent, const char* name) {
    QTest::mouseClick(child<QPushButton>(parent, name), Qt::LeftButton);
}
// Types text key by key; characters without a key of their own (Chinese)
// arrive as key events carrying the text, as an input method sends them.
void type_into(QWidget* field, const QString& text) {
    // Goes through UTF-16 units one at a time. The names and passwords typed in these tests need
    // one unit per character; an emoji would arrive as two separate halves.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(field, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
// Adds to what the field already holds instead of replacing it. Some tests build on this, for
// example by typing one more blank to make two passwords match.
void type(QWidget* parent, const char* name, const QString& text) {
    type_into(child<QLineEdit>(parent, name), text);
}

class LoginWindowTest : public UiTest {
protected:
    // Runs before each test, so a test begins with the two accounts from the fixture file. Tests
    // about a missing or damaged store remove or overwrite the copy themselves.
    void SetUp() override {
        UiTest::SetUp();
        // admin / Passw0rd and 张三 / 密码Ab1
        copy_fixture(QStringLiteral("users/store_admin_and_user.json"), QStringLiteral(".users.json"));
    }
    QByteArray store_bytes() const { return read_file(QStringLiteral(".users.json")); }
    // Runs a login window whose event loop is `script`.
    LoginWindow::Result run_login(std::function<void(QDialog*)> script) {
        // The window is created before its script runs, so a remembered login has to be on disk
        // and in the store before run_login is called.
        LoginWindow window(&users, &secrets);
        // Put at the front because the login window opens first, while handlers for the password
        // dialog may already be waiting in the queue.
        dialogs_->handlers.push_front([script](QDialog* d) {
            script(d);
            // Hands back the result that the script's clicks left in the dialog, as a real event
            // loop would.
            return d->result();
        });
        const LoginWindow::Result result = window.run();
        // A handler left over means that an expected dialog never opened, which the other checks
        // could miss.
        EXPECT_TRUE(dialogs_->handlers.empty()) << "every scripted dialog ran";
        return result;
    }
    // Queues the handler of the password dialog opened from the login window.
    void on_password_dialog(std::function<void(PasswordChangeDialog*)> script) {
        // Queued at the back, behind the login window's own handler. The cast is unchecked, so the
        // order of the queue has to match the order in which the dialogs open.
        dialogs_->handlers.push_back([script](QDialog* d) {
            script(static_cast<PasswordChangeDialog*>(d));
            return d->result();
        });
    }
    std::vector<std::pair<QString, QString>> boxes() const {
        std::vector<std::pair<QString, QString>> out;
        // Leaves out the dialogs that ran an event loop. What remains are the message boxes as
        // pairs of title and text, in the order they were shown.
        for (const auto& s : dialogs_->shown)
            if (s.kind != Kind::Exec) out.emplace_back(s.title, s.text);
        return out;
    }
    using Boxes = std::vector<std::pair<QString, QString>>;

    // Windows get pointers to these two members. As fixture members they outlive the windows that
    // a test creates in its body.
    UserDirectory users;
    MemorySecretStore secrets;
};

}  // namespace

TEST_F(LoginWindowTest, WindowLayoutTextsAndNames) {
    LoginWindow window(&users, &secrets);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("禾衡 V2.0.0 - 用户登录"));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), QSize(420, 520));
    EXPECT_EQ(window.maximumSize(), QSize(420, 520));
    EXPECT_EQ(child<QLabel>(&window, "title_label")->text(), QStringLiteral("禾衡"));
    EXPECT_EQ(child<QLineEdit>(&window, "username_entry")->accessibleName(), QStringLiteral("用户名"));
    EXPECT_EQ(child<QLineEdit>(&window, "password_entry")->accessibleName(), QStringLiteral("密码"));
    EXPECT_EQ(child<QLineEdit>(&window, "password_entry")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QCheckBox>(&window, "remember_check")->text(), QStringLiteral("记住密码"));
    EXPECT_FALSE(child<QCheckBox>(&window, "remember_check")->isChecked());
    EXPECT_EQ(child<QPushButton>(&window, "login_button")->text(), QStringLiteral("登录"));
    EXPECT_EQ(child<QPushButton>(&window, "cancel_button")->text(), QStringLiteral("取消"));
    EXPECT_EQ(child<QPushButton>(&window, "change_password_button")->text(), QStringLiteral("修改密码"));
    EXPECT_EQ(child<QTextEdit>(&window, "disclaimer_text")->toPlainText(),
              QStringLiteral("【免责声明】\n本软件提供的营养数据仅供参考，不作为医疗诊断依据。\n"
                             "用户在使用本软件进行营养计算时，需自行承担风险。\n"
                             "本软件不对因使用本软件导致的任何直接或间接损失负责。\n"
                             "用户应确保输入数据的准确性，软件对计算结果不做任何保证。\n"
                             "使用本软件即表示您同意上述免责声明的全部条款。"));
    EXPECT_TRUE(child<QTextEdit>(&window, "disclaimer_text")->isReadOnly());
    // Two accounts: no first-login hint.
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("first_login_hint")), nullptr);
    // focusWidget() names the child that would receive the focus, so this works although the
    // window is never shown.
    EXPECT_EQ(window.focusWidget(), child<QLineEdit>(&window, "username_entry"));
}

TEST_F(LoginWindowTest, FirstLoginHintNamesAdminAndNoPassword) {
    // Replaces the fixture's two accounts with a new store that holds the default administrator
    // only, the state in which the hint appears.
    QFile::remove(path(QStringLiteral(".users.json")));
    ASSERT_TRUE(users.ensure_default_admin());
    LoginWindow window(&users, &secrets);
    const QString hint = child<QLabel>(&window, "first_login_hint")->text();
    EXPECT_TRUE(hint.contains(QStringLiteral("admin"))) << hint.toStdString();
    // The hint may name the account, but the initial password must not appear on a screen that
    // anyone can see before logging in.
    EXPECT_FALSE(hint.contains(QStringLiteral("qzwek908")));
}

TEST_F(LoginWindowTest, LoginTrimsNameAndPassword) {
    const auto result = run_login([](QDialog* d) {
        // Blanks around the name and the password are dropped before the lookup; the returned user
        // carries the trimmed name.
        type(d, "username_entry", QStringLiteral("  张三  "));
        type(d, "password_entry", QStringLiteral(" 密码Ab1 "));
        click(d, "login_button");
    });
    EXPECT_TRUE(result.login_success);
    ASSERT_TRUE(result.current_user.has_value());
    EXPECT_EQ(result.current_user->username, QStringLiteral("张三"));
    EXPECT_EQ(result.current_user->role, QStringLiteral("user"));
    EXPECT_EQ(result.current_user->last_login, QStringLiteral("2025-03-01 09:30:15"));
    EXPECT_TRUE(boxes().empty());
    // A successful login is also a write: the time in the result has to be the one saved in the
    // store.
    EXPECT_TRUE(store_bytes().contains("\"last_login\": \"2025-03-01 09:30:15\""));
    // The remember box was not ticked, so no file may appear.
    EXPECT_FALSE(QFile::exists(path(kRemember)));
}

TEST_F(LoginWindowTest, ReturnInThePasswordFieldLogsIn) {
    const auto result = run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        type(d, "password_entry", QStringLiteral("Passw0rd"));
        // The key goes to the field and no button is clicked, so the field itself has to start the
        // login.
        QTest::keyClick(child<QLineEdit>(d, "password_entry"), Qt::Key_Return);
    });
    EXPECT_TRUE(result.login_success);
    EXPECT_EQ(result.current_user->role, QStringLiteral("admin"));
}

TEST_F(LoginWindowTest, FailedLoginEmptiesAndFocusesThePasswordOnly) {
    // Taken before the attempts and compared at the end: neither a refused login nor the cancel
    // may write to the store.
    const QByteArray before = store_bytes();
    const auto result = run_login([this](QDialog* d) {
        auto* window = static_cast<LoginWindow*>(d);
        type(d, "username_entry", QStringLiteral("admin"));
        click(d, "login_button");  // no password
        EXPECT_EQ(boxes(), (Boxes{{QStringLiteral("警告"), QStringLiteral("用户名和密码不能为空")}}));
        // Differs from the right password only in the case of its first letter.
        type(d, "password_entry", QStringLiteral("passw0rd"));
        click(d, "login_button");
        EXPECT_EQ(boxes().back(),
                  std::make_pair(QStringLiteral("登录失败"), QStringLiteral("用户名或密码错误")));
        EXPECT_EQ(child<QLineEdit>(window, "password_entry")->text(), QString());
        EXPECT_EQ(child<QLineEdit>(window, "username_entry")->text(), QStringLiteral("admin"));
        // The name stays and the focus moves to the emptied password field, so the user can retry
        // by typing the password alone.
        EXPECT_EQ(window->focusWidget(), child<QLineEdit>(window, "password_entry"));
        EXPECT_TRUE(d->isVisible());
        click(d, "cancel_button");
    });
    EXPECT_FALSE(result.login_success);
    EXPECT_FALSE(result.current_user.has_value());
    EXPECT_EQ(store_bytes(), before);
}

TEST_F(LoginWindowTest, ClosingByTheTitleBarIsNoLogin) {
    const auto result = run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        type(d, "password_entry", QStringLiteral("Passw0rd"));
        // The name and password are correct here, yet without the login button or the Return key
        // they must not count.
        d->close();
    });
    EXPECT_FALSE(result.login_success);
}

TEST_F(LoginWindowTest, RememberOnFillsTheNextWindowOffForgets) {
    // Runs one complete login with the box in the wanted state. The fields are filled only if the
    // window opened empty, so the second call logs in with what was remembered.
    auto login = [this](bool remember) {
        return run_login([remember](QDialog* d) {
            auto* window = static_cast<LoginWindow*>(d);
            if (child<QLineEdit>(window, "username_entry")->text().isEmpty()) {
                type(d, "username_entry", QStringLiteral(" admin "));
                type(d, "password_entry", QStringLiteral("Passw0rd "));
            }
            // Clicks only if the state has to change, since a click toggles the box. The point
            // near the left edge hits the indicator; the default point, the middle of the widget,
            // can lie beyond the text, where a check box ignores clicks.
            if (child<QCheckBox>(window, "remember_check")->isChecked() != remember)
                QTest::mouseClick(child<QCheckBox>(window, "remember_check"), Qt::LeftButton, {},
                                  QPoint(5, 5));
            EXPECT_EQ(child<QCheckBox>(window, "remember_check")->isChecked(), remember);
            click(d, "login_button");
        });
    };
    ASSERT_TRUE(login(true).login_success);
    // Typed as " admin " and "Passw0rd ", but remembered without the blanks, so the next window
    // fills in the trimmed values.
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"admin\", \"password_in_store\": true}"));
    EXPECT_EQ(secrets.secrets, (std::map<QString, QString>{{remembered_password_key(QStringLiteral("admin")),
                                                            QStringLiteral("Passw0rd")}}));
    {
        LoginWindow next(&users, &secrets);
        EXPECT_EQ(child<QLineEdit>(&next, "username_entry")->text(), QStringLiteral("admin"));
        EXPECT_EQ(child<QLineEdit>(&next, "password_entry")->text(), QStringLiteral("Passw0rd"));
        EXPECT_TRUE(child<QCheckBox>(&next, "remember_check")->isChecked());
    }
    // Logging in with the box unticked has to remove both halves, the file and the secret, or the
    // next window would still be filled in.
    ASSERT_TRUE(login(false).login_success);
    EXPECT_FALSE(QFile::exists(path(kRemember)));
    EXPECT_TRUE(secrets.secrets.empty());
    LoginWindow after(&users, &secrets);
    EXPECT_EQ(child<QLineEdit>(&after, "username_entry")->text(), QString());
    EXPECT_FALSE(child<QCheckBox>(&after, "remember_check")->isChecked());
}

TEST_F(LoginWindowTest, OlderClearTextRememberIsUsedThenReplaced) {
    // The older form keeps the password in the file itself; the window must accept it without a
    // matching entry in the secret store.
    write_file(kRemember, "{\"username\": \"admin\", \"password\": \"Passw0rd\"}");
    const auto result = run_login([](QDialog* d) {
        auto* window = static_cast<LoginWindow*>(d);
        EXPECT_EQ(child<QLineEdit>(window, "username_entry")->text(), QStringLiteral("admin"));
        EXPECT_EQ(child<QLineEdit>(window, "password_entry")->text(), QStringLiteral("Passw0rd"));
        EXPECT_TRUE(child<QCheckBox>(window, "remember_check")->isChecked());
        click(d, "login_button");
    });
    EXPECT_TRUE(result.login_success);
    // The login found the box already ticked and saved again, which swapped the clear text for the
    // flag.
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"admin\", \"password_in_store\": true}"));
}

TEST_F(LoginWindowTest, WithoutASecretStoreNothingIsFilledIn) {
    secrets.available = false;
    const auto result = run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        type(d, "password_entry", QStringLiteral("Passw0rd"));
        QTest::mouseClick(child<QCheckBox>(d, "remember_check"), Qt::LeftButton, {}, QPoint(5, 5));
        click(d, "login_button");
    });
    EXPECT_TRUE(result.login_success);
    // The failing store does not hinder the login. The file keeps the name without the flag, and
    // such a file fills in neither field in the next window.
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"admin\"}"));
    LoginWindow next(&users, &secrets);
    EXPECT_EQ(child<QLineEdit>(&next, "username_entry")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(&next, "password_entry")->text(), QString());
    EXPECT_FALSE(child<QCheckBox>(&next, "remember_check")->isChecked());
}

TEST_F(LoginWindowTest, UnreadableStoreWarningNamesTheKeptFile) {
    // JSON that breaks off in the middle. ensure_default_admin then keeps these bytes under
    // another name and starts a new store.
    write_file(QStringLiteral(".users.json"), "{\"users\": [{\"username\": \"old\"");
    ASSERT_TRUE(users.ensure_default_admin());
    const QString kept = path(QStringLiteral(".users.json.unreadable_20250301_093015"));
    const auto result = run_login([](QDialog* d) { click(d, "cancel_button"); });
    EXPECT_FALSE(result.login_success);
    // Entry 0 is the login window itself and entry 1 the warning, so the count also rules out a
    // second message.
    ASSERT_EQ(dialogs_->shown.size(), 2u);
    EXPECT_EQ(dialogs_->shown[1].kind, Kind::Warning);
    EXPECT_EQ(dialogs_->shown[1].title, QStringLiteral("警告"));
    EXPECT_EQ(dialogs_->shown[1].text, set_aside_notice_text(kept));
    EXPECT_TRUE(dialogs_->shown[1].text.contains(kept));
    // The file set aside must hold the damaged bytes unchanged, since they may be all that is left
    // of the accounts.
    EXPECT_EQ(read_file(QStringLiteral(".users.json.unreadable_20250301_093015")),
              QByteArray("{\"users\": [{\"username\": \"old\""));
}

TEST_F(LoginWindowTest, StoreThatCanNeitherBeReadNorSetAsideIsExplainedAtLogin) {
    // A folder where the store should be: start-up can neither read nor copy it.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral(".users.json"))));
    ASSERT_TRUE(QDir(dir_->path()).mkdir(QStringLiteral(".users.json")));
    ASSERT_FALSE(users.ensure_default_admin());
    // The full text is put together from the fixed explanation, the path and the cause reported by
    // the directory, so the cause may differ between platforms without breaking the test.
    const QString reason = QStringLiteral(
                               "用户数据文件 .users.json 无法读取，也无法另存。为免其中的账户丢失，"
                               "该文件未被改动，也未建立新的账户，因此现在无法登录。\n文件: ") +
                           path(QStringLiteral(".users.json")) + QStringLiteral("\n原因: ") +
                           users.store_problem().value_or(QString());
    const auto result = run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        type(d, "password_entry", QStringLiteral("qzwek908"));
        click(d, "login_button");
        click(d, "cancel_button");
    });
    EXPECT_FALSE(result.login_success);
    // The same reason is shown twice: once as a warning when the window opens, and again in place
    // of the wrong-password message when a login is tried.
    EXPECT_EQ(boxes(), (Boxes{{QStringLiteral("警告"), reason}, {QStringLiteral("登录失败"), reason}}));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral(".users.json"))).isDir());
}

TEST_F(LoginWindowTest, StoreThatTurnedUnreadableIsNamedInsteadOfAWrongPassword) {
    // The damage comes after set-up and ensure_default_admin is not called again, so nothing is
    // set aside and the window meets the unreadable file directly.
    write_file(QStringLiteral(".users.json"), "{\"users\": [");
    const QString error = users.store_problem().value_or(QString());
    run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        type(d, "password_entry", QStringLiteral("Passw0rd"));
        click(d, "login_button");
        click(d, "change_password_button");
        click(d, "cancel_button");
    });
    // Login and password change word the refusal differently but end with the same cause. Neither
    // may claim that the password is wrong or that the user does not exist.
    EXPECT_EQ(
        boxes(),
        (Boxes{
            {QStringLiteral("登录失败"),
             QStringLiteral("用户数据文件 .users.json 无法读取，无法验证登录，该文件保持原样。\n原因: ") +
                 error},
            {QStringLiteral("错误"),
             QStringLiteral("用户数据文件 .users.json 无法读取，本次操作未执行，该文件保持原样。\n原因: ") +
                 error}}));
    EXPECT_EQ(store_bytes(), QByteArray("{\"users\": ["));
}

TEST_F(LoginWindowTest, FailedWriteOfAPasswordChangeShowsTheErrorOnly) {
    const QByteArray before = store_bytes();
    const auto secrets_before = secrets.secrets;
    // Stands in for the step that writes the file: it reports an error text and returns false, so
    // the change gets as far as saving and fails there.
    users.set_store_writer([](const QString&, const QByteArray&, QString* error) {
        *error = QStringLiteral("No space left on device");
        return false;
    });
    on_password_dialog([](PasswordChangeDialog* d) {
        type(d, "current_password_entry", QStringLiteral("Passw0rd"));
        type(d, "new_password_entry", QStringLiteral("NewPass1"));
        type(d, "confirm_password_entry", QStringLiteral("NewPass1"));
        click(d, "submit_button");
        // After a failed save the dialog stays open, so the user can try again.
        EXPECT_TRUE(d->isVisible());
        d->close();
    });
    run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        // Ticking the box makes the last check meaningful: a successful change could update the
        // remembered password, a failed one must not.
        child<QCheckBox>(d, "remember_check")->setChecked(true);
        click(d, "change_password_button");
        d->close();
    });
    EXPECT_EQ(boxes(),
              (Boxes{{QStringLiteral("错误"), QStringLiteral("保存用户数据失败: No space left on device")}}));
    EXPECT_EQ(store_bytes(), before);
    EXPECT_EQ(secrets.secrets, secrets_before);  // the remembered password is not replaced
}

TEST_F(LoginWindowTest, ChangePasswordNeedsAKnownUserName) {
    run_login([this](QDialog* d) {
        click(d, "change_password_button");
        type(d, "username_entry", QStringLiteral("  "));
        click(d, "change_password_button");
        // The field now holds two blanks and "Admin". Trimming leaves "Admin", which is not the
        // account "admin", because names are compared with their letter case.
        type(d, "username_entry", QStringLiteral("Admin"));
        click(d, "change_password_button");
        EXPECT_EQ(boxes(), (Boxes{{QStringLiteral("提示"), QStringLiteral("请先输入用户名")},
                                  {QStringLiteral("提示"), QStringLiteral("请先输入用户名")},
                                  {QStringLiteral("错误"), QStringLiteral("用户不存在")}}));
        d->close();
    });
    EXPECT_EQ(dialogs_->of_kind(Kind::Exec).size(), 1u);  // the login window only
}

TEST_F(LoginWindowTest, ChangePasswordFromTheLoginWindow) {
    // Both halves of the remembered login are prepared by hand, so the login window opens with the
    // name filled in and the box ticked.
    secrets.secrets[remembered_password_key(QStringLiteral("admin"))] = QStringLiteral("Passw0rd");
    write_file(kRemember, "{\"username\": \"admin\", \"password_in_store\": true}");
    on_password_dialog([this](PasswordChangeDialog* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改密码"));
        EXPECT_EQ(d->size(), QSize(336, 520));
        EXPECT_EQ(child<QLabel>(d, "dialog_header_label")->text(), QStringLiteral("🔐 修改密码"));
        PasswordChangePanel* panel = d->panel();
        EXPECT_EQ(d->focusWidget(), panel->current_password_field());
        EXPECT_EQ(child<QPushButton>(panel, "submit_button")->text(), QStringLiteral("确认修改"));
        EXPECT_EQ(panel->current_password_field()->accessibleName(), QStringLiteral("当前密码"));
        EXPECT_EQ(child<QLineEdit>(panel, "new_password_entry")->accessibleName(), QStringLiteral("新密码"));
        EXPECT_EQ(child<QLineEdit>(panel, "confirm_password_entry")->accessibleName(),
                  QStringLiteral("确认新密码"));

        type(d, "new_password_entry", QStringLiteral("NewPass1"));
        type(d, "confirm_password_entry", QStringLiteral("NewPass1"));
        // The button depends on the new password and its repetition only; an empty current
        // password is reported after the click. If this ASSERT fails it leaves just the lambda,
        // and the checks after run_login still run.
        ASSERT_TRUE(child<QPushButton>(panel, "submit_button")->isEnabled());
        click(d, "submit_button");  // no current password
        type(d, "current_password_entry", QStringLiteral("Passw0rd!"));
        click(d, "submit_button");  // wrong current password, also for an administrator
        // A refused change must leave the stored hash as it was. Being an administrator does not
        // replace the current password in this dialog.
        EXPECT_EQ(users.get_user_by_username(QStringLiteral("admin"))->password,
                  hash_password(QStringLiteral("Passw0rd")));
        // Removes the extra "!" and so leaves the correct password, which lets the third attempt
        // succeed and close the dialog.
        QTest::keyClick(panel->current_password_field(), Qt::Key_Backspace);
        click(d, "submit_button");
        EXPECT_FALSE(d->isVisible());
    });
    run_login([](QDialog* d) {
        click(d, "change_password_button");
        // The login window's password field keeps what it held.
        EXPECT_EQ(child<QLineEdit>(d, "password_entry")->text(), QStringLiteral("Passw0rd"));
        d->close();
    });
    // One box for each of the three clicks on the submit button, in order: empty field, wrong
    // password, success.
    EXPECT_EQ(boxes(), (Boxes{{QStringLiteral("警告"), QStringLiteral("所有字段都不能为空")},
                              {QStringLiteral("错误"), QStringLiteral("原密码错误")},
                              {QStringLiteral("成功"), QStringLiteral("密码修改成功")}}));
    EXPECT_EQ(users.get_user_by_username(QStringLiteral("admin"))->password,
              hash_password(QStringLiteral("NewPass1")));
    // "记住密码" was ticked: the next start fills in the new password.
    EXPECT_EQ(secrets.secrets[remembered_password_key(QStringLiteral("admin"))], QStringLiteral("NewPass1"));
    LoginWindow next(&users, &secrets);
    EXPECT_EQ(child<QLineEdit>(&next, "password_entry")->text(), QStringLiteral("NewPass1"));
}

TEST_F(LoginWindowTest, SubmitJudgesUntrimmedTextTheCommandTrimmedText) {
    const QByteArray before = store_bytes();
    on_password_dialog([this](PasswordChangeDialog* d) {
        PasswordChangePanel* panel = d->panel();
        type(d, "current_password_entry", QStringLiteral("Passw0rd"));
        // Six blanks are long enough and match each other, but contain no character class, so the
        // button stays disabled.
        type(d, "new_password_entry", QStringLiteral("      "));
        type(d, "confirm_password_entry", QStringLiteral("      "));
        EXPECT_FALSE(child<QPushButton>(panel, "submit_button")->isEnabled());
        child<QLineEdit>(panel, "new_password_entry")->clear();
        child<QLineEdit>(panel, "confirm_password_entry")->clear();
        // Six characters with the trailing blank against five without it: the comparison uses the
        // text as typed and reports a mismatch.
        type(d, "new_password_entry", QStringLiteral("Abc12 "));
        type(d, "confirm_password_entry", QStringLiteral("Abc12"));
        EXPECT_FALSE(child<QPushButton>(panel, "submit_button")->isEnabled());
        EXPECT_EQ(child<QLabel>(d, "match_label")->text(), QStringLiteral("✗ 密码不匹配"));
        // Adds the missing blank to the repetition. Both fields now hold "Abc12 ", six characters
        // of three classes, so the button becomes available.
        type(d, "confirm_password_entry", QStringLiteral(" "));
        EXPECT_EQ(child<QLabel>(d, "match_label")->text(), QStringLiteral("✓ 密码匹配"));
        ASSERT_TRUE(child<QPushButton>(panel, "submit_button")->isEnabled());
        click(d, "submit_button");
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    run_login([](QDialog* d) {
        type(d, "username_entry", QStringLiteral("admin"));
        click(d, "change_password_button");
        d->close();
    });
    // On submission the blank is trimmed away and "Abc12" has five characters, so the complexity
    // check refuses what the button allowed. The dialog stays open and the store is not written.
    EXPECT_EQ(boxes(), (Boxes{{QStringLiteral("密码复杂度不足"), QStringLiteral("密码长度至少为6位")}}));
    EXPECT_EQ(store_bytes(), before);
}

TEST_F(LoginWindowTest, PanelMeterSuggestionsAndHover) {
    // The dialog is built directly and its event loop never runs; keys and hover events are sent
    // to the widgets themselves.
    PasswordChangeDialog dialog(PasswordChangeDialog::login_options());
    auto* fresh = child<QLineEdit>(&dialog, "new_password_entry");
    QPushButton* submit = child<QPushButton>(&dialog, "submit_button");
    QPushButton* cancel = child<QPushButton>(&dialog, "panel_cancel_button");
    auto* level = child<QLabel>(&dialog, "strength_label");
    auto* bar = child<QFrame>(&dialog, "strength_bar");
    auto line = [&](const char* key) { return child<QLabel>(&dialog, key); };
    // Colours are read from dynamic properties, not from style sheets, so the widgets have to keep
    // these properties up to date whenever their look changes.
    auto colour = [](QWidget* w) { return w->property("colour").toString(); };
    auto button_background = [](QWidget* w) { return w->property("background").toString(); };

    // Opening: empty field.
    EXPECT_EQ(level->text(), QStringLiteral("请输入密码"));
    EXPECT_EQ(bar->width(), 0);
    EXPECT_EQ(line("length_suggestion")->text(), QStringLiteral("• 增加密码长度到 8 位或更多"));
    EXPECT_EQ(colour(line("length_suggestion")), QStringLiteral("#bdc3c7"));
    EXPECT_EQ(colour(line("upper_suggestion")), QStringLiteral("#e74c3c"));
    EXPECT_EQ(colour(line("type_suggestion")), QStringLiteral("#bdc3c7"));
    EXPECT_EQ(child<QLabel>(&dialog, "match_label")->text(), QString());
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(submit->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(cancel->cursor().shape(), Qt::PointingHandCursor);

    // With text in the field, the length line turns from neutral to unmet, although three
    // characters are still too few for a strength level.
    QTest::keyClicks(fresh, QStringLiteral("abc"));
    EXPECT_EQ(level->text(), QStringLiteral("请输入密码"));
    EXPECT_EQ(bar->width(), 0);
    for (const char* red :
         {"length_suggestion", "upper_suggestion", "digit_suggestion", "special_suggestion"}) {
        EXPECT_EQ(colour(line(red)), QStringLiteral("#e74c3c")) << red;
        EXPECT_TRUE(line(red)->text().startsWith(QStringLiteral("• "))) << red;
    }
    EXPECT_EQ(line("lower_suggestion")->text(), QStringLiteral("✓ 添加小写字母"));
    EXPECT_EQ(colour(line("lower_suggestion")), QStringLiteral("#27ae60"));
    EXPECT_EQ(line("type_suggestion")->text(), QStringLiteral("✓ 确保至少包含 2 种字符类型"));

    fresh->clear();
    QTest::keyClicks(fresh, QStringLiteral("Abc123"));
    EXPECT_EQ(level->text(), QStringLiteral("强"));
    EXPECT_EQ(colour(level), QStringLiteral("#3498db"));
    EXPECT_EQ(bar->width(), 75);
    EXPECT_EQ(bar->height(), 8);
    EXPECT_EQ(colour(bar), QStringLiteral("#3498db"));
    // Makes "Abc123x!": eight characters with all four classes, which lifts the level from 3 to 4
    // and the bar from 75 to 100.
    QTest::keyClicks(fresh, QStringLiteral("x!"));
    EXPECT_EQ(level->text(), QStringLiteral("很强"));
    EXPECT_EQ(bar->width(), 100);
    // A met line that becomes unmet again turns back to a red "• ".
    EXPECT_EQ(line("upper_suggestion")->text(), QStringLiteral("✓ 添加大写字母 (A-Z)"));
    // Deletes the "A" at the front and leaves "bc123x!", so the uppercase line has nothing left
    // that meets it.
    fresh->setCursorPosition(0);
    QTest::keyClick(fresh, Qt::Key_Delete);
    EXPECT_EQ(line("upper_suggestion")->text(), QStringLiteral("• 添加大写字母 (A-Z)"));
    EXPECT_EQ(colour(line("upper_suggestion")), QStringLiteral("#e74c3c"));

    // Hover: a disabled submit button keeps its grey; "取消" always changes.
    auto enter = [](QWidget* w) {
        // Enter and leave events are sent by hand, so the result does not depend on where the real
        // mouse pointer is.
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &e);
    };
    auto leave = [](QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    };
    enter(submit);
    EXPECT_EQ(button_background(submit), QStringLiteral("#95a5a6"));
    enter(cancel);
    EXPECT_EQ(button_background(cancel), QStringLiteral("#7f8c8d"));
    leave(cancel);
    EXPECT_EQ(button_background(cancel), QStringLiteral("#95a5a6"));
    // Repeats "bc123x!", which has seven characters of three classes. Matching fields enable the
    // button, and its colour and cursor must change at once, without a hover.
    QTest::keyClicks(child<QLineEdit>(&dialog, "confirm_password_entry"), fresh->text());
    ASSERT_TRUE(submit->isEnabled());
    EXPECT_EQ(button_background(submit), QStringLiteral("#27ae60"));
    EXPECT_EQ(submit->cursor().shape(), Qt::PointingHandCursor);
    enter(submit);
    EXPECT_EQ(button_background(submit), QStringLiteral("#219a52"));
    leave(submit);
    EXPECT_EQ(button_background(submit), QStringLiteral("#27ae60"));
}

TEST_F(LoginWindowTest, UserTabDialogVariants) {
    PasswordChangeDialog admin(
        PasswordChangeDialog::admin_options({QStringLiteral("admin"), QStringLiteral("张三")}));
    EXPECT_EQ(admin.windowTitle(), QStringLiteral("🔑 修改密码（管理员）"));
    EXPECT_EQ(admin.size(), QSize(360, 520));
    // An administrator picks an account instead of proving the old password, so this variant has
    // the selector and no current-password field. The user variant below is the reverse.
    EXPECT_EQ(admin.panel()->current_password_field(), nullptr);
    EXPECT_EQ(child<QPushButton>(admin.panel(), "submit_button")->text(), QStringLiteral("保存修改"));
    // Ends the test if the selector is missing, since the following checks use the pointer.
    ASSERT_NE(admin.account_selector(), nullptr);
    EXPECT_FALSE(admin.account_selector()->isEditable());
    EXPECT_EQ(admin.account_selector()->count(), 2);
    EXPECT_EQ(admin.account_selector()->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(admin.account_selector()->accessibleName(), QStringLiteral("选择用户"));

    PasswordChangeDialog user(PasswordChangeDialog::user_options());
    EXPECT_EQ(user.windowTitle(), QStringLiteral("🔑 修改密码"));
    EXPECT_EQ(user.size(), QSize(360, 450));
    EXPECT_NE(user.panel()->current_password_field(), nullptr);
    EXPECT_EQ(user.account_selector(), nullptr);
}
