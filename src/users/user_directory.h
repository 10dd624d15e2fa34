#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "common/json_text.h"
#include "users/role.h"

namespace heheng {

class SharedFileLock;

// One account as read from the store. Members of the wrong JSON type read as
// empty texts; a null or absent "last_login" is nullopt.
struct UserRecord {
    QString id;
    QString username;
    QString password;  // SHA-256 digest, 64 lower-case hex digits
    QString role;      // as the store holds it (role_from_text gives the Role)
    QString created_at;
    std::optional<QString> last_login;
};

// One element of get_all_users: the record without its digest. A missing
// "created_at" or "last_login" is an empty text; a null "last_login" is
// nullopt.
struct UserSummary {
    QString id;
    QString username;
    QString role;
    QString created_at;
    std::optional<QString> last_login;
};

// The answer of add_user, delete_user and change_password; `user` is set
// only when an add succeeds.
struct UserOpResult {
    bool success = false;
    QString message;
    std::optional<UserRecord> user;
};

// The user store .users.json in the application directory and the account
// operations on it. The store is not held in memory: every operation reads
// the whole file afresh and writes the whole document back while it holds
// the file's lock (SharedFileLock), so that another copy of the program
// working in the same folder loses nothing, and members that this code
// doesn't know (in the document, in "settings", in a record) survive
// unchanged.
//
// An unreadable store file reads as the empty store, but it is never
// overwritten: before any write it is copied aside (see
// take_set_aside_files), and only then is the new document written. During
// a session account changes refuse an unreadable store and leave it as it
// is: setting it aside and starting afresh is a matter of start-up.
class UserDirectory : public QObject {
    Q_OBJECT
public:
    explicit UserDirectory(QObject* parent = nullptr);

    // Full path of .users.json, worked out from get_app_directory() at every call.
    QString file() const;
    // Why the store file cannot be read now (it exists but is unreadable);
    // nullopt when it can. Account changes are then refused with
    // store_unreadable_text and the file is left as it is.
    std::optional<QString> store_problem() const;

    // The function that writes the store file (write_file_atomic unless
    // replaced); tests replace it to make writes fail. nullptr: the default.
    using StoreWriter = std::function<bool(const QString& path, const QByteArray& bytes, QString* error)>;
    void set_store_writer(StoreWriter writer);

    UserOpResult add_user(Role operator_role, const QString& username, const QString& password,
                          Role role = Role::User);
    // The login check: on a match sets "last_login" to now, saves and
    // returns the record; otherwise nullopt and the store is not written.
    std::optional<UserRecord> verify_user(const QString& username, const QString& password);
    // `current_user_id`: the operator's own account (nullopt or empty: unknown).
    UserOpResult delete_user(Role operator_role, const QString& user_id,
                             const std::optional<QString>& current_user_id = std::nullopt);
    // Every account for an administrator, in store order; empty for any other role.
    std::vector<UserSummary> get_all_users(Role requester_role) const;
    UserOpResult change_password(Role operator_role, const QString& user_id, const QString& old_password,
                                 const QString& new_password,
                                 const std::optional<QString>& operator_user_id = std::nullopt);
    // The first record with exactly this user name, digest included.
    std::optional<UserRecord> get_user_by_username(const QString& username) const;
    // The last record with exactly this user name (the delete command names
    // accounts this way).
    std::optional<UserRecord> get_last_user_by_username(const QString& username) const;
    // The first record with this id.
    std::optional<UserRecord> get_user_by_id(const QString& user_id) const;

    // The start-up account check: when the store holds no account, appends
    // the account "admin" with the digest of the installation's
    // initial_admin_password and saves. Returns true when it created it and
    // the store was written. An unreadable store is set aside first; when it
    // can be neither read nor set aside, or the write fails, nothing is
    // created and the reason is kept for take_start_problem.
    bool ensure_default_admin();

    // Paths of unreadable store files that were copied aside since the last
    // call (the login window tells the user about them).
    QStringList take_set_aside_files();
    // Why the start-up account check could not make the store usable (the
    // login window's warning), or an empty text; cleared by the call.
    QString take_start_problem();

signals:
    // An account was added or removed, or a login time was written: what a
    // list of the accounts shows has changed in the file.
    void accounts_changed();

private:
    // What reading the file found.
    enum class StoreState {
        Missing,    // no file, or a file with nothing but blanks: the empty store
        Readable,   // an object with a "users" array
        Unreadable  // exists but cannot be read or parsed, or has the wrong shape
    };
    struct StoreRead {
        ordered_json document;  // the empty store unless Readable
        StoreState state = StoreState::Missing;
        QString error;  // why it is unreadable
    };

    // The only two places that touch the file.
    StoreRead read_store() const;
    // Writes the document (two-space layout, no final line break), after
    // setting an unreadable file aside. On failure prints "保存用户数据失败:
    // <error>", sets *error to the reason and answers false.
    bool save_users(const ordered_json& data, QString* error = nullptr);

    // The store for an account change, read once `lock` is had (it is held
    // until the change is written): nullopt with the refusal in *refusal
    // when the lock is not had or the file cannot be read.
    std::optional<ordered_json> store_for_change(SharedFileLock* lock, QString* refusal) const;
    // Saves a changed store; nullopt on success, else the failure to answer.
    std::optional<UserOpResult> save_failure(const ordered_json& store);

    StoreWriter store_writer_;
    QStringList set_aside_files_;
    QString start_problem_;
    // Whether the last save_users stopped because an unreadable store could
    // not be copied aside.
    bool set_aside_failed_ = false;
};

// The digest that the store holds for a password: SHA-256 of its UTF-8
// bytes, 64 lower-case hex digits.
QString hash_password(const QString& password);
// 8 characters from A-Z0-9, uniform, not equal to an id in the store document.
QString generate_user_id(const ordered_json& store);

// The text of the warning box that tells where the accounts of an unreadable
// store were kept.
QString set_aside_notice_text(const QString& set_aside_path);
// The refusal of an account change while the store cannot be read.
QString store_unreadable_text(const QString& error);

}  // namespace heheng
