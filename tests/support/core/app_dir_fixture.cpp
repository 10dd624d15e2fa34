/*
 * Gives each test a folder of its own as application directory, a captured console and a fixed
 * clock, and supplies the data files. SetUp installs three overrides that TearDown lifts, so a
 * test's own code runs between the two. copy_fixture joins the file helpers: test_data reads the
 * bytes and write_file stores them in the folder.
 */
#include "support/core/app_dir_fixture.h"

#include <QFile>

#include "common/app_directory.h"
#include "common/clock.h"
#include "common/console.h"

using namespace heheng;

void AppDirTest::SetUp() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    set_app_directory_override(dir_->path());
    console.clear();
    // The sink holds `this`, so TearDown has to remove it. One trailing newline is cut: "a\n" is
    // kept as "a".
    set_console_sink([this](const QString& text) {
        QString t = text;
        if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
        console << t;
    });
    set_fixed_now(QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15)));
}

void AppDirTest::TearDown() {
    set_console_sink(nullptr);
    set_fixed_now(std::nullopt);
    // Lifted before dir_.reset(), which deletes the folder from disk.
    set_app_directory_override(QString());
    dir_.reset();
}

void AppDirTest::write_file(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray AppDirTest::read_file(const QString& name) const {
    QFile f(path(name));
    // A missing file and an empty one both come back as empty bytes.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

void AppDirTest::copy_fixture(const QString& fixture, const QString& name) const {
    write_file(name, test_data(fixture));
}

QString test_data_path(const QString& name) {
    return QDir(QStringLiteral(HEHENG_TEST_DATA_DIR)).filePath(name);
}

QByteArray test_data(const QString& name) {
    QFile f(test_data_path(name));
    if (!f.open(QIODevice::ReadOnly)) {
        // Marks the test as failed but lets it run on with empty bytes.
        ADD_FAILURE() << "missing test data " << name.toStdString();
        return QByteArray();
    }
    return f.readAll();
}

QByteArray sample_ingredient_file() {
    return QByteArrayLiteral(
        "食物名称\t食物产地\t数据来源\t食物分类\t能量(kJ)\t蛋白质(g)\t脂肪(g)\t饱和脂肪(g)\t碳水化合物(g)"
        "\t糖(g)\t钠(mg)\r\n"
        "小麦粉\t中国\t示例数据\t谷物\t100\t12.4\t1.7\t0.3\t71.5\t0.8\t3\r\n"
        "黄油\t中国\t示例数据\t油脂\t20.5\t0.5\t81.1\t51.4\t0.1\t0.1\t11\r\n"
        "白砂糖\t中国\t示例数据\t糖类\t3\t0\t0\t0\t99.9\t99.9\t0\r\n"
        "食盐\t中国\t示例数据\t调味品\t3\t0\t0\t0\t0\t0\t39311\r\n");
}

QByteArray shipped_ingredient_file() {
    QFile file(QStringLiteral(HEHENG_SOURCE_DIR "/data/swyycf.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
