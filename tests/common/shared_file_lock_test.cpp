/*
 * Checks what lets several running copies share data files: a digest of file bytes, a state taken
 * from a file, and a lock file beside it. The digest is held to fixed values. States are built
 * along different paths (bytes read, bytes written, the file itself, a write in progress) and
 * compared with one another. The lock tests let two lock objects, or one object and a forged lock
 * file, compete for one path. They change wait times and a notice callback through free functions,
 * and the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <vector>

#include "common/content_digest.h"
#include "common/file_state.h"
#include "common/shared_file_lock.h"
#include "common/text_file.h"
#include "support/core/app_dir_fixture.h"

using namespace heheng;

// What several copies of the program on one folder rely on: a digest that
// tells a rewritten file from the one read, and a lock beside each data file.

TEST(ContentDigest, IsXxh64AndTheSameHoweverTheBytesAreSplit) {
    QByteArray long_text;
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b) long_text.append(char(b));
    // 3 * 256 + 3 = 771 bytes: 24 full 32-byte blocks of XXH64 and a tail of three, with every
    // byte value present.
    long_text.append("xyz");
    struct Case {
        QByteArray bytes;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {QByteArray(), 0xef46db3751d8e999ULL},
        {QByteArray("a"), 0xd24ec4f1a98c6e5bULL},
        {QByteArray("abc"), 0x44bc2cf5ad770999ULL},
        {QByteArray("0123456789abcdef0123456789abcdef0123456789"), 0xa76190c3acf08a1cULL},
        {long_text, 0xe921a1b45bd779f8ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EXPECT_EQ(ContentDigest::of(c.bytes), c.digest);
        // XXH64 consumes 32-byte blocks, so the pieces lie below, at and just above that size: 31
        // leaves a block one byte short, 33 carries one byte over. The last piece may be shorter,
        // since mid() stops at the end.
        for (const qsizetype piece : {1, 3, 31, 32, 33}) {
            ContentDigest digest;
            for (qsizetype at = 0; at < c.bytes.size(); at += piece) digest.add(c.bytes.mid(at, piece));
            EXPECT_EQ(digest.value(), c.digest) << "pieces of " << piece;
        }
    }
}

class SharedFileTest : public AppDirTest {
protected:
    // The notice set by a test may capture that test's locals by reference, so it must not stay
    // set once the body has returned.
    void TearDown() override {
        set_lock_times(LockTimes());
        set_lock_wait_notice(nullptr);
        AppDirTest::TearDown();
    }
    // A lock file as a copy on another computer leaves it, `age_ms` old.
    void foreign_lock(const QString& file, qint64 age_ms) {
        // The third line puts a prefix before this machine's own name, so it can never equal the
        // local host name.
        write_file(file + QStringLiteral(".lock"),
                   "4242\nheheng\nanother-computer-" + QSysInfo::machineHostName().toUtf8() + "\n");
        QFile lock(path(file + QStringLiteral(".lock")));
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        // Set after the write, which would otherwise leave the file with the present time.
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addMSecs(-age_ms),
                                     QFileDevice::FileModificationTime));
    }
};

TEST_F(SharedFileTest, AStateTellsARewriteOfTheSameSizeAndTimeFromTheFileRead) {
    write_file(QStringLiteral("f.txt"), "abc");
    const QString file = path(QStringLiteral("f.txt"));
    // Taken before the rewrite so that it can be put back on the changed file.
    const QDateTime time = QFileInfo(file).fileTime(QFileDevice::FileModificationTime);
    const FileState read = FileState::of_read(file, read_file_contents(file));
    EXPECT_EQ(FileState::of_read(file, read_file_contents(file)), read);
    EXPECT_EQ(FileState::of_written(file, "abc"), read);

    write_file(QStringLiteral("f.txt"), "abd");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // "abd" is as long as "abc" and now carries the same time, so size and time alone could not
    // tell the two apart.
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_NE(FileState::of_read(file, read_file_contents(file)), read);

    ASSERT_TRUE(QFile::remove(file));
    // A missing file has a definite state: it equals itself when taken twice, unlike the
    // default-constructed state below.
    const FileState missing = FileState::of_read(file, read_file_contents(file));
    EXPECT_NE(missing, read);
    EXPECT_EQ(FileState::of_read(file, read_file_contents(file)), missing);
    EXPECT_NE(FileState(), FileState());  // an unknown state matches nothing
}

TEST_F(SharedFileTest, AStateDigestedPieceByPieceIsTheStateOfTheFileRead) {
    // Sizes around the pieces of the read (1 MiB).
    const QString file = path(QStringLiteral("f.txt"));
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype((1 << 20) - 1), qsizetype(1 << 20),
                                 qsizetype((1 << 20) + 1), qsizetype(3 * (1 << 20) + 17)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        // i * 7 alone repeats every 256 bytes; the second term shifts each 4 KiB block against the
        // one before. Byte 0 is 0, while byte 4096 is 28672 + 1, which is 1 as a char.
        for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
        write_file(QStringLiteral("f.txt"), bytes);
        const FileState read = FileState::of_read(file, read_file_contents(file));
        EXPECT_EQ(FileState::of_file(file), read);
        // An empty file has no last byte to change.
        if (size == 0) continue;
        // Flipping one bit keeps the size. At 1 MiB + 1 the changed byte is the only one in the
        // second piece, so a digest that dropped the tail would show here.
        bytes[size - 1] = static_cast<char>(bytes[size - 1] ^ 1);
        write_file(QStringLiteral("f.txt"), bytes);
        // Asks about contents only, because the rewrite may also have changed the file's time.
        EXPECT_FALSE(FileState::of_file(file).same_contents(read));
    }
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(FileState::of_file(file), FileState::of_read(file, read_file_contents(file)));
}

// A write with the digest taken beside it gives the state of the file read
// back, small or large; a failed write leaves the state it was given alone.
TEST_F(SharedFileTest, AWriteDigestedBesideItGivesTheStateOfTheFileRead) {
    const QString file = path(QStringLiteral("f.txt"));
    for (const qsizetype size : {qsizetype(0), qsizetype(5), qsizetype((1 << 20) - 1), qsizetype(1 << 20),
                                 qsizetype(3 * (1 << 20) + 17)}) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
        FileState written;
        QString error;
        ASSERT_TRUE(FileState::write_and_take(
            file, bytes, [&] { return write_file_atomic(file, bytes, &error); }, &written));
        EXPECT_EQ(written, FileState::of_read(file, read_file_contents(file)));
        EXPECT_EQ(written, FileState::of_written(file, bytes));
        // The next callback reports failure without writing, so the state of the earlier
        // successful write must survive in `written`.
        const FileState kept = written;
        EXPECT_FALSE(FileState::write_and_take(
            file, bytes, [] { return false; }, &written));
        EXPECT_EQ(written, kept);
    }
}

TEST_F(SharedFileTest, OneCopyHoldsTheLockAndTheNextWaitsTellingTheWindowThenGivesUp) {
    set_lock_times({20, 200, 30000});
    std::vector<LockWait> told;
    set_lock_wait_notice([&](LockWait w) {
        // How often Going is told depends on timing, so only changes are recorded: Started, Going,
        // Going, Ended becomes three entries.
        if (told.empty() || told.back() != w) told.push_back(w);
    });
    const QString file = path(QStringLiteral("swyycf.txt"));
    SharedFileLock first(file);
    QString error;
    ASSERT_TRUE(first.acquire(&error));
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("swyycf.txt.lock"))));

    // A second object in the same process stands for another copy, so the lock has to exclude by
    // object and not merely by process.
    SharedFileLock second(file);
    EXPECT_FALSE(second.acquire(&error));
    EXPECT_EQ(error, QStringLiteral("其他用户正在保存，等待超时，请稍后重试"));
    // Ended is told even though the lock was not obtained, so a listener sees every wait close.
    EXPECT_EQ(told, (std::vector<LockWait>{LockWait::Started, LockWait::Going, LockWait::Ended}));

    first.release();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("swyycf.txt.lock"))));
    // Without this the three entries of the failed wait would still be there for the check below.
    told.clear();
    EXPECT_TRUE(second.acquire(&error));
    EXPECT_TRUE(told.empty());  // had at once: nothing to tell
}

TEST_F(SharedFileTest, ALockOfAnotherComputerIsTakenOverOnlyOnceItIsStale) {
    // The last value, 30000, lies between the two lock ages tried below: 5000 is still respected,
    // 31000 counts as stale.
    set_lock_times({1000, 300, 30000});
    const QString file = path(QStringLiteral("formulas.txt"));
    QString error;
    foreign_lock(QStringLiteral("formulas.txt"), 5000);
    SharedFileLock lock(file);
    EXPECT_FALSE(lock.acquire(&error)) << "a copy elsewhere may still be writing";
    foreign_lock(QStringLiteral("formulas.txt"), 31000);
    EXPECT_TRUE(lock.acquire(&error)) << error.toStdString();
    EXPECT_TRUE(lock.held());
}
