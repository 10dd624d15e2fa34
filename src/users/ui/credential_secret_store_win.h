#pragma once

#include "users/secret_store.h"

namespace heheng {

// The remembered password in the Windows Credential Manager: one generic
// credential per key, whose target name is the key itself (the keys carry the
// application's name, "HeHeng/remember/<installation>/<user>"), holding the
// password in UTF-8. Every failure counts as "no store available".
class CredentialSecretStore : public SecretStore {
public:
    std::optional<QString> read_password(const QString& key) override;
    bool write_password(const QString& key, const QString& password) override;
    bool remove_password(const QString& key) override;
};

}  // namespace heheng
