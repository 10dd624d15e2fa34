/*
 * Checks the secret store built on the Windows Credential Manager, first by itself and then under
 * the remembered login. What the store writes is read back both through the store and directly
 * through CredReadW, so an error made alike in its write and read paths still shows. The
 * credentials are real ones of the account that runs the tests, which is why teardown removes
 * them.
 */
#include <gtest/gtest.h>

#include "users/test_print.h"

// windows.h first: wincred.h relies on its types.
#include <windows.h>

#include <wincred.h>

#include <QFile>

#include "support/core/app_dir_fixture.h"
#include "users/remembered_login.h"
#include "users/ui/application_secret_store.h"
#include "users/ui/credential_secret_store_win.h"

using namespace heheng;

namespace {

// The credential as Windows holds it, read past the store.
struct RawCredential {
    bool found = false;
    DWORD type = 0;
    DWORD persist = 0;
    QString target;
    QByteArray blob;
};

RawCredential raw_credential(const QString& target) {
    RawCredential raw;
    const std::wstring name = target.toStdWString();
    PCREDENTIALW credential = nullptr;
    // A failed read of whatever cause leaves found false and the other fields at their defaults.
    if (!CredReadW(name.c_str(), CRED_TYPE_GENERIC, 0, &credential)) return raw;
    raw.found = true;
    raw.type = credential->Type;
    raw.persist = credential->Persist;
    raw.target = QString::fromWCharArray(credential->TargetName);
    // The blob is a counted run of bytes without a terminating zero, so its size must be passed
    // along.
    raw.blob = QByteArray(reinterpret_cast<const char*>(credential->CredentialBlob),
                          static_cast<qsizetype>(credential->CredentialBlobSize));
    // Windows allocated the whole record in one block. The name and blob point into it, so they
    // are copied before this call.
    CredFree(credential);
    return raw;
}

class CredentialStoreTest : public AppDirTest {
protected:
    // Credentials outlive the process, so they are removed even after a failed assertion. This
    // comes before the base teardown because the remembered key is computed from the application
    // folder.
    void TearDown() override {
        store.remove_password(kProbe);
        store.remove_password(remembered_password_key(QStringLiteral("张三")));
        AppDirTest::TearDown();
    }
    const QString kProbe = QStringLiteral("HeHeng/test/probe");
    CredentialSecretStore store;
};

}  // namespace

TEST_F(CredentialStoreTest, GenericCredentialNamedAfterTheKeyHoldsUtf8) {
    ASSERT_TRUE(store.write_password(kProbe, QStringLiteral("密码Ab1 x")));
    const RawCredential raw = raw_credential(kProbe);
    ASSERT_TRUE(raw.found);
    EXPECT_EQ(raw.type, static_cast<DWORD>(CRED_TYPE_GENERIC));
    // With this persistence the credential survives a logoff but stays on this computer.
    EXPECT_EQ(raw.persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
    EXPECT_EQ(raw.target, kProbe);
    // The two Chinese characters take three bytes each, so the blob is 6 + 5 = 11 bytes with no
    // trailing zero. The literal is split because the "A" after \x81 would be read as another hex
    // digit.
    EXPECT_EQ(raw.blob, QByteArray("\xe5\xaf\x86\xe7\xa0\x81"
                                   "Ab1 x"));
    EXPECT_EQ(store.read_password(kProbe), QStringLiteral("密码Ab1 x"));

    // A second write replaces the password.
    ASSERT_TRUE(store.write_password(kProbe, QStringLiteral("second")));
    EXPECT_EQ(store.read_password(kProbe), QStringLiteral("second"));

    EXPECT_TRUE(store.remove_password(kProbe));
    EXPECT_FALSE(raw_credential(kProbe).found);
    EXPECT_EQ(store.read_password(kProbe), std::nullopt);
    EXPECT_TRUE(store.remove_password(kProbe)) << "removing a missing key succeeds";
}

TEST_F(CredentialStoreTest, PasswordTooLargeForACredentialIsNotRemembered) {
    // One byte over the limit, as each "a" is one byte in UTF-8. The write must fail as a whole
    // and not store a shortened password.
    const QString huge(CRED_MAX_CREDENTIAL_BLOB_SIZE + 1, QLatin1Char('a'));
    EXPECT_FALSE(store.write_password(kProbe, huge));
    EXPECT_FALSE(raw_credential(kProbe).found);
    // Exactly the limit still fits, so the bound is inclusive.
    const QString largest(CRED_MAX_CREDENTIAL_BLOB_SIZE, QLatin1Char('a'));
    ASSERT_TRUE(store.write_password(kProbe, largest));
    EXPECT_EQ(store.read_password(kProbe), largest);
}

TEST_F(CredentialStoreTest, RememberedLoginThroughTheApplicationStore) {
    SecretStore& app_store = application_secret_store();
    // On Windows the application must use this very store class. Its entries are the same system
    // credentials that the fixture's store sees, so teardown can remove them too.
    ASSERT_NE(dynamic_cast<CredentialSecretStore*>(&app_store), nullptr);
    save_remembered_user(app_store, QStringLiteral("张三"), QStringLiteral("密码Ab1 x"));
    EXPECT_EQ(read_file(QStringLiteral(".remember")),
              QByteArray("{\"username\": \"张三\", \"password_in_store\": true}"));
    EXPECT_EQ(raw_credential(remembered_password_key(QStringLiteral("张三"))).blob, QByteArray("密码Ab1 x"));
    const auto login = load_remembered_user(app_store);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->username, QStringLiteral("张三"));
    EXPECT_EQ(login->password, QStringLiteral("密码Ab1 x"));

    clear_remembered_user(app_store);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral(".remember"))));
    EXPECT_FALSE(raw_credential(remembered_password_key(QStringLiteral("张三"))).found);
}
