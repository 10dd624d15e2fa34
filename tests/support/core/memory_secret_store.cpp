/*
 * Keeps passwords in a map by key; while `available` is false each operation fails and leaves the
 * map untouched, so the entries are back once it is true again.
 */
#include "support/core/memory_secret_store.h"

namespace heheng {

std::optional<QString> MemorySecretStore::read_password(const QString& key) {
    if (!available) return std::nullopt;
    const auto it = secrets.find(key);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
}

bool MemorySecretStore::write_password(const QString& key, const QString& password) {
    if (!available) return false;
    secrets[key] = password;
    return true;
}

bool MemorySecretStore::remove_password(const QString& key) {
    if (!available) return false;
    secrets.erase(key);
    return true;
}

}  // namespace heheng
