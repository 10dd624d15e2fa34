#include <gtest/gtest.h>

#include <QFileInfo>

#include "common/shared_file_lock.h"
#include "support/core/app_dir_fixture.h"
#include "users/user_directory.h"

using namespace heheng;

// Two copies of the program on one folder change accounts: each change is a
// read, change and write of .users.json under its lock, so both land; while
// another copy holds the lock, a change waits and is refused when the wait
// ends, with the store as it was.

class SharedUsersTest : public AppDirTest {
protected:
    void TearDown() override {
        set_lock_times(LockTimes());
        AppDirTest::TearDown();
    }
};

TEST_F(SharedUsersTest, BothCopiesAccountChangesLandAndAHeldLockRefusesWithTheStoreAsItWas) {
    UserDirectory a;
    UserDirectory b;
    ASSERT_TRUE(a.ensure_default_admin());
    EXPECT_FALSE(b.ensure_default_admin());  // one account "admin" for both
    ASSERT_TRUE(a.add_user(Role::Admin, QStringLiteral("li"), QStringLiteral("Passw0rd")).success);
    ASSERT_TRUE(b.add_user(Role::Admin, QStringLiteral("wang"), QStringLiteral("Passw0rd")).success);
    const std::optional<UserRecord> li = b.get_user_by_username(QStringLiteral("li"));
    ASSERT_TRUE(li);
    ASSERT_TRUE(b.change_password(Role::Admin, li->id, QString(), QStringLiteral("Neu1pass")).success);
    ASSERT_TRUE(a.verify_user(QStringLiteral("li"), QStringLiteral("Neu1pass")));
    QStringList names;
    for (const UserSummary& user : a.get_all_users(Role::Admin)) names << user.username;
    EXPECT_EQ(names, (QStringList{QStringLiteral("admin"), QStringLiteral("li"), QStringLiteral("wang")}));

    set_lock_times({10, 100, 30000});
    SharedFileLock held(a.file());
    QString error;
    ASSERT_TRUE(held.acquire(&error));
    const QByteArray before = read_file(QStringLiteral(".users.json"));
    const UserOpResult refused = b.add_user(Role::Admin, QStringLiteral("zhao"), QStringLiteral("Passw0rd"));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.message, QStringLiteral("保存用户数据失败: 其他用户正在保存，等待超时，请稍后重试"));
    // A login still answers; only its time is not written.
    EXPECT_TRUE(b.verify_user(QStringLiteral("wang"), QStringLiteral("Passw0rd")));
    EXPECT_EQ(console.last(), QStringLiteral("保存用户数据失败: 其他用户正在保存，等待超时，请稍后重试"));
    EXPECT_EQ(read_file(QStringLiteral(".users.json")), before);
}
