#pragma once

#include <QString>

namespace heheng {

// The role of the logged-in account. Any role text other than "admin" and
// "user" grants what "user" does in permission checks, but no password
// change.
enum class Role { Admin, User, Other };

// The logged-in account: its name and role for the whole session.
class Session {
public:
    Session(QString user_name, QString role_text);

    const QString& user_name() const { return user_name_; }
    Role role() const { return role_; }
    bool is_admin() const { return role_ == Role::Admin; }
    // The role as the account store holds it, for the permission checks.
    const QString& role_text() const { return role_text_; }
    // Whether the role holds the permission (a name of Permission).
    bool may(const QString& permission) const;

private:
    QString user_name_;
    QString role_text_;
    Role role_;
};

}  // namespace heheng
