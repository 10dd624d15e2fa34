/*
 * Feeds QIODevice reads from a libzip entry and counts the unpacked bytes against a limit.
 */
#include "common/zip_entry_device.h"

#include <zip.h>

namespace heheng {

ZipEntryDevice::ZipEntryDevice(zip_file* file, qint64 limit) : file_(file), limit_(limit) {}

ZipEntryDevice::~ZipEntryDevice() {
    if (file_) zip_fclose(file_);
}

qint64 ZipEntryDevice::readData(char* data, qint64 max_size) {
    // The failure sticks, so a later read cannot mistake it for the end of the entry.
    if (failed_ || !file_) return -1;
    if (max_size <= 0) return 0;
    const zip_int64_t n = zip_fread(file_, data, static_cast<zip_uint64_t>(max_size));
    if (n < 0) {
        failed_ = true;
        setErrorString(QString::fromUtf8(zip_file_strerror(file_)));
        return -1;
    }
    total_ += n;
    // Exactly limit_ bytes still pass; the chunk that crosses it is withheld.
    if (total_ > limit_) {
        failed_ = true;
        setErrorString(QStringLiteral("内容过大（解压后超过 %1 MB）").arg(limit_ / (1024 * 1024)));
        return -1;
    }
    return n;
}

}  // namespace heheng
