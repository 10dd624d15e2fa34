/*
 * Turns the role text into a Role once, at construction, so later permission checks compare no
 * role texts.
 */
#include "users/session.h"

#include <utility>

#include "users/permission.h"

namespace heheng {

Session::Session(QString user_name, const QString& role)
    : user_name_(std::move(user_name)), role_(role_from_text(role)) {}

bool Session::may(const QString& permission) const {
    return PermissionManager::check_permission(role_, permission);
}

}  // namespace heheng
