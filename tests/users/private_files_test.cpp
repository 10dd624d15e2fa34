#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "common/installation_settings.h"
#include "support/core/app_dir_fixture.h"
#include "support/core/memory_secret_store.h"
#include "users/remembered_login.h"
#include "users/user_directory.h"

using namespace heheng;

// The user store, the remembered login and the installation settings (which
// holds the initial administrator password) are for their owner's eyes only.
TEST_F(AppDirTest, AccountFilesAreReadableByTheirOwnerOnly) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows files have no owner, group and other permission bits";
#else
    const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    MemorySecretStore secrets;
    UserDirectory users;
    ASSERT_TRUE(users.ensure_default_admin());  // creates .users.json and heheng_settings.json
    save_remembered_user(secrets, QStringLiteral("admin"), QStringLiteral("Passw0rd"));
    for (const char* name : {".users.json", "heheng_settings.json", ".remember"}) {
        ASSERT_TRUE(QFileInfo::exists(path(QString::fromLatin1(name)))) << name;
        EXPECT_EQ(unix_permissions(path(QString::fromLatin1(name))), owner_only) << name;
    }
    // A store that an earlier version left readable to all is closed at
    // its next write.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral(".users.json")),
                                      owner_only | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    users.add_user(Role::Admin, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
    EXPECT_EQ(unix_permissions(path(QStringLiteral(".users.json"))), owner_only);
#endif
}
