#pragma once

#include <QString>

namespace heheng {

// True when writing to `path` would replace one of the program's own files in
// the application directory: swyycf.txt, formulas.txt, .users.json,
// .remember, heheng_settings.json, modification_log.txt, label_settings.json,
// their per-write copies "<name>.backup_*", set-aside copies
// "<name>.unreadable_*" and the originals kept by a conversion
// "<name>.original_*", or the backups folder and anything in it. Paths are compared after symbolic links,
// "." and ".." are resolved; file names in any letter case, and without the
// trailing dots, spaces and ":stream" part that Windows ignores.
bool is_program_data_file(const QString& path);

// The error text that refuses such a target.
QString program_data_file_refusal_text(const QString& path);

}  // namespace heheng
