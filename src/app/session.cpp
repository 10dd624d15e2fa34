/*
 * Derives the role once from the account's role text; permission checks use the text itself.
 */
#include "app/session.h"

#include <utility>

#include "users/permission.h"

namespace heheng {

namespace {

Role role_of(const QString& text) {
    if (text == QStringLiteral("admin")) return Role::Admin;
    if (text == QStringLiteral("user")) return Role::User;
    return Role::Other;
}

}  // namespace

// role_ reads the member because the parameter is moved from, so role_text_ must stay declared
// before role_.
Session::Session(QString user_name, QString role_text)
    : user_name_(std::move(user_name)), role_text_(std::move(role_text)), role_(role_of(role_text_)) {}

bool Session::may(const QString& permission) const {
    return PermissionManager::check_permission(role_text_, permission);
}

}  // namespace heheng
