#include "common/backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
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
// what decoding and encoding again would give. The text is converted and
// written a piece at a time and the source is only read, so that the bytes
// can be shared with a reader working on them at the same time.
bool write_startup_backup(FileContents& source, const QString& target, const QString& title, QString* error) {
    if (!source.bytes) {
        *error = source.error;
        return false;
    }
    const QByteArray eol = platform_line_end().toUtf8();
    const QByteArray head = title.toUtf8() + eol;
    const QByteArray& body = *source.bytes;
    const bool check_utf8 = !source.valid_utf8;
    const bool written = write_file_pieces_atomic(
        target,
        [&](const PieceSink& write, QString* refusal) {
            if (!write(head)) return false;
            bool invalid = false;
            if (!write_with_line_ends(body, eol, check_utf8, write, &invalid)) {
                if (invalid) *refusal = invalid_utf8_reason();
                return false;
            }
            return write(eol);
        },
        error);
    // The bytes are no longer needed once their backup is written: the
    // memory goes back before the next file's backup.
    source.bytes.reset();
    return written;
}

// cleanup_old_backups, telling its failure through `tell`.
bool cleanup_old_backups_telling(const QString& backup_dir, const std::function<void(const QString&)>& tell) {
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
            tell(QStringLiteral("清理旧备份失败: ") + file.errorString());
            return false;
        }
    }
    return true;
}

// auto_backup telling its failure through `tell`; `store_ready` is called
// with the store's contents before they are looked at, and may replace
// them.
bool run_auto_backup(FileContents ingredient_file, FileContents formula_file, const QString& backup_dir,
                     FileContents label_settings_file, const std::function<void(const QString&)>& tell,
                     const std::function<void(FileContents&)>& store_ready) {
    const QString stamp = file_timestamp_text(now_local());
    const QDir dir(backup_dir);
    QString error;
    bool ok = true;
    if (!dir.exists() && !QDir().mkpath(backup_dir)) {
        error = QStringLiteral("无法创建备份目录 ") + backup_dir;
        ok = false;
    }
    if (ok && ingredient_file.exists)
        ok = write_startup_backup(
            ingredient_file,
            dir.filePath(QStringLiteral("backup_") + stamp + QStringLiteral("_ingredients.txt")),
            QStringLiteral("=== 食材数据备份 ==="), &error);
    if (ok) store_ready(formula_file);
    if (ok && formula_file.exists)
        ok = write_startup_backup(
            formula_file, dir.filePath(QStringLiteral("backup_") + stamp + QStringLiteral("_formulas.txt")),
            QStringLiteral("=== 配方数据备份 ==="), &error);
    if (ok && label_settings_file.exists)
        ok = write_startup_backup(
            label_settings_file,
            dir.filePath(QStringLiteral("backup_") + stamp + QStringLiteral("_label_settings.txt")),
            QStringLiteral("=== 标签设置备份 ==="), &error);
    if (!ok) {
        tell(QStringLiteral("自动备份失败: ") + error);
        return false;
    }
    return cleanup_old_backups_telling(backup_dir, tell);
}

// The thread of the running start-up backup; joined by the first wait.
// While it is held, it waits for the store's load before writing the
// store, and its console lines wait.
struct StartupBackupThread {
    std::mutex mutex;
    std::thread thread;
    std::mutex gate_mutex;
    std::condition_variable gate;
    bool held = false;
    std::optional<bool> store_loaded;
    FileContents store;
};

StartupBackupThread& startup_backup_thread() {
    static StartupBackupThread running;
    return running;
}

void release(StartupBackupThread& running) {
    {
        const std::lock_guard<std::mutex> lock(running.gate_mutex);
        running.held = false;
    }
    running.gate.notify_all();
}

}  // namespace

bool auto_backup(FileContents ingredient_file, FileContents formula_file, const QString& backup_dir,
                 FileContents label_settings_file) {
    return run_auto_backup(std::move(ingredient_file), std::move(formula_file), backup_dir,
                           std::move(label_settings_file), console_line, [](FileContents&) {});
}

void start_auto_backup(FileContents ingredient_file, FileContents formula_file, const QString& backup_dir,
                       FileContents label_settings_file, StartupBackupMode mode) {
    wait_for_startup_backup();
    StartupBackupThread& running = startup_backup_thread();
    const std::lock_guard<std::mutex> lock(running.mutex);
    running.held = mode == StartupBackupMode::BesideLoads;
    running.store_loaded.reset();
    running.store = FileContents();
    running.thread = std::thread(
        [&running](FileContents ingredients, FileContents formulas, const QString& dir,
                   FileContents label_settings) {
            QStringList lines;
            run_auto_backup(
                std::move(ingredients), std::move(formulas), dir, std::move(label_settings),
                [&lines](const QString& line) { lines << line; },
                [&running](FileContents& store) {
                    std::unique_lock<std::mutex> gate(running.gate_mutex);
                    running.gate.wait(gate, [&running] { return !running.held || running.store_loaded; });
                    if (!running.store_loaded) return;
                    store = std::move(running.store);
                    running.store = FileContents();
                    store.valid_utf8 = *running.store_loaded;
                });
            std::unique_lock<std::mutex> gate(running.gate_mutex);
            running.gate.wait(gate, [&running] { return !running.held; });
            for (const QString& line : lines) console_line(line);
        },
        std::move(ingredient_file), std::move(formula_file), backup_dir, std::move(label_settings_file));
}

void startup_formula_store_read(FileContents contents, bool loaded) {
    StartupBackupThread& running = startup_backup_thread();
    {
        const std::lock_guard<std::mutex> lock(running.gate_mutex);
        running.store = std::move(contents);
        running.store_loaded = loaded;
    }
    running.gate.notify_all();
}

void release_startup_backup() {
    release(startup_backup_thread());
}

void wait_for_startup_backup() {
    StartupBackupThread& running = startup_backup_thread();
    const std::lock_guard<std::mutex> lock(running.mutex);
    release(running);
    if (running.thread.joinable()) running.thread.join();
}

bool cleanup_old_backups(const QString& backup_dir) {
    return cleanup_old_backups_telling(backup_dir, console_line);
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
