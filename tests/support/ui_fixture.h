#pragma once

#include <memory>

#include "support/core/app_dir_fixture.h"
#include "support/scripted_dialogs.h"

using namespace heheng;

// Base of widget tests: a fresh application directory (AppDirTest) and
// scripted dialogs that record every box and answer from queues.
class UiTest : public AppDirTest {
protected:
    void SetUp() override {
        AppDirTest::SetUp();
        dialogs_ = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override {
        dialogs_.reset();
        AppDirTest::TearDown();
    }

    std::unique_ptr<ScriptedDialogs> dialogs_;
};
