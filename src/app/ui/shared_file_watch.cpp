/*
 * Turns watcher events and direct calls into one look at the shared files. An event only restarts
 * a short timer; check, run by that timer or by a caller, compares the files with what was last
 * seen. The two data models judge and reload their own files, while the last states of the user
 * store and the log are kept here and lead to signals.
 */
#include "app/ui/shared_file_watch.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <utility>

#include "common/text_file.h"
#include "ingredients/ingredient_repository.h"
#include "library/formula_library.h"

namespace heheng {

SharedFileWatch::SharedFileWatch(IngredientRepository* ingredients, FormulaLibrary* formulas,
                                 QString users_file, std::function<bool()> busy, QObject* parent)
    : QObject(parent),
      ingredients_(ingredients),
      formulas_(formulas),
      users_file_(std::move(users_file)),
      busy_(std::move(busy)),
      watcher_(new QFileSystemWatcher(this)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("shared_file_watch"));
    // The first look is measured against this state, so it reports only changes made after
    // construction.
    users_state_ = FileState::of_read(users_file_, read_file_contents(users_file_));
    // A write shows as a few events in a row: one look after them.
    timer_->setSingleShot(true);
    // Each event restarts the wait: events at 0, 50 and 120 ms give one look at 320 ms.
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, [this] { check(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        // A replaced file must be added again first, or its next write would raise no fileChanged.
        watch_files();
        timer_->start();
    });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // Other files made in the folder raise this event too; only a newly watched data file
        // calls for a look.
        if (watch_files()) timer_->start();
    });
    watch_files();
}

bool SharedFileWatch::watch_files() {
    bool added = false;
    const QString folder = QFileInfo(ingredients_->file()).absolutePath();
    if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
    for (const QString& file : {ingredients_->file(), formulas_->file(), users_file_, log_file_})
        if (!file.isEmpty() && !watcher_->files().contains(file) && QFileInfo::exists(file) &&
            watcher_->addPath(file))
            added = true;
    return added;
}

void SharedFileWatch::follow_log(const QString& log_file) {
    log_file_ = log_file;
    log_stamp_ = log_stamp(log_file_);
    watch_files();
}

SharedFileWatch::LogStamp SharedFileWatch::log_stamp(const QString& log_file) {
    const QFileInfo info(log_file);
    if (!info.exists()) return {false, 0, 0};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

bool SharedFileWatch::postponed() const {
    return (busy_ && busy_()) || QApplication::activeModalWidget() != nullptr;
}

void SharedFileWatch::check() {
    if (postponed()) {
        // Tries again every 200 ms until nothing postpones it, so the change is not lost.
        timer_->start();
        return;
    }
    if (ingredients_->file_changed()) ingredients_->reload();
    if (formulas_->file_changed()) formulas_->load();
    const FileState users = FileState::of_read(users_file_, read_file_contents(users_file_));
    if (users != users_state_) {
        // Stored before the signal, so a slot that calls check again finds no difference.
        users_state_ = users;
        emit users_changed();
    }
    if (log_file_.isEmpty()) return;
    const LogStamp log = log_stamp(log_file_);
    if (log != log_stamp_) {
        log_stamp_ = log;
        emit log_changed();
    }
}

}  // namespace heheng
