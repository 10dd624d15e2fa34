/*
 * Drives the user tab inside the main window and checks it against the accounts in .users.json.
 * The fixture fills that store through its own directory object while the window works through
 * another, so a test can tell what reached the file from what the window merely shows. A scripted
 * dialog needs its handler or answer queued on dialogs_ before the command that opens it; the
 * boxes shown are read from the same object afterwards. Some tests rewrite the file or swap the
 * store writer while the window is open.
 */
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/json_text.h"
#include "support/main_window_fixture.h"
#include "users/ui/password_change_panel.h"
#include "users/user_directory.h"

using namespace heheng;

using Kind = ScriptedDialogs::Kind;

namespace {

// The tests address accounts by position, so they depend on the order in which SetUp adds them:
// admin is row 0 and bob is row 1, both in the table and in the password dialog's selector.
class UserTabTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(
            users.add_user(Role::Admin, QStringLiteral("admin"), QStringLiteral("Admin123"), Role::Admin)
                .success);
        // With no role argument the new account is an ordinary user, unlike admin above, which
        // passes the role explicitly.
        ASSERT_TRUE(users.add_user(Role::Admin, QStringLiteral("bob"), QStringLiteral("bobpass1")).success);
        // Only admin's password is verified here. Bob has no login yet, which is why his
        // last-login column reads 从未登录 in the first test.
        ASSERT_TRUE(users.verify_user(QStringLiteral("admin"), QStringLiteral("Admin123")).has_value());
    }
    // The accounts of the window's user tab.
    UserDirectory& window_users() { return *find<UserDirectory>(QStringLiteral("user_directory")); }
    // The search starts at user_page, so buttons elsewhere in the window stay out. The result is
    // compared as a list, which makes the order of the buttons count as well as their texts.
    QStringList buttons() {
        QStringList out;
        for (auto* b : find<QWidget>(QStringLiteral("user_page"))->findChildren<QPushButton*>())
            out << b->text();
        return out;
    }
    // Runs the add-user dialog with the given inputs and presses 保存.
    void add_user_via_dialog(const QString& name, const QString& pw, const QString& pw2,
                             bool admin_role = false) {
        // Queued before the call below, because that call returns only after the dialog has been
        // dealt with. The handler passes on the dialog's own result code instead of choosing one,
        // so the outcome stays that of the save button.
        dialogs_->handlers.push_back([=](QDialog* d) {
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("new_username_entry")), name);
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("new_password_entry")), pw);
            QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("confirm_password_entry")), pw2);
            if (admin_role) d->findChild<QRadioButton*>(QStringLiteral("role_admin_radio"))->click();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("save_user_button")), Qt::LeftButton);
            return d->result();
        });
        user_tab().show_add_user_dialog();
    }
    void select_user_row(int row) { find<QTableView>(QStringLiteral("user_tree"))->selectRow(row); }
    // The administrator's password dialog: sets a new password for the
    // account at `account` in the selector and presses 保存修改.
    void set_password_via_dialog(int account, const QString& fresh) {
        // No old password is typed, since an administrator sets another account's password without
        // it. Both new-password fields get the same text, so the mismatch check cannot interfere.
        dialogs_->handlers.push_back([=](QDialog* d) {
            auto* panel = d->findChild<PasswordChangePanel*>();
            d->findChild<QComboBox*>()->setCurrentIndex(account);
            QTest::keyClicks(panel->findChild<QLineEdit*>(QStringLiteral("new_password_entry")), fresh);
            QTest::keyClicks(panel->findChild<QLineEdit*>(QStringLiteral("confirm_password_entry")), fresh);
            QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("submit_button")),
                              Qt::LeftButton);
            return d->result();
        });
        user_tab().show_change_password_dialog();
    }
    // Errors and successes shown, without the questions.
    std::vector<std::pair<Kind, QString>> boxes() const {
        // Keeps the order in which the boxes appeared. Comparing the whole list therefore also
        // proves that no extra box, such as a success after an error, was shown.
        std::vector<std::pair<Kind, QString>> out;
        for (const auto& s : dialogs_->shown)
            if (s.kind == Kind::Information || s.kind == Kind::Error || s.kind == Kind::Warning)
                out.emplace_back(s.kind, s.text);
        return out;
    }

    // The store as another part of the program sees it.
    UserDirectory users;
};

}  // namespace

// Opens two sessions in turn over the same store: the administrator sees both accounts and four
// buttons, while bob sees his own row and two buttons.
TEST_F(UserTabTest, AdministratorAndOrdinaryUserSeeTheirOwnTab) {
    open_window(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 0),
              (QStringList{QStringLiteral("admin"), QStringLiteral("bob")}));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 1),
              (QStringList{QStringLiteral("管理员"), QStringLiteral("普通用户")}));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 3).at(1),
              QStringLiteral("从未登录"));
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("➕ 添加用户"), QStringLiteral("🗑️ 删除用户"),
                                      QStringLiteral("🔄 刷新列表"), QStringLiteral("🔑 修改密码")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("user_note"))->text(),
              QStringLiteral("说明：您是管理员，拥有完整的管理权限（增删改查、系统配置等）"));

    // The administrator's window has to go before the next one opens, so that the lookups by
    // object name below reach bob's widgets.
    app_.reset();
    open_window(QStringLiteral("bob"), QStringLiteral("user"));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 0),
              QStringList{QStringLiteral("bob")});
    EXPECT_EQ(buttons(), (QStringList{QStringLiteral("🔄 刷新列表"), QStringLiteral("🔑 修改密码")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("user_note"))->text(),
              QStringLiteral("说明：您是普通用户，只能查看信息和修改自己的密码"));
    // The commands check the permission again.
    user_tab().show_add_user_dialog();
    // Bob has no add button, so the command is called directly. No handler is queued either: the
    // refusal must come as a message box in place of the add dialog.
    EXPECT_EQ(dialogs_->last().title, QStringLiteral("权限不足"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("此操作仅限管理员"));
}

// Three refused attempts come before one that succeeds. The refused ones must not store carol, or
// the last attempt would fail on a name already in use.
TEST_F(UserTabTest, AddingChecksInputsAndKeepsTheDialogOpenOnRefusal) {
    open_window();
    // abcdef has only lower-case letters, one character type where two are needed. The later
    // attempts use abc123, with letters and digits, to get past this rule and reach the next
    // check.
    add_user_via_dialog(QStringLiteral("carol"), QStringLiteral("abcdef"), QStringLiteral("abcdef"));
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("密码需至少包含两种字符类型（当前仅包含：小写字母）"));
    add_user_via_dialog(QStringLiteral("bob"), QStringLiteral("abc123"), QStringLiteral("abc123"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户名已存在"));
    add_user_via_dialog(QStringLiteral("carol"), QStringLiteral("abc123"), QStringLiteral("abc124"));
    // Differing entries give a warning, whereas the weak password above gives an error.
    EXPECT_EQ(dialogs_->last().kind, Kind::Warning);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("两次输入的密码不一致"));
    // Spaces around the inputs are dropped before they are compared or stored: the padded password
    // matches the plain confirmation, and the list shows carol without spaces.
    add_user_via_dialog(QStringLiteral("  carol  "), QStringLiteral(" abc123 "), QStringLiteral("abc123"),
                        true);
    EXPECT_EQ(dialogs_->last().kind, Kind::Information);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户添加成功"));
    // A new account goes to the end of the list, so the last row is carol, and its role column
    // shows that the radio button took effect.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 0).last(), QStringLiteral("carol"));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 1).last(),
              QStringLiteral("管理员"));
}

TEST_F(UserTabTest, DeletingChecksSelectionSelfAndConfirmation) {
    // Without arguments the window opens as admin, which makes row 0 the session's own account.
    open_window();
    // Nothing is selected yet, so the command stops before its question and needs no queued
    // answer.
    user_tab().delete_selected_user();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("请选择要删除的用户"));

    select_user_row(0);
    dialogs_->answers.push_back(true);
    user_tab().delete_selected_user();
    // The question comes first even for the user's own account. It is the second-last box, and the
    // refusal that follows the yes is the last.
    EXPECT_EQ(dialogs_->shown[dialogs_->shown.size() - 2].text,
              QStringLiteral("确定要删除用户 [admin] 吗？"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("不能删除自己"));

    select_user_row(1);
    // Answering no must leave both rows in place.
    dialogs_->answers.push_back(false);
    user_tab().delete_selected_user();
    EXPECT_EQ(find<QTableView>(QStringLiteral("user_tree"))->model()->rowCount(), 2);

    // Selecting the row again keeps this step independent of whether the declined attempt left the
    // selection alone.
    select_user_row(1);
    dialogs_->answers.push_back(true);
    user_tab().delete_selected_user();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户删除成功"));
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 0),
              QStringList{QStringLiteral("admin")});
}

TEST_F(UserTabTest, PasswordChangeForOwnAccountAndByAdministrator) {
    // Serves both kinds of session. With account at -1 the selector is never looked up, so the
    // helper also works on a dialog that has none.
    auto run_dialog = [this](const QString& current, const QString& fresh, int account = -1) {
        dialogs_->handlers.push_back([=](QDialog* d) {
            auto* panel = d->findChild<PasswordChangePanel*>();
            if (account >= 0) d->findChild<QComboBox*>()->setCurrentIndex(account);
            // The panel returns null here when it asks for no old password, as when the
            // administrator changes bob's, and current is then ignored.
            if (panel->current_password_field()) QTest::keyClicks(panel->current_password_field(), current);
            QTest::keyClicks(panel->findChild<QLineEdit*>(QStringLiteral("new_password_entry")), fresh);
            QTest::keyClicks(panel->findChild<QLineEdit*>(QStringLiteral("confirm_password_entry")), fresh);
            QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("submit_button")),
                              Qt::LeftButton);
            return d->result();
        });
        user_tab().show_change_password_dialog();
    };
    open_window(QStringLiteral("bob"), QStringLiteral("user"));
    // The wrong old password must change nothing: the next call still succeeds with bobpass1 as
    // the old one.
    run_dialog(QStringLiteral("wrong1"), QStringLiteral("newpass1"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("原密码错误"));
    run_dialog(QStringLiteral("bobpass1"), QStringLiteral("newpass1"));
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("密码修改成功"));
    // Verified through the fixture's own directory, so the new password must have reached the
    // store and not just the window's copy.
    EXPECT_TRUE(users.verify_user(QStringLiteral("bob"), QStringLiteral("newpass1")).has_value());

    app_.reset();
    open_window();
    // Index 1 is bob. The success text names the account because it is not the session's own.
    run_dialog(QString(), QStringLiteral("Other123"), 1);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户 [bob] 的密码修改成功"));
    EXPECT_TRUE(users.verify_user(QStringLiteral("bob"), QStringLiteral("Other123")).has_value());
}

TEST_F(UserTabTest, DeletingARowWhoseAccountIsGoneRemovesNothing) {
    open_window();
    // bob disappears from the store after the list was filled; an account
    // with an empty id must not be taken for him.
    ordered_json store = *json_parse(read_file(QStringLiteral(".users.json")), nullptr);
    // Entry 1 is bob. Renamed and with an empty id, it matches the selected row neither by name
    // nor by its old id, yet the file still holds two accounts.
    store["users"][1]["username"] = "carol";
    store["users"][1]["id"] = "";
    write_file(QStringLiteral(".users.json"), json_dump_indented(store));
    select_user_row(1);
    // The yes makes sure that the deletion itself is tried, so the error comes from looking up the
    // account and not from a cancelled question.
    dialogs_->answers.push_back(true);
    user_tab().delete_selected_user();
    EXPECT_EQ(dialogs_->last().kind, Kind::Error);
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户不存在"));
    // Two accounts left means that the one with the empty id was not removed in bob's place.
    EXPECT_EQ(json_parse(read_file(QStringLiteral(".users.json")), nullptr)->at("users").size(), 2u);
}

TEST_F(UserTabTest, FailedStoreWritesShowTheErrorAndNoSuccess) {
    open_window();
    const QByteArray before = read_file(QStringLiteral(".users.json"));
    // Only the window's directory gets the failing writer. Its error text reappears after the
    // prefix in the message expected below.
    window_users().set_store_writer([](const QString&, const QByteArray&, QString* error) {
        *error = QStringLiteral("No space left on device");
        return false;
    });
    const QString failed = QStringLiteral("保存用户数据失败: No space left on device");
    add_user_via_dialog(QStringLiteral("carol"), QStringLiteral("abc123"), QStringLiteral("abc123"));
    select_user_row(1);
    dialogs_->answers.push_back(true);
    user_tab().delete_selected_user();
    // Index 1 is still bob, as neither the add nor the delete before it took effect.
    set_password_via_dialog(1, QStringLiteral("Other123"));
    // Three commands, three errors: a success box from any of them would make the lists differ.
    EXPECT_EQ(boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Error, failed}, {Kind::Error, failed}, {Kind::Error, failed}}));
    // The list still shows the store as it is on disk.
    EXPECT_EQ(column_texts(find<QTableView>(QStringLiteral("user_tree")), 0),
              (QStringList{QStringLiteral("admin"), QStringLiteral("bob")}));
    EXPECT_EQ(read_file(QStringLiteral(".users.json")), before);
}

TEST_F(UserTabTest, AStoreThatTurnedUnreadableRefusesEveryAccountChange) {
    open_window();
    // The JSON breaks off inside the first account, so it cannot be parsed. It is written after
    // the window has filled its list, which is why row 1 can still be selected.
    const QByteArray broken = "{\"users\": [{\"username\": \"admin\"";
    write_file(QStringLiteral(".users.json"), broken);
    // The reason is taken from the fixture's directory, not spelled out, and must be asked for
    // after the broken file is in place.
    const QString refusal =
        QStringLiteral("用户数据文件 .users.json 无法读取，本次操作未执行，该文件保持原样。\n原因: ") +
        users.store_problem().value_or(QString());
    add_user_via_dialog(QStringLiteral("x1"), QStringLiteral("abc123"), QStringLiteral("abc123"));
    select_user_row(1);
    // Neither this command nor the next has an answer or handler queued: both must refuse before
    // they ask or open anything, while the add is refused only on saving.
    user_tab().delete_selected_user();
    user_tab().show_change_password_dialog();
    EXPECT_EQ(boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Error, refusal}, {Kind::Error, refusal}, {Kind::Error, refusal}}));
    EXPECT_TRUE(dialogs_->of_kind(Kind::Question).empty());
    EXPECT_EQ(dialogs_->of_kind(Kind::Exec).size(), 1u);  // the add dialog only
    EXPECT_EQ(read_file(QStringLiteral(".users.json")), broken);
    // The Hidden filter is needed because the names start with a dot. An empty result shows that
    // no side copy of the store was left beside it.
    EXPECT_EQ(QDir(dir_->path()).entryList({QStringLiteral(".users.json.*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(UserTabTest, TheListFollowsTheChangesItShows) {
    open_window();
    auto names = [this] { return column_texts(find<QTableView>(QStringLiteral("user_tree")), 0); };
    // An account added through the window's directory by any command shows at once.
    ASSERT_TRUE(
        window_users().add_user(Role::Admin, QStringLiteral("dave"), QStringLiteral("Passw0rd")).success);
    // No refresh is called in between, so the table must have followed the directory's change by
    // itself.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("admin"), QStringLiteral("bob"), QStringLiteral("dave")}));

    // Another copy of the program renames bob in the file. A password change
    // shows nothing new and leaves the list as it was filled; an add refills it.
    ordered_json store = *json_parse(read_file(QStringLiteral(".users.json")), nullptr);
    store["users"][1]["username"] = "bobby";
    write_file(QStringLiteral(".users.json"), json_dump_indented(store));
    set_password_via_dialog(1, QStringLiteral("Other123"));
    // The message says bobby while the table still says bob: the dialog works from the file as it
    // is now, the table from its last fill.
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户 [bobby] 的密码修改成功"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("admin"), QStringLiteral("bob"), QStringLiteral("dave")}));
    add_user_via_dialog(QStringLiteral("carol"), QStringLiteral("abc123"), QStringLiteral("abc123"));
    // The refill brings in both changes at once, the outside rename and the new account at the
    // end.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("admin"), QStringLiteral("bobby"), QStringLiteral("dave"),
                                    QStringLiteral("carol")}));

    // A delete refills it too.
    select_user_row(2);
    // Row 2 is dave in the refilled list, so admin, bobby and carol remain.
    dialogs_->answers.push_back(true);
    user_tab().delete_selected_user();
    EXPECT_EQ(dialogs_->last().text, QStringLiteral("用户删除成功"));
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("admin"), QStringLiteral("bobby"), QStringLiteral("carol")}));
}
