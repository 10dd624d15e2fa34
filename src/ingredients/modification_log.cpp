/*
 * Formats modification and deletion records as CR LF text and appends them to a log file, which it
 * also creates, clears, shows and exports. The functions returning bytes only format and take the
 * time as an argument; those that write the log stamp the current time and pass the bytes on. Each
 * write to the log happens under a SharedFileLock on its path, while showing and exporting read it
 * without one and bring its line ends to LF first.
 */
#include "ingredients/modification_log.h"

#include <QFileInfo>

#include "common/clock.h"
#include "common/console.h"
#include "common/shared_file_lock.h"
#include "common/text_file.h"

namespace heheng {

namespace {

const QString& crlf() {
    static const QString s = QStringLiteral("\r\n");
    return s;
}

// Lines joined and each ended by CR LF; line breaks inside a value become
// CR LF too, so that the file has one kind of line end.
QByteArray crlf_lines(const QStringList& lines) {
    QString out;
    for (const QString& line : lines) {
        QString l = line;
        // The pair goes first: were a lone CR replaced before it, "\r\n" would become two breaks.
        // So "a\r\nb\rc" turns into "a\nb\nc" and then "a\r\nb\r\nc".
        l.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        l.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        l.replace(QStringLiteral("\n"), crlf());
        out += l;
        out += crlf();
    }
    return out.toUtf8();
}

// A column that the map lacks reads "nan", as a missing field does, so a deletion record keeps its
// line for that column.
QString value_text(const FieldMap& map, const QString& column) {
    const Field* f = map.find(column);
    return f ? field_text(*f) : QStringLiteral("nan");
}

// Appends one record while holding the log's lock, so that the records of
// several copies of the program never mix or overwrite each other; a
// failure goes to the console as `failure` + reason.
bool append_log_record(const QString& log_file, const QByteArray& bytes, const QString& failure) {
    SharedFileLock lock(log_file);
    QString error;
    // The append runs only once the lock is held; `error` then has the reason of whichever step
    // failed.
    if (lock.acquire(&error) && append_to_file(log_file, bytes, &error)) return true;
    console_line(failure + error);
    return false;
}

// Universal line ends: CR LF and CR read as LF.
QString to_lf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

QString log_separator() {
    return QString(70, QLatin1Char('='));
}

QByteArray log_header_bytes(const QString& stamp_label, const QDateTime& time) {
    return crlf_lines({QStringLiteral("=== 食材数据修改日志 ==="), stamp_label + timestamp_text(time),
                       log_separator(), QString()});
}

QByteArray log_creation_header(const QDateTime& time) {
    return log_header_bytes(QStringLiteral("创建时间: "), time);
}

QByteArray log_clear_header(const QDateTime& time) {
    return log_header_bytes(QStringLiteral("清空时间: "), time);
}

QByteArray modification_record_bytes(const QString& food_name, const QString& username,
                                     const std::vector<Field>& old_values, const FieldMap& new_values,
                                     const QDateTime& time, const QStringList& extra_lines) {
    // The empty first line sets the record apart from whatever the log ends with.
    QStringList lines = {QString(),
                         log_separator(),
                         QStringLiteral("时间: ") + timestamp_text(time),
                         QStringLiteral("操作人: ") + username,
                         QStringLiteral("食材名称: ") + food_name,
                         QStringLiteral("修改内容:")};
    const QStringList& cols = LOGGED_COLUMNS();
    for (qsizetype i = 0; i < cols.size(); ++i) {
        const Field* nv = new_values.find(cols[i]);
        // A column that new_values lacks counts as untouched, not as emptied. One that is there
        // with a missing field goes on and is compared as "nan".
        if (!nv) continue;
        const size_t k = static_cast<size_t>(i);
        // Old values are matched by position, not by name. With only the eleven COLUMNS given,
        // index 11 (致敏物质) reads "nan", so a new "无" is logged as "nan -> 无".
        const QString old_text = k < old_values.size() ? field_text(old_values[k]) : QStringLiteral("nan");
        const QString new_text = field_text(*nv);
        if (old_text == new_text) continue;
        // Missing and blank differ as texts ("nan" and "") but both mean not recorded, so a change
        // between them is skipped. "nan" is tested by itself because is_recorded would take that
        // text for a value. Emptying a recorded label, "无" to "", still gets its line.
        if (LABEL_COLUMNS().contains(cols[i]) && !is_recorded(*nv) &&
            (old_text == QStringLiteral("nan") || !is_recorded(old_text)))
            continue;
        lines << QStringLiteral("  ") + cols[i] + QStringLiteral(": ") + old_text + QStringLiteral(" -> ") +
                     new_text;
    }
    lines << extra_lines;
    return crlf_lines(lines);
}

QByteArray deletion_record_bytes(const QString& food_name, const QString& operator_name,
                                 const FieldMap& record, const QDateTime& time) {
    QStringList lines = {
        QString(),
        log_separator(),
        QStringLiteral("时间: ") + timestamp_text(time),
        QStringLiteral("操作人: ") + (operator_name.isEmpty() ? QStringLiteral("未知用户") : operator_name),
        QStringLiteral("食材名称: ") + food_name,
        QStringLiteral("操作类型: 删除"),
        QStringLiteral("删除前的数据:")};
    for (const QString& col : COLUMNS())
        lines << QStringLiteral("  ") + col + QStringLiteral(": ") + value_text(record, col);
    for (const QString& col : LABEL_COLUMNS()) {
        const Field* f = record.find(col);
        // The first * follows the pointer and the second opens the optional, which is_recorded has
        // shown to hold a text.
        if (f && is_recorded(*f)) lines << QStringLiteral("  ") + col + QStringLiteral(": ") + **f;
    }
    return crlf_lines(lines);
}

bool ensure_log_file_exists(const QString& log_file) {
    // A look without the lock, so that the usual case of an existing log does not have to wait for
    // it.
    if (QFileInfo::exists(log_file)) return true;
    // Looked at again under the log's lock: another copy starting at the
    // same time may have made the log, and appended to it, meanwhile.
    QString error;
    SharedFileLock lock(log_file);
    if (!lock.acquire(&error)) {
        console_line(QStringLiteral("创建日志文件失败: ") + error);
        return false;
    }
    if (QFileInfo::exists(log_file)) return true;
    if (write_file_atomic(log_file, log_creation_header(now_local()), &error)) return true;
    console_line(QStringLiteral("创建日志文件失败: ") + error);
    return false;
}

bool log_modification(const QString& log_file, const QString& food_name, const QString& username,
                      const std::vector<Field>& old_values, const FieldMap& new_values,
                      const QStringList& extra_lines) {
    // The record, its time included, is complete before the lock is requested, so the lock is held
    // for the append alone.
    return append_log_record(
        log_file,
        modification_record_bytes(food_name, username, old_values, new_values, now_local(), extra_lines),
        QStringLiteral("记录修改日志失败: "));
}

bool log_deletion(const QString& log_file, const QString& food_name, const QString& operator_name,
                  const FieldMap& record) {
    return append_log_record(log_file, deletion_record_bytes(food_name, operator_name, record, now_local()),
                             QStringLiteral("记录删除日志失败: "));
}

bool clear_log(const QString& log_file, QString* error) {
    SharedFileLock lock(log_file);
    // Without the lock nothing is written and the old log stays; *error comes from the step that
    // failed.
    return lock.acquire(error) && write_file_atomic(log_file, log_clear_header(now_local()), error);
}

QString read_log_for_display(const QString& log_file) {
    // Asked first so that an absent log gets its own message instead of a read failure. All
    // outcomes come back as plain text to show.
    if (!QFileInfo::exists(log_file)) return QStringLiteral("暂无日志记录");
    QString error;
    auto text = read_utf8_file(log_file, &error);
    if (!text) return QStringLiteral("读取日志失败: ") + error;
    return to_lf(*text);
}

bool export_log(const QString& log_file, const QString& target, QString* error) {
    auto text = read_utf8_file(log_file, error);
    // A log that cannot be read ends the export before `target` is touched.
    if (!text) return false;
    QString out = to_lf(*text);
    const QString eol = platform_line_end();
    // This relies on to_lf having run: on text still holding "\r\n", putting CR LF for each LF
    // would give "\r\r\n".
    if (eol != QStringLiteral("\n")) out.replace(QStringLiteral("\n"), eol);
    return write_export_file(target, out.toUtf8(), error);
}

}  // namespace heheng
