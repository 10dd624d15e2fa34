#pragma once

#include <QString>

namespace heheng {

// The warning about a data file that cannot be read: what it is, its path,
// the reason, what became of its data (`outcome`, ending in "；") and that it
// is set aside before it is overwritten.
QString unreadable_data_file_text(const QString& what, const QString& path, const QString& error,
                                  const QString& outcome);

}  // namespace heheng
