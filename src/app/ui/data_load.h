#pragma once

#include <QString>

namespace heheng {

// The head of the warning about a data file that cannot be read: what it
// is, its path and the reason, then an empty line.
QString unreadable_data_file_head(const QString& what, const QString& path, const QString& error);
// The whole warning: the head, what became of its data (`outcome`, ending in
// "；") and that it is set aside before it is overwritten.
QString unreadable_data_file_text(const QString& what, const QString& path, const QString& error,
                                  const QString& outcome);

}  // namespace heheng
