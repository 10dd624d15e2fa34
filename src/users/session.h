#pragma once

#include <QString>

#include "users/role.h"

namespace heheng {

// Who is logged in: the name and role of the account that the login found,
// for the whole life of the main window. Every tab takes them from here.
class Session {
public:
    // `role` as the user store holds it.
    Session(QString user_name, const QString& role);

    const QString& user_name() const { return user_name_; }
    Role role() const { return role_; }
    bool is_admin() const { return role_ == Role::Admin; }
    // Whether the role holds the permission (a name of Permission).
    bool may(const QString& permission) const;

private:
    QString user_name_;
    Role role_;
};

}  // namespace heheng
