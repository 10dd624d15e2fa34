/*
 * Works out the application directory at each call: a non-empty override wins, then the
 * executable's folder, then the current directory.
 */
#include "common/app_directory.h"

#include <QCoreApplication>
#include <QDir>

#include "common/console.h"
#include "common/path_override.h"

namespace heheng {

void set_app_directory_override(const QString& dir) {
    set_path_override(PathSeam::AppDirectory, dir);
}

QString get_app_directory() {
    const QString& overridden = path_override(PathSeam::AppDirectory);
    if (!overridden.isEmpty()) return overridden;
    // applicationDirPath needs an application object; a call made before it exists falls through
    // to the console line and the current directory.
    if (QCoreApplication::instance()) {
        QString dir = QCoreApplication::applicationDirPath();
        if (!dir.isEmpty()) return dir;
    }
    console_line(QStringLiteral("获取应用程序目录失败: ") + QStringLiteral("no application instance"));
    return QDir::currentPath();
}

QString app_file_path(const QString& name) {
    return QDir(get_app_directory()).filePath(name);
}

}  // namespace heheng
