/*
 * Answers what a role may do, from a list built on each call out of the role text alone.
 * require_permission goes through check_permission to that list, while require_admin compares the
 * role text itself, so widening another role's list does not make it pass as an administrator.
 */
#include "users/permission.h"

namespace heheng {

// The base class keeps UTF-8 bytes for what(); the QString is kept beside it so that message()
// needs no conversion.
PermissionError::PermissionError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QStringList PermissionManager::get_user_permissions(const QString& user_role) {
    if (user_role == QStringLiteral("admin")) {
        return {Permission::VIEW_USER_INFO, Permission::MODIFY_OWN_PASSWORD, Permission::ADD_USER,
                Permission::DELETE_USER,    Permission::MODIFY_ALL_USERS,    Permission::SYSTEM_CONFIG,
                Permission::EXPORT_DATA,    Permission::IMPORT_DATA};
    }
    // An empty or unknown role also lands here and gets the basic two.
    return {Permission::VIEW_USER_INFO, Permission::MODIFY_OWN_PASSWORD};
}

bool PermissionManager::check_permission(const QString& user_role, const QString& required_permission) {
    return get_user_permissions(user_role).contains(required_permission);
}

bool PermissionManager::require_permission(const QString& user_role, const QString& required_permission,
                                           bool raise_exception) {
    const bool allowed = check_permission(user_role, required_permission);
    if (!allowed && raise_exception)
        throw PermissionError(QStringLiteral("权限不足：需要权限 [") + required_permission +
                              QStringLiteral("]"));
    return allowed;
}

bool PermissionManager::require_admin(const QString& user_role, bool raise_exception) {
    const bool admin = user_role == QStringLiteral("admin");
    if (!admin && raise_exception) throw PermissionError(QStringLiteral("权限不足：此操作仅限管理员"));
    return admin;
}

}  // namespace heheng
