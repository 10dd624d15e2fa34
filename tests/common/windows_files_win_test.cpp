/*
 * Exercises the writers and readers against real Windows behaviour: exclusive locks, the read-only
 * attribute and non-ASCII paths. The refusal tests make a file with known bytes, block it, try the
 * write functions, and then check the error's kind, the start of its text and the bytes on disk.
 * The last test redirects the process's temporary folder to a Chinese path, writes a workbook
 * there and reads it back. Locks, attributes and environment variables outlive a single call, so
 * each test has to undo them at the right moment.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "common/csv.h"
#include "common/sheet_file.h"
#include "common/spreadsheet_test_util.h"
#include "common/text_file.h"
#include "common/xlsx_writer.h"

using namespace heheng;

// How files behave on Windows: a file that another program holds open (as
// Excel does with its workbooks) or that is read-only is refused with a clear
// message and keeps its bytes; Chinese names work for the files and for the
// temporary folder that the workbook writer uses.
namespace {

// Gives the wide-character Windows functions a UTF-16 path with backslashes.
std::wstring wide(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Holds a file open the way another program does: no sharing at all.
class HeldFile {
public:
    // The share mode 0 makes other attempts to open the file fail while the handle lives.
    // OPEN_EXISTING means the file must be there first; otherwise the handle is invalid and held()
    // returns false.
    explicit HeldFile(const QString& path)
        : handle_(CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    // A copy would own the same handle and close it a second time.
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    // The placeholder differs from the contents used in these tests, so a file that cannot be read
    // fails the comparison.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<unreadable>");
    return f.readAll();
}

// A failed assertion leaves only this helper, not the calling test. The file is closed on return,
// so its bytes are written out before a test locks it.
void make_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

XlsxWorkbook small_workbook() {
    XlsxWorkbook workbook;
    XlsxSheet& sheet = workbook.add_sheet(QStringLiteral("配方"));
    sheet.append_row({CellValue::from_text(QStringLiteral("小麦粉")), CellValue::from_number(200.5)});
    return workbook;
}

// The message's head, before the system's reason.
QString head(const QString& text) {
    // Cuts at a colon followed by a space, so the colon in "C:/data" does not end the head.
    // Without such a separator indexOf gives -1, and left(-1) returns the whole text.
    return text.left(text.indexOf(QLatin1String(": ")));
}

}  // namespace

TEST(WindowsFiles, FileHeldOpenByAnotherProgramIsRefusedAndKeptWhole) {
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("formulas.txt"), QStringLiteral("导出 配方.xlsx"),
                                QStringLiteral("导出 配方.csv")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        make_file(path, "old bytes\r\n");
        {
            // The lock lasts until the end of this block. The block has to close before the bytes
            // are read below, since reading is locked out as well.
            HeldFile other_program(path);
            ASSERT_TRUE(other_program.held());

            QString reason;
            EXPECT_FALSE(write_file_atomic(path, "new", &reason));
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_FALSE(append_to_file(path, "more", &reason));
            SheetError error;
            if (name.endsWith(QLatin1String(".xlsx"))) {
                EXPECT_FALSE(write_xlsx(path, small_workbook(), &error));
            } else {
                EXPECT_FALSE(write_csv_file(path, {{QStringLiteral("x")}}, &error));
            }
            // Checks the error of whichever writer ran: the workbook writer for .xlsx, the CSV
            // writer for the other two names.
            EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
            EXPECT_EQ(u8(head(error.text)), u8(QStringLiteral("无法写入文件 ") + path));
            // With no sharing allowed, even reading is refused, and the message speaks of opening
            // instead of writing.
            EXPECT_FALSE(read_sheet_file(path, &error));
            EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
            EXPECT_EQ(u8(head(error.text)), u8(QStringLiteral("无法打开文件 ") + path));
        }
        EXPECT_EQ(bytes_of(path), QByteArray("old bytes\r\n"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name})
            << "no temporary file is left behind";
        // Each name gets the folder to itself; otherwise the listing check would find the previous
        // file too.
        QFile::remove(path);
    }
}

TEST(WindowsFiles, ReadOnlyFileIsRefusedAndKeptWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("禾衡 数据.xlsx"));
    make_file(path, "old");
    ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY));

    QString reason;
    EXPECT_FALSE(write_file_atomic(path, "new", &reason));
    SheetError error;
    EXPECT_FALSE(write_xlsx(path, small_workbook(), &error));
    EXPECT_EQ(error.kind, SheetErrorKind::PermissionDenied);
    EXPECT_EQ(bytes_of(path), QByteArray("old"));
    QFile probe(path);
    // Finds out whether the system enforces the attribute. ReadWrite does not truncate, so the
    // probe leaves the content as it is.
    const bool opens_for_writing = probe.open(QIODevice::ReadWrite);
    probe.close();
    // The kind of error is expected in either case; only the text depends on the system refusing
    // the open.
    if (!opens_for_writing) {
        EXPECT_EQ(u8(head(error.text)), u8(QStringLiteral("无法写入文件 ") + path));
    }

    // Clearing the attribute shows that it alone caused the refusal: the same write now succeeds.
    ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(write_xlsx(path, small_workbook(), &error)) << error.text.toStdString();
    // Comes last, so that everything else has been checked before the test is marked as skipped.
    if (opens_for_writing)
        GTEST_SKIP() << "the refusal's text is not checked: the read-only file opens for writing here "
                        "(Wine run by root ignores the attribute), where Windows refuses it";
}

// A Windows user whose account name is Chinese has a Chinese temporary
// folder; the workbook writer builds its file there.
TEST(WindowsFiles, ChineseNamesForWorkbooksAndTheTemporaryFolder) {
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("用户 张三/临时"));
    ASSERT_TRUE(QDir().mkpath(temp));
    // Returns no value when the call gives 0, so that the restoring code can tell a variable to be
    // removed from one to be set again. On success n does not count the terminating NUL.
    auto saved = [](const wchar_t* name) -> std::optional<std::wstring> {
        wchar_t buffer[32768];
        const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
        if (n == 0) return std::nullopt;
        return std::wstring(buffer, n);
    };
    const auto old_tmp = saved(L"TMP");
    const auto old_temp = saved(L"TEMP");
    // Both variables are set, because Windows looks at TMP first and at TEMP only when TMP is
    // missing.
    SetEnvironmentVariableW(L"TMP", wide(temp).c_str());
    SetEnvironmentVariableW(L"TEMP", wide(temp).c_str());
    ASSERT_EQ(u8(QDir(QDir::tempPath()).absolutePath()), u8(QDir(temp).absolutePath()));

    const QString path = dir.filePath(QStringLiteral("营养成分 表格/配方 导出.xlsx"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    SheetError error;
    // The result is kept and asserted only after the variables are restored; an assertion here
    // would leave the test with the temporary folder still redirected.
    const bool written = write_xlsx(path, small_workbook(), &error);

    // A null value deletes the variable, which restores the state of one that was not set.
    SetEnvironmentVariableW(L"TMP", old_tmp ? old_tmp->c_str() : nullptr);
    SetEnvironmentVariableW(L"TEMP", old_temp ? old_temp->c_str() : nullptr);
    ASSERT_TRUE(written) << error.text.toStdString();
    const auto sheet = read_xlsx_first_sheet(path, &error);
    ASSERT_TRUE(sheet) << error.text.toStdString();
    EXPECT_EQ(u8(grid_dump(sheet->rows)), u8(QStringLiteral("\"小麦粉\" | 200.5")));
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
        << "the writer's temporary files are gone";
}
