#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>

#include "common/sheet_file.h"
#include "common/text_file.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// The mark's three bytes come back as U+FEFF in front of the text, so a caller that does not want
// it has to remove it. Invalid input gives no value at all, not a text with replacement
// characters.
TEST(TextFile, DecodeUtf8KeepsALeadingByteOrderMark) {
    EXPECT_EQ(decode_utf8(QByteArray("\xef\xbb\xbf{}")), QString(QChar(0xFEFF)) + QStringLiteral("{}"));
    EXPECT_EQ(decode_utf8(QByteArray("\xe9\x85\x8d")), QString::fromUtf8("配"));
    EXPECT_EQ(decode_utf8(QByteArray("\xff")), std::nullopt);
}

// The byte check must accept exactly what the decoder accepts: the start-up
// backups rely on it instead of decoding.
TEST(TextFile, TheUtf8CheckAgreesWithTheDecoder) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII text over more than eight bytes\r\n", true},
        {"\xef\xbb\xbf{}", true},                                     // byte-order mark
        {"\xe9\x85\x8d\xe6\x96\xb9", true},                           // 配方
        {"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf", true},        // edges of 2 and 3 bytes
        {"\xee\x80\x80\xef\xbf\xbd \xef\xbf\xbe\xef\xbf\xbf", true},  // private use, U+FFFD, U+FFFE/F
        {"\xef\xb7\x90", true},                                       // U+FDD0, a non-character
        {"\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", true},                  // U+10000, U+10FFFF
        {"abcdefgh\xff", false},
        {"\x80", false},      // lone continuation byte
        {"\xc0\x80", false},  // overlong NUL
        {"\xc1\xbf", false},
        {"\xe0\x9f\xbf", false},      // overlong three bytes
        {"\xf0\x8f\xbf\xbf", false},  // overlong four bytes
        {"\xed\xa0\x80", false},      // encoded surrogate
        {"\xed\xbf\xbf", false},
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xe9\x85", false},           // cut at the end
        {"\xe9\x85 abcdefgh", false},  // cut before ASCII
        {"\xf0\x90\x80", false},
    };
    for (const auto& c : cases) {
        // The length is found from the terminating NUL, so a case here cannot contain a NUL byte
        // of its own.
        const QByteArray bytes(c.bytes);
        EXPECT_EQ(is_valid_utf8(bytes), c.valid) << bytes.toHex().toStdString();
        // Both functions are held to the same expected value, so a case fails if either one drifts
        // from the other.
        EXPECT_EQ(decode_utf8(bytes).has_value(), c.valid) << bytes.toHex().toStdString();
    }
}

TEST(TextFile, DecodeUtf16IsStrictInEitherByteOrder) {
    const struct {
        QByteArray little;  // the big-endian bytes are these with each pair swapped
        std::optional<QString> text;
    } cases[] = {
        {QByteArray::fromHex("df986972"), QString::fromUtf8("食物")},
        {QByteArray::fromHex("3dd800de0900"), QString::fromUtf8("😀\t")},
        {QByteArray::fromHex("fffe4100"), QString(QChar(0xFEFF)) + QLatin1Char('A')},  // a mark is text
        {QByteArray(), QString()},
        {QByteArray::fromHex("41"), std::nullopt},        // an odd byte
        {QByteArray::fromHex("00d84100"), std::nullopt},  // a high surrogate alone
        {QByteArray::fromHex("00dc"), std::nullopt},      // a low surrogate alone
        {QByteArray::fromHex("3dd8"), std::nullopt},      // cut after a high surrogate
        {QByteArray::fromHex("00dc00d8"), std::nullopt},  // low before high
    };
    for (const auto& c : cases) {
        QByteArray big = c.little;
        for (qsizetype i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
        EXPECT_EQ(decode_utf16(c.little, false), c.text) << c.little.toHex().toStdString();
        EXPECT_EQ(decode_utf16(big, true), c.text) << c.little.toHex().toStdString();
    }
}

// CR, LF and CR LF each count as one line break, and a CR directly before an LF belongs to it.
// "\r\r\n\n\r" therefore reads as CR, CR LF, LF, CR: four breaks, which become four of the wanted
// kind.
TEST(TextFile, LineEndsAreReplacedOnTheBytes) {
    const struct {
        const char* text;
        const char* lf;
        const char* crlf;
        // A text without any break satisfies both checks, as the first two cases show. One break
        // of another kind is enough to make a check false.
        bool only_lf;    // has_only_line_ends with LF
        bool only_crlf;  // with CR LF
    } cases[] = {
        {"", "", "", true, true},
        {"no break", "no break", "no break", true, true},
        {"a\nb\n", "a\nb\n", "a\r\nb\r\n", true, false},
        {"\na", "\na", "\r\na", true, false},
        {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n", false, true},
        {"a\r\nb\r", "a\nb\n", "a\r\nb\r\n", false, false},
        {"a\r\nb\nc\r\n", "a\nb\nc\n", "a\r\nb\r\nc\r\n", false, false},
        {"a\r\nb\rc\nd", "a\nb\nc\nd", "a\r\nb\r\nc\r\nd", false, false},
        {"\r\r\n\n\r", "\n\n\n\n", "\r\n\r\n\r\n\r\n", false, false},
        {"\xe5\xa5\xb6\r\xe8\x8c\xb6\r\n", "\xe5\xa5\xb6\n\xe8\x8c\xb6\n", "\xe5\xa5\xb6\r\n\xe8\x8c\xb6\r\n",
         false, false},
    };
    for (const auto& c : cases) {
        const QByteArray text(c.text);
        // Starting with some content shows that the function appends to its target and does not
        // replace it.
        QByteArray lf("head|");
        append_with_line_ends(lf, text, "\n");
        EXPECT_EQ(lf, QByteArray("head|") + c.lf) << c.text;
        QByteArray crlf;
        append_with_line_ends(crlf, text, "\r\n");
        EXPECT_EQ(crlf, QByteArray(c.crlf)) << c.text;
        EXPECT_EQ(has_only_line_ends(text, "\n"), c.only_lf) << c.text;
        EXPECT_EQ(has_only_line_ends(text, "\r\n"), c.only_crlf) << c.text;
    }
}

// A file is copied with its line ends replaced a mebibyte at a time: a line
// end or a UTF-8 sequence that a piece's end would cut is kept whole, and a
// malformed sequence in any piece stops the copy before that piece.
TEST_F(AppDirTest, FilesAreCopiedWithTheirLineEndsAcrossPieceBoundaries) {
    const qsizetype mib = qsizetype(1) << 20;
    const QByteArray tea("\xe8\x8c\xb6");
    const struct {
        qsizetype filler;  // bytes of 'a' before the tail
        QByteArray tail;
        bool valid;
    } cases[] = {
        {0, "", true},
        {0, "a\r\nb\rc\n" + tea + "\r", true},
        {mib - 1, "\r\nb\r\n", true},   // CR last in the first piece, LF first in the next
        {mib - 2, "\r\nb", true},       // CR LF whole in the first piece
        {mib - 1, "\r\rb\n", true},     // a lone CR at the end of a piece
        {mib - 1, tea + "\r\n", true},  // a sequence across the end of a piece
        {mib - 2, tea + tea, true},
        {mib - 1, "\n" + tea.left(2) + "\r\n", false},     // a cut sequence
        {mib + 5, "\xff\n", false},                        // a malformed byte in the second piece
        {mib - 2, "\xe8\x8c\x8c\x8c\x8c\x8c\r\n", false},  // continuation bytes across the end
        {0, tea.left(2), false},                           // cut at the end of the file
        {2 * mib + 7, "\r\n" + tea, true},
    };
    for (const auto& c : cases) {
        const QByteArray text = QByteArray(c.filler, 'a') + c.tail;
        write_file(QStringLiteral("text.txt"), text);
        for (const char* eol : {"\n", "\r\n"}) {
            SCOPED_TRACE(testing::Message()
                         << c.filler << " " << c.tail.toHex().toStdString() << " eol " << std::strlen(eol));
            QByteArray whole;
            append_with_line_ends(whole, text, eol);
            QByteArray pieces;
            qsizetype largest = 0;
            QString error;
            const bool copied = copy_file_with_line_ends(
                path(QStringLiteral("text.txt")), eol,
                [&](QByteArrayView piece) {
                    pieces += piece;
                    largest = std::max(largest, piece.size());
                    return true;
                },
                &error);
            EXPECT_EQ(copied, c.valid);
            EXPECT_EQ(error, c.valid ? QString() : invalid_utf8_reason());
            EXPECT_LE(largest, 2 * mib + 16);
            if (c.valid) {
                EXPECT_TRUE(pieces == whole);
            } else {
                EXPECT_LT(pieces.size(), whole.size());
                EXPECT_TRUE(whole.startsWith(pieces));
            }
        }
    }
    QString error;
    EXPECT_FALSE(copy_file_with_line_ends(
        path(QStringLiteral("absent.txt")), "\n", [](QByteArrayView) { return true; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A large file is read into a buffer that several threads first touched in
// parts: every byte is the file's, in its place, whatever the size's
// remainder over the parts.
TEST_F(AppDirTest, ALargeFileReadsWholeAndInOrder) {
    for (const qsizetype size : {qsizetype{4} << 20, (qsizetype{17} << 20) + 5}) {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 x = 2463534242u;
        for (char& c : bytes) {  // no two parts alike
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        write_file(QStringLiteral("large.txt"), bytes);
        QString error;
        const std::optional<QByteArray> read = read_file_bytes(path(QStringLiteral("large.txt")), &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        EXPECT_TRUE(*read == bytes) << size;
    }
}

TEST_F(AppDirTest, SetAsideKeepsEveryUnreadableContentOfTheSameSecond) {
    const QString file = path(QStringLiteral("data.txt"));
    QString error;
    EXPECT_TRUE(set_aside_unreadable_file(file, &error).isEmpty());  // no file, nothing to keep
    write_file(QStringLiteral("data.txt"), "first");
    const QString first = set_aside_unreadable_file(file, &error);
    EXPECT_EQ(first, file + QStringLiteral(".unreadable_20250301_093015"));
    EXPECT_EQ(set_aside_unreadable_file(file, &error), first);  // the same content is kept once
    write_file(QStringLiteral("data.txt"), "second");
    const QString second = set_aside_unreadable_file(file, &error);
    EXPECT_EQ(second, first + QStringLiteral("_2"));
    EXPECT_EQ(read_file(QStringLiteral("data.txt.unreadable_20250301_093015")), QByteArray("first"));
    EXPECT_EQ(read_file(QStringLiteral("data.txt.unreadable_20250301_093015_2")), QByteArray("second"));
    // Copies of another kind have names of their own.
    EXPECT_EQ(keep_copy_aside(file, QStringLiteral("original_gb18030"), &error),
              file + QStringLiteral(".original_gb18030_20250301_093015"));
}

namespace {

// A save file on a device that takes `room` bytes and then fails the way the
// case says; the bytes it takes reach the temporary file.
class FailingSaveFile : public QSaveFile {
public:
    // What a write reports once the room is used up: an error (-1), zero bytes, or the full length
    // although nothing was stored.
    enum class Failure { Refuses, AcceptsNothing, ClaimsAll };
    FailingSaveFile(const QString& path, qint64 room, Failure failure)
        : QSaveFile(path), room_(room), failure_(failure) {}

protected:
    // Passes on what still fits and counts it off. With room 5 and 16 bytes offered, 5 reach the
    // temporary file; Refuses reports 5 and fails on the next call, while ClaimsAll reports 16 at
    // once.
    qint64 writeData(const char* data, qint64 len) override {
        if (room_ > 0) {
            const qint64 taken = QSaveFile::writeData(data, std::min(len, room_));
            room_ -= taken;
            return failure_ == Failure::ClaimsAll ? len : taken;
        }
        switch (failure_) {
            case Failure::Refuses:
                return -1;
            case Failure::AcceptsNothing:
                return 0;
            case Failure::ClaimsAll:
                return len;
        }
        // None of the named values gets here; the line gives the function a result on the path
        // after the switch.
        return -1;
    }

private:
    qint64 room_;
    Failure failure_;
};

}  // namespace

// Each case offers 16 bytes to a device with less room and expects the old file back untouched.
// The last case reports success for every write, so only comparing the stored size with the
// expected one, 5 against 16, can reveal it.
TEST_F(AppDirTest, AnUnfinishedWriteNeverReplacesTheFile) {
    using F = FailingSaveFile::Failure;
    struct Case {
        const char* what;
        qint64 room;
        F failure;
        QString reason;
    };
    const Case cases[] = {
        {"refused at the first byte", 0, F::Refuses, QStringLiteral("文件未能完整写入")},
        // A file system takes what fits and fails only the next write.
        {"refused part-way", 5, F::Refuses, QStringLiteral("文件未能完整写入")},
        {"takes nothing more and says nothing", 4, F::AcceptsNothing, QStringLiteral("文件未能完整写入")},
        {"claims more than it took", 5, F::ClaimsAll,
         QStringLiteral("文件未能完整写入（写入 5 字节，应为 16 字节）")},
    };
    const QByteArray old_bytes("old content\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the old content, so that every case starts from the same file.
        write_file(QStringLiteral("data.txt"), old_bytes);
        FailingSaveFile f(path(QStringLiteral("data.txt")), c.room, c.failure);
        SaveFailure failure;
        EXPECT_FALSE(save_whole_file(f, QByteArray("new content 0123"), FileAccess::Usual, &failure));
        // The failure has to be reported for the writing step, even when the device itself claimed
        // success.
        EXPECT_EQ(failure.step, SaveFailure::Step::Write);
        EXPECT_EQ(failure.reason, c.reason);
        EXPECT_EQ(read_file(QStringLiteral("data.txt")), old_bytes);
        // The save file object is still alive here, so the temporary file must already be gone
        // before its destructor runs. Hidden files are listed too, so that a leftover with a dot
        // name would show.
        EXPECT_EQ(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("data.txt")});
    }
    // The same device with room enough commits.
    FailingSaveFile roomy(path(QStringLiteral("data.txt")), 100, F::Refuses);
    // Room for 100 bytes exceeds the 16 written, so the failure mode is not reached. A null
    // failure pointer is accepted.
    EXPECT_TRUE(save_whole_file(roomy, QByteArray("new content 0123"), FileAccess::Usual, nullptr));
    EXPECT_EQ(read_file(QStringLiteral("data.txt")), QByteArray("new content 0123"));
}

TEST(TextFile, AFullDeviceIsNamedAsAFullDisk) {
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "/dev/full, a device that is always full, exists on Linux only";
#else
    QString error;
    // The device can be opened, but writing to it fails for lack of space, which must come back as
    // the disk-full text.
    EXPECT_FALSE(append_to_file(QStringLiteral("/dev/full"), QByteArray(100, 'x'), &error));
    EXPECT_EQ(error, QStringLiteral("磁盘空间不足"));
#endif
}

TEST_F(AppDirTest, OwnerOnlyWritesLeaveTheFileToItsOwner) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows files have no owner, group and other permission bits";
#else
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Group and others may read, so a rewrite that merely kept the permissions would fail the
    // owner-only case.
    const QFileDevice::Permissions shared = owner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    struct Case {
        const char* what;
        bool existing;
        FileAccess access;
        QFileDevice::Permissions expected;
    };
    const Case cases[] = {
        {"new file, owner only", false, FileAccess::OwnerOnly, owner},
        {"readable file rewritten owner only", true, FileAccess::OwnerOnly, owner},
        {"readable file rewritten as usual keeps its permissions", true, FileAccess::Usual, shared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("secret.json"));
        // Removes the previous case's file, whose permissions would otherwise carry over into this
        // one.
        QFile::remove(file);
        if (c.existing) {
            write_file(QStringLiteral("secret.json"), "{}");
            // Sets the permissions explicitly, because those of a newly created file depend on the
            // process's umask.
            ASSERT_TRUE(QFile::setPermissions(file, shared));
        }
        QString error;
        ASSERT_TRUE(write_file_atomic(file, "{\"a\": 1}", &error, c.access)) << error.toStdString();
        EXPECT_EQ(unix_permissions(file), c.expected);
        EXPECT_EQ(read_file(QStringLiteral("secret.json")), QByteArray("{\"a\": 1}"));
    }
#endif
}

TEST_F(AppDirTest, ALeftoverTemporaryFileOfAKilledWriteIsLeftAlone) {
    // A write killed before its rename can leave its temporary file beside
    // the target; the next write replaces the target and keeps the leftover.
    write_file(QStringLiteral(".users.json"), "{\"users\": []}");
    // The name has the form that QSaveFile gives its temporary files: the target's name, a dot and
    // six characters. The write must neither pick this name nor tidy the file away.
    write_file(QStringLiteral(".users.json.rfRuhO"), "partial");
    QString error;
    ASSERT_TRUE(write_file_atomic(path(QStringLiteral(".users.json")), "{\"users\": [1]}", &error));
    EXPECT_EQ(read_file(QStringLiteral(".users.json")), QByteArray("{\"users\": [1]}"));
    EXPECT_EQ(read_file(QStringLiteral(".users.json.rfRuhO")), QByteArray("partial"));
}

// An export chosen where a symbolic link stands writes a new file in place
// of the link, as the rename replaces a hard link, and never into the file
// the link points to (another installation's user store, say). The
// program's own data files still go where their links lead.
TEST_F(AppDirTest, ExportsReplaceALinkInsteadOfWritingThroughIt) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes shortcuts on Windows, not symbolic links";
#else
    QTemporaryDir other;
    const QString users = QDir(other.path()).filePath(QStringLiteral(".users.json"));
    const QString missing = QDir(other.path()).filePath(QStringLiteral("missing.txt"));
    const struct {
        const char* what;
        std::function<bool(const QString&, const QByteArray&)> write;
    } writers[] = {
        {"export file",
         [](const QString& p, const QByteArray& b) { return write_export_file(p, b, nullptr); }},
        {"spreadsheet file",
         [](const QString& p, const QByteArray& b) { return write_sheet_file(p, b, nullptr); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        QDir(dir_->path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir_->path()));
        QFile::remove(missing);
        {
            QFile f(users);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{\"users\": []}");
        }
        for (const auto& [name, target] : {std::pair{QStringLiteral("label.png"), users},
                                           std::pair{QStringLiteral("dangling.png"), missing}}) {
            ASSERT_TRUE(QFile::link(target, path(name)));
            ASSERT_TRUE(w.write(path(name), QByteArray("PNG ") + name.toUtf8()));
            EXPECT_FALSE(QFileInfo(path(name)).isSymLink()) << name.toStdString();
            EXPECT_EQ(read_file(name), QByteArray("PNG ") + name.toUtf8());
        }
        QFile f(users);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("{\"users\": []}"));
        EXPECT_FALSE(QFileInfo::exists(missing));
        // Nothing is left beside them.
        EXPECT_EQ(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  (QStringList{QStringLiteral("dangling.png"), QStringLiteral("label.png")}));
    }

    const QString data = QDir(other.path()).filePath(QStringLiteral("formulas.txt"));
    ASSERT_TRUE(QFile::link(data, path(QStringLiteral("formulas.txt"))));
    ASSERT_TRUE(write_file_atomic(path(QStringLiteral("formulas.txt")), "{}", nullptr));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("formulas.txt"))).isSymLink());
    QFile kept(data);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{}"));
#endif
}
