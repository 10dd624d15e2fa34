#pragma once

#include <QString>
#include <optional>

namespace heheng {

class SecretStore;

// The remembered login of the login window.
//
// ".remember" in the application directory is one line of UTF-8 JSON:
//   {"username": "admin", "password_in_store": true}
// The password itself lives in the per-user secret store under
// remembered_password_key(username), never in the file. An older file with
// a clear-text "password" member is still read; the next save replaces it.
// Without a working secret store the password is not remembered: the file
// then holds the user name only, which fills nothing.

struct RememberedLogin {
    QString username;
    QString password;
};

QString get_remember_file_path();
// The secret store key "HeHeng/remember/<installation>/<user>": prefixed with
// the application's name, because on Windows the credential name is the key
// alone; <installation> is 16 hex digits of the SHA-256 of the canonical
// application directory. A secret under the older key "HeHeng/remember/<user>"
// is moved to this key when it is first read.
QString remembered_password_key(const QString& username);

// The remembered user name and password when both are non-empty; nullopt on
// any failure (no file, unreadable file, not an object, no secret).
std::optional<RememberedLogin> load_remembered_user(SecretStore& store);
// Writes .remember afresh; failures are ignored without a message.
void save_remembered_user(SecretStore& store, const QString& username, const QString& password);
// Deletes .remember and the secret it points to; failures are ignored.
void clear_remembered_user(SecretStore& store);

}  // namespace heheng
