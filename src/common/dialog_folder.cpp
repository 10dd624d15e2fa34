/*
 * Chooses the starting folder from the session's memory, then the stored setting, then the
 * Documents folder. A remembered folder is tested at each use, so one that has since been deleted
 * falls through to the next source.
 */
#include "common/dialog_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <memory>

#include "common/documents_folder.h"
#include "common/path_override.h"

namespace heheng {

namespace {

const QString kFolderKey = QStringLiteral("file_dialogs/last_folder");

QString& session_folder() {
    static QString folder;
    return folder;
}

std::unique_ptr<QSettings> user_settings() {
    // The override is looked up on every call, so a change takes effect at the next access.
    const QString& overridden = path_override(PathSeam::DialogFolderSettings);
    if (!overridden.isEmpty()) return std::make_unique<QSettings>(overridden, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("HeHeng"), QStringLiteral("heheng"));
}

bool is_folder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

}  // namespace

QString dialog_start_folder() {
    if (is_folder(session_folder())) return session_folder();
    const QString stored = QDir::fromNativeSeparators(user_settings()->value(kFolderKey).toString());
    if (is_folder(stored)) return stored;
    return documents_folder();
}

void remember_dialog_folder(const QString& chosen_file) {
    // An empty name, as Qt's dialogs return on cancel, leaves the remembered folder alone.
    if (chosen_file.isEmpty()) return;
    const QString folder = QFileInfo(chosen_file).absolutePath();
    session_folder() = folder;
    // Best effort: without writable settings the folder is kept for the
    // session only.
    user_settings()->setValue(kFolderKey, QDir::toNativeSeparators(folder));
}

void set_dialog_folder_settings_override(const QString& ini_file) {
    set_path_override(PathSeam::DialogFolderSettings, ini_file);
    // The session's folder is asked first and would otherwise hide the one in the new settings
    // file.
    session_folder().clear();
}

}  // namespace heheng
