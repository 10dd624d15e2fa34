#include "common/shared_file_lock.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <utility>

namespace heheng {

namespace {

std::function<void(LockWait)>& wait_notice() {
    static std::function<void(LockWait)> notice;
    return notice;
}

LockTimes& lock_times() {
    static LockTimes times;
    return times;
}

void tell(LockWait what) {
    if (wait_notice()) wait_notice()(what);
}

}  // namespace

void set_lock_wait_notice(std::function<void(LockWait)> notice) {
    wait_notice() = std::move(notice);
}

void set_lock_times(const LockTimes& times) {
    lock_times() = times;
}

QString SharedFileLock::lock_path(const QString& file) {
    return file + QStringLiteral(".lock");
}

QString SharedFileLock::busy_text() {
    return QStringLiteral("其他用户正在保存，等待超时，请稍后重试");
}

SharedFileLock::SharedFileLock(const QString& file) : lock_(lock_path(file)) {
    lock_.setStaleLockTime(lock_times().stale_after);
}

SharedFileLock::~SharedFileLock() {
    release();
}

bool SharedFileLock::acquire(QString* error) {
    if (held_) return true;
    const LockTimes times = lock_times();
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    auto end_notice = [&] {
        if (told) tell(LockWait::Ended);
    };
    // Each try also takes over a lock file that QLockFile finds stale: its
    // copy is not running on this computer, or it is older than the stale
    // time. Tries follow each other at short, uneven intervals, so that
    // copies that wait together do not try in step.
    for (;;) {
        if (lock_.tryLock(0)) {
            held_ = true;
            end_notice();
            return true;
        }
        if (lock_.error() != QLockFile::LockFailedError) {
            end_notice();
            return true;  // no lock can be made here; the write tells why
        }
        if (waited.elapsed() >= times.give_up_after) {
            end_notice();
            if (error) *error = busy_text();
            return false;
        }
        if (!told && waited.elapsed() >= times.notice_after) {
            told = true;
            tell(LockWait::Started);
        } else if (told) {
            tell(LockWait::Going);
        }
        QThread::msleep(5 + QRandomGenerator::global()->bounded(20u));
    }
}

void SharedFileLock::release() {
    if (!held_) return;
    lock_.unlock();
    held_ = false;
}

}  // namespace heheng
