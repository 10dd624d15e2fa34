#pragma once

#include <QString>
#include <map>
#include <optional>

#include "users/secret_store.h"

namespace heheng {

// A secret store in memory in place of the operating system's; `available =
// false` makes it behave like a machine without a secret store.
class MemorySecretStore : public SecretStore {
public:
    std::optional<QString> read_password(const QString& key) override;
    bool write_password(const QString& key, const QString& password) override;
    bool remove_password(const QString& key) override;

    bool available = true;
    std::map<QString, QString> secrets;
};

}  // namespace heheng
