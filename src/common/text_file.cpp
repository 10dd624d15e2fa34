#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "common/clock.h"

QString platform_line_end() {
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

std::optional<QByteArray> read_file_bytes(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> decode_utf8(const QByteArray& bytes) {
    // ConvertInitialBom keeps a leading byte-order mark as U+FEFF instead of
    // dropping it silently, so readers can tell such a file apart.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

std::optional<QString> read_utf8_file(const QString& path, QString* error) {
    auto bytes = read_file_bytes(path, error);
    if (!bytes) return std::nullopt;
    auto text = decode_utf8(*bytes);
    if (!text) {
        if (error) *error = QStringLiteral("'utf-8' codec can't decode the file: invalid UTF-8 data");
        return std::nullopt;
    }
    return text;
}

bool write_file_atomic(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error) *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error) *error = f.errorString();
        return false;
    }
    return true;
}

bool append_to_file(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error) *error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error) *error = f.errorString();
        return false;
    }
    f.close();
    return true;
}

QString set_aside_unreadable_file(const QString& path, QString* error) {
    if (!QFileInfo::exists(path)) return QString();
    QString target = path + QStringLiteral(".unreadable_") + file_timestamp_text();
    QFile::remove(target);
    if (!QFile::copy(path, target)) {
        if (error) *error = QStringLiteral("cannot copy %1 to %2").arg(path, target);
        return QString();
    }
    return target;
}
