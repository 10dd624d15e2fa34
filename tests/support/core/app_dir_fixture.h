#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Base of tests that touch the application directory: each test gets a fresh
// temporary folder as application directory, the console lines captured in
// `console`, and the clock fixed at 2025-03-01 09:30:15.
class AppDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& name) const { return QDir(dir_->path()).filePath(name); }
    void write_file(const QString& name, const QByteArray& bytes) const;
    QByteArray read_file(const QString& name) const;
    // Copies a file of tests/data into the application directory.
    void copy_fixture(const QString& fixture, const QString& name) const;
    // The owner, group and other permission bits of a file (Qt's own "user"
    // bits left out).
    static QFileDevice::Permissions unix_permissions(const QString& file) {
        const QFileDevice::Permissions bits =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        return QFileInfo(file).permissions() & bits;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QStringList console;
};

// Bytes of a file under tests/data.
QByteArray test_data(const QString& name);
QString test_data_path(const QString& name);

// A sample table in the format of swyycf.txt.
QByteArray sample_ingredient_file();
// The sample table that the program ships (data/swyycf.txt: its foods with
// their allergens, 酱油 with its own ingredients).
QByteArray shipped_ingredient_file();
