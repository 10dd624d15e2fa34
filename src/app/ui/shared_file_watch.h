#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <tuple>

#include "common/file_state.h"

class QFileSystemWatcher;
class QTimer;

namespace heheng {

class FormulaLibrary;
class IngredientRepository;

// Notices what other copies of the program working in the same folder
// write: a watcher on the data files, and a look whenever the window
// becomes active (a watcher on a network folder may stay silent). A file
// that is no longer what this copy last read or wrote is read again: the
// ingredient table and the stored formulas tell their views through their
// signals, users_changed tells of the user store and log_changed of the
// modification log.
class SharedFileWatch : public QObject {
    Q_OBJECT

public:
    // `busy`: while it answers true (a command waits for a lock or asks
    // about a conflict) nothing is read, nor while a modal dialog is open
    // (what it shows stays what its command works on); the look is made
    // once that is over.
    SharedFileWatch(IngredientRepository* ingredients, FormulaLibrary* formulas, QString users_file,
                    std::function<bool()> busy, QObject* parent);

    // Follows the modification log from now on: log_changed tells when it
    // is no longer as it is now.
    void follow_log(const QString& log_file);
    // Looks at the files now (or once nothing is busy).
    void check();
    // Whether reading the files again has to wait now.
    bool postponed() const;

signals:
    // Another copy changed the user store.
    void users_changed();
    // The modification log is no longer what it was at the last look (an
    // append or a clear, by any copy).
    void log_changed();

private:
    // Watches every data file that exists (a file replaced by renaming drops
    // out of the watcher) and the folder, for files made later; true when a
    // file was added.
    bool watch_files();

    IngredientRepository* ingredients_;
    FormulaLibrary* formulas_;
    QString users_file_;
    QString log_file_;
    std::function<bool()> busy_;
    QFileSystemWatcher* watcher_;
    QTimer* timer_;
    // The user store as this copy last looked at it.
    FileState users_state_;
    // The followed log's existence, size and modification time (ms) at the
    // last look: an append changes its size, a clear at least its time. Its
    // bytes are not read, as a long log would make every look slow.
    using LogStamp = std::tuple<bool, qint64, qint64>;
    static LogStamp log_stamp(const QString& log_file);
    LogStamp log_stamp_;
};

}  // namespace heheng
