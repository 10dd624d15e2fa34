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
    const QByteArray bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A name that no earlier copy holds: a second unreadable file within the
    // same second gets "_2", "_3" ...; the same content is not copied twice.
    const QString base = path + QStringLiteral(".unreadable_") + file_timestamp_text();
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
