#pragma once

#include <QString>
#include <QStringList>

#include "users/role.h"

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

// Maps a role to its permissions. An administrator holds all eight; every
// other role holds view_user_info and modify_own_password.
class PermissionManager {
public:
    static QStringList get_user_permissions(Role user_role);
    static bool check_permission(Role user_role, const QString& required_permission);
};

}  // namespace heheng
