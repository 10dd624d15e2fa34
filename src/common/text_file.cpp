#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/code_points.h"
#include "common/share_out.h"

namespace heheng {

QString platform_line_end() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

namespace {

// Most of reading a large file was the kernel taking in the fresh memory it
// is read into, page by page as it is first touched. From this size on the
// buffer is first touched in parts of this size by several threads at once
// (up to kMostTouchingThreads); the file is then read into it in one go
// through its one handle, so that the bytes are those of one file even
// while another program replaces it.
constexpr qint64 kTouchedPart = qint64{2} << 20;
constexpr qint64 kMostTouchingThreads = 8;

void touch_in_parts(char* data, qint64 size) {
    const qint64 parts = std::min<qint64>({kMostTouchingThreads, size / kTouchedPart,
                                           std::max<qint64>(1, std::thread::hardware_concurrency())});
    const qint64 share = size / std::max<qint64>(1, parts);
    auto touch = [&](qint64 part) {
        const qint64 offset = part * share;
        std::memset(data + offset, 0, static_cast<size_t>(part == parts - 1 ? size - offset : share));
    };
    run_each(static_cast<size_t>(parts), [&](size_t part) { touch(static_cast<qint64>(part)); });
}

// The rest of an open file, as readAll() reads it; a large file's bytes
// first go into a buffer of the size the file has now.
QByteArray read_rest(QFile* file) {
    const qint64 size = file->isSequential() ? 0 : file->size() - file->pos();
    if (size < 2 * kTouchedPart) return file->readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    touch_in_parts(bytes.data(), size);
    qint64 read = 0;
    while (read < size) {
        const qint64 n = file->read(bytes.data() + read, size - read);
        if (n <= 0) break;
        read += n;
    }
    bytes.resize(read);  // the file was shorter by now, or not read to its end
    if (file->error() == QFileDevice::NoError) bytes += file->readAll();  // what it grew by since
    return bytes;
}

}  // namespace

bool open_for_reading(QFile& file, QIODevice::OpenMode mode) {
#ifdef Q_OS_WIN
    constexpr int kOpenTries = 20;
    for (int attempt = 1;; ++attempt) {
        if (file.open(mode)) return true;
        const QFileInfo info(file.fileName());
        if (attempt >= kOpenTries || !info.exists() || info.isDir()) return false;
        QThread::msleep(50);
    }
#else
    return file.open(mode);
#endif
}

std::optional<QByteArray> read_file_bytes(const QString& path, QString* error) {
    QFile f(path);
    if (!open_for_reading(f)) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = read_rest(&f);
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

FileContents read_file_contents(const QString& path) {
    FileContents file;
    file.exists = QFileInfo::exists(path);
    if (file.exists) file.bytes = read_file_bytes(path, &file.error);
    return file;
}

std::optional<QString> decode_utf8(const QByteArray& bytes) {
    // ConvertInitialBom keeps a leading byte-order mark as U+FEFF instead of
    // dropping it silently, so readers can tell such a file apart.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> decode_utf16(QByteArrayView bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i, p += 2)
        out[i] =
            big_endian ? static_cast<char16_t>(p[0] << 8 | p[1]) : static_cast<char16_t>(p[1] << 8 | p[0]);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!QChar::isSurrogate(out[i])) continue;
        if (!QChar::isHighSurrogate(out[i]) || i + 1 == text.size() || !QChar::isLowSurrogate(out[i + 1]))
            return std::nullopt;
        ++i;
    }
    return text;
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

}  // namespace

bool is_valid_utf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & kHighBits) break;
            p += 8;
        }
        if (p >= end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int n = utf8_sequence_length(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

bool has_only_line_ends(QByteArrayView text, QByteArrayView eol) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    if (text.isEmpty()) return true;
    if (eol == QByteArrayView("\n"))
        return std::memchr(begin, '\r', static_cast<size_t>(text.size())) == nullptr;
    if (eol == QByteArrayView("\r\n")) {
        // Every LF behind a CR and every CR before an LF.
        for (const char* p = begin; p < end;) {
            const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
            const char* lf = hit ? static_cast<const char*>(hit) : end;
            const char* run_end = lf < end ? lf - 1 : end;  // the CR of a CR LF is fine
            if (lf < end && (lf == begin || lf[-1] != '\r')) return false;
            if (run_end > p && std::memchr(p, '\r', static_cast<size_t>(run_end - p))) return false;
            p = lf < end ? lf + 1 : end;
        }
        return true;
    }
    return text.indexOf('\r') < 0 && text.indexOf('\n') < 0;
}

void append_with_line_ends(QByteArray& out, QByteArrayView text, QByteArrayView eol) {
    const char* p = text.data();
    const char* const end = p + text.size();
    out.reserve(out.size() + text.size() + 16 + (eol.size() > 1 ? text.size() / 16 : 0));
    // The next CR and the next LF at or after p, found with memchr and looked
    // for again only once p has passed them.
    auto find = [end](const char* from, char c) {
        const void* hit = from < end ? std::memchr(from, c, static_cast<size_t>(end - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* cr = find(p, '\r');
    const char* lf = find(p, '\n');
    while (p < end) {
        const char* brk = std::min(cr, lf);
        out.append(p, brk - p);
        if (brk == end) break;
        out.append(eol);
        p = brk + 1;
        if (*brk == '\r' && p < end && *p == '\n') ++p;  // CR LF is one line end
        if (cr < p) cr = find(p, '\r');
        if (lf < p) lf = find(p, '\n');
    }
}

bool copy_file_with_line_ends(const QString& path, QByteArrayView eol, const PieceSink& write,
                              QString* error) {
    QFile file(path);
    if (!open_for_reading(file, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    QByteArray buffer(kPiece + 4, Qt::Uninitialized);
    QByteArray converted;
    qsizetype kept = 0;  // bytes held back from the last piece, at the buffer's start
    // A CR at the end of a piece whose LF begins the next: one line end,
    // written with the first piece.
    bool after_cr = false;
    for (bool at_end = false; !at_end;) {
        const qint64 n = file.read(buffer.data() + kept, kPiece);
        if (n < 0) {
            *error = file.errorString();
            return false;
        }
        at_end = n == 0;
        const qsizetype size = kept + static_cast<qsizetype>(n);
        // Before the end, the last sequence waits for the next piece, which
        // may hold the rest of it; more than three continuation bytes in a
        // row are malformed anyway.
        qsizetype end = size;
        if (!at_end) {
            for (int back = 0; back < 3 && end > 0 && continuation(buffer[end - 1]); ++back) --end;
            if (end > 0 && static_cast<unsigned char>(buffer[end - 1]) >= 0xC0) --end;
            if (end == 0) {
                kept = size;
                continue;
            }
        }
        QByteArrayView piece(buffer.constData(), end);
        if (!is_valid_utf8(piece)) {
            *error = invalid_utf8_reason();
            return false;
        }
        if (after_cr && !piece.isEmpty() && piece.front() == '\n') piece = piece.sliced(1);
        if (end > 0) after_cr = buffer[end - 1] == '\r';
        if (!piece.isEmpty()) {
            if (!has_only_line_ends(piece, eol)) {
                converted.clear();
                append_with_line_ends(converted, piece, eol);
                piece = converted;
            }
            if (!write(piece)) return false;
        }
        kept = size - end;
        std::memmove(buffer.data(), buffer.constData() + end, static_cast<size_t>(kept));
    }
    return true;
}

QString invalid_utf8_reason() {
    return QStringLiteral("'utf-8' codec can't decode the file: invalid UTF-8 data");
}

std::optional<QString> read_utf8_file(const QString& path, QString* error) {
    auto bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    auto text = decode_utf8(*bytes);
    if (!text) {
        if (error) *error = invalid_utf8_reason();
        return std::nullopt;
    }
    return text;
}

namespace {

// Why a write to the device failed. A write that stopped short without an
// error of its own says so instead of Qt's "Unknown error".
QString write_failure_reason(const QFileDevice& device) {
    if (device.error() == QFileDevice::ResourceError) return QStringLiteral("磁盘空间不足");
    if (device.error() != QFileDevice::NoError && !device.errorString().isEmpty())
        return device.errorString();
    return QStringLiteral("文件未能完整写入");
}

// Writes all bytes, retrying after a short write: the file system reports a
// full disk only at the write after the one that filled it. The bytes go in
// pieces of 1 MiB: a single write of many megabytes has the system look for
// page-cache blocks as large, which took ten times as long (94 MB: 250 ms
// instead of 20) on the Linux machine measured.
bool write_all(QFileDevice& device, QByteArrayView bytes) {
    constexpr qint64 kPiece = 1 << 20;
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.data() + done, std::min<qint64>(kPiece, bytes.size() - done));
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

bool save_pieces(QSaveFile& f, const PieceWriter& pieces, FileAccess access, SaveFailure* failure) {
    auto fail = [&](SaveFailure::Step step, QFileDevice::FileError code, const QString& reason) {
        if (failure) {
            failure->step = step;
            failure->code = code;
            failure->reason = reason;
        }
        if (f.isOpen()) {
            // commit() after cancelWriting() discards the temporary file now,
            // not when the QSaveFile goes: on Windows it is a named file.
            f.cancelWriting();
            (void)f.commit();
        }
        return false;
    };
    // Unbuffered, so that no data waits in a buffer for commit(), whose own
    // flush does not report a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(SaveFailure::Step::Open, f.error(), f.errorString());
    // Best effort: a file system without owner permissions keeps its own.
    if (access == FileAccess::OwnerOnly)
        (void)f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 expected = 0;
    bool device_failed = false;
    QString refusal;
    const bool produced = pieces(
        [&](QByteArrayView piece) {
            if (!write_all(f, piece)) {
                device_failed = true;
                return false;
            }
            expected += piece.size();
            return true;
        },
        &refusal);
    if (device_failed) return fail(SaveFailure::Step::Write, f.error(), write_failure_reason(f));
    if (!produced) return fail(SaveFailure::Step::Write, QFileDevice::WriteError, refusal);
    if (!f.flush() || f.error() != QFileDevice::NoError)
        return fail(SaveFailure::Step::Write, f.error(), write_failure_reason(f));
    // Never let a shorter, unfinished file replace the old one.
    const qint64 size = f.size();
    if (size != expected)
        return fail(SaveFailure::Step::Write, QFileDevice::WriteError,
                    QStringLiteral("文件未能完整写入（写入 %1 字节，应为 %2 字节）").arg(size).arg(expected));
    if (!f.commit()) {
        const QString reason =
            f.error() == QFileDevice::ResourceError ? write_failure_reason(f) : f.errorString();
        return fail(SaveFailure::Step::Commit, f.error(), reason);
    }
    return true;
}

// The pieces of bytes written whole.
PieceWriter whole(const QByteArray& bytes) {
    return [&bytes](const PieceSink& write, QString*) { return write(bytes); };
}

std::filesystem::path native_path(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// QSaveFile writes through a link (or a shortcut) into the file it points
// to. To replace the link itself, the new file is written whole beside it
// under a free name and then renamed over the link, which the rename
// replaces as it would a file; what the link pointed to is not touched.
bool replace_link(QSaveFile& f, const PieceWriter& pieces, FileAccess access, SaveFailure* failure) {
    const QString link = f.fileName();
    const QFileInfo info(link);
    QString fresh;
    do {
        fresh = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new_") +
                QString::number(QRandomGenerator::global()->generate(), 36);
    } while (QFileInfo::exists(fresh) || QFileInfo(fresh).isSymLink());
    f.setFileName(fresh);
    const bool written = save_pieces(f, pieces, access, failure);
    f.setFileName(link);
    if (!written) return false;
    std::error_code code;
    std::filesystem::rename(native_path(fresh), native_path(link), code);
    if (!code) return true;
    QFile::remove(fresh);
    if (failure) {
        failure->step = SaveFailure::Step::Commit;
        failure->code = QFileDevice::RenameError;
        failure->reason = QString::fromLocal8Bit(code.message());
    }
    return false;
}

bool save_whole_file_pieces(QSaveFile& f, const PieceWriter& pieces, FileAccess access, SaveFailure* failure,
                            LinkWrite links) {
    const bool link = links == LinkWrite::Replace && QFileInfo(f.fileName()).isSymLink();
    SaveFailure failed;
    // Windows refuses to replace a file while another program (another copy
    // of this one reading the table, a virus scanner, a search indexer)
    // holds it open for a moment; such a replace is tried again for about a
    // second before its failure is told. A full disk is told at once.
    constexpr int kReplaceTries = 20;
    for (int attempt = 1;; ++attempt) {
        if (link ? replace_link(f, pieces, access, &failed) : save_pieces(f, pieces, access, &failed))
            return true;
#ifdef Q_OS_WIN
        const bool retry = failed.step == SaveFailure::Step::Commit &&
                           failed.code != QFileDevice::ResourceError && attempt < kReplaceTries;
#else
        const bool retry = false;
        (void)kReplaceTries;
#endif
        if (!retry) break;
        QThread::msleep(50);
    }
    if (failure) *failure = failed;
    return false;
}

bool write_pieces(const QString& path, const PieceWriter& pieces, QString* error, FileAccess access,
                  LinkWrite links) {
    QSaveFile f(path);
    SaveFailure failure;
    if (save_whole_file_pieces(f, pieces, access, &failure, links)) return true;
    if (error) *error = failure.reason;
    return false;
}

}  // namespace

bool save_whole_file(QSaveFile& f, const QByteArray& bytes, FileAccess access, SaveFailure* failure,
                     LinkWrite links) {
    return save_whole_file_pieces(f, whole(bytes), access, failure, links);
}

bool write_file_atomic(const QString& path, const QByteArray& bytes, QString* error, FileAccess access) {
    return write_pieces(path, whole(bytes), error, access, LinkWrite::Follow);
}

bool write_export_file(const QString& path, const QByteArray& bytes, QString* error) {
    return write_pieces(path, whole(bytes), error, FileAccess::Usual, LinkWrite::Replace);
}

bool write_file_pieces_atomic(const QString& path, const PieceWriter& pieces, QString* error,
                              FileAccess access) {
    return write_pieces(path, pieces, error, access, LinkWrite::Follow);
}

bool link_file(const QString& existing, const QString& new_name) {
    std::error_code code;
    std::filesystem::create_hard_link(native_path(existing), native_path(new_name), code);
    return !code;
}

bool append_to_file(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        if (error) *error = f.errorString();
        return false;
    }
    const qint64 old_size = f.size();
    if (!write_all(f, bytes) || !f.flush() || f.error() != QFileDevice::NoError) {
        if (error) *error = write_failure_reason(f);
        (void)f.resize(old_size);  // takes back a part-written entry
        return false;
    }
    f.close();
    return true;
}

QString set_aside_unreadable_file(const QString& path, QString* error) {
    return keep_copy_aside(path, QStringLiteral("unreadable"), error);
}

QString keep_copy_aside(const QString& path, const QString& what, QString* error) {
    if (!QFileInfo::exists(path)) return QString();
    const QByteArray bytes = [&] {
        QFile f(path);
        return open_for_reading(f) ? f.readAll() : QByteArray();
    }();
    // A name that no earlier copy holds: a second copy of the same kind
    // within the same second gets "_2", "_3" ...; the same content is not
    // copied twice.
    const QString base = path + QLatin1Char('.') + what + QLatin1Char('_') + file_timestamp_text();
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? base : base + QLatin1Char('_') + QString::number(n);
        if (QFileInfo::exists(target)) {
            QFile existing(target);
            if (existing.open(QIODevice::ReadOnly) && !bytes.isEmpty() && existing.readAll() == bytes)
                return target;
            continue;
        }
        QFile source(path);
        if (!source.copy(target)) {
            if (error) *error = source.errorString();
            return QString();
        }
        return target;
    }
    if (error) *error = QStringLiteral("too many set-aside copies");
    return QString();
}

}  // namespace heheng
