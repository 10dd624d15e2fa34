#pragma once

#include <QString>

namespace heheng {

// The folder in which every open and save dialog starts: the folder of the
// file last chosen in one of them, while that folder exists, else the user's
// Documents folder (documents_folder), never the program's folder.
QString dialog_start_folder();

// Remembers the folder of a file chosen in an open or save dialog: for this
// session, and in the user's own settings for the next ones (QSettings in
// the native format: the registry key HKEY_CURRENT_USER\Software\HeHeng\heheng on
// Windows, ~/.config/HeHeng/heheng.conf elsewhere), not in the program's
// data files.
void remember_dialog_folder(const QString& chosen_file);

// Tests keep the remembered folder in a settings file of their own (empty
// text: the user's settings again); the session's folder is forgotten.
void set_dialog_folder_settings_override(const QString& ini_file);

}  // namespace heheng
