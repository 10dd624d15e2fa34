#pragma once

#include <QString>

#include "common/text_file.h"

namespace heheng {

// Safety copies of the data files. Failures go to the console and the
// program carries on; the bool results are for callers that care.

// The start-up backups: "backup_<T>_ingredients.txt",
// "backup_<T>_formulas.txt" and "backup_<T>_label_settings.txt" in
// backup_dir (a title line, the source's text, one line break; platform line
// ends), then cleanup_old_backups. Each source is read as its backup is
// written, a piece at a time. A missing source (or an empty path) is
// skipped; the first failure ends the whole step.
bool auto_backup(const QString& ingredient_file, const QString& formula_file, const QString& backup_dir,
                 const QString& label_settings_file = QString());

// auto_backup on a thread of its own, so that the window is usable before
// the backups are written; its console lines are the same. A data file is
// replaced or set aside only after its start-up backup is written: the
// writers of the data files call wait_for_startup_backup first, and so does
// the window before it closes. One start-up backup runs at a time.
void start_auto_backup(const QString& ingredient_file, const QString& formula_file, const QString& backup_dir,
                       const QString& label_settings_file = QString());

// Returns once the start-up backup begun by start_auto_backup, if any, has
// ended (at once when none is running).
void wait_for_startup_backup();

// Deletes the files "backup_*.txt" of backup_dir whose modification time is
// more than seven days (604800 s) before now. Other names are never touched.
bool cleanup_old_backups(const QString& backup_dir);

// Copies a data file byte for byte, with its modification time and
// permissions, to file_path + ".backup_" + time stamp, directly before the
// file is rewritten. A later copy in the same second replaces the earlier.
// Nothing happens when the file does not exist.
bool backup_file(const QString& file_path);

// The per-write copy of a data file (backup_file), then `bytes` written as
// its new content (write_file_atomic); the answer is the write's. Where the
// file system allows, the copy is the old file itself under the copy's name
// (a hard link): the write replaces the file by a new one, so the old one
// stays as the copy with its bytes, time and permissions, and no byte is
// read or copied. A file reached through a link is copied. When the write
// fails, the file stays as it was and its copy is made a file of its own.
bool write_after_backup(const QString& file_path, const QByteArray& bytes, QString* error);

}  // namespace heheng
