#pragma once

#include <QString>

namespace heheng {

// The paths that the program finds for itself and that tests replace with
// their own: the application directory, the Documents folder and the
// settings file that remembers the dialogs' folder.
enum class PathSeam { AppDirectory, DocumentsFolder, DialogFolderSettings };

// Puts `path` in place of what the program finds for `seam`; the empty text
// gives the program's own path back.
void set_path_override(PathSeam seam, const QString& path);
// The path put in place for `seam`, or the empty text when there is none.
const QString& path_override(PathSeam seam);

}  // namespace heheng
