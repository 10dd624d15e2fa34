#include "common/backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <thread>

#include "common/clock.h"
#include "common/console.h"
#include "common/text_file.h"

namespace heheng {

namespace {

constexpr qint64 kBackupMaxAgeMs = 604800LL * 1000;

// The backup: a header line, the source text and one line break, all line
// ends made the platform's (the source's own first: a CR at its very end is
// a line end of its own). Worked on the bytes, which for valid UTF-8 gives
// what decoding and encoding again would give. The source is read, checked,
// converted and written a piece at a time, so that no copy of a large file
// is held.
bool write_startup_backup(const QString& source, const QString& target, const QString& title,
                          QString* error) {
    const QByteArray eol = platform_line_end().toUtf8();
    const QByteArray head = title.toUtf8() + eol;
    return write_file_pieces_atomic(
        target,
        [&](const PieceSink& write, QString* refusal) {
            return write(head) && copy_file_with_line_ends(source, eol, write, refusal) && write(eol);
        },
        error);
}

// The thread of the running start-up backup; joined by the first wait.
struct StartupBackupThread {
    std::mutex mutex;
    std::thread thread;
};

StartupBackupThread& startup_backup_thread() {
    static StartupBackupThread running;
    return running;
}

}  // namespace

bool auto_backup(const QString& ingredient_file, const QString& formula_file, const QString& backup_dir,
                 const QString& label_settings_file) {
    const QString stamp = file_timestamp_text(now_local());
    const QDir dir(backup_dir);
    QString error;
    bool ok = true;
    if (!dir.exists() && !QDir().mkpath(backup_dir)) {
        error = QStringLiteral("无法创建备份目录 ") + backup_dir;
        ok = false;
    }
    const struct {
        const QString& source;
        const char* name;
        QString title;
    } backups[] = {
        {ingredient_file, "_ingredients.txt", QStringLiteral("=== 食材数据备份 ===")},
        {formula_file, "_formulas.txt", QStringLiteral("=== 配方数据备份 ===")},
        {label_settings_file, "_label_settings.txt", QStringLiteral("=== 标签设置备份 ===")},
    };
    for (const auto& backup : backups) {
        // A missing source is skipped.
        if (!ok || backup.source.isEmpty() || !QFileInfo::exists(backup.source)) continue;
        ok = write_startup_backup(
            backup.source, dir.filePath(QStringLiteral("backup_") + stamp + QLatin1String(backup.name)),
            backup.title, &error);
    }
    if (!ok) {
        console_line(QStringLiteral("自动备份失败: ") + error);
        return false;
    }
    return cleanup_old_backups(backup_dir);
}

void start_auto_backup(const QString& ingredient_file, const QString& formula_file, const QString& backup_dir,
                       const QString& label_settings_file) {
    wait_for_startup_backup();
    StartupBackupThread& running = startup_backup_thread();
    const std::lock_guard<std::mutex> lock(running.mutex);
    running.thread = std::thread([ingredient_file, formula_file, backup_dir, label_settings_file] {
        auto_backup(ingredient_file, formula_file, backup_dir, label_settings_file);
    });
}

void wait_for_startup_backup() {
    StartupBackupThread& running = startup_backup_thread();
    const std::lock_guard<std::mutex> lock(running.mutex);
    if (running.thread.joinable()) running.thread.join();
}

bool cleanup_old_backups(const QString& backup_dir) {
    QDir dir(backup_dir);
    if (!dir.exists()) return true;
    const qint64 now_ms = now_local().toMSecsSinceEpoch();
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(QStringLiteral("backup_")) || !name.endsWith(QStringLiteral(".txt"))) continue;
        const QDateTime modified = entry.fileTime(QFileDevice::FileModificationTime);
        if (!modified.isValid() || now_ms - modified.toMSecsSinceEpoch() <= kBackupMaxAgeMs) continue;
        QFile file(entry.filePath());
        if (!file.remove()) {
            console_line(QStringLiteral("清理旧备份失败: ") + file.errorString());
            return false;
        }
    }
    return true;
}

namespace {

QString backup_target(const QString& file_path) {
    return file_path + QStringLiteral(".backup_") + file_timestamp_text(now_local());
}

bool copy_backup(const QString& file_path, const QString& target, const QByteArray& bytes) {
    const QFileInfo info(file_path);
    if (!info.exists()) return true;
    QString error;
    bool ok = write_file_atomic(target, bytes, &error);
    if (ok) {
        // The copy keeps the source's modification time and permissions
        // (time first: a read-only copy could not be opened to set it).
        QFile copy(target);
        const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
        if (!copy.open(QIODevice::ReadWrite) ||
            !copy.setFileTime(modified, QFileDevice::FileModificationTime)) {
            error = copy.errorString();
            ok = false;
        }
        copy.close();
        if (ok && !copy.setPermissions(info.permissions())) {
            error = copy.errorString();
            ok = false;
        }
    }
    if (!ok) console_line(QStringLiteral("备份文件失败: ") + error);
    return ok;
}

// copy_backup of the file's bytes as read now.
bool read_and_copy_backup(const QString& file_path, const QString& target) {
    if (!QFileInfo::exists(file_path)) return true;
    QString error;
    const std::optional<QByteArray> bytes = read_file_bytes(file_path, &error);
    if (!bytes) {
        console_line(QStringLiteral("备份文件失败: ") + error);
        return false;
    }
    return copy_backup(file_path, target, *bytes);
}

// The copy as a second name of the file: a copy of the same second is
// replaced; a file reached through a link is not linked (the link's second
// name would show what the link points to after the write).
bool link_backup(const QString& file_path, const QString& target) {
    const QFileInfo info(file_path);
    if (!info.exists() || info.isSymLink() || info.isShortcut()) return false;
    const QFileInfo existing(target);
    if ((existing.exists() || existing.isSymLink()) && (existing.isDir() || !QFile::remove(target)))
        return false;
    return link_file(file_path, target);
}

}  // namespace

bool backup_file(const QString& file_path) {
    return read_and_copy_backup(file_path, backup_target(file_path));
}

bool write_after_backup(const QString& file_path, const QByteArray& bytes, QString* error) {
    wait_for_startup_backup();
    const QString target = backup_target(file_path);
    const bool linked = link_backup(file_path, target);
    if (!linked) backup_file(file_path);
    if (write_file_atomic(file_path, bytes, error)) return true;
    // The copy would otherwise share the file that stays, and change with it.
    if (linked && QFile::remove(target)) read_and_copy_backup(file_path, target);
    return false;
}

}  // namespace heheng
