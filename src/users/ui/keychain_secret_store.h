#pragma once

#include "users/secret_store.h"
#include "users/ui/application_secret_store.h"

namespace heheng {

// The operating system's per-user secret store through QtKeychain (Windows
// credential store, macOS keychain, Secret Service on Linux). Each job runs
// synchronously in a local event loop that takes no user input, with a
// timeout; any failure counts as "no store available".
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeout_ms = 3000);
    std::optional<QString> read_password(const QString& key) override;
    bool write_password(const QString& key, const QString& password) override;
    bool remove_password(const QString& key) override;

    // The service name under which the secrets are filed.
    static QString service_name();

private:
    int timeout_ms_;
};

}  // namespace heheng
