// The store and the files of its folder that it did not write, or writes no longer: a
// second process on the same folder, a side log of another database or of none, a side log
// left over by a salvaged store, hostile files in the side log's place (huge, a FIFO, a
// link), values too long for the side log, and a NaN.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "StoreTest.h"
#include "TurnHeld.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/StoreSideLog.h"
#include "engine/io/UserDefault.h"
#include "support/TempDir.h"

using namespace engine;
using testing_io::TempDir;
using testing_io::TurnHeld;

namespace {

class UserDefaultFolder : public testing_io::UserDefaultTest {
protected:
    void TearDown() override {
        UserDefaultTest::TearDown();
        UserDefault::setCheckpointLimits(128, 2048);
    }

    void useFolder(const TempDir& folder) {
        UserDefault::destroyInstance();
        FileUtils::getInstance().setWritablePath(folder.path());
    }
    // Files of the folder whose names start with `prefix`.
    std::vector<std::string> named(const TempDir& folder, const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        return out;
    }
};

// One byte at a time between a test and its child.
struct Channel {
    int fd[2] = {-1, -1};
    Channel() { EXPECT_EQ(::pipe(fd), 0); }
    ~Channel() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    void say(char c) const { EXPECT_EQ(::write(fd[1], &c, 1), 1); }
    // The reading end's process keeps no writing end, so that a child that dies is heard
    // as '\0' rather than waited for.
    char hear() {
        if (fd[1] >= 0) {
            ::close(fd[1]);
            fd[1] = -1;
        }
        char c = 0;
        return ::read(fd[0], &c, 1) == 1 ? c : '\0';
    }
};

TEST_F(UserDefaultFolder, ASecondProcessRunsInMemoryAndEveryAcknowledgedSetOfTheOwnerSurvivesItsKill) {
    // The owner holds sets in its side log (its thread held in its turn) while a second
    // process opens the folder, sets a value and closes; then the owner sets more and is
    // killed.
    Channel toOwner, fromOwner;
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        UserDefault::setCheckpointLimits(4, 8);
        TurnHeld turn;
        UserDefault* s = UserDefault::getInstance();
        if (!turn.reach(s)) _exit(2);
        for (int i = 0; i < 50; ++i) s->setIntegerForKey("before" + std::to_string(i), i);
        fromOwner.say('r');
        toOwner.hear();
        for (int i = 0; i < 50; ++i) s->setIntegerForKey("after" + std::to_string(i), i);
        fromOwner.say('d');
        toOwner.hear();
        _exit(0);
    }
    ASSERT_EQ(fromOwner.hear(), 'r');
    EXPECT_FALSE(store()->isPersistent());
    EXPECT_EQ(store()->heldElsewhere(), "another process (pid " + std::to_string(owner) + ")");
    store()->setIntegerForKey("second", 1);
    EXPECT_EQ(store()->getIntegerForKey("second"), 1);
    EXPECT_EQ(logging::matching("in use by another process").size(), 1u);
    UserDefault::destroyInstance();
    toOwner.say('g');
    ASSERT_EQ(fromOwner.hear(), 'd');
    ::kill(owner, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);

    EXPECT_TRUE(store()->isPersistent());  // the kill let the lock go
    EXPECT_EQ(store()->heldElsewhere(), "");
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(store()->getIntegerForKey("before" + std::to_string(i), -1), i);
        EXPECT_EQ(store()->getIntegerForKey("after" + std::to_string(i), -1), i);
    }
    EXPECT_FALSE(store()->hasKey("second"));
}

// The side log a kill leaves while `key` = `value` is held in it, for the store in `folder`.
std::string sideLogHolding(const TempDir& folder, const std::string& key, int value) {
    UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(folder.path());
    UserDefault::setCheckpointLimits(4, 8);
    TurnHeld turn;
    EXPECT_TRUE(turn.reach(UserDefault::getInstance()));
    UserDefault::setCheckpointLimits(128, 2048);
    UserDefault::getInstance()->setIntegerForKey(key, value);
    return testing_io::readFile(folder.file("UserDefault.sqlite-side"));
}

TEST_F(UserDefaultFolder, ASideLogOfAnotherDatabaseOrOfNoneIsSetAsideNotTaken) {
    TempDir elsewhere;
    const std::string foreign = sideLogHolding(elsewhere, "totalMoney", 99999);
    ASSERT_FALSE(foreign.empty());
    for (bool withStore : {false, true}) {
        SCOPED_TRACE(withStore ? "beside another store" : "alone in an empty folder");
        TempDir folder;
        useFolder(folder);
        if (withStore) {
            store()->setIntegerForKey("totalMoney", 300);
            UserDefault::destroyInstance();
        }
        folder.write("UserDefault.sqlite-side", foreign);
        logging::clear();
        EXPECT_EQ(store()->getIntegerForKey("totalMoney", 200), withStore ? 300 : 200);
        EXPECT_EQ(logging::matching("is not this store's").size(), 1u);
        const auto kept = named(folder, "UserDefault.sqlite-side.foreign-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(testing_io::readFile(kept[0]), foreign);
        UserDefault::destroyInstance();
        EXPECT_EQ(store()->getIntegerForKey("totalMoney", 200), withStore ? 300 : 200);
    }
}

// A database's application id and user version, read or written from a connection of the test's.
int pragma(const std::string& file, const std::string& name, int set = -1) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    if (set >= 0) {
        const std::string sql = "PRAGMA " + name + "=" + std::to_string(set);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    int value = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("PRAGMA " + name).c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

TEST_F(UserDefaultFolder, ASideLogFromBeforeIdsIsTakenBesideTheDatabaseOfThenOnly) {
    // Before ids, a side log was its records alone, and the database had no id: the sets
    // a kill left in it are taken after the update, and the id is saved with them. Alone
    // in a folder, such records are still nobody's.
    TempDir elsewhere;
    const std::string withHeader = sideLogHolding(elsewhere, "totalMoney", 900);
    ASSERT_GT(withHeader.size(), StoreSideLog::kHeaderBytes);
    const std::string records = withHeader.substr(StoreSideLog::kHeaderBytes);
    for (bool withStore : {true, false}) {
        SCOPED_TRACE(withStore ? "beside the database of then" : "alone in an empty folder");
        TempDir folder;
        useFolder(folder);
        const std::string file = folder.file("UserDefault.sqlite");
        if (withStore) {
            store()->setIntegerForKey("totalMoney", 100);
            UserDefault::destroyInstance();
            pragma(file, "application_id", 0);
            pragma(file, "user_version", 0);
        }
        folder.write("UserDefault.sqlite-side", records);
        logging::clear();
        EXPECT_EQ(store()->getIntegerForKey("totalMoney", 200), withStore ? 900 : 200);
        EXPECT_EQ(logging::matching("is not this store's").size(), withStore ? 0u : 1u);
        EXPECT_EQ(named(folder, "UserDefault.sqlite-side.foreign-").size(), withStore ? 0u : 1u);
        UserDefault::destroyInstance();
        EXPECT_NE(pragma(file, "application_id"), 0) << "the id is saved";
        EXPECT_EQ(store()->getIntegerForKey("totalMoney", 200), withStore ? 900 : 200);
        // The next side log of the store is its own again.
        EXPECT_TRUE(sideLogHolding(folder, "totalMoney", 950).size() > StoreSideLog::kHeaderBytes);
        UserDefault::destroyInstance();
        EXPECT_EQ(store()->getIntegerForKey("totalMoney", 200), 950);
        EXPECT_EQ(logging::matching("is not this store's").size(), withStore ? 0u : 1u);
    }
}

// Scribbles over one page of the database file (1-based), leaving the rest as it is.
void spoilPage(const std::string& file, size_t page) {
    std::string bytes = testing_io::readFile(file);
    const size_t size = 1024;  // new stores have pages of 1 KiB
    ASSERT_GE(bytes.size(), page * size);
    for (size_t i = (page - 1) * size; i < page * size; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(UserDefaultFolder, AStaleSideLogBesideASalvagedStoreNeverTakesAValueBackInTime) {
    struct Case {
        const char* name;
        bool lastPage;  // else page 1, the header
    };
    for (const Case& c : {Case{"a leaf spoilt", true}, Case{"the header spoilt", false}}) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        // 100 coins held aside, then moved into the database; 900 set after: the side log
        // that a kill before its clear leaves still holds the 100.
        const std::string stale = sideLogHolding(folder, "coins", 100);
        useFolder(folder);
        store()->setIntegerForKey("coins", 900);
        for (int i = 0; i < 300; ++i) store()->setStringForKey("pad" + std::to_string(i), std::string(200, 'p'));
        UserDefault::destroyInstance();  // everything in the database file
        folder.write("UserDefault.sqlite-side", stale);
        const std::string db = folder.file("UserDefault.sqlite");
        spoilPage(db, c.lastPage ? std::filesystem::file_size(db) / 1024 : 1);
        logging::clear();
        EXPECT_EQ(store()->getIntegerForKey("coins"), 900);
        EXPECT_EQ(logging::matching("[store] damaged store").size(), 1u);
        EXPECT_TRUE(logging::matching("sets of the last run from the side log").empty());
        UserDefault::destroyInstance();
        EXPECT_EQ(store()->getIntegerForKey("coins"), 900);
    }
}

// Peak resident memory of this process so far, in KiB.
long peakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(UserDefaultFolder, AHugeSideLogIsReadOnlyAsFarAsTheStoreEverWritesIt) {
    // The store's own side log with a set in it, then 2 GiB of nothing (a sparse file); and
    // 2 GiB of nothing alone.
    const std::string held = sideLogHolding(dir, "coins", 5);
    const std::string side = dir.file("UserDefault.sqlite-side");
    for (bool withRecords : {true, false}) {
        SCOPED_TRACE(withRecords ? "records, then zeros" : "zeros");
        UserDefault::destroyInstance();
        dir.write("UserDefault.sqlite-side", withRecords ? held : "");
        std::filesystem::resize_file(side, 2ull << 30);
        const long before = peakKiB();
        EXPECT_EQ(store()->getIntegerForKey("coins", -1), 5);
        EXPECT_LT(peakKiB() - before, 64 * 1024);
        // Whatever is left in its place is no longer than the store writes.
        if (std::filesystem::exists(side)) {
            EXPECT_LE(std::filesystem::file_size(side), held.size());
        }
    }
}

// Runs `open` in a child process; false when it has not ended after `seconds`.
bool endsWithin(int seconds, void (*open)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        open();
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(UserDefaultFolder, AFifoInTheSideLogsPlaceIsNotWaitedFor) {
    ASSERT_EQ(::mkfifo(dir.file("UserDefault.sqlite-side").c_str(), 0644), 0);
    ASSERT_TRUE(endsWithin(20, [] {
        UserDefault::getInstance()->setIntegerForKey("k", 1);
        UserDefault::destroyInstance();
    }));
    EXPECT_EQ(store()->getIntegerForKey("k"), 1);
    EXPECT_EQ(named(dir, "UserDefault.sqlite-side.foreign-").size(), 1u);
}

TEST_F(UserDefaultFolder, ALinkInPlaceOfAFileOfTheStoreIsNotFollowed) {
    struct Case {
        const char* name;
        bool persistent;  // the store still opens its database
    };
    const Case cases[] = {
        {"UserDefault.sqlite-side", true},
        {"UserDefault.sqlite-lock", false},
        {"UserDefault.sqlite", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        folder.write("target", "precious");
        std::filesystem::create_symlink(folder.file("target"), folder.file(c.name));
        useFolder(folder);
        store()->setIntegerForKey("k", 2);
        EXPECT_EQ(store()->isPersistent(), c.persistent);
        UserDefault::destroyInstance();
        EXPECT_EQ(testing_io::readFile(folder.file("target")), "precious");
        if (c.persistent) {
            EXPECT_EQ(store()->getIntegerForKey("k"), 2);
        }
    }
}

// Sets made in a child process on the test's folder while its thread holds the turn, which
// it gives back 100 ms later; the child is killed with SIGKILL once they are made (and
// acknowledged). False when it did not get that far.
bool killedAfter(void (*sets)(UserDefault*)) {
    Channel done;
    const pid_t child = ::fork();
    if (child == 0) {
        UserDefault::setCheckpointLimits(4, 8);
        TurnHeld turn;
        UserDefault* s = UserDefault::getInstance();
        if (!turn.reach(s)) _exit(2);
        UserDefault::setCheckpointLimits(128, 2048);
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            turn.release();
        });
        sets(s);
        releaser.join();
        if (s->lastWriteFailed()) _exit(3);
        done.say('d');
        for (;;) ::pause();
    }
    const bool finished = done.hear() == 'd';
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return finished;
}

const std::string kBig(65u << 20, 'v');
const std::string kHalfA(600u << 10, 'a'), kHalfB(600u << 10, 'b');

TEST_F(UserDefaultFolder, AValueTooLongForTheSideLogWaitsForTheTurnAndSurvivesAKill) {
    ASSERT_TRUE(killedAfter([](UserDefault* s) {
        s->setIntegerForKey("held", 1);  // aside, before the long one
        s->setStringForKey("big", kBig);
        if (s->getStringForKey("big") != kBig) _exit(4);
    }));
    EXPECT_EQ(store()->getIntegerForKey("held"), 1);
    EXPECT_TRUE(store()->getStringForKey("big") == kBig) << store()->getStringForKey("big").size() << " bytes";

    // A scope held aside whose one record would be too long goes in whole at its end.
    UserDefault::destroyInstance();
    ASSERT_TRUE(killedAfter([](UserDefault* s) {
        auto scope = s->transaction();
        s->setStringForKey("a", kHalfA);
        s->setStringForKey("b", kHalfB);
    }));
    EXPECT_TRUE(store()->getStringForKey("a") == kHalfA) << store()->getStringForKey("a").size() << " bytes";
    EXPECT_TRUE(store()->getStringForKey("b") == kHalfB) << store()->getStringForKey("b").size() << " bytes";
}

// Points the table at the schema's own page from a connection of the test's, with the
// schema's version moved on so that the store's next statement reads it.
void breakTheTable(const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 2000);
    int version = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const std::string sql = "PRAGMA writable_schema=ON; UPDATE sqlite_master SET rootpage=1 WHERE name='kv'; "
                            "PRAGMA schema_version=" + std::to_string(version + 1) + ";";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(UserDefaultFolder, AValueTooLongForTheSideLogIsStoredWhenTheSetsHeldBeforeItFindDamage) {
    // A set held aside; the thread's round over; the table then broken under the held set.
    // The long value's write finds the damage while it moves the held set in, and goes on
    // in the fresh store that replaces the damaged one.
    const std::string big(2u << 20, 'v');
    UserDefault::setCheckpointLimits(4, 8);
    TurnHeld turn;
    ASSERT_TRUE(turn.reach(store()));
    UserDefault::setCheckpointLimits(128, 2048);
    store()->setIntegerForKey("held", 1);
    const int64_t held = store()->checkpointStats().heldAside;  // the last filler may be held too
    ASSERT_GT(held, 0);
    const int64_t rounds = store()->checkpointStats().rounds;
    turn.release();
    for (int i = 0; i < 20000 && store()->checkpointStats().rounds == rounds; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(store()->checkpointStats().rounds, rounds);
    ASSERT_EQ(store()->checkpointStats().heldAside, held);
    breakTheTable(dir.file("UserDefault.sqlite"));
    logging::clear();
    store()->setStringForKey("big", big);
    EXPECT_EQ(logging::matching("[store] damaged store").size(), 1u);
    EXPECT_FALSE(store()->lastWriteFailed()) << store()->lastWriteError();
    EXPECT_EQ(store()->getIntegerForKey("held"), 1);
    EXPECT_TRUE(store()->getStringForKey("big") == big) << store()->getStringForKey("big").size() << " bytes";
    UserDefault::destroyInstance();
    EXPECT_EQ(store()->getIntegerForKey("held"), 1);
    EXPECT_TRUE(store()->getStringForKey("big") == big) << store()->getStringForKey("big").size() << " bytes";
}

TEST_F(UserDefaultFolder, ANaNIsNoValueWhetherSetAsideOrNot) {
    const double nan = std::nan("");
    store()->setDoubleForKey("direct", nan);
    {
        UserDefault::setCheckpointLimits(4, 8);
        TurnHeld turn;
        ASSERT_TRUE(turn.reach(store()));
        UserDefault::setCheckpointLimits(128, 2048);
        store()->setDoubleForKey("aside", nan);
        store()->setFloatForKey("asideFloat", std::nanf(""));
        ASSERT_GT(store()->checkpointStats().heldAside, 0);
        for (const char* key : {"direct", "aside", "asideFloat"}) {
            SCOPED_TRACE(key);
            EXPECT_FALSE(store()->hasKey(key));
            EXPECT_EQ(store()->getDoubleForKey(key, 2.5), 2.5);
        }
    }
    for (const char* key : {"direct", "aside", "asideFloat"}) {
        SCOPED_TRACE(std::string(key) + " after reopening");
        EXPECT_FALSE(store()->hasKey(key));
        EXPECT_EQ(store()->getDoubleForKey(key, 2.5), 2.5);
    }
}

}  // namespace
