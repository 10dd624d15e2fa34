#include "users/user_manager.h"

#include "common/json_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <set>
#include <string>

#include "common/app_directory.h"
#include "common/clock.h"
#include "common/console.h"
#include "common/text_file.h"
#include "users/installation_settings.h"
#include "users/password_rules.h"
#include "users/permission.h"

namespace heheng {

namespace {

// Documents nested deeper than this are refused as unreadable: copying and
// writing a JSON value recurses once per level.
constexpr int MAX_STORE_DEPTH = 100;

// Paths collected by save_users until take_set_aside_files hands them over. Like the other statics
// here, it is created on first use and so does not depend on initialization order between source
// files.
QStringList& set_aside_list() {
    static QStringList list;
    return list;
}

// Filled by ensure_default_admin when the first account could not be saved; empty means nothing to
// report.
QString& start_problem() {
    static QString text;
    return text;
}

// Whether the last save_users stopped because an unreadable store could not
// be copied aside.
bool& set_aside_failed() {
    static bool failed = false;
    return failed;
}

// Empty unless set_store_writer has put a function in; save_users then uses write_file_atomic.
UserManager::StoreWriter& store_writer() {
    static UserManager::StoreWriter writer;
    return writer;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// The text of a string member, or an empty text for any other value.
QString text_member(const ordered_json& record, const char* key) {
    // find is meant for objects, so the type is tested first; a damaged entry such as a number in
    // the array reads as empty text instead of stopping the caller.
    if (!record.is_object()) return QString();
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return QString();
    return json_qstring(*it);
}

// Whether a record has a string member `key` equal to `value` exactly.
bool member_equals(const ordered_json& record, const char* key, const std::string& value) {
    if (!record.is_object()) return false;
    const auto it = record.find(key);
    // get_ref compares the stored string in place, without a copy. The match is byte for byte, so
    // "Anna" and "anna" are different names.
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// The "users" array of a store document (load_users always yields one).
ordered_json& users_of(ordered_json& store) {
    // The changeable form repairs the document: a store that is no object is replaced by an empty
    // one, and a missing or wrongly typed "users" becomes an empty array. The reference returned
    // points into `store` and lasts no longer than it.
    if (!store.is_object()) store = UserManager::empty_store();
    ordered_json& users = store["users"];
    if (!users.is_array()) users = ordered_json::array();
    return users;
}
const ordered_json& users_of(const ordered_json& store) {
    // The read-only form cannot repair anything, so it returns a shared empty array; being static,
    // it outlives the call and a reference to it stays valid.
    static const ordered_json none = ordered_json::array();
    if (!store.is_object()) return none;
    const auto it = store.find("users");
    return it != store.end() && it->is_array() ? *it : none;
}

UserOpResult failure(const QString& message) {
    return UserOpResult{false, message, std::nullopt};
}

// The store for an account change: nullopt with the refusal in *refusal when
// the file cannot be read. During a session an unreadable store is left as
// it is: setting it aside and starting afresh is a matter of start-up.
std::optional<ordered_json> store_for_change(QString* refusal) {
    // Callers must stop on nullopt. Going on with the empty document that an unreadable file
    // yields would save a store without the existing accounts.
    StoreRead read = UserManager::read_store();
    if (read.state == StoreState::Unreadable) {
        *refusal = store_unreadable_text(read.error);
        return std::nullopt;
    }
    return std::move(read.document);
}

// Saves the changed store; the failure result names the reason.
std::optional<UserOpResult> save_failure(const ordered_json& store) {
    // The result is inverted against save_users: nullopt means saved, a value is the failure to
    // pass on. That lets callers write `if (auto failed = ...) return *failed;`.
    QString error;
    if (UserManager::save_users(store, &error)) return std::nullopt;
    return failure(QStringLiteral("保存用户数据失败: ") + error);
}

}  // namespace

QString UserManager::get_user_file_path() {
    return app_file_path(QStringLiteral(".users.json"));
}

// ordered_json keeps the order of insertion, so "users" is written ahead of "settings".
ordered_json UserManager::empty_store() {
    ordered_json store = ordered_json::object();
    store["users"] = ordered_json::array();
    store["settings"] = ordered_json::object();
    return store;
}

// Reads and judges the file without changing it. The document starts out as the empty store and is
// replaced only after the last check has passed, so callers get a usable document in every case
// and learn from `state` whether it stands for the file.
StoreRead UserManager::read_store() {
    StoreRead read;
    read.document = empty_store();
    const QString path = get_user_file_path();
    // A missing file is no error: the result is the empty store with the state that StoreRead
    // starts with.
    if (!QFileInfo::exists(path)) return read;
    QString error;
    const auto bytes = read_file_bytes(path, &error);
    if (!bytes) {
        read.state = StoreState::Unreadable;
        read.error = error;
        return read;
    }
    if (bytes->trimmed().isEmpty()) return read;  // nothing in it that could be lost
    // Measured on the raw bytes, ahead of parsing, so that a deeply nested value is never built. A
    // depth of 100 still passes, 101 is refused.
    if (json_nesting_depth(*bytes) > MAX_STORE_DEPTH) {
        read.state = StoreState::Unreadable;
        read.error = QStringLiteral("nested too deeply");
        return read;
    }
    auto doc = json_parse(*bytes, &error);
    if (!doc) {
        read.state = StoreState::Unreadable;
        read.error = error;
        return read;
    }
    // The order of the tests matters: `[]` on a document that is not an object throws, and on an
    // object without "users" it would insert a null member.
    if (!doc->is_object() || !doc->contains("users") || !(*doc)["users"].is_array()) {
        read.state = StoreState::Unreadable;
        read.error = QStringLiteral("not an object with a \"users\" array");
        return read;
    }
    read.document = std::move(*doc);
    read.state = StoreState::Readable;
    return read;
}

// Drops the state, so an unreadable file looks like a store without accounts. Fit for lookups;
// code that changes accounts goes through store_for_change to tell the two apart.
ordered_json UserManager::load_users() {
    return read_store().document;
}

// Writes the whole document in place of the file. An unreadable file is first kept under another
// name, and if that fails nothing is written, since writing would destroy the one copy of its
// accounts. The reason for a failure goes to the console and, if `error` is given, to the caller.
bool UserManager::save_users(const ordered_json& data, QString* error) {
    auto fail = [error](const QString& reason) {
        console_line(QStringLiteral("保存用户数据失败: ") + reason);
        if (error) *error = reason;
        return false;
    };
    const QString path = get_user_file_path();
    // Reads the file again, because `data` does not show whether it came from a readable file or
    // from the empty substitute.
    const StoreRead on_disk = read_store();
    // Reset on each call, so that ensure_default_admin sees the outcome of its own save and not of
    // an earlier one.
    set_aside_failed() = false;
    if (on_disk.state == StoreState::Unreadable) {
        QString aside_error;
        const QString kept = set_aside_unreadable_file(path, &aside_error);
        if (kept.isEmpty()) {
            set_aside_failed() = true;
            return fail(QStringLiteral("用户数据文件无法读取，也无法另存，未写入 (%1)").arg(aside_error));
        }
        console_line(QStringLiteral("用户数据文件无法读取，原文件已另存为: ") + kept);
        // A path is listed once, even if later saves return the same one, so that it is not
        // reported twice.
        if (!set_aside_list().contains(kept)) set_aside_list().append(kept);
    }
    QString write_error;
    const QByteArray bytes = json_dump_indented(data);
    // A writer that has been set replaces the default completely; the owner-only file access is
    // asked for in the default branch and is not passed to the other.
    const bool written = store_writer() ? store_writer()(path, bytes, &write_error)
                                        : write_file_atomic(path, bytes, &write_error, FileAccess::OwnerOnly);
    if (!written) return fail(write_error);
    return true;
}

void UserManager::set_store_writer(StoreWriter writer) {
    store_writer() = std::move(writer);
}

// Returns the reason when the file is there but cannot be used, nullopt otherwise. A missing or
// blank file is not a problem.
std::optional<QString> UserManager::store_problem() {
    const StoreRead read = read_store();
    if (read.state != StoreState::Unreadable) return std::nullopt;
    return read.error;
}

// Hands the list over and empties it, so each path is reported once: a second call gets nothing
// until another file has been set aside.
QStringList UserManager::take_set_aside_files() {
    QStringList list = set_aside_list();
    set_aside_list().clear();
    return list;
}

// Reading clears the text, as with the list above.
QString UserManager::take_start_problem() {
    QString text = start_problem();
    start_problem().clear();
    return text;
}

QString UserManager::hash_password(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::pair<bool, QString> UserManager::validate_password_complexity(const QString& password) {
    return heheng::validate_password_complexity(password);
}

// Draws ids until one is not in use in `store`, which therefore has to be the document the new
// record goes into. Records without a string id take no part in the comparison.
QString UserManager::generate_user_id(const ordered_json& store) {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    std::set<std::string> taken;
    if (store.is_object()) {
        const auto it = store.find("users");
        if (it != store.end() && it->is_array())
            for (const auto& record : *it) {
                const QString id = text_member(record, "id");
                if (!id.isEmpty()) taken.insert(utf8(id));
            }
    }
    for (;;) {
        QString id;
        // bounded(36u) gives 0 to 35, the valid positions in an alphabet of 26 letters and 10
        // digits. Eight characters make about 2.8 trillion ids, so a second round is rare.
        for (int i = 0; i < 8; ++i) id += alphabet.at(int(QRandomGenerator::system()->bounded(36u)));
        if (!taken.count(utf8(id))) return id;
    }
}

// The checks that need no file come first: right, then password rules. After that the store is
// read and searched for the name. A refusal at any of these steps leaves the file untouched.
UserOpResult UserManager::add_user(const QString& operator_role, const QString& username,
                                   const QString& password, const QString& role) {
    if (!PermissionManager::check_permission(operator_role, Permission::ADD_USER))
        return failure(QStringLiteral("权限不足：仅管理员可以添加用户"));
    const auto [valid, message] = validate_password_complexity(password);
    if (!valid) return failure(message);
    QString refusal;
    std::optional<ordered_json> loaded = store_for_change(&refusal);
    if (!loaded) return failure(refusal);
    ordered_json& store = *loaded;
    const std::string name = utf8(username);
    for (const auto& record : users_of(store))
        if (member_equals(record, "username", name)) return failure(QStringLiteral("用户名已存在"));
    ordered_json record = ordered_json::object();
    record["id"] = json_string(generate_user_id(store));
    record["username"] = json_string(username);
    record["password"] = json_string(hash_password(password));
    record["role"] = json_string(role);
    record["created_at"] = json_string(timestamp_text());
    // null marks an account that has not logged in; the readers below turn it into nullopt.
    record["last_login"] = nullptr;
    users_of(store).push_back(record);
    if (auto failed = save_failure(store)) return *failed;
    // Built from the local record, of which push_back stored a copy. It includes the password
    // digest, so the result is not a mere summary.
    return UserOpResult{true, QStringLiteral("用户添加成功"), user_record_from_json(record)};
}

// Finds the record whose name and password digest both match, stamps the login time and returns
// it. An unknown name and a wrong password give the same nullopt. With an unreadable store there
// is no record to match, so the save below is not reached.
std::optional<UserRecord> UserManager::verify_user(const QString& username, const QString& password) {
    ordered_json store = load_users();
    const std::string name = utf8(username);
    const std::string digest = utf8(hash_password(password));
    for (auto& record : users_of(store)) {
        if (member_equals(record, "username", name) && member_equals(record, "password", digest)) {
            record["last_login"] = json_string(timestamp_text());
            // Taken after the time was set, so the caller sees this login as last_login and not
            // the previous one.
            const UserRecord found = user_record_from_json(record);
            // The login stands when only the time of this login could not
            // be written; save_users has told the console why.
            save_users(store);
            return found;
        }
    }
    return std::nullopt;
}

// Refuses to delete the operator's own account and the last administrator, in that order, so a
// sole administrator who picks their own account is told the first reason.
UserOpResult UserManager::delete_user(const QString& operator_role, const QString& user_id,
                                      const std::optional<QString>& current_user_id) {
    if (!PermissionManager::check_permission(operator_role, Permission::DELETE_USER))
        return failure(QStringLiteral("权限不足：仅管理员可以删除用户"));
    QString refusal;
    std::optional<ordered_json> loaded = store_for_change(&refusal);
    if (!loaded) return failure(refusal);
    ordered_json& store = *loaded;
    // An absent or empty own id matches nothing; without the test for empty, it would equal an
    // empty target id.
    if (current_user_id && !current_user_id->isEmpty() && *current_user_id == user_id)
        return failure(QStringLiteral("不能删除自己"));
    const std::string id = utf8(user_id);
    const std::string admin = "admin";
    int admins = 0;
    const ordered_json* target = nullptr;
    // One pass counts the administrators and finds the target. The count has to cover the whole
    // list, so there is no early exit once the target is found.
    for (const auto& record : users_of(store)) {
        if (member_equals(record, "role", admin)) ++admins;
        if (member_equals(record, "id", id)) target = &record;
    }
    // The count includes the target itself. With two administrators one may go; with one, deleting
    // it is refused, while an ordinary user can be deleted in both cases.
    if (target && member_equals(*target, "role", admin) && admins <= 1)
        return failure(QStringLiteral("不能删除最后一个管理员"));
    // Builds a new array rather than erasing during the loop, which would upset the iteration. The
    // order of the remaining entries is kept, entries that are not objects included. `target`
    // points into the old array and must not be used after the assignment below.
    ordered_json kept = ordered_json::array();
    bool removed = false;
    for (const auto& record : users_of(store)) {
        if (member_equals(record, "id", id))
            removed = true;
        else
            kept.push_back(record);
    }
    if (!removed) return failure(QStringLiteral("用户不存在"));
    users_of(store) = std::move(kept);
    if (auto failed = save_failure(store)) return *failed;
    return UserOpResult{true, QStringLiteral("用户删除成功"), std::nullopt};
}

// Any role other than "admin" ends up with an empty list, even one that holds VIEW_USER_INFO. An
// empty result can therefore mean no right, no accounts or an unreadable store; callers that need
// the difference ask store_problem first.
std::vector<UserSummary> UserManager::get_all_users(const QString& requester_role) {
    std::vector<UserSummary> summaries;
    if (!PermissionManager::check_permission(requester_role, Permission::VIEW_USER_INFO)) return summaries;
    const ordered_json store = load_users();
    // Entries that are not objects are passed over here but stay in the file. Positions in the
    // result may therefore differ from those in the stored array.
    for (const auto& record : users_of(store))
        if (record.is_object()) summaries.push_back(user_summary_from_json(record));
    if (requester_role != QStringLiteral("admin")) summaries.clear();
    return summaries;
}

// The password rules hold for both roles. After that the role decides: "user" must be the owner of
// the account and know the old password, "admin" needs neither, and any other role is refused at
// the end without a write.
UserOpResult UserManager::change_password(const QString& operator_role, const QString& user_id,
                                          const QString& old_password, const QString& new_password,
                                          const std::optional<QString>& operator_user_id) {
    const auto [valid, message] = validate_password_complexity(new_password);
    if (!valid) return failure(message);
    QString refusal;
    std::optional<ordered_json> loaded = store_for_change(&refusal);
    if (!loaded) return failure(refusal);
    ordered_json& store = *loaded;
    const std::string id = utf8(user_id);
    // Points into `store`, so the array must not grow or be replaced between this search and the
    // save; changing a member of the record is fine.
    ordered_json* target = nullptr;
    for (auto& record : users_of(store))
        if (member_equals(record, "id", id)) {
            target = &record;
            break;
        }
    if (!target) return failure(QStringLiteral("用户不存在"));
    if (operator_role == QStringLiteral("user")) {
        // A missing operator id is refused as well, so ownership has to be shown and is not
        // assumed.
        if (!operator_user_id || *operator_user_id != user_id)
            return failure(QStringLiteral("权限不足：只能修改自己的密码"));
        // Compares digests, as verify_user does; the store holds no plain text to compare with.
        if (!member_equals(*target, "password", utf8(hash_password(old_password))))
            return failure(QStringLiteral("原密码错误"));
        (*target)["password"] = json_string(hash_password(new_password));
        if (auto failed = save_failure(store)) return *failed;
        return UserOpResult{true, QStringLiteral("密码修改成功"), std::nullopt};
    }
    if (operator_role == QStringLiteral("admin")) {
        const QString name = text_member(*target, "username");
        (*target)["password"] = json_string(hash_password(new_password));
        if (auto failed = save_failure(store)) return *failed;
        return UserOpResult{true, QStringLiteral("用户 [") + name + QStringLiteral("] 的密码修改成功"),
                            std::nullopt};
    }
    return failure(QStringLiteral("权限不足"));
}

// Takes the first record with the name. If two records named "anna" have the ids A and B in this
// order, this returns A and get_last_user_by_username returns B.
std::optional<UserRecord> UserManager::get_user_by_username(const QString& username) {
    const ordered_json store = load_users();
    const std::string name = utf8(username);
    for (const auto& record : users_of(store))
        if (member_equals(record, "username", name)) return user_record_from_json(record);
    return std::nullopt;
}

std::optional<UserRecord> UserManager::get_last_user_by_username(const QString& username) {
    const ordered_json store = load_users();
    const std::string name = utf8(username);
    std::optional<UserRecord> found;
    // Runs to the end without a break, each match replacing the one before, so the last record
    // wins.
    for (const auto& record : users_of(store))
        if (member_equals(record, "username", name)) found = user_record_from_json(record);
    return found;
}

std::optional<UserRecord> UserManager::get_user_by_id(const QString& user_id) {
    const ordered_json store = load_users();
    const std::string id = utf8(user_id);
    for (const auto& record : users_of(store))
        if (member_equals(record, "id", id)) return user_record_from_json(record);
    return std::nullopt;
}

// Start-up step that makes sure someone can log in. With at least one account in the store it does
// nothing; otherwise it adds an administrator and saves. True means that the account was created
// just now; false means that accounts exist or that saving failed, and in the second case
// take_start_problem returns the text.
bool UserManager::ensure_default_admin() {
    start_problem().clear();
    // The list is also empty for an unreadable file. The code then goes on on purpose: save_users
    // sets that file aside before the new store is written.
    if (!get_all_users(QStringLiteral("admin")).empty()) return false;
    // Starting from the document read keeps the other members of a readable store whose user list
    // is empty, such as its "settings".
    const StoreRead before = read_store();
    ordered_json store = before.document;
    ordered_json record = ordered_json::object();
    record["id"] = json_string(generate_user_id(store));
    record["username"] = "admin";
    record["password"] = json_string(hash_password(initial_admin_password()));
    record["role"] = "admin";
    record["created_at"] = json_string(timestamp_text());
    record["last_login"] = nullptr;
    users_of(store).push_back(record);
    QString error;
    if (!save_users(store, &error)) {
        const QString file = QStringLiteral("\n文件: ") + get_user_file_path();
        // Two different failures: the old file could not be kept, so the reason shown is why it
        // could not be read, from `before`; or the new one could not be written, and `error` has
        // that reason.
        start_problem() =
            set_aside_failed()
                ? QStringLiteral(
                      "用户数据文件 .users.json 无法读取，也无法另存。为免其中的账户丢失，"
                      "该文件未被改动，也未建立新的账户，因此现在无法登录。") +
                      file + QStringLiteral("\n原因: ") + before.error
                : QStringLiteral(
                      "无法写入用户数据文件 .users.json，未能建立初始管理员账户 admin，因此现在无法登录。") +
                      file + QStringLiteral("\n原因: ") + error;
        return false;
    }
    return true;
}

QString set_aside_notice_text(const QString& set_aside_path) {
    return QStringLiteral("用户数据文件 .users.json 无法读取。\n原有的账户未被覆盖，已保留在文件：\n") +
           set_aside_path;
}

QString store_unreadable_text(const QString& error) {
    return QStringLiteral("用户数据文件 .users.json 无法读取，本次操作未执行，该文件保持原样。\n原因: ") +
           error;
}

// Missing members and members of another type become empty text, so a damaged record still gives a
// usable result.
UserRecord user_record_from_json(const ordered_json& record) {
    UserRecord r;
    r.id = text_member(record, "id");
    r.username = text_member(record, "username");
    r.password = text_member(record, "password");
    r.role = text_member(record, "role");
    r.created_at = text_member(record, "created_at");
    if (record.is_object()) {
        const auto it = record.find("last_login");
        // null or a missing member leaves last_login unset, while a value that is not a string
        // becomes an empty text.
        if (it != record.end() && !it->is_null())
            r.last_login = it->is_string() ? json_qstring(*it) : QString();
    }
    return r;
}

// Leaves the password digest out, which is why listings use this form and not the full record.
UserSummary user_summary_from_json(const ordered_json& record) {
    UserSummary s;
    s.id = text_member(record, "id");
    s.username = text_member(record, "username");
    s.role = text_member(record, "role");
    s.created_at = text_member(record, "created_at");
    // Set first as the answer for a missing member or one of another type; null alone yields
    // nullopt. A record without "last_login" thus gives empty text here but nullopt in
    // user_record_from_json, and the user table shows both as "从未登录".
    s.last_login = QString();
    if (record.is_object()) {
        const auto it = record.find("last_login");
        if (it != record.end()) {
            if (it->is_null())
                s.last_login = std::nullopt;
            else if (it->is_string())
                s.last_login = json_qstring(*it);
        }
    }
    return s;
}

}  // namespace heheng
