#pragma once

#include <QString>

namespace heheng {

// The role of an account. The user store holds it as a text: "admin" and
// "user" are the two roles (compared exactly, case-sensitively); any other
// text, an empty or a missing one included, is Other, which holds what "user"
// holds in permission checks but may change no password.
enum class Role { Admin, User, Other };

Role role_from_text(const QString& text);
// The text that the store holds for the role; Other has none and is empty.
QString role_text(Role role);

}  // namespace heheng
