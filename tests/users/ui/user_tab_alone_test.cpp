/*
 * Builds the user tab without a main window, one fresh tab per session, and compares its buttons
 * and row count with a table. The tabs share one directory holding a single account, so any
 * difference comes from the session alone.
 */
#include <QPushButton>
#include <QTableView>

#include "support/ui_fixture.h"
#include "users/ui/user_tab.h"
#include "users/user_directory.h"

using namespace heheng;

// The user tab built alone for a session.
class UserTabAloneTest : public UiTest {};

TEST_F(UserTabAloneTest, TheSessionsRoleDecidesTheButtonsAndTheRows) {
    UserDirectory users;
    users.ensure_default_admin();
    struct Case {
        const char* user;
        const char* role;
        QStringList buttons;
        int rows;
    };
    // The second case gives the name admin the role user: fewer buttons, but its own row stays.
    // The name nobody matches no account, hence 0 rows.
    const Case cases[] = {
        {"admin",
         "admin",
         {QStringLiteral("➕ 添加用户"), QStringLiteral("🗑️ 删除用户"), QStringLiteral("🔄 刷新列表"),
          QStringLiteral("🔑 修改密码")},
         1},
        {"admin", "user", {QStringLiteral("🔄 刷新列表"), QStringLiteral("🔑 修改密码")}, 1},
        {"nobody", "user", {QStringLiteral("🔄 刷新列表"), QStringLiteral("🔑 修改密码")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.role);
        UserTab tab(&users, heheng::Session(QString::fromUtf8(c.user), QString::fromUtf8(c.role)));
        QStringList buttons;
        for (auto* b : tab.findChildren<QPushButton*>()) buttons << b->text();
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(tab.findChild<QTableView*>(QStringLiteral("user_tree"))->model()->rowCount(), c.rows);
    }
}
