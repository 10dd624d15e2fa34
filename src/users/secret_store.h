#pragma once

#include <QString>
#include <optional>

namespace heheng {

// The operating system's per-user secret store, reduced to what the
// remembered login needs. Every failure (no store on this machine, a locked
// store, a timeout) answers nullopt / false: "no store available".
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> read_password(const QString& key) = 0;
    virtual bool write_password(const QString& key, const QString& password) = 0;
    // True when the key is gone afterwards (also when it was never there).
    virtual bool remove_password(const QString& key) = 0;
};

}  // namespace heheng
