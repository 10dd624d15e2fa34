#pragma once

#include <QString>
#include <optional>

namespace heheng {

// The installation's settings live in "heheng_settings.json" in the
// application directory, a small UTF-8 JSON object that an installer or an
// administrator may edit:
//
//   {
//     "initial_admin_password": "qzwek908",
//     "rounding_stage": "per_line"
//   }
//
// "initial_admin_password" is the password of the administrator account that
// start-up creates when the user store holds no account. When the file is
// absent it is written with the shipped default of that password, so the
// setting can be found and changed; an existing file is never rewritten. A
// file that cannot be read, or a member that is missing, not a text or
// blank, falls back to the default. The password is never printed or shown.
//
// "rounding_stage" chooses how the nutrition table is calculated (read by
// installation_rounding_stage of the formula workbench); it is never written.

inline const QString kInstallationSettingsFile = QStringLiteral("heheng_settings.json");
inline const QString kDefaultInitialAdminPassword = QStringLiteral("qzwek908");

QString get_installation_settings_path();

// The initial administrator password, with leading and trailing whitespace
// removed (the login window trims what is typed, so blanks around the setting
// could never be typed in).
QString initial_admin_password();

// A text member of the settings file, trimmed. Nullopt when the file or the
// member is absent; the empty text when the member is not a text. A file
// that cannot be read or is not an object prints "读取安装设置失败，使用默认设置:
// {path}" and gives nullopt. Nothing is written.
std::optional<QString> installation_setting_text(const char* member);

}  // namespace heheng
