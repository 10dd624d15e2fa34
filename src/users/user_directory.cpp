#include "users/user_directory.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <set>
#include <string>

#include "common/app_directory.h"
#include "common/clock.h"
#include "common/code_points.h"
#include "common/console.h"
#include "common/installation_settings.h"
#include "common/shared_file_lock.h"
#include "common/text_file.h"
#include "users/password_rules.h"
#include "users/permission.h"

namespace heheng {

namespace {

// Documents nested deeper than this are refused as unreadable: copying and
// writing a JSON value recurses once per level.
constexpr int kMaxStoreDepth = 100;

// The bytes of a text as the store's strings hold them.
std::string utf8(const QString& s) {
    return stored_bytes(s);
}

// The text of a string member, or an empty text for any other value.
QString text_member(const ordered_json& record, const char* key) {
    if (!record.is_object()) return QString();
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return QString();
    return json_qstring(*it);
}

// Whether a record has a string member `key` equal to `value` exactly.
bool member_equals(const ordered_json& record, const char* key, const std::string& value) {
    if (!record.is_object()) return false;
    const auto it = record.find(key);
    return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

// The empty store: {"users": [], "settings": {}}.
ordered_json empty_store() {
    ordered_json store = ordered_json::object();
    store["users"] = ordered_json::array();
    store["settings"] = ordered_json::object();
    return store;
}

// The "users" array of a store document (read_store always yields one).
ordered_json& users_of(ordered_json& store) {
    if (!store.is_object()) store = empty_store();
    ordered_json& users = store["users"];
    if (!users.is_array()) users = ordered_json::array();
    return users;
}
const ordered_json& users_of(const ordered_json& store) {
    static const ordered_json none = ordered_json::array();
    if (!store.is_object()) return none;
    const auto it = store.find("users");
    return it != store.end() && it->is_array() ? *it : none;
}

UserOpResult failure(const QString& message) {
    return UserOpResult{false, message, std::nullopt};
}

// One record of the store as a UserRecord; tolerant of any member types.
UserRecord user_record_from_json(const ordered_json& record) {
    UserRecord r;
    r.id = text_member(record, "id");
    r.username = text_member(record, "username");
    r.password = text_member(record, "password");
    r.role = text_member(record, "role");
    r.created_at = text_member(record, "created_at");
    if (record.is_object()) {
        const auto it = record.find("last_login");
        if (it != record.end() && !it->is_null())
            r.last_login = it->is_string() ? json_qstring(*it) : QString();
    }
    return r;
}

// One record of the store as a UserSummary; tolerant of any member types.
UserSummary user_summary_from_json(const ordered_json& record) {
    UserSummary s;
    s.id = text_member(record, "id");
    s.username = text_member(record, "username");
    s.role = text_member(record, "role");
    s.created_at = text_member(record, "created_at");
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

// A new record as add_user and the start-up account check append it.
ordered_json new_record(const QString& id, const QString& username, const QString& digest, Role role) {
    ordered_json record = ordered_json::object();
    record["id"] = json_string(id);
    record["username"] = json_string(username);
    record["password"] = json_string(digest);
    record["role"] = json_string(role_text(role));
    record["created_at"] = json_string(timestamp_text());
    record["last_login"] = nullptr;
    return record;
}

}  // namespace

UserDirectory::UserDirectory(QObject* parent) : QObject(parent) {}

QString UserDirectory::file() const {
    return app_file_path(QStringLiteral(".users.json"));
}

UserDirectory::StoreRead UserDirectory::read_store() const {
    StoreRead read;
    read.document = empty_store();
    const QString path = file();
    if (!QFileInfo::exists(path)) return read;
    QString error;
    const auto bytes = read_file_bytes(path, &error);
    if (!bytes) {
        read.state = StoreState::Unreadable;
        read.error = error;
        return read;
    }
    if (bytes->trimmed().isEmpty()) return read;  // nothing in it that could be lost
    if (json_nesting_depth(*bytes) > kMaxStoreDepth) {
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
    if (!doc->is_object() || !doc->contains("users") || !(*doc)["users"].is_array()) {
        read.state = StoreState::Unreadable;
        read.error = QStringLiteral("not an object with a \"users\" array");
        return read;
    }
    read.document = std::move(*doc);
    read.state = StoreState::Readable;
    return read;
}

bool UserDirectory::save_users(const ordered_json& data, QString* error) {
    auto fail = [error](const QString& reason) {
        console_line(QStringLiteral("保存用户数据失败: ") + reason);
        if (error) *error = reason;
        return false;
    };
    const QString path = file();
    const StoreRead on_disk = read_store();
    set_aside_failed_ = false;
    if (on_disk.state == StoreState::Unreadable) {
        QString aside_error;
        const QString kept = set_aside_unreadable_file(path, &aside_error);
        if (kept.isEmpty()) {
            set_aside_failed_ = true;
            return fail(QStringLiteral("用户数据文件无法读取，也无法另存，未写入 (%1)").arg(aside_error));
        }
        console_line(QStringLiteral("用户数据文件无法读取，原文件已另存为: ") + kept);
        if (!set_aside_files_.contains(kept)) set_aside_files_.append(kept);
    }
    QString write_error;
    const QByteArray bytes = json_dump_indented(data);
    const bool written = store_writer_ ? store_writer_(path, bytes, &write_error)
                                       : write_file_atomic(path, bytes, &write_error, FileAccess::OwnerOnly);
    if (!written) return fail(write_error);
    return true;
}

void UserDirectory::set_store_writer(StoreWriter writer) {
    store_writer_ = std::move(writer);
}

std::optional<ordered_json> UserDirectory::store_for_change(SharedFileLock* lock, QString* refusal) const {
    QString error;
    if (!lock->acquire(&error)) {
        *refusal = QStringLiteral("保存用户数据失败: ") + error;
        return std::nullopt;
    }
    StoreRead read = read_store();
    if (read.state == StoreState::Unreadable) {
        *refusal = store_unreadable_text(read.error);
        return std::nullopt;
    }
    return std::move(read.document);
}

std::optional<UserOpResult> UserDirectory::save_failure(const ordered_json& store) {
    QString error;
    if (save_users(store, &error)) return std::nullopt;
    return failure(QStringLiteral("保存用户数据失败: ") + error);
}

std::optional<QString> UserDirectory::store_problem() const {
    const StoreRead read = read_store();
    if (read.state != StoreState::Unreadable) return std::nullopt;
    return read.error;
}

QStringList UserDirectory::take_set_aside_files() {
    QStringList list = set_aside_files_;
    set_aside_files_.clear();
    return list;
}

QString UserDirectory::take_start_problem() {
    QString text = start_problem_;
    start_problem_.clear();
    return text;
}

QString hash_password(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString generate_user_id(const ordered_json& store) {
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
        for (int i = 0; i < 8; ++i) id += alphabet.at(int(QRandomGenerator::system()->bounded(36u)));
        if (!taken.count(utf8(id))) return id;
    }
}

UserOpResult UserDirectory::add_user(Role operator_role, const QString& username, const QString& password,
                                     Role role) {
    if (!PermissionManager::check_permission(operator_role, Permission::ADD_USER))
        return failure(QStringLiteral("权限不足：仅管理员可以添加用户"));
    const auto [valid, message] = validate_password_complexity(password);
    if (!valid) return failure(message);
    SharedFileLock lock(file());
    QString refusal;
    std::optional<ordered_json> loaded = store_for_change(&lock, &refusal);
    if (!loaded) return failure(refusal);
    ordered_json& store = *loaded;
    const std::string name = utf8(username);
    for (const auto& record : users_of(store))
        if (member_equals(record, "username", name)) return failure(QStringLiteral("用户名已存在"));
    const ordered_json record = new_record(generate_user_id(store), username, hash_password(password), role);
    users_of(store).push_back(record);
    if (auto failed = save_failure(store)) return *failed;
    emit accounts_changed();
    return UserOpResult{true, QStringLiteral("用户添加成功"), user_record_from_json(record)};
}

std::optional<UserRecord> UserDirectory::verify_user(const QString& username, const QString& password) {
    // The login is checked also when the lock is not had; only its time is
    // then not written.
    SharedFileLock lock(file());
    QString lock_error;
    const bool locked = lock.acquire(&lock_error);
    ordered_json store = read_store().document;
    const std::string name = utf8(username);
    const std::string digest = utf8(hash_password(password));
    for (auto& record : users_of(store)) {
        if (member_equals(record, "username", name) && member_equals(record, "password", digest)) {
            record["last_login"] = json_string(timestamp_text());
            const UserRecord found = user_record_from_json(record);
            // The login stands when only the time of this login could not
            // be written; save_users has told the console why.
            if (!locked)
                console_line(QStringLiteral("保存用户数据失败: ") + lock_error);
            else if (save_users(store))
                emit accounts_changed();
            return found;
        }
    }
    return std::nullopt;
}

UserOpResult UserDirectory::delete_user(Role operator_role, const QString& user_id,
                                        const std::optional<QString>& current_user_id) {
    if (!PermissionManager::check_permission(operator_role, Permission::DELETE_USER))
        return failure(QStringLiteral("权限不足：仅管理员可以删除用户"));
    SharedFileLock lock(file());
    QString refusal;
    std::optional<ordered_json> loaded = store_for_change(&lock, &refusal);
    if (!loaded) return failure(refusal);
    ordered_json& store = *loaded;
    if (current_user_id && !current_user_id->isEmpty() && *current_user_id == user_id)
        return failure(QStringLiteral("不能删除自己"));
    const std::string id = utf8(user_id);
    const std::string admin = "admin";
    int admins = 0;
    const ordered_json* target = nullptr;
    for (const auto& record : users_of(store)) {
        if (member_equals(record, "role", admin)) ++admins;
        if (member_equals(record, "id", id)) target = &record;
    }
    if (target && member_equals(*target, "role", admin) && admins <= 1)
        return failure(QStringLiteral("不能删除最后一个管理员"));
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
    emit accounts_changed();
    return UserOpResult{true, QStringLiteral("用户删除成功"), std::nullopt};
}

std::vector<UserSummary> UserDirectory::get_all_users(Role requester_role) const {
    std::vector<UserSummary> summaries;
    if (!PermissionManager::check_permission(requester_role, Permission::VIEW_USER_INFO)) return summaries;
    const ordered_json store = read_store().document;
    for (const auto& record : users_of(store))
        if (record.is_object()) summaries.push_back(user_summary_from_json(record));
    if (requester_role != Role::Admin) summaries.clear();
    return summaries;
}

UserOpResult UserDirectory::change_password(Role operator_role, const QString& user_id,
                                            const QString& old_password, const QString& new_password,
                                            const std::optional<QString>& operator_user_id) {
    const auto [valid, message] = validate_password_complexity(new_password);
    if (!valid) return failure(message);
    SharedFileLock lock(file());
    QString refusal;
    std::optional<ordered_json> loaded = store_for_change(&lock, &refusal);
    if (!loaded) return failure(refusal);
    ordered_json& store = *loaded;
    const std::string id = utf8(user_id);
    ordered_json* target = nullptr;
    for (auto& record : users_of(store))
        if (member_equals(record, "id", id)) {
            target = &record;
            break;
        }
    if (!target) return failure(QStringLiteral("用户不存在"));
    if (operator_role == Role::User) {
        if (!operator_user_id || *operator_user_id != user_id)
            return failure(QStringLiteral("权限不足：只能修改自己的密码"));
        if (!member_equals(*target, "password", utf8(hash_password(old_password))))
            return failure(QStringLiteral("原密码错误"));
        (*target)["password"] = json_string(hash_password(new_password));
        if (auto failed = save_failure(store)) return *failed;
        return UserOpResult{true, QStringLiteral("密码修改成功"), std::nullopt};
    }
    if (operator_role == Role::Admin) {
        const QString name = text_member(*target, "username");
        (*target)["password"] = json_string(hash_password(new_password));
        if (auto failed = save_failure(store)) return *failed;
        return UserOpResult{true, QStringLiteral("用户 [") + name + QStringLiteral("] 的密码修改成功"),
                            std::nullopt};
    }
    return failure(QStringLiteral("权限不足"));
}

std::optional<UserRecord> UserDirectory::get_user_by_username(const QString& username) const {
    const ordered_json store = read_store().document;
    const std::string name = utf8(username);
    for (const auto& record : users_of(store))
        if (member_equals(record, "username", name)) return user_record_from_json(record);
    return std::nullopt;
}

std::optional<UserRecord> UserDirectory::get_last_user_by_username(const QString& username) const {
    const ordered_json store = read_store().document;
    const std::string name = utf8(username);
    std::optional<UserRecord> found;
    for (const auto& record : users_of(store))
        if (member_equals(record, "username", name)) found = user_record_from_json(record);
    return found;
}

std::optional<UserRecord> UserDirectory::get_user_by_id(const QString& user_id) const {
    const ordered_json store = read_store().document;
    const std::string id = utf8(user_id);
    for (const auto& record : users_of(store))
        if (member_equals(record, "id", id)) return user_record_from_json(record);
    return std::nullopt;
}

bool UserDirectory::ensure_default_admin() {
    start_problem_.clear();
    const QString file_line = QStringLiteral("\n文件: ") + file();
    auto not_written = [&](const QString& reason) {
        return QStringLiteral(
                   "无法写入用户数据文件 .users.json，未能建立初始管理员账户 admin，因此现在无法登录。") +
               file_line + QStringLiteral("\n原因: ") + reason;
    };
    // Under the lock, so that two copies starting together make one account.
    SharedFileLock lock(file());
    QString error;
    if (!lock.acquire(&error)) {
        start_problem_ = not_written(error);
        return false;
    }
    if (!get_all_users(Role::Admin).empty()) return false;
    const StoreRead before = read_store();
    ordered_json store = before.document;
    const QString id = generate_user_id(store);
    const QString digest = hash_password(initial_admin_password());
    users_of(store).push_back(new_record(id, QStringLiteral("admin"), digest, Role::Admin));
    if (!save_users(store, &error)) {
        start_problem_ = set_aside_failed_
                             ? QStringLiteral(
                                   "用户数据文件 .users.json 无法读取，也无法另存。为免其中的账户丢失，"
                                   "该文件未被改动，也未建立新的账户，因此现在无法登录。") +
                                   file_line + QStringLiteral("\n原因: ") + before.error
                             : not_written(error);
        return false;
    }
    emit accounts_changed();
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

}  // namespace heheng
