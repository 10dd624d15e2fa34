/*
 * Converts between roles and their texts. Every Role survives role_text() followed by
 * role_from_text(), but a text such as "guest" comes back empty.
 */
#include "users/role.h"

namespace heheng {

Role role_from_text(const QString& text) {
    if (text == QStringLiteral("admin")) return Role::Admin;
    if (text == QStringLiteral("user")) return Role::User;
    return Role::Other;
}

QString role_text(Role role) {
    switch (role) {
        case Role::Admin:
            return QStringLiteral("admin");
        case Role::User:
            return QStringLiteral("user");
        case Role::Other:
            break;
    }
    return QString();
}

}  // namespace heheng
