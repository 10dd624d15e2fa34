/*
 * Reads and writes whole spreadsheet files as raw bytes and sorts each failure into a SheetError
 * kind with a message to show. Failures pass through set_sheet_error, so a caller gets false or
 * nullopt and, if it asked, the reason. A write first checks the target, then hands the bytes to
 * save_whole_file and picks the kind from the step that failed.
 */
#include "common/sheet_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "common/text_file.h"

namespace heheng {

bool set_sheet_error(SheetError* error, SheetErrorKind kind, const QString& text) {
    // A null `error` only drops the details; the result is false either way.
    if (error) {
        error->kind = kind;
        error->text = text;
    }
    return false;
}

bool check_xlsx_extension(const QString& path, SheetError* error) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) return true;
    // suffix() is the part after the last dot, so "a.xlsx.csv" is refused as ".csv".
    const QString shown = suffix.isEmpty() ? QStringLiteral("（无扩展名）") : QLatin1Char('.') + suffix;
    return set_sheet_error(error, SheetErrorKind::Other,
                           QStringLiteral("不支持的文件格式 %1，只能保存为 .xlsx 文件").arg(shown));
}

std::optional<QByteArray> read_sheet_file(const QString& path, SheetError* error) {
    const QFileInfo info(path);
    if (info.isDir()) {
        set_sheet_error(error, SheetErrorKind::IoError,
                        QStringLiteral("%1 是一个文件夹，不是文件").arg(path));
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // The open failed: a path that exists counts as refused access, one that does not as a
        // missing file.
        if (info.exists())
            set_sheet_error(error, SheetErrorKind::PermissionDenied,
                            QStringLiteral("无法打开文件 %1: %2").arg(path, f.errorString()));
        else
            set_sheet_error(error, SheetErrorKind::IoError, QStringLiteral("文件不存在: %1").arg(path));
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // readAll gives back whatever it got before an error, so without this check a cut-off file
    // would pass as complete.
    if (f.error() != QFileDevice::NoError) {
        set_sheet_error(error, SheetErrorKind::IoError,
                        QStringLiteral("读取文件 %1 失败: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    return bytes;
}

bool write_sheet_file(const QString& path, const QByteArray& bytes, SheetError* error) {
    const QFileInfo info(path);
    // Tested before the probe below, which would fail on a folder too and report it as
    // PermissionDenied.
    if (info.isDir())
        return set_sheet_error(error, SheetErrorKind::IoError,
                               QStringLiteral("%1 是一个文件夹，不是文件").arg(path));
    if (!info.dir().exists())
        return set_sheet_error(
            error, SheetErrorKind::IoError,
            QStringLiteral("文件夹不存在: %1").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.exists() && !info.isSymLink()) {
        // A file held open by another program (Excel locks its workbooks)
        // or a read-only file refuses to be opened for writing. ReadWrite
        // neither truncates nor changes the file. A link is replaced, not
        // written through, so what it points to may be locked.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite))
            return set_sheet_error(error, SheetErrorKind::PermissionDenied,
                                   QStringLiteral("无法写入文件 %1: %2").arg(path, probe.errorString()));
        // Closed before the save, since on Windows an open handle of our own could block the
        // replacement.
        probe.close();
    }
    QSaveFile f(path);
    SaveFailure failure;
    if (save_whole_file(f, bytes, FileAccess::Usual, &failure, LinkWrite::Replace)) return true;
    switch (failure.step) {
        // An existing file that is no link has passed the probe by now, so a failure here is put
        // down to the folder.
        case SaveFailure::Step::Open:
            return set_sheet_error(error, SheetErrorKind::PermissionDenied,
                                   QStringLiteral("无法在文件夹中创建文件 %1: %2").arg(path, failure.reason));
        case SaveFailure::Step::Commit:
            // A failed replacement of the old file is a lock taken after the
            // probe above, or a permission the probe could not see.
            if (failure.code == QFileDevice::RenameError)
                return set_sheet_error(error, SheetErrorKind::PermissionDenied,
                                       QStringLiteral("写入文件 %1 失败: %2").arg(path, failure.reason));
            break;
        default:
            break;
    }
    // Reached by commit failures other than RenameError and by the steps the switch does not name.
    return set_sheet_error(error, SheetErrorKind::IoError,
                           QStringLiteral("写入文件 %1 失败: %2").arg(path, failure.reason));
}

}  // namespace heheng
