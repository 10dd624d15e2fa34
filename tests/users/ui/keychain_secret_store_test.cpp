/*
 * Takes one remembered login through the system's secret store, from save to load to clear. A
 * throwaway probe entry is written and read first, and the test is skipped if it does not come
 * back. The entries are real, so the test removes each one that it wrote.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

#include <QFile>

#include "support/ui_fixture.h"
#include "users/remembered_login.h"
#include "users/ui/keychain_secret_store.h"

using namespace heheng;

// Runs against the machine's real secret store; skipped where none answers
// (the test command starts a Secret Service for it).
class RealSecretStoreTest : public UiTest {};

TEST_F(RealSecretStoreTest, RememberedPasswordRoundTrip) {
    KeychainSecretStore store;
    const QString probe = QStringLiteral("HeHeng/test/probe");
    // A successful write alone is not enough: the value must also read back. The skip leaves the
    // test body at once, before any login is saved.
    if (!store.write_password(probe, QStringLiteral("probe")) ||
        store.read_password(probe) != QStringLiteral("probe")) {
        GTEST_SKIP() << "no secret store answers on this machine";
    }
    EXPECT_TRUE(store.remove_password(probe));
    EXPECT_EQ(store.read_password(probe), std::nullopt);
    EXPECT_TRUE(store.remove_password(probe)) << "removing a missing key succeeds";

    save_remembered_user(store, QStringLiteral("张三"), QStringLiteral("密码Ab1 x"));
    EXPECT_EQ(read_file(QStringLiteral(".remember")),
              QByteArray("{\"username\": \"张三\", \"password_in_store\": true}"));
    EXPECT_EQ(store.read_password(remembered_password_key(QStringLiteral("张三"))),
              QStringLiteral("密码Ab1 x"));
    const auto login = load_remembered_user(store);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->username, QStringLiteral("张三"));
    EXPECT_EQ(login->password, QStringLiteral("密码Ab1 x"));

    // Besides being tested, this call takes the password out of the machine's store again.
    clear_remembered_user(store);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".remember"))));
    EXPECT_EQ(store.read_password(remembered_password_key(QStringLiteral("张三"))), std::nullopt);
}
