#include "common/file_state.h"

#include <QDateTime>
#include <QFileInfo>

#include "common/content_digest.h"

namespace heheng {

FileState FileState::stat(const QString& path) {
    FileState state;
    state.known_ = true;
    const QFileInfo info(path);
    state.exists_ = info.exists();
    if (state.exists_) {
        state.size_ = info.size();
        state.modified_ms_ = info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
    }
    return state;
}

FileState FileState::of_read(const QString& path, const FileContents& contents) {
    FileState state = stat(path);
    if (contents.bytes) {
        // The size of what was read: a file replaced between the read and
        // the look at its size differs from both.
        state.size_ = contents.bytes->size();
        state.digest_ = ContentDigest::of(*contents.bytes);
    }
    return state;
}

FileState FileState::of_written(const QString& path, QByteArrayView bytes) {
    FileState state = stat(path);
    state.size_ = bytes.size();
    state.digest_ = ContentDigest::of(bytes);
    return state;
}

}  // namespace heheng
