#pragma once

#include <QString>

namespace heheng {

// The user's Documents folder (QStandardPaths::DocumentsLocation, else
// "Documents" in the home folder). Asked again at every use; tests point it
// at a temporary folder with set_documents_folder_override.
QString documents_folder();
void set_documents_folder_override(const QString& dir);  // empty text: no override

}  // namespace heheng
