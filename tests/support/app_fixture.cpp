/*
 * Gives each test its own temporary application directory, captured console lines, a fixed clock
 * and scripted dialogs, and takes them all away afterwards. Setup points global overrides at
 * objects the fixture owns, so teardown has to clear each override while its target still exists.
 * The file helpers resolve names inside the temporary directory, and test data is copied there
 * before use.
 */
#include "support/app_fixture.h"

#include <QFile>

#include "app/app_directory.h"
#include "common/clock.h"
#include "common/console.h"

void AppDirTest::SetUp() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    set_app_directory_override(dir_->path());
    dialogs_ = std::make_unique<ScriptedDialogs>();
    console.clear();
    set_console_sink([this](const QString& text) {
        QString t = text;
        if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
        console << t;
    });
    set_fixed_now(QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15)));
}

void AppDirTest::TearDown() {
    // The sink captures this fixture, so it is removed first; the directory override is likewise
    // cleared before its folder is deleted.
    set_console_sink(nullptr);
    set_fixed_now(std::nullopt);
    dialogs_.reset();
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
        ADD_FAILURE() << "missing test data " << name.toStdString();
        return QByteArray();
    }
    return f.readAll();
}
