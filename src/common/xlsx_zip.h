#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct zip;
struct zip_file;

namespace heheng {

// Thin wrappers over libzip for the xlsx reader and writer.

// Reads one entry; an error while unpacking (damaged data, a wrong checksum,
// more than `limit` bytes: a guard against archives that unpack to
// gigabytes) ends the reading, sets failed() and the error string.
class ZipEntryDevice : public QIODevice {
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

// An open zip archive over bytes held by the caller (they must outlive it).
class ZipArchive {
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive; nullptr and *error when the bytes are not a zip
    // archive or its directory is damaged.
    static std::unique_ptr<ZipArchive> open(const QByteArray& bytes, QString* error);

    // Index of an entry by name: exact first, then ignoring letter case
    // (part names of a package are case-insensitive). -1 when absent.
    long long locate(const QString& name) const;

    // A sequential device over the entry's uncompressed bytes.
    std::unique_ptr<ZipEntryDevice> open_entry(long long index, qint64 limit, QString* error) const;

    // The whole entry, at most `limit` bytes.
    std::optional<QByteArray> read_entry(long long index, qint64 limit, QString* error) const;

private:
    ZipArchive() = default;
    struct zip* archive_ = nullptr;
};

// Replaces entries of the zip archive `bytes` by name; returns the new
// archive bytes, or nullopt and *error.
std::optional<QByteArray> replace_zip_entries(const QByteArray& bytes,
                                              const std::vector<std::pair<QString, QByteArray>>& entries,
                                              QString* error);

}  // namespace heheng
