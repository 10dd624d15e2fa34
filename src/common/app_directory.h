#pragma once

#include <QString>

namespace heheng {

// The application directory: the folder of the executable. Asked again at
// every use; nothing caches it. Tests point it elsewhere with
// set_app_directory_override.
QString get_app_directory();
void set_app_directory_override(const QString& dir);  // empty text: no override

// Joins the application directory with a file name.
QString app_file_path(const QString& name);

}  // namespace heheng
