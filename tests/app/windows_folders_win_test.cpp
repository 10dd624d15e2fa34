/*
 * Asks Windows directly for the folder of the executable and for the user's documents folder, and
 * compares the answers with those of the program's own functions. Each test first clears the
 * override, so that the real folder is looked up.
 */
#include <gtest/gtest.h>

// windows.h first: shlobj.h relies on its types.
#include <windows.h>

#include <shlobj.h>

#include <QDir>
#include <QFileInfo>
#include <string>

#include "common/app_directory.h"
#include "common/documents_folder.h"

using namespace heheng;

// The folders the program takes from Windows agree with what Windows itself
// answers.
namespace {

// Brings both sides to forward slashes, so that only the folders themselves are compared.
std::string text(const QString& path) {
    return QDir::fromNativeSeparators(path).toStdString();
}

}  // namespace

TEST(WindowsFolders, ApplicationDirectoryIsTheFolderOfTheExecutable) {
    set_app_directory_override(QString());
    wchar_t module[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
    ASSERT_GT(n, 0u);
    const QString exe = QString::fromWCharArray(module, static_cast<int>(n));
    EXPECT_EQ(text(get_app_directory()), text(QFileInfo(exe).absolutePath()));
    EXPECT_EQ(text(app_file_path(QStringLiteral("swyycf.txt"))),
              text(QFileInfo(exe).absolutePath() + QStringLiteral("/swyycf.txt")));
}

TEST(WindowsFolders, DocumentsFolderIsTheUsersKnownDocumentsFolder) {
    set_documents_folder_override(QString());
    PWSTR known = nullptr;
    // The shell allocates the path and the caller must release it with CoTaskMemFree, so it is
    // copied into a QString first.
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known), S_OK);
    const QString documents = QString::fromWCharArray(known);
    CoTaskMemFree(known);
    EXPECT_EQ(text(documents_folder()), text(documents));
}
