#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/zip_entry_device.h"

struct zip;

namespace heheng {

// A thin wrapper over libzip for the xlsx reader and writer: an open zip
// archive over bytes held by the caller (they must outlive it).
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

    // Replaces entries of the zip archive `bytes` by name; returns the new
    // archive bytes, or nullopt and *error.
    static std::optional<QByteArray> replace_entries(
        const QByteArray& bytes, const std::vector<std::pair<QString, QByteArray>>& entries, QString* error);

private:
    ZipArchive() = default;
    struct zip* archive_ = nullptr;
};

}  // namespace heheng
