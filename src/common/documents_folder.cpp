/*
 * Finds the Documents folder, trying the override first, then the system's location and last a
 * folder under home.
 */
#include "common/documents_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace heheng {

namespace {
QString& override_dir() {
    static QString dir;
    return dir;
}
}  // namespace

QString documents_folder() {
    if (!override_dir().isEmpty()) return override_dir();
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!location.isEmpty()) return location;
    return QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
}

void set_documents_folder_override(const QString& dir) {
    // An empty text makes documents_folder ask the system again.
    override_dir() = dir;
}

}  // namespace heheng
