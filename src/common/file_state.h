#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>

#include "common/text_file.h"

namespace heheng {

// What a data file held when this copy of the program last read or wrote
// it: whether it existed, its size, its modification time and a digest of
// its bytes. A write by another copy shows as a difference in any of them;
// the digest catches the write that keeps size and time (a file system that
// keeps times to the second or two).
class FileState {
public:
    // Unknown: equal to no state of a file.
    FileState() = default;

    // The file as just read: `contents` as read_file_contents gave it (an
    // unreadable file is told apart by its size and time alone).
    static FileState of_read(const QString& path, const FileContents& contents);
    // The file as just written with `bytes`, while its lock is held.
    static FileState of_written(const QString& path, QByteArrayView bytes);
    // Runs write(), which writes `bytes` to the file, while their digest is
    // taken on another thread (after it, for a small file); when write()
    // succeeds, *written is the file as written. Returns what write() does.
    static bool write_and_take(const QString& path, QByteArrayView bytes, const std::function<bool()>& write,
                               FileState* written);
    // The file as it is now, its bytes read and digested piece by piece
    // without being kept; unknown when it cannot be read.
    static FileState of_file(const QString& path);

    // Whether both states are of the same bytes (or both of no file), their
    // times aside.
    bool same_contents(const FileState& other) const {
        return known_ && other.known_ && exists_ == other.exists_ && size_ == other.size_ &&
               digest_ == other.digest_;
    }

    bool known() const { return known_; }
    bool exists() const { return exists_; }

    friend bool operator==(const FileState& a, const FileState& b) {
        return a.known_ && b.known_ && a.exists_ == b.exists_ && a.size_ == b.size_ &&
               a.modified_ms_ == b.modified_ms_ && a.digest_ == b.digest_;
    }
    friend bool operator!=(const FileState& a, const FileState& b) { return !(a == b); }

private:
    // Size and time as the file system tells them now.
    static FileState stat(const QString& path);

    bool known_ = false;
    bool exists_ = false;
    qint64 size_ = 0;
    qint64 modified_ms_ = 0;
    std::uint64_t digest_ = 0;
};

}  // namespace heheng
