/*
 * Checks that a session derives its role from the stored role text, and its permissions from that
 * role. Each row also runs the conversions in both directions, from text to role and from role to
 * text.
 */
#include <gtest/gtest.h>

#include "users/permission.h"
#include "users/session.h"

using namespace heheng;

// The logged-in account's role: the enum and the permissions it grants.
TEST(Session, RoleTextGivesTheRoleAndItsPermissions) {
    struct Case {
        const char* text;
        heheng::Role role;
        bool admin;
        bool may_export;
        bool may_change_own_password;
        const char* written;  // the text the store gets for the role
    };
    // Matching is exact, so "Admin" becomes Role::Other and has no export right. Other is written
    // as an empty text, which means the original wording cannot be recovered from the role.
    const Case cases[] = {
        {"admin", heheng::Role::Admin, true, true, true, "admin"},
        {"user", heheng::Role::User, false, false, true, "user"},
        {"Admin", heheng::Role::Other, false, false, true, ""},
        {"", heheng::Role::Other, false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const heheng::Session session(QStringLiteral("li"), QString::fromUtf8(c.text));
        EXPECT_EQ(session.user_name(), QStringLiteral("li"));
        EXPECT_EQ(session.role(), c.role);
        EXPECT_EQ(session.is_admin(), c.admin);
        EXPECT_EQ(role_from_text(QString::fromUtf8(c.text)), c.role);
        EXPECT_EQ(role_text(c.role), QString::fromUtf8(c.written));
        EXPECT_EQ(session.may(Permission::EXPORT_DATA), c.may_export);
        EXPECT_EQ(session.may(Permission::MODIFY_OWN_PASSWORD), c.may_change_own_password);
    }
}
