#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "common/dialog_folder.h"
#include "support/core/app_dir_fixture.h"
#include "support/scripted_dialogs.h"

using namespace heheng;

// Base of widget tests: a fresh application directory (AppDirTest) and
// scripted dialogs that record every box and answer from queues. The folder
// that file dialogs remember goes to a settings file of the test, never to
// the user's own settings.
class UiTest : public AppDirTest {
protected:
    void SetUp() override {
        AppDirTest::SetUp();
        settings_dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(settings_dir_->isValid());
        set_dialog_folder_settings_override(settings_file());
        dialogs_ = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override {
        dialogs_.reset();
        set_dialog_folder_settings_override(QString());
        settings_dir_.reset();
        AppDirTest::TearDown();
    }
    QString settings_file() const { return QDir(settings_dir_->path()).filePath(QStringLiteral("user.ini")); }

    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<QTemporaryDir> settings_dir_;
};
