#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace heheng {

// The one clock of the program. Tests fix it with set_fixed_now.
QDateTime now_local();
void set_fixed_now(std::optional<QDateTime> fixed);

// Local time as "%Y-%m-%d %H:%M:%S", for records and logs.
QString timestamp_text(const QDateTime& t = now_local());
// Local time as "%Y%m%d_%H%M%S", for file names.
QString file_timestamp_text(const QDateTime& t = now_local());

}  // namespace heheng
