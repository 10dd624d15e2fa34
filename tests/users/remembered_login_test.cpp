/*
 * Checks how a remembered login is split between two places: the file .remember holds the user
 * name and a flag, and the secret store holds the password under a key made from the installation
 * folder and the name. Saving, loading and clearing have to keep both halves in step, so the tests
 * compare the exact file bytes and the whole map of secrets after a step. Older forms, a file with
 * the password in clear text and a key without the folder, must still load and are then replaced.
 * Damaged files and an unavailable store lead to no login instead of a failure.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "common/app_directory.h"
#include "support/core/app_dir_fixture.h"
#include "support/core/memory_secret_store.h"
#include "users/remembered_login.h"

using namespace heheng;

namespace {

const QString kRemember = QStringLiteral(".remember");

class RememberTest : public AppDirTest {
protected:
    // googletest builds a new fixture object for each test, so secrets saved in one test are not
    // seen by the next.
    MemorySecretStore store;
};

}  // namespace

TEST_F(RememberTest, PasswordGoesToTheSecretStoreNeverToTheFile) {
    EXPECT_EQ(get_remember_file_path(), path(kRemember));
    save_remembered_user(store, QStringLiteral("张三"), QStringLiteral("密码Ab1"));
    // The bytes are compared exactly: the name is written as plain UTF-8, not as escapes, and the
    // flag takes the place of the password.
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"张三\", \"password_in_store\": true}"));
    // Comparing the whole map also shows that no second entry was written under another key.
    EXPECT_EQ(store.secrets, (std::map<QString, QString>{{remembered_password_key(QStringLiteral("张三")),
                                                          QStringLiteral("密码Ab1")}}));
    const auto login = load_remembered_user(store);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->username, QStringLiteral("张三"));
    EXPECT_EQ(login->password, QStringLiteral("密码Ab1"));

    // Another user replaces the first, and the first one's secret goes.
    save_remembered_user(store, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
    EXPECT_EQ(store.secrets, (std::map<QString, QString>{{remembered_password_key(QStringLiteral("bob")),
                                                          QStringLiteral("Passw0rd")}}));

    clear_remembered_user(store);
    EXPECT_FALSE(QFile::exists(path(kRemember)));
    EXPECT_TRUE(store.secrets.empty());
    EXPECT_FALSE(load_remembered_user(store).has_value());
    clear_remembered_user(store);  // nothing there: no failure
}

TEST_F(RememberTest, WithoutAStoreNothingIsRemembered) {
    store.available = false;
    save_remembered_user(store, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
    // The flag is left out when the password could not be stored. The name alone is not a login,
    // so loading gives nothing.
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"bob\"}"));
    EXPECT_FALSE(load_remembered_user(store).has_value());

    // A secret that the store lost (or a locked store) fills nothing either.
    store.available = true;
    // Here the file promises a secret, but the earlier save put none into the store, so the lookup
    // comes back without a password.
    write_file(kRemember, "{\"username\": \"bob\", \"password_in_store\": true}");
    EXPECT_FALSE(load_remembered_user(store).has_value());
}

TEST_F(RememberTest, OlderClearTextFormIsReadAndReplacedAtTheNextSave) {
    write_file(kRemember, "{\"username\": \"admin\", \"password\": \"qzwek908\"}");
    const auto login = load_remembered_user(store);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->username, QStringLiteral("admin"));
    EXPECT_EQ(login->password, QStringLiteral("qzwek908"));

    // Loading alone is not what the test relies on for the change of form; the save rewrites the
    // file with the flag in place of the password.
    save_remembered_user(store, QStringLiteral("admin"), QStringLiteral("qzwek908"));
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"admin\", \"password_in_store\": true}"));
    EXPECT_FALSE(read_file(kRemember).contains("qzwek908"));

    // Also without a store the clear text goes.
    write_file(kRemember, "{\"username\": \"admin\", \"password\": \"qzwek908\"}");
    // Losing the remembered password is accepted here: the file drops the clear text even though
    // the store cannot take it over.
    store.available = false;
    save_remembered_user(store, QStringLiteral("admin"), QStringLiteral("qzwek908"));
    EXPECT_EQ(read_file(kRemember), QByteArray("{\"username\": \"admin\"}"));
}

TEST_F(RememberTest, AnyContentReadsWithoutCrashing) {
    // A secret for "a" exists on purpose. The rows with the flag set to "yes" or 1 therefore fail
    // because only a real true counts, not because the password is missing.
    store.secrets[remembered_password_key(QStringLiteral("a"))] = QStringLiteral("pw");
    // The two NUL bytes need an explicit length, since a C string would end at the first one. The
    // rows with 100,000 nested brackets would exhaust the stack of a parser that recurses once per
    // level.
    const QByteArray contents[] = {
        "",
        "{",
        "[]",
        "null",
        "\"a\"",
        "{\"username\": 5, \"password\": []}",
        "{\"username\": \"a\"}",
        "{\"username\": \"a\", \"password\": \"\"}",
        "{\"username\": \"\", \"password\": \"pw\"}",
        "{\"username\": \"a\", \"password_in_store\": \"yes\"}",
        "{\"username\": \"a\", \"password_in_store\": 1}",
        "{\"username\": [\"a\"], \"password_in_store\": true}",
        "{\"username\": \"\xff\", \"password\": \"pw\"}",
        QByteArray("\x00\x00", 2),
        QByteArray(100000, '[') + QByteArray(100000, ']'),
        "{\"username\": " + QByteArray(100000, '{') + "}",
    };
    for (const QByteArray& content : contents) {
        write_file(kRemember, content);
        EXPECT_FALSE(load_remembered_user(store).has_value()) << content.left(40).toStdString();
    }
    // The counterpart to the refused rows: with the same secret and a flag that is really true the
    // login loads, and an unknown member does no harm.
    write_file(kRemember, "{\"username\": \"a\", \"password_in_store\": true, \"extra\": {}}");
    EXPECT_EQ(load_remembered_user(store)->password, QStringLiteral("pw"));
}

TEST_F(RememberTest, TheSecretIsKeyedByInstallation) {
    // The key names the installation by the first 16 hex digits of the
    // SHA-256 of its canonical folder, however the folder is spelled.
    QString canonical = QFileInfo(dir_->path()).canonicalFilePath();
#ifdef Q_OS_WIN
    canonical = canonical.toLower();  // Windows folder names ignore the letter case
#endif
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    EXPECT_EQ(remembered_password_key(QStringLiteral("张三")),
              QStringLiteral("HeHeng/remember/") + digest + QStringLiteral("/张三"));
    // The added "/./" spells the same folder differently, so the key has to stay the same.
    set_app_directory_override(dir_->path() + QStringLiteral("/./"));
    EXPECT_EQ(remembered_password_key(QStringLiteral("张三")),
              QStringLiteral("HeHeng/remember/") + digest + QStringLiteral("/张三"));

    // Two installations of one person: each keeps its own password, and an
    // unticked login in one leaves the other's alone.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    set_app_directory_override(dir_->path());
    save_remembered_user(store, QStringLiteral("bob"), QStringLiteral("Passw0rd"));
    set_app_directory_override(other.path());
    save_remembered_user(store, QStringLiteral("bob"), QStringLiteral("Other1pw"));
    EXPECT_EQ(load_remembered_user(store)->password, QStringLiteral("Other1pw"));
    // Clears only the entry of the folder that is current now; the same user name in the first
    // folder must keep its secret.
    clear_remembered_user(store);
    EXPECT_FALSE(load_remembered_user(store).has_value());
    // Points back to the fixture's folder before "other" goes out of scope, because QTemporaryDir
    // deletes its folder then.
    set_app_directory_override(dir_->path());
    EXPECT_EQ(load_remembered_user(store)->password, QStringLiteral("Passw0rd"));
    EXPECT_EQ(store.secrets.size(), 1u);
}

TEST_F(RememberTest, ASecretUnderTheOlderKeyIsMovedOnce) {
    const QString old_key = QStringLiteral("HeHeng/remember/bob");
    write_file(kRemember, "{\"username\": \"bob\", \"password_in_store\": true}");
    store.secrets[old_key] = QStringLiteral("Passw0rd");
    EXPECT_EQ(load_remembered_user(store)->password, QStringLiteral("Passw0rd"));
    // After one load the secret sits under the new key only, and the second load below must find
    // it there.
    EXPECT_EQ(store.secrets, (std::map<QString, QString>{{remembered_password_key(QStringLiteral("bob")),
                                                          QStringLiteral("Passw0rd")}}));
    EXPECT_EQ(load_remembered_user(store)->password, QStringLiteral("Passw0rd"));

    // A store that takes no new secret keeps the older one, which still fills in.
    struct ReadOnlyStore : MemorySecretStore {
        // Refusing the write makes the move fail halfway. The older entry may be removed only
        // after the new one is stored, otherwise the password would be lost.
        bool write_password(const QString&, const QString&) override { return false; }
    } read_only;
    read_only.secrets = {{old_key, QStringLiteral("Passw0rd")}};
    EXPECT_EQ(load_remembered_user(read_only)->password, QStringLiteral("Passw0rd"));
    EXPECT_EQ(read_only.secrets, (std::map<QString, QString>{{old_key, QStringLiteral("Passw0rd")}}));
}
