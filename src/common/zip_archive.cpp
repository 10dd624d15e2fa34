/*
 * Reads and rewrites zip archives held in memory, through libzip. For reading, the caller's bytes
 * are opened read-only, an entry is found by name, and its index then gives a device or the whole
 * unpacked content. For rewriting, the bytes are opened as a writable buffer source, entries are
 * swapped, and the new archive is read back from that source once the archive is closed. Failures
 * come back as null or nullopt, with the reason in *error when the caller passed one.
 */
#include "common/zip_archive.h"

#include <zip.h>

namespace heheng {

namespace {

// For a code that no open archive holds. The text belongs to the error object, so it is copied
// before zip_error_fini.
QString zip_error_text(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// Opens an archive over the bytes (with libzip's open `flags`); *source is
// the buffer source it reads. On failure: null, with the reason in *error.
zip_t* open_buffer(const QByteArray& bytes, int flags, zip_source_t** source, QString* error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The final 0 leaves ownership of the bytes with the caller. libzip reads them in place, so
    // they must stay alive and unchanged as long as the archive is open.
    zip_source_t* src =
        zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &zerr);
    if (!src) {
        if (error) *error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        return nullptr;
    }
    zip_t* za = zip_open_from_source(src, flags, &zerr);
    if (!za) {
        if (error) *error = QString::fromUtf8(zip_error_strerror(&zerr));
        zip_error_fini(&zerr);
        // A failed open leaves the source with us; after a successful one the archive owns it and
        // releases it.
        zip_source_free(src);
        return nullptr;
    }
    zip_error_fini(&zerr);
    *source = src;
    return za;
}

}  // namespace

ZipArchive::~ZipArchive() {
    if (archive_) zip_discard(archive_);
}

std::unique_ptr<ZipArchive> ZipArchive::open(const QByteArray& bytes, QString* error) {
    zip_source_t* src = nullptr;
    zip_t* za = open_buffer(bytes, ZIP_RDONLY, &src, error);
    if (!za) return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<ZipArchive> archive(new ZipArchive);
    archive->archive_ = za;
    return archive;
}

long long ZipArchive::locate(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    zip_int64_t index = zip_name_locate(archive_, utf8.constData(), 0);
    if (index < 0) index = zip_name_locate(archive_, utf8.constData(), ZIP_FL_NOCASE);
    return index;
}

std::unique_ptr<ZipEntryDevice> ZipArchive::open_entry(long long index, qint64 limit, QString* error) const {
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        if (error) *error = QString::fromUtf8(zip_strerror(archive_));
        return nullptr;
    }
    auto device = std::make_unique<ZipEntryDevice>(file, limit);
    device->open(QIODevice::ReadOnly);
    return device;
}

std::optional<QByteArray> ZipArchive::read_entry(long long index, qint64 limit, QString* error) const {
    std::unique_ptr<ZipEntryDevice> device = open_entry(index, limit, error);
    if (!device) return std::nullopt;
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const qint64 n = device->read(buffer, sizeof buffer);
        // An error drops what was read so far: the caller gets the complete entry or nothing.
        if (n < 0) {
            if (error) *error = device->errorString();
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

std::optional<QByteArray> ZipArchive::replace_entries(
    const QByteArray& bytes, const std::vector<std::pair<QString, QByteArray>>& entries, QString* error) {
    zip_source_t* src = nullptr;
    zip_t* za = open_buffer(bytes, 0, &src, error);
    if (!za) return std::nullopt;
    // The archive writes its result back into the buffer source; keep the
    // source alive past zip_close to read it.
    zip_source_keep(src);
    // Ends a failed replacement while za is still open. The text is a QString copy made before the
    // discard, because zip_strerror's text goes away with the archive. zip_source_free gives back
    // the extra reference taken by zip_source_keep.
    auto fail = [&](const QString& text) -> std::optional<QByteArray> {
        if (error) *error = text;
        zip_discard(za);
        zip_source_free(src);
        return std::nullopt;
    };
    for (const auto& entry : entries) {
        const QByteArray name = entry.first.toUtf8();
        // Exact names only, unlike locate: a name that differs in letter case fails the whole
        // replacement.
        const zip_int64_t index = zip_name_locate(za, name.constData(), 0);
        if (index < 0) return fail(QStringLiteral("压缩包中没有 %1").arg(entry.first));
        zip_source_t* data = zip_source_buffer(za, entry.second.constData(),
                                               static_cast<zip_uint64_t>(entry.second.size()), 0);
        if (!data) return fail(QString::fromUtf8(zip_strerror(za)));
        // On success the archive owns data; on failure it must be freed here. The new content is
        // not copied and is read only in zip_close, so entries must stay alive until then.
        if (zip_file_replace(za, static_cast<zip_uint64_t>(index), data, 0) < 0) {
            zip_source_free(data);
            return fail(QString::fromUtf8(zip_strerror(za)));
        }
        // The fastest deflate level: a large sheet is compressed in a fraction
        // of the time, and the file stays a normal compressed workbook.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // A zip_close that fails leaves the archive open, so fail can still discard it.
    if (zip_close(za) < 0) return fail(QString::fromUtf8(zip_strerror(za)));

    zip_stat_t st;
    zip_stat_init(&st);
    QByteArray out;
    bool ok = zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(src) == 0;
    if (ok) {
        out.resize(static_cast<qsizetype>(st.size));
        // A short read counts as a failure, so a truncated archive is not returned.
        ok = zip_source_read(src, out.data(), st.size) == static_cast<zip_int64_t>(st.size);
        zip_source_close(src);
    }
    // za is already closed here, so fail cannot be used: it would discard the archive a second
    // time.
    if (!ok && error) *error = zip_error_text(ZIP_ER_READ);
    zip_source_free(src);
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace heheng
