// A fresh temporary writable folder for each test: the key-value store and the player
// record start empty, and restart() drops both so the next use reloads them from disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "record/GameData.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "support/EngineReset.h"

class TempStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/game_start_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        engine::FileUtils::getInstance().setWritablePath(m_dir);
        restart();
    }
    void TearDown() override {
        GameData::destroyInstance();
        GameData::setClock(nullptr);
        engine::test::resetEngineState();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    /// As if the process had ended and started again.
    static void restart() {
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
    }
    static engine::UserDefault& store() { return *engine::UserDefault::getInstance(); }

    std::string m_dir;
};
