#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

using namespace engine;
using testing_io::TempDir;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setEchoToStderr(false);
        logging::clear();
        UserDefault::destroyInstance();
        FileUtils::getInstance().setWritablePath(dir.path());
    }
    void TearDown() override { UserDefault::destroyInstance(); }

    UserDefault* store() { return UserDefault::getInstance(); }
    void reopen() { UserDefault::destroyInstance(); }

    TempDir dir;
};

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaults) {
    EXPECT_FALSE(store()->getBoolForKey("nope"));
    EXPECT_TRUE(store()->getBoolForKey("nope", true));
    EXPECT_EQ(store()->getIntegerForKey("nope", -7), -7);
    EXPECT_EQ(store()->getLargeIntForKey("nope", 1LL << 40), 1LL << 40);
    EXPECT_EQ(store()->getFloatForKey("nope", 2.5f), 2.5f);
    EXPECT_EQ(store()->getDoubleForKey("nope", -1.25), -1.25);
    EXPECT_EQ(store()->getStringForKey("nope", "dflt"), "dflt");
    EXPECT_FALSE(store()->hasKey("nope"));
    EXPECT_EQ(store()->getFilePath(), dir.file("UserDefault.sqlite"));
}

TEST_F(UserDefaultTest, ValuesSurviveReopeningTheStore) {
    store()->setBoolForKey("b", true);
    store()->setIntegerForKey("i", INT_MIN);
    store()->setLargeIntForKey("l", -(1LL << 62));
    store()->setFloatForKey("f", 0.1f);
    store()->setDoubleForKey("d", 1.0 / 3.0);
    store()->setStringForKey("s", std::string("two\0words \xe4\xb8\xad", 14));
    store()->setStringForKey("empty", "");
    store()->setIntegerForKey("i2", 5);
    store()->setIntegerForKey("i2", 6);  // replaces
    reopen();
    EXPECT_TRUE(store()->getBoolForKey("b"));
    EXPECT_EQ(store()->getIntegerForKey("i"), INT_MIN);
    EXPECT_EQ(store()->getLargeIntForKey("l"), -(1LL << 62));
    EXPECT_EQ(store()->getFloatForKey("f"), 0.1f);
    EXPECT_EQ(store()->getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_EQ(store()->getStringForKey("s"), std::string("two\0words \xe4\xb8\xad", 14));
    EXPECT_TRUE(store()->hasKey("empty"));
    EXPECT_EQ(store()->getStringForKey("empty", "x"), "");
    EXPECT_EQ(store()->getIntegerForKey("i2"), 6);

    store()->deleteValueForKey("i2");
    EXPECT_FALSE(store()->hasKey("i2"));
    EXPECT_EQ(store()->getIntegerForKey("i2", 9), 9);
}

TEST_F(UserDefaultTest, ValuesReadSensiblyAsOtherTypes) {
    UserDefault* s = store();
    s->setIntegerForKey("int", 1700000000);
    EXPECT_EQ(s->getLargeIntForKey("int"), 1700000000LL);
    EXPECT_EQ(s->getDoubleForKey("int"), 1700000000.0);
    EXPECT_EQ(s->getStringForKey("int"), "1700000000");
    EXPECT_TRUE(s->getBoolForKey("int"));

    s->setLargeIntForKey("wide", 5000000000LL);
    EXPECT_EQ(s->getIntegerForKey("wide"), INT_MAX);  // saturates, no wrap-around
    s->setLargeIntForKey("wide", -5000000000LL);
    EXPECT_EQ(s->getIntegerForKey("wide"), INT_MIN);

    s->setFloatForKey("float", 0.1f);
    EXPECT_EQ(s->getDoubleForKey("float"), 0.1);
    EXPECT_EQ(s->getStringForKey("float"), "0.1");
    EXPECT_EQ(s->getIntegerForKey("float"), 0);
    s->setDoubleForKey("double", -7.9);
    EXPECT_EQ(s->getIntegerForKey("double"), -7);

    s->setStringForKey("numeric", " 42");
    EXPECT_EQ(s->getIntegerForKey("numeric"), 42);
    EXPECT_EQ(s->getLargeIntForKey("numeric"), 42);
    EXPECT_EQ(s->getFloatForKey("numeric"), 42.f);
    s->setStringForKey("text", "abc");
    EXPECT_EQ(s->getIntegerForKey("text", 3), 0);
    s->setStringForKey("yes", "true");
    EXPECT_TRUE(s->getBoolForKey("yes"));
    EXPECT_EQ(s->getIntegerForKey("yes"), 1);

    s->setBoolForKey("flag", true);
    EXPECT_EQ(s->getIntegerForKey("flag"), 1);
    s->setBoolForKey("flag", false);
    EXPECT_FALSE(s->getBoolForKey("flag", true));
}

TEST_F(UserDefaultTest, KeysAreDataNotSql) {
    const std::string nasty = "k'); DROP TABLE kv; --";
    store()->setIntegerForKey("other", 1);
    store()->setIntegerForKey(nasty, 2);
    EXPECT_EQ(store()->getIntegerForKey(nasty), 2);
    EXPECT_EQ(store()->getIntegerForKey("other"), 1);
    store()->setStringForKey("%s%n'\"", "v");
    EXPECT_EQ(store()->getStringForKey("%s%n'\""), "v");
}

std::string pragma(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

TEST_F(UserDefaultTest, DatabaseUsesTheWriteAheadLog) {
    store()->setIntegerForKey("x", 1);
    EXPECT_EQ(pragma(store()->getFilePath(), "PRAGMA journal_mode"), "wal");
    EXPECT_TRUE(std::filesystem::exists(store()->getFilePath() + "-wal"));
}

TEST_F(UserDefaultTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    const std::string garbage(8192, '\x5a');
    dir.write("UserDefault.sqlite", garbage);
    dir.write("UserDefault.sqlite-wal", "junk");

    store()->setIntegerForKey("after", 11);
    EXPECT_EQ(store()->getIntegerForKey("after"), 11);
    EXPECT_EQ(logging::matching("[store] damaged store").size(), 1u);

    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            kept.push_back(e.path().filename().string());
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].rfind("UserDefault.sqlite.damaged-", 0), 0u);
    EXPECT_EQ(testing_io::readFile(dir.file(kept[0])), garbage);  // kept byte for byte
    EXPECT_EQ(kept[1], kept[0] + "-wal");

    reopen();
    EXPECT_EQ(store()->getIntegerForKey("after"), 11);
    EXPECT_EQ(pragma(store()->getFilePath(), "PRAGMA integrity_check"), "ok");
}

TEST_F(UserDefaultTest, DamageInsideAValidHeaderIsDetected) {
    for (int i = 0; i < 400; ++i) store()->setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
    reopen();  // checkpoints the log into the main file
    {
        // Scribble over the pages after the header, leaving the file recognisable as SQLite.
        std::string bytes = testing_io::readFile(dir.file("UserDefault.sqlite"));
        ASSERT_GT(bytes.size(), 16384u);
        for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
        dir.write("UserDefault.sqlite", bytes);
    }
    EXPECT_EQ(store()->getStringForKey("key1", "fresh"), "fresh");
    EXPECT_EQ(logging::matching("[store] damaged store").size(), 1u);
}

}  // namespace

namespace {

TEST_F(UserDefaultTest, UnusableFolderFallsBackToMemoryWithoutTouchingFiles) {
    dir.write("blocker", "a file where the folder should be");
    UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(dir.file("blocker/inside"));
    store()->setIntegerForKey("k", 3);
    EXPECT_EQ(store()->getIntegerForKey("k"), 3);
    EXPECT_EQ(logging::matching("values will not persist").size(), 1u);
    EXPECT_TRUE(logging::matching("[store] damaged store").empty());
    EXPECT_EQ(testing_io::readFile(dir.file("blocker")), "a file where the folder should be");
}

}  // namespace
