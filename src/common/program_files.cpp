#include "common/program_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "common/app_directory.h"

namespace heheng {

namespace {

const QStringList& own_file_names() {
    static const QStringList names = {
        QStringLiteral("swyycf.txt"),           QStringLiteral("formulas.txt"),
        QStringLiteral(".users.json"),          QStringLiteral(".remember"),
        QStringLiteral("heheng_settings.json"), QStringLiteral("modification_log.txt"),
        QStringLiteral("label_settings.json"),
    };
    return names;
}

const QString kBackupFolder = QStringLiteral("backups");

// Folders: canonical paths already carry the on-disk letter case on Windows;
// macOS file systems usually ignore the case as well.
Qt::CaseSensitivity folder_case() {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// The name that Windows opens for a name: "name:stream" is a stream of
// "name", and trailing dots and spaces are dropped.
QString plain_name(QString name) {
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0) name.truncate(colon);
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
    return name;
}

// The path that a write to `path` reaches: symbolic links followed (also a
// link whose target does not exist yet), "." and ".." resolved.
QString resolved_path(const QString& path) {
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    for (int depth = 0; depth < 16 && info.isSymbolicLink() && !info.exists(); ++depth)
        info = QFileInfo(QDir::cleanPath(info.symLinkTarget()));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // Not there yet: the canonical folder and the name.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') +
                           info.fileName());
}

bool is_own_file_name(const QString& raw_name) {
    const QString name = plain_name(raw_name);
    for (const QString& own : own_file_names()) {
        if (name.compare(own, Qt::CaseInsensitive) == 0) return true;
        for (const QString& copy :
             {QStringLiteral(".backup_"), QStringLiteral(".unreadable_"), QStringLiteral(".original_")})
            if (name.startsWith(own + copy, Qt::CaseInsensitive)) return true;
    }
    return false;
}

}  // namespace

bool is_program_data_file(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    const QString target = resolved_path(path);
    const QString app = resolved_path(get_app_directory());
    const QString inside = app.endsWith(QLatin1Char('/')) ? app : app + QLatin1Char('/');
    if (!target.startsWith(inside, folder_case())) {
        // The backups folder may be a link to a folder elsewhere.
        const QString backups = resolved_path(QDir(app).filePath(kBackupFolder));
        return target.compare(backups, folder_case()) == 0 ||
               target.startsWith(backups + QLatin1Char('/'), folder_case());
    }
    const QString relative = target.mid(inside.size());
    const qsizetype slash = relative.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return is_own_file_name(relative) ||
               plain_name(relative).compare(kBackupFolder, Qt::CaseInsensitive) == 0;
    // Below the application directory: the backups folder and all in it.
    return plain_name(relative.left(slash)).compare(kBackupFolder, Qt::CaseInsensitive) == 0;
}

QString program_data_file_refusal_text(const QString& path) {
    return QStringLiteral("不能覆盖程序自己的数据文件:\n%1\n请选择其他文件名或其他文件夹。")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace heheng
