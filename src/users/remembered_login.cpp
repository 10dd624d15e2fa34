/*
 * Keeps one remembered login split in two: a small file names the user, and the secret store holds
 * the password under a key made from that name and the installation's directory. The file is thus
 * the only pointer to the secret, so saving and clearing read it before they replace or delete it.
 * Loading tries the store's current key, then the older key, then a clear-text password in the
 * file, and gives up unless both a name and a password are found.
 */
#include "users/remembered_login.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/app_directory.h"
#include "common/json_text.h"
#include "common/text_file.h"
#include "users/secret_store.h"

namespace heheng {

namespace {

// What the file says, with unusable members left at these defaults; the member missing a name is
// rejected by the callers, not while reading.
struct RememberFile {
    QString username;
    bool password_in_store = false;
    std::optional<QString> clear_password;  // the older form's "password"
};

std::optional<RememberFile> read_remember_file() {
    const auto bytes = read_file_bytes(get_remember_file_path(), nullptr);
    if (!bytes) return std::nullopt;
    const auto doc = json_parse(*bytes, nullptr);
    if (!doc || !doc->is_object()) return std::nullopt;
    RememberFile file;
    const auto name = doc->find("username");
    if (name != doc->end() && name->is_string()) file.username = json_qstring(*name);
    const auto in_store = doc->find("password_in_store");
    // The type is tested before get<bool>, so a text such as "true" counts as false.
    file.password_in_store = in_store != doc->end() && in_store->is_boolean() && in_store->get<bool>();
    const auto clear = doc->find("password");
    if (clear != doc->end() && clear->is_string()) file.clear_password = json_qstring(*clear);
    return file;
}

const QString kKeyPrefix = QStringLiteral("HeHeng/remember/");

// A short digest of the canonical application directory, so that two
// installations of the same person keep their secrets apart.
QString installation_digest() {
    const QFileInfo dir(get_app_directory());
    QString canonical = dir.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // stands in, so the digest still depends on the directory.
    if (canonical.isEmpty()) canonical = QDir::cleanPath(dir.absoluteFilePath());
#if defined(Q_OS_WIN)
    canonical = canonical.toLower();  // one folder, whatever the letter case
#endif
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The password under the key of earlier versions, which named the user only.
// It is moved to this installation's key once: written there, then removed.
QString take_unkeyed_password(SecretStore& store, const QString& username) {
    const QString old_key = kKeyPrefix + username;
    // The old entry goes only after the new one has been written. If that write fails the old one
    // stays for the next attempt, and the password is returned all the same.
    const QString password = store.read_password(old_key).value_or(QString());
    if (!password.isEmpty() && store.write_password(remembered_password_key(username), password))
        store.remove_password(old_key);
    return password;
}

}  // namespace

QString get_remember_file_path() {
    return app_file_path(QStringLiteral(".remember"));
}

QString remembered_password_key(const QString& username) {
    return kKeyPrefix + installation_digest() + QLatin1Char('/') + username;
}

std::optional<RememberedLogin> load_remembered_user(SecretStore& store) {
    const auto file = read_remember_file();
    if (!file || file->username.isEmpty()) return std::nullopt;
    QString password;
    if (file->password_in_store) {
        password = store.read_password(remembered_password_key(file->username)).value_or(QString());
        if (password.isEmpty()) password = take_unkeyed_password(store, file->username);
    }
    // Last resort, used also when the file claims a stored secret but the store yields none.
    if (password.isEmpty() && file->clear_password) password = *file->clear_password;
    if (password.isEmpty()) return std::nullopt;
    return RememberedLogin{file->username, password};
}

void save_remembered_user(SecretStore& store, const QString& username, const QString& password) {
    // Read before the file is overwritten, since only the old file tells whose secret to remove.
    // For the same user nothing is removed here: the write below replaces the value under the same
    // key.
    const auto previous = read_remember_file();
    if (previous && previous->password_in_store && previous->username != username)
        store.remove_password(remembered_password_key(previous->username));
    ordered_json doc = ordered_json::object();
    doc["username"] = json_string(username);
    // The flag is set only once the store has accepted the password, so the file does not point to
    // a secret that was refused.
    if (!password.isEmpty() && store.write_password(remembered_password_key(username), password))
        doc["password_in_store"] = true;
    (void)write_file_atomic(get_remember_file_path(), json_dump_compact(doc), nullptr, FileAccess::OwnerOnly);
}

void clear_remembered_user(SecretStore& store) {
    const QString path = get_remember_file_path();
    if (!QFile::exists(path)) return;
    const auto previous = read_remember_file();
    // The secret goes first: without the file its key could no longer be worked out.
    if (previous && previous->password_in_store && !previous->username.isEmpty())
        store.remove_password(remembered_password_key(previous->username));
    QFile::remove(path);
}

}  // namespace heheng
