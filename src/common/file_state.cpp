#include "common/file_state.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <thread>
#include <vector>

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

FileState FileState::of_file(const QString& path) {
    if (!QFileInfo::exists(path)) return stat(path);
    QFile file(path);
    if (!open_for_reading(file)) return FileState();
    // One buffer, reused: reading the whole file into fresh memory costs
    // more than the digest.
    constexpr qint64 kPiece = 1 << 20;
    std::vector<char> piece(static_cast<size_t>(kPiece));
    ContentDigest digest;
    qint64 size = 0;
    for (;;) {
        const qint64 n = file.read(piece.data(), kPiece);
        if (n < 0) return FileState();
        if (n == 0) break;
        digest.add(QByteArrayView(piece.data(), n));
        size += n;
    }
    if (file.error() != QFileDevice::NoError) return FileState();
    FileState state = stat(path);
    state.exists_ = true;
    state.size_ = size;
    state.digest_ = digest.value();
    return state;
}

FileState FileState::of_written(const QString& path, QByteArrayView bytes) {
    FileState state = stat(path);
    state.size_ = bytes.size();
    state.digest_ = ContentDigest::of(bytes);
    return state;
}

bool FileState::write_and_take(const QString& path, QByteArrayView bytes, const std::function<bool()>& write,
                               FileState* written) {
    // Below this size the digest takes less than starting a thread.
    constexpr qsizetype kDigestBeside = 1 << 20;
    if (bytes.size() < kDigestBeside) {
        if (!write()) return false;
        *written = of_written(path, bytes);
        return true;
    }
    std::uint64_t digest = 0;
    std::thread digesting([&] { digest = ContentDigest::of(bytes); });
    const bool ok = write();
    digesting.join();
    if (!ok) return false;
    *written = stat(path);
    written->size_ = bytes.size();
    written->digest_ = digest;
    return true;
}

}  // namespace heheng
