#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace heheng {

// The permission names. A role's permissions are listed by PermissionManager.
namespace Permission {
inline const QString VIEW_USER_INFO = QStringLiteral("view_user_info");
inline const QString MODIFY_OWN_PASSWORD = QStringLiteral("modify_own_password");
inline const QString ADD_USER = QStringLiteral("add_user");
inline const QString DELETE_USER = QStringLiteral("delete_user");
inline const QString MODIFY_ALL_USERS = QStringLiteral("modify_all_users");
inline const QString SYSTEM_CONFIG = QStringLiteral("system_config");
inline const QString EXPORT_DATA = QStringLiteral("export_data");
inline const QString IMPORT_DATA = QStringLiteral("import_data");
}  // namespace Permission

// The failure of require_permission and require_admin: thrown as an
// exception whose message() is the text to show ("权限不足：…").
class PermissionError : public std::runtime_error {
public:
    explicit PermissionError(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Maps a role to its permissions. The role "admin" (exact, case-sensitive)
// holds all eight; every other role text holds view_user_info and
// modify_own_password.
class PermissionManager {
public:
    static QStringList get_user_permissions(const QString& user_role);
    static bool check_permission(const QString& user_role, const QString& required_permission);
    // As check_permission; when refused and raise_exception is true, throws
    // PermissionError "权限不足：需要权限 [<permission>]".
    static bool require_permission(const QString& user_role, const QString& required_permission,
                                   bool raise_exception = true);
    // True for "admin"; otherwise throws PermissionError "权限不足：此操作仅限管理员"
    // when raise_exception is true, else answers false.
    static bool require_admin(const QString& user_role, bool raise_exception = true);
};

}  // namespace heheng
