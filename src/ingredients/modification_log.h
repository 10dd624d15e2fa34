#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "ingredients/ingredient_table.h"

namespace heheng {

// The modification log modification_log.txt: UTF-8 without byte-order mark,
// every line ending in CR LF, appended to record by record.

// The separator line: 70 "=".
QString log_separator();

// The log header: title, the stamp line (label "创建时间: " or "清空时间: "
// plus the time), the separator and one empty line.
QByteArray log_header_bytes(const QString& stamp_label, const QDateTime& time);
QByteArray log_creation_header(const QDateTime& time);  // "创建时间: "
QByteArray log_clear_header(const QDateTime& time);     // "清空时间: "

// The lines of a modification record: every column of LOGGED_COLUMNS (the
// eleven COLUMNS, then the label columns) for which new_values has a value
// whose text differs from the old value's text (old_values in
// LOGGED_COLUMNS order, missing as "nan", as are the values it does not
// reach), then `extra_lines` (such as the line naming the formulas whose
// label changed). A label column that is not recorded before nor after
// (missing, "nan" or blank) has no line.
QByteArray modification_record_bytes(const QString& food_name, const QString& username,
                                     const std::vector<Field>& old_values, const FieldMap& new_values,
                                     const QDateTime& time, const QStringList& extra_lines = {});
// The lines of a deletion record: all eleven COLUMNS of the deleted record,
// then each label column that it records. An empty operator is written as
// "未知用户".
QByteArray deletion_record_bytes(const QString& food_name, const QString& operator_name,
                                 const FieldMap& record, const QDateTime& time);

// Creates the log with its creation header when no file of that name exists
// (looked at under the log's lock); an existing file, even an empty one, is
// left alone. A failure goes to the console.
bool ensure_log_file_exists(const QString& log_file);

// Append one record to the log (the file is created without header when
// absent) while holding the log's lock. A failed write goes to the console;
// the caller carries on.
bool log_modification(const QString& log_file, const QString& food_name, const QString& username,
                      const std::vector<Field>& old_values, const FieldMap& new_values,
                      const QStringList& extra_lines = {});
bool log_deletion(const QString& log_file, const QString& food_name, const QString& operator_name,
                  const FieldMap& record);

// Rewrites the log with the "清空时间: " header only, under the log's lock.
bool clear_log(const QString& log_file, QString* error);

// The log's text for the log tab (line ends as "\n"), "读取日志失败: " +
// reason when it cannot be read, or "暂无日志记录" when there is no file.
QString read_log_for_display(const QString& log_file);

// Copies the log's text to `target` as UTF-8 with the platform's line ends,
// replacing any file there; on failure *error holds the reason.
bool export_log(const QString& log_file, const QString& target, QString* error);

}  // namespace heheng
