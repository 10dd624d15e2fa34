/*
 * Maps each store operation to one Credential Manager call on a generic credential, with keys
 * passed as UTF-16 and passwords as UTF-8 bytes. All three operations must use the same credential
 * type, because type and target name together identify an entry.
 */
#include "users/ui/credential_secret_store_win.h"

// windows.h first: wincred.h relies on its types.
#include <windows.h>

#include <wincred.h>

#include <QByteArray>
#include <string>

#include "users/ui/application_secret_store.h"

namespace heheng {

namespace {

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

}  // namespace

std::optional<QString> CredentialSecretStore::read_password(const QString& key) {
    const std::wstring target = wide(key);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) return std::nullopt;
    // Copied with its explicit size, as the blob carries no terminator, and before CredFree
    // releases the memory it lies in.
    const QByteArray blob(reinterpret_cast<const char*>(credential->CredentialBlob),
                          static_cast<qsizetype>(credential->CredentialBlobSize));
    CredFree(credential);
    return QString::fromUtf8(blob);
}

bool CredentialSecretStore::write_password(const QString& key, const QString& password) {
    // The structure holds plain pointers into target and blob, so both must stay alive and
    // unchanged until CredWriteW returns.
    std::wstring target = wide(key);
    QByteArray blob = password.toUtf8();
    // The limit counts UTF-8 bytes, not characters; a Chinese character usually takes three.
    if (blob.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) return false;
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    // Kept on this computer for this Windows user; not carried to other machines.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    return CredWriteW(&credential, 0) != FALSE;
}

bool CredentialSecretStore::remove_password(const QString& key) {
    const std::wstring target = wide(key);
    if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return true;
    // An entry that was already absent counts as removed.
    return GetLastError() == ERROR_NOT_FOUND;
}

SecretStore& application_secret_store() {
    static CredentialSecretStore store;
    return store;
}

}  // namespace heheng
