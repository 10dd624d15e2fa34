/*
 * Answers with the override when one is set, then with the platform's location, and builds a path
 * under the home folder only when Qt reports none; no result is checked for existence.
 */
#include "common/documents_folder.h"

#include <QDir>
#include <QStandardPaths>

#include "common/path_override.h"

namespace heheng {

QString documents_folder() {
    const QString& overridden = path_override(PathSeam::DocumentsFolder);
    if (!overridden.isEmpty()) return overridden;
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!location.isEmpty()) return location;
    return QDir(QDir::homePath()).filePath(QStringLiteral("Documents"));
}

void set_documents_folder_override(const QString& dir) {
    set_path_override(PathSeam::DocumentsFolder, dir);
}

}  // namespace heheng
