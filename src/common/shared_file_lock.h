#pragma once

#include <QLockFile>
#include <QString>
#include <functional>

namespace heheng {

// Several copies of the program may work on one folder (a shared network
// folder that several label preparers open). Every write of a data file,
// and every append to the modification log, happens while the copy holds
// the lock file "<file>.lock" beside it; under the lock it first looks
// whether another copy changed the file since it last read or wrote it
// (FileState), and if so applies its own command to the file as it now is.

// How a command that met another copy's change of the same record goes on.
enum class ConflictAnswer {
    KeepMine,    // 保留我的修改: this copy's version replaces the other's
    TakeTheirs,  // 采用对方的版本: the command is dropped; the file stays as the other copy left it
    Cancel,      // 取消: nothing is written and nothing changes
};

// What a wait for a lock tells the window.
enum class LockWait {
    Started,  // not had within a moment: "其他用户正在保存，请稍候…"
    Going,    // still waiting; called at every try, so that a window can keep drawing
    Ended,    // had, or given up
};
// The notice of every lock of the program; empty: nothing is told.
void set_lock_wait_notice(std::function<void(LockWait)> notice);

// How long a lock is waited for (milliseconds): the notice after
// `notice_after`, giving up after `give_up_after`. A lock file whose copy
// is no longer running on this computer is taken over at once; one of
// another computer once it is `stale_after` old (no write holds a lock for
// that long).
struct LockTimes {
    int notice_after = 1500;
    int give_up_after = 45000;
    int stale_after = 30000;
};
void set_lock_times(const LockTimes& times);

// One copy's hold of the lock of a data file. Released when it goes.
class SharedFileLock {
public:
    explicit SharedFileLock(const QString& file);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    // Waits for the lock. False with *error when another copy held it for
    // the whole wait. When no lock file can be made at all (a full disk, a
    // folder without write permission) the answer is true without the lock:
    // the write that follows meets the same cause and reports it itself.
    bool acquire(QString* error);
    void release();
    bool held() const { return held_; }

    // "<file>.lock".
    static QString lock_path(const QString& file);
    // The reason of a wait given up.
    static QString busy_text();

private:
    QLockFile lock_;
    bool held_ = false;
};

}  // namespace heheng
