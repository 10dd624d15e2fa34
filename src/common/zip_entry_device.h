#pragma once

#include <QIODevice>
#include <QString>

struct zip_file;

namespace heheng {

// One entry of a zip archive (libzip), read as a sequential device by the
// xlsx reader. An error while unpacking (damaged data, a wrong checksum,
// more than `limit` bytes: a guard against archives that unpack to
// gigabytes) ends the reading, sets failed() and the error string.
class ZipEntryDevice : public QIODevice {
    Q_OBJECT

public:
    ZipEntryDevice(zip_file* file, qint64 limit);
    ~ZipEntryDevice() override;
    bool isSequential() const override { return true; }
    bool failed() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* file_;
    qint64 limit_;
    qint64 total_ = 0;
    bool failed_ = false;
};

}  // namespace heheng
