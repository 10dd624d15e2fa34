#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/json_text.h"

namespace heheng {

// One account as read from the store. Members of the wrong JSON type read as
// empty texts; a null or absent "last_login" is nullopt.
struct UserRecord {
    QString id;
    QString username;
    QString password;  // SHA-256 digest, 64 lower-case hex digits
    QString role;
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

// What reading .users.json found.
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

// The user store .users.json in the application directory. Every operation
// reads the whole file afresh and writes the whole document back, so members
// that this code doesn't know (in the document, in "settings", in a record)
// survive unchanged.
//
// An unreadable store file reads as the empty store, but it is never
// overwritten: before any write, save_users copies it aside (see
// take_set_aside_files) and only then writes the new document.
class UserManager {
public:
    // Full path of .users.json, worked out from get_app_directory() at every call.
    static QString get_user_file_path();
    static ordered_json load_users();
    static StoreRead read_store();
    // The empty store: {"users": [], "settings": {}}.
    static ordered_json empty_store();
    // Writes the document (two-space layout, no final line break). On failure
    // prints "保存用户数据失败: <error>", sets *error to the reason and answers
    // false.
    static bool save_users(const ordered_json& data, QString* error = nullptr);
    // The function that writes the store file (write_file_atomic unless
    // replaced); tests replace it to make writes fail. nullptr: the default.
    using StoreWriter = std::function<bool(const QString& path, const QByteArray& bytes, QString* error)>;
    static void set_store_writer(StoreWriter writer);
    // Why the store file cannot be read now (it exists but is unreadable);
    // nullopt when it can. Account changes are then refused with
    // store_unreadable_text and the file is left as it is.
    static std::optional<QString> store_problem();

    static QString hash_password(const QString& password);
    static std::pair<bool, QString> validate_password_complexity(const QString& password);
    // 8 characters from A-Z0-9, uniform, not equal to an id in the store.
    static QString generate_user_id(const ordered_json& store);

    static UserOpResult add_user(const QString& operator_role, const QString& username,
                                 const QString& password, const QString& role = QStringLiteral("user"));
    // The login check: on a match sets "last_login" to now, saves and
    // returns the record; otherwise nullopt and the store is not written.
    static std::optional<UserRecord> verify_user(const QString& username, const QString& password);
    // `current_user_id`: the operator's own account (nullopt or empty: unknown).
    static UserOpResult delete_user(const QString& operator_role, const QString& user_id,
                                    const std::optional<QString>& current_user_id = std::nullopt);
    // Every account for the role "admin", in store order; empty for any other role.
    static std::vector<UserSummary> get_all_users(const QString& requester_role);
    static UserOpResult change_password(const QString& operator_role, const QString& user_id,
                                        const QString& old_password, const QString& new_password,
                                        const std::optional<QString>& operator_user_id = std::nullopt);
    // The first record with exactly this user name, digest included.
    static std::optional<UserRecord> get_user_by_username(const QString& username);
    // The last record with exactly this user name (the delete command names
    // accounts this way).
    static std::optional<UserRecord> get_last_user_by_username(const QString& username);
    // The first record with this id.
    static std::optional<UserRecord> get_user_by_id(const QString& user_id);

    // The start-up account check: when get_all_users("admin") is empty,
    // appends the account "admin" with the digest of the installation's
    // initial_admin_password and saves. Returns true when it created it and
    // the store was written. An unreadable store is set aside first; when it
    // can be neither read nor set aside, or the write fails, nothing is
    // created and the reason is kept for take_start_problem.
    static bool ensure_default_admin();

    // Paths of unreadable store files that were copied aside since the last
    // call (the login window tells the user about them).
    static QStringList take_set_aside_files();
    // Why the start-up account check could not make the store usable (the
    // login window's warning), or an empty text; cleared by the call.
    static QString take_start_problem();
};

// The text of the warning box that tells where the accounts of an unreadable
// store were kept.
QString set_aside_notice_text(const QString& set_aside_path);
// The refusal of an account change while the store cannot be read.
QString store_unreadable_text(const QString& error);

// UserRecord / UserSummary from a JSON record; tolerant of any member types.
UserRecord user_record_from_json(const ordered_json& record);
UserSummary user_summary_from_json(const ordered_json& record);

}  // namespace heheng
