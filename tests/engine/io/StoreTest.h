// A store on a fresh temporary folder for each test, closed at its end; the log starts
// empty and is not echoed.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "support/TempDir.h"

namespace testing_io {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::logging::setEchoToStderr(false);
        engine::logging::clear();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance().setWritablePath(dir.path());
    }
    void TearDown() override { engine::UserDefault::destroyInstance(); }

    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    void reopen() { engine::UserDefault::destroyInstance(); }

    TempDir dir;
};

}  // namespace testing_io
