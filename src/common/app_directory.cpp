/*
 * Finds the folder for the program's files, in the order override, executable's folder, current
 * directory.
 */
#include "common/app_directory.h"

#include <QCoreApplication>
#include <QDir>

#include "common/console.h"

namespace heheng {

namespace {
QString& override_dir() {
    static QString dir;
    return dir;
}
}  // namespace

void set_app_directory_override(const QString& dir) {
    override_dir() = dir;
}

QString get_app_directory() {
    if (!override_dir().isEmpty()) return override_dir();
    // Qt knows the executable's folder only once an application object exists; before that the
    // current directory is used and logged.
    if (QCoreApplication::instance()) {
        QString dir = QCoreApplication::applicationDirPath();
        if (!dir.isEmpty()) return dir;
    }
    console_line(QStringLiteral("获取应用程序目录失败: ") + QStringLiteral("no application instance"));
    return QDir::currentPath();
}

// QDir::filePath returns an absolute name unchanged.
QString app_file_path(const QString& name) {
    return QDir(get_app_directory()).filePath(name);
}

}  // namespace heheng
