/*
 * Answers permission questions from a fixed list per role, so nothing is stored and both functions
 * agree.
 */
#include "users/permission.h"

namespace heheng {

QStringList PermissionManager::get_user_permissions(Role user_role) {
    if (user_role == Role::Admin) {
        return {Permission::VIEW_USER_INFO, Permission::MODIFY_OWN_PASSWORD, Permission::ADD_USER,
                Permission::DELETE_USER,    Permission::MODIFY_ALL_USERS,    Permission::SYSTEM_CONFIG,
                Permission::EXPORT_DATA,    Permission::IMPORT_DATA};
    }
    // Role::Other lands here too, so an unknown role text still gets the two basic permissions.
    return {Permission::VIEW_USER_INFO, Permission::MODIFY_OWN_PASSWORD};
}

bool PermissionManager::check_permission(Role user_role, const QString& required_permission) {
    return get_user_permissions(user_role).contains(required_permission);
}

}  // namespace heheng
