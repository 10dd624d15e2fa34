#pragma once

#include <QString>

namespace heheng {

// The installation's settings live in "heheng_settings.json" in the
// application directory, a small UTF-8 JSON object that an installer or an
// administrator may edit:
//
//   {
//     "initial_admin_password": "qzwek908"
//   }
//
// "initial_admin_password" is the password of the administrator account that
// start-up creates when the user store holds no account. When the file is
// absent it is written with the shipped default, so the setting can be found
// and changed; an existing file is never rewritten. A file that cannot be
// read, or a member that is missing, not a text or blank, falls back to the
// default. The password is never printed or shown.

inline const QString kInstallationSettingsFile = QStringLiteral("heheng_settings.json");
inline const QString kDefaultInitialAdminPassword = QStringLiteral("qzwek908");

QString get_installation_settings_path();

// The initial administrator password, with leading and trailing whitespace
// removed (the login window trims what is typed, so blanks around the setting
// could never be typed in).
QString initial_admin_password();

}  // namespace heheng
