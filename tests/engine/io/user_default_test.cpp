/*
 * Drives the key-value store through its setters and getters, then checks the outcome by a second
 * route: closing and reopening it, reading its files directly with SQLite, or searching the
 * captured log messages. The store is one process-wide instance, so a test that needs damaged
 * files, other checkpoint limits or another folder destroys it first, prepares the ground, and
 * lets the next store() call open it again. Besides the main database file the tests watch its
 * "-wal" log, its "-side" log of sets held aside, and the ".damaged-" copies kept after a failed
 * open. The later tests simulate kills, damaged pages and a full disk, and check which values come
 * back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/StoreCheckpointer.h"
#include "engine/io/UserDefault.h"
#include "StoreTest.h"
#include "TurnHeld.h"

using namespace engine;
using testing_io::TempDir;
using testing_io::TurnHeld;
using testing_io::UserDefaultTest;

namespace {

// The defaults differ from zero and false where that is possible, so a getter that returned an
// empty value instead of its default would show. The 1LL << 40 default also does not fit in 32
// bits, which catches narrowing on the way.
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
    // The explicit length of 14 takes the literal's 13 bytes and its terminating NUL. The value
    // therefore has a NUL in the middle and another at the end, and code that measured it with
    // strlen would keep just "two".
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
    // An empty string is a stored value, not a missing one: the key exists and the default "x" is
    // not used.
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

    // 5000000000 is above INT_MAX (2147483647); cutting it to 32 bits would give 705032704 instead
    // of the limit.
    s->setLargeIntForKey("wide", 5000000000LL);
    EXPECT_EQ(s->getIntegerForKey("wide"), INT_MAX);  // saturates, no wrap-around
    s->setLargeIntForKey("wide", -5000000000LL);
    EXPECT_EQ(s->getIntegerForKey("wide"), INT_MIN);

    s->setFloatForKey("float", 0.1f);
    // Widening 0.1f to a double directly gives about 0.10000000149, which is not equal to 0.1. The
    // check passes only if the value is read back through the short decimal form "0.1".
    EXPECT_EQ(s->getDoubleForKey("float"), 0.1);
    EXPECT_EQ(s->getStringForKey("float"), "0.1");
    EXPECT_EQ(s->getIntegerForKey("float"), 0);
    s->setDoubleForKey("double", -7.9);
    // Fractions are dropped toward zero, so -7.9 reads as -7 and not as -8.
    EXPECT_EQ(s->getIntegerForKey("double"), -7);

    s->setStringForKey("numeric", " 42");
    EXPECT_EQ(s->getIntegerForKey("numeric"), 42);
    EXPECT_EQ(s->getLargeIntForKey("numeric"), 42);
    EXPECT_EQ(s->getFloatForKey("numeric"), 42.f);
    s->setStringForKey("text", "abc");
    // The default stands in for a missing key, not for text that is no number: "abc" reads as 0
    // although the caller passed 3.
    EXPECT_EQ(s->getIntegerForKey("text", 3), 0);
    s->setStringForKey("yes", "true");
    EXPECT_TRUE(s->getBoolForKey("yes"));
    EXPECT_EQ(s->getIntegerForKey("yes"), 1);

    s->setBoolForKey("flag", true);
    EXPECT_EQ(s->getIntegerForKey("flag"), 1);
    s->setBoolForKey("flag", false);
    // A stored false must win over a default of true, otherwise a flag could not be switched off.
    EXPECT_FALSE(s->getBoolForKey("flag", true));
}

// The quote and bracket in the key would end an SQL literal if keys were pasted into the
// statement, and "%s%n" would be interpreted if a key were used as a printf format. Reading
// "other" afterwards shows that the table is still there.
TEST_F(UserDefaultTest, KeysAreDataNotSql) {
    const std::string nasty = "k'); DROP TABLE kv; --";
    store()->setIntegerForKey("other", 1);
    store()->setIntegerForKey(nasty, 2);
    EXPECT_EQ(store()->getIntegerForKey(nasty), 2);
    EXPECT_EQ(store()->getIntegerForKey("other"), 1);
    store()->setStringForKey("%s%n'\"", "v");
    EXPECT_EQ(store()->getStringForKey("%s%n'\""), "v");
}

// Runs one statement on a read-only connection of its own and returns the first column of the
// first row. A failure to open, prepare or step gives "", which matches neither "wal" nor "ok", so
// the callers' checks fail instead of passing by accident.
std::string pragma(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // This stands outside the if because SQLite usually hands back a handle even when opening
    // fails, and that handle has to be closed too. The statement is finalized earlier, since
    // sqlite3_close refuses a connection with open statements.
    sqlite3_close(db);
    return result;
}

TEST_F(UserDefaultTest, DatabaseUsesTheWriteAheadLog) {
    store()->setIntegerForKey("x", 1);
    // The WAL mode is recorded in the database file itself, so a separate connection can see which
    // mode the store chose.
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
    // Directory order is unspecified. Sorting puts the database copy before its log, because a
    // name sorts ahead of the same name with "-wal" added.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(kept[0].rfind("UserDefault.sqlite.damaged-", 0), 0u);
    EXPECT_EQ(testing_io::readFile(dir.file(kept[0])), garbage);  // kept byte for byte
    EXPECT_EQ(kept[1], kept[0] + "-wal");

    reopen();
    EXPECT_EQ(store()->getIntegerForKey("after"), 11);
    EXPECT_EQ(pragma(store()->getFilePath(), "PRAGMA integrity_check"), "ok");
}

// The page size a database file's header gives.
size_t pageSizeOf(const std::string& bytes) {
    // The size is a big-endian 16-bit number at offsets 16 and 17: bytes 0x04 0x00 give 1024. The
    // casts to uint8_t stop bytes above 0x7f from being sign-extended. 65536 does not fit in 16
    // bits and is written as 1.
    const size_t size = (static_cast<uint8_t>(bytes.at(16)) << 8) | static_cast<uint8_t>(bytes.at(17));
    return size == 1 ? 65536 : size;
}

TEST_F(UserDefaultTest, DamageInsideAValidHeaderIsDetected) {
    // 400 values of 200 bytes make at least 80000 bytes, enough to fill more than four pages for
    // page sizes up to 16 KiB.
    for (int i = 0; i < 400; ++i) store()->setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
    reopen();  // checkpoints the log into the main file
    {
        // Scribble over the pages after the header, leaving the file recognisable as SQLite.
        std::string bytes = testing_io::readFile(dir.file("UserDefault.sqlite"));
        const size_t pageSize = pageSizeOf(bytes);
        ASSERT_GT(bytes.size(), 4 * pageSize);
        // Starting at pageSize leaves page 1 untouched, so the header still looks right and the
        // damage has to be found in the pages behind it. Every seventh byte is overwritten, which
        // reaches each later page.
        for (size_t i = pageSize; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
        dir.write("UserDefault.sqlite", bytes);
    }
    // The stored value was 200 letters, so getting the default back shows that nothing was read
    // from the scribbled pages.
    EXPECT_EQ(store()->getStringForKey("key1", "fresh"), "fresh");
    EXPECT_EQ(logging::matching("[store] damaged store").size(), 1u);
}

}  // namespace

namespace {

TEST_F(UserDefaultTest, UnusableFolderFallsBackToMemoryWithoutTouchingFiles) {
    dir.write("blocker", "a file where the folder should be");
    UserDefault::destroyInstance();
    // A folder cannot be created below a regular file, so opening a database at this path has to
    // fail whatever rights the test runs with.
    FileUtils::getInstance().setWritablePath(dir.file("blocker/inside"));
    store()->setIntegerForKey("k", 3);
    EXPECT_EQ(store()->getIntegerForKey("k"), 3);
    EXPECT_EQ(logging::matching("values will not persist").size(), 1u);
    EXPECT_TRUE(logging::matching("[store] damaged store").empty());
    EXPECT_EQ(testing_io::readFile(dir.file("blocker")), "a file where the folder should be");
}

}  // namespace

namespace {

// The database file's rows read straight from it with SQLite, without its log.
std::map<std::string, std::string> rowsOfFileAlone(const std::string& file) {
    // Column text is valid only until the next step, so each row is copied into the map. SQLite
    // converts numbers to text here, which lets callers compare with strings such as "380". The
    // map stays empty if the file cannot be opened or has no kv table.
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// Copies the database file, and nothing beside it, into a folder of its own.
std::string copyDatabaseAlone(const TempDir& from, const TempDir& to) {
    // SQLite would pick up a "-wal" file lying next to the database. In a folder without one,
    // whatever can be read must come from the main file.
    std::filesystem::copy_file(from.file("UserDefault.sqlite"), to.file("UserDefault.sqlite"));
    return to.file("UserDefault.sqlite");
}

TEST_F(UserDefaultTest, ACheckpointOrTheCloseLeavesEveryValueInTheDatabaseFileAlone) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "checkpoint");
        // A new folder for each pass, because copy_file throws when the target already exists.
        TempDir copy;
        UserDefault::destroyInstance();
        std::filesystem::remove(dir.file("UserDefault.sqlite"));
        // Enough sets that the log holds many pages, fewer than the background thread needs.
        for (int i = 0; i < 100; ++i) store()->setIntegerForKey("k" + std::to_string(i % 30), i);
        ASSERT_GT(std::filesystem::file_size(dir.file("UserDefault.sqlite-wal")), 0u);
        if (close) {
            UserDefault::destroyInstance();
            // The two ways differ in what they leave behind: a close removes the log file, while
            // checkpoint() keeps it at zero length.
            EXPECT_FALSE(std::filesystem::exists(dir.file("UserDefault.sqlite-wal")));
        } else {
            EXPECT_TRUE(store()->checkpoint());
            EXPECT_EQ(std::filesystem::file_size(dir.file("UserDefault.sqlite-wal")), 0u);
        }
        auto rows = rowsOfFileAlone(copyDatabaseAlone(dir, copy));
        ASSERT_EQ(rows.size(), 30u);
        // The expected value is the largest i up to 99 with i % 30 == k. For k = 9 it is 99 - 0 =
        // 99; for k = 10 it is 99 - 89 % 30 = 99 - 29 = 70.
        for (int k = 0; k < 30; ++k) EXPECT_EQ(rows["k" + std::to_string(k)], std::to_string(99 - (99 - k) % 30));
    }
}

TEST_F(UserDefaultTest, NoSetCopiesTheLogTheStoresThreadDoesAndTheLogStaysBounded) {
    UserDefault::destroyInstance();
    UserDefault::setCheckpointLimits(16, 64);
    // The writer never waits for the thread, so it goes on until the thread has finished a
    // round that started the log again. Back-to-back sets seldom leave the thread a quiet
    // moment: it takes the writer's turn at the limit, and the log (whose file never
    // shrinks) stays within twice the limit.
    auto restarted = [&] {
        const auto now = store()->checkpointStats();
        return now.rounds > 0 && now.restarts > 0;
    };
    int i = 0;
    // At least 2000 sets are made, and after that the statistics are asked before each further
    // one. The cap of 2000000 turns a thread that never restarts the log into a failed check below
    // instead of an endless loop.
    for (; i < 2000 || (!restarted() && i < 2000000); ++i) store()->setIntegerForKey("k" + std::to_string(i % 7), i);
    // The numbers are taken before the limits are raised again, so they describe the run under the
    // limits of 16 and 64.
    const auto stats = store()->checkpointStats();
    UserDefault::setCheckpointLimits(128, 2048);
    EXPECT_GT(stats.rounds, 0);
    EXPECT_GT(stats.restarts, 0);
    EXPECT_LE(stats.logFrames, 2 * 64);
    // In a WAL file each page is preceded by a 24-byte frame header, and the file begins with a
    // 32-byte header. With 1 KiB pages a frame is 1048 bytes, so the bound below is 130 * 1048 +
    // 32 = 136272 bytes, two frames above twice the limit.
    const size_t frame = 24 + pageSizeOf(testing_io::readFile(dir.file("UserDefault.sqlite")));
    EXPECT_LE(std::filesystem::file_size(dir.file("UserDefault.sqlite-wal")), (2u * 64u + 2u) * frame + 32u);
    const int last = i - 1;
    // Same arithmetic as for the thirty keys above, with the last i that was really written. If
    // the loop stopped at last = 1999, k = 4 expects 1999 and k = 5 expects 1999 - 1994 % 7 =
    // 1993.
    for (int k = 0; k < 7; ++k) EXPECT_EQ(store()->getIntegerForKey("k" + std::to_string(k)), last - (last - k) % 7);
}

TEST_F(UserDefaultTest, SetsMadeWhileTheThreadHoldsTheTurnGoAsideAndSurviveAKill) {
    UserDefault::destroyInstance();
    UserDefault::setCheckpointLimits(4, 8);
    TurnHeld turn;
    // Written before the turn is taken, so the delete made during the turn has to hide a value
    // that was set earlier.
    store()->setIntegerForKey("gone", 1);
    ASSERT_TRUE(turn.reach(store()));
    UserDefault::setCheckpointLimits(128, 2048);

    store()->setIntegerForKey("coins", 420);
    store()->setStringForKey("name", std::string("held\0aside", 10));
    store()->setDoubleForKey("ratio", 0.25);
    store()->deleteValueForKey("gone");
    {
        auto scope = store()->transaction();
        // "coins" was already held as 420. The later 380 must win, both when read now and when the
        // sets are replayed, so their order matters.
        store()->setIntegerForKey("coins", 380);
        store()->setBoolForKey("paint2", true);
    }
    // These twenty keys make the held sets too many for one later set to move, which the check for
    // a half-finished move relies on.
    for (int k = 0; k < 20; ++k) store()->setIntegerForKey("n" + std::to_string(k), k * 10);
    EXPECT_FALSE(store()->lastWriteFailed());
    EXPECT_GE(store()->checkpointStats().heldAside, 5);
    // Run against five states: sets still held, sets moved, a kill in mid-move, a kill before the
    // move, and that last store closed and reopened.
    auto expectHeldValues = [&](UserDefault* s) {
        EXPECT_EQ(s->getIntegerForKey("coins"), 380);
        EXPECT_EQ(s->getStringForKey("name"), std::string("held\0aside", 10));
        EXPECT_EQ(s->getDoubleForKey("ratio"), 0.25);
        EXPECT_EQ(s->getStringForKey("ratio"), "0.25");
        EXPECT_TRUE(s->getBoolForKey("paint2"));
        EXPECT_FALSE(s->hasKey("gone"));
        for (int k = 0; k < 20; ++k) EXPECT_EQ(s->getIntegerForKey("n" + std::to_string(k)), k * 10);
    };
    expectHeldValues(store());

    // The files as a kill would leave them now: the held sets come back from the side log.
    TempDir killed;
    // A SIGKILL loses the process's memory but not what it has already written to files, so
    // copying the files now gives the same state as a kill at this point.
    for (const char* name : {"UserDefault.sqlite", "UserDefault.sqlite-wal", "UserDefault.sqlite-side"})
        std::filesystem::copy_file(dir.file(name), killed.file(name));

    // Once the thread lets go, the next sets move them into the database, a few each; a kill
    // in the middle of that leaves the side log whole.
    turn.release();
    store()->setIntegerForKey("after", -1);
    // Without something still held aside, the copies below would not show a move in progress.
    ASSERT_GT(store()->checkpointStats().heldAside, 0);
    TempDir killedMidMove;
    for (const char* name : {"UserDefault.sqlite", "UserDefault.sqlite-wal", "UserDefault.sqlite-side"})
        std::filesystem::copy_file(dir.file(name), killedMidMove.file(name));
    // Each pass makes one more set, since it is the sets that carry the held ones over. The cap
    // ends the loop if the count does not fall to zero, and the next check then fails.
    for (int i = 0; store()->checkpointStats().heldAside > 0 && i < 100000; ++i) store()->setIntegerForKey("after", i);
    EXPECT_EQ(store()->checkpointStats().heldAside, 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("UserDefault.sqlite-side")), 0u);
    expectHeldValues(store());
    // Moving the held sets puts them in the database, but possibly only in its log. The checkpoint
    // brings them into the main file, which is then read on its own.
    ASSERT_TRUE(store()->checkpoint());
    TempDir alone;
    auto rows = rowsOfFileAlone(copyDatabaseAlone(dir, alone));
    EXPECT_EQ(rows["coins"], "380");
    EXPECT_EQ(rows.count("gone"), 0u);

    UserDefault::destroyInstance();
    // The folder is changed between the close and the next store() call, so the next open finds
    // the copied files there.
    FileUtils::getInstance().setWritablePath(killedMidMove.path());
    expectHeldValues(store());
    UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(killed.path());
    expectHeldValues(store());
    EXPECT_FALSE(logging::matching("sets of the last run from the side log").empty());
    EXPECT_EQ(std::filesystem::file_size(killed.file("UserDefault.sqlite-side")), 0u);  // they are in the database
    UserDefault::destroyInstance();
    EXPECT_FALSE(std::filesystem::exists(killed.file("UserDefault.sqlite-side")));
    // The side log is gone by now, so these values can come only from the database.
    expectHeldValues(store());
}

TEST_F(UserDefaultTest, ASideLogLeftBehindAfterItsSetsWentInIsNotTakenAgain) {
    UserDefault::destroyInstance();
    UserDefault::setCheckpointLimits(4, 8);
    std::string sideLog;
    {
        TurnHeld turn;
        ASSERT_TRUE(turn.reach(store()));
        UserDefault::setCheckpointLimits(128, 2048);
        store()->setIntegerForKey("coins", 100);
        // The bytes are saved while coins = 100 is still held aside; they are put back later as
        // the stale log.
        sideLog = testing_io::readFile(dir.file("UserDefault.sqlite-side"));
        turn.release();
        for (int i = 0; store()->checkpointStats().heldAside > 0 && i < 100000; ++i) store()->setIntegerForKey("f", i);
        store()->setIntegerForKey("coins", 60);  // spent after the held set went in
    }
    ASSERT_FALSE(sideLog.empty());
    // A kill between the move into the database and the emptying of the side log.
    dir.write("UserDefault.sqlite-side", sideLog);
    // Taking the old side log again would bring back 100. The 60 written after the move must
    // stand.
    EXPECT_EQ(store()->getIntegerForKey("coins"), 60);
    EXPECT_FALSE(std::filesystem::exists(dir.file("UserDefault.sqlite-side")));
}

// The bytes of a healthy store with `count` keys ("key0000" ...) of 100-byte values, closed.
void writeStore(UserDefault* s, int count) {
    for (int i = 0; i < count; ++i) {
        char key[16];
        // Padding to four digits makes text order equal to number order ("key0009" before
        // "key0010"), so neighbouring numbers are neighbouring keys in the table.
        std::snprintf(key, sizeof key, "key%04d", i);
        s->setStringForKey(key, std::string(92, 'a' + i % 26) + std::to_string(10000000 + i));
    }
}

// Must build the same text as writeStore: 92 letters and 8 digits, 100 bytes in all. For i = 27
// that is 92 times 'b' followed by 10000027, so a value returned under the wrong key is noticed.
std::string valueOf(int i) { return std::string(92, 'a' + i % 26) + std::to_string(10000000 + i); }

TEST_F(UserDefaultTest, OneDamagedPageCostsOnlyTheValuesOnIt) {
    constexpr int kCount = 400;  // about fifty pages of 1 KiB
    struct Case {
        const char* name;
        int page;         // 1-based page overwritten
        int maxLost;      // values that may go with it
    };
    // Page 1 holds the header and the schema; page 2 is the table's root (an interior page
    // whose few cells are rows too); the pages after it are leaves.
    const Case cases[] = {{"a leaf", 6, 40}, {"the schema", 1, 0}, {"the table's root", 2, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefault::destroyInstance();
        // Done after the close, so that no log or kept copy from the previous case remains for the
        // next open.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
        writeStore(store(), kCount);
        UserDefault::destroyInstance();  // everything in the database file
        std::string bytes = testing_io::readFile(dir.file("UserDefault.sqlite"));
        const size_t pageSize = pageSizeOf(bytes);
        ASSERT_GT(bytes.size(), 10u * pageSize);
        uint32_t x = 2024u + static_cast<uint32_t>(c.page);
        for (size_t i = 0; i < pageSize; ++i) {
            // A fixed generator seeded from the page number gives the same noise on each run. The
            // top byte is used because the low bits of such a generator repeat after short
            // periods.
            x = x * 1103515245u + 12345u;
            // Pages count from 1, so with 1 KiB pages page 6 covers bytes 5120 to 6143.
            bytes[(c.page - 1) * pageSize + i] = static_cast<char>(x >> 24);
        }
        dir.write("UserDefault.sqlite", bytes);
        // Clears messages from earlier cases, so the counts of one below belong to this case.
        logging::clear();

        int saved = 0, firstMissing = -1, lastMissing = -1;
        for (int i = 0; i < kCount; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "key%04d", i);
            std::string got = store()->getStringForKey(key, "<lost>");
            if (got == "<lost>") {
                if (firstMissing < 0) firstMissing = i;
                lastMissing = i;
                continue;
            }
            EXPECT_EQ(got, valueOf(i)) << key;
            ++saved;
        }
        // For the leaf at least 360 of the 400 values must come back. For the schema page the
        // allowance is 0, so all 400 must.
        EXPECT_GE(saved, kCount - c.maxLost);
        if (std::string(c.name) == "a leaf") {
            // A leaf holds a run of neighbouring keys: what is lost is that run and nothing else.
            EXPECT_GT(kCount - saved, 0);
            // The span equals the count only when there is no survivor between the ends: losing 36
            // to 43 gives 43 - 36 + 1 = 8 missing values.
            EXPECT_EQ(lastMissing - firstMissing + 1, kCount - saved);
        }
        EXPECT_EQ(logging::matching("[store] damaged store").size(), 1u);
        // The number in the message must equal the number of values that could really be read.
        auto salvaged = logging::matching("[store] salvaged " + std::to_string(saved) + " values");
        EXPECT_EQ(salvaged.size(), 1u);
        if (!salvaged.empty()) RecordProperty(std::string("salvage_") + (c.page == 6 ? "leaf" : c.page == 1 ? "schema" : "root"), salvaged[0].message);
        UserDefault::destroyInstance();
        EXPECT_EQ(pragma(dir.file("UserDefault.sqlite"), "PRAGMA integrity_check"), "ok");
    }
}

// Lists the names of the damaged files kept in the folder, sorted so that a database copy comes
// right before its own "-wal" copy.
std::vector<std::string> keptCopies(const TempDir& dir) {
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            kept.push_back(e.path().filename().string());
    std::sort(kept.begin(), kept.end());
    return kept;
}

TEST_F(UserDefaultTest, DamagedStoresInTheSameSecondAreEachKeptUnderANameOfTheirOwn) {
    const std::string first(8192, '\x11'), second(8192, '\x22'), third(4096, '\x33');
    for (const std::string* garbage : {&first, &second, &third}) {
        UserDefault::destroyInstance();
        dir.write("UserDefault.sqlite", *garbage);
        store()->setIntegerForKey("x", 1);
    }
    auto kept = keptCopies(dir);
    ASSERT_EQ(kept.size(), 3u);
    std::set<std::string> contents;
    for (const auto& k : kept) contents.insert(testing_io::readFile(dir.file(k)));
    // The copies are compared as a set because their names do not tell which garbage they hold.
    // Had one copy replaced another, one of the three contents would be missing.
    EXPECT_EQ(contents, (std::set<std::string>{first, second, third}));
}

// A child sets values and is killed before anything copies its log; the database file is
// then emptied, as a failed copy or a tool might leave it.
TEST_F(UserDefaultTest, AnEmptyDatabaseBesideALogIsDamageAndTheLogIsSalvaged) {
    // The store is closed before the fork because an SQLite connection must not be carried into a
    // child process, and a background thread would not exist there.
    UserDefault::destroyInstance();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < 20; ++i) UserDefault::getInstance()->setIntegerForKey("v" + std::to_string(i), i * 3);
        ::kill(::getpid(), SIGKILL);
        // Reached only if the signal could not be sent; it keeps the child from returning into the
        // test runner.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::filesystem::resize_file(dir.file("UserDefault.sqlite"), 0);
    std::filesystem::remove(dir.file("UserDefault.sqlite-shm"));
    // Read before the next store() call opens the store, so the kept copy can be compared with the
    // log as the child left it.
    const std::string log = testing_io::readFile(dir.file("UserDefault.sqlite-wal"));
    ASSERT_FALSE(log.empty());

    EXPECT_EQ(store()->getIntegerForKey("v7", -1), 21);
    EXPECT_EQ(logging::matching("empty database beside a non-empty log").size(), 1u);
    EXPECT_EQ(logging::matching("[store] salvaged 20 values").size(), 1u);
    auto kept = keptCopies(dir);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(testing_io::readFile(dir.file(kept[0])), "");
    EXPECT_EQ(kept[1], kept[0] + "-wal");
    EXPECT_EQ(testing_io::readFile(dir.file(kept[1])), log);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(store()->getIntegerForKey("v" + std::to_string(i), -1), i * 3);
}

// Writes past a file-size limit fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write returns an error instead, as the store would see on a full disk.
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, but could not undo a lowered hard limit.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old handler returns, so no write can raise the signal under
    // the default action in between. The limit covers the whole process, so the object should live
    // only around the writes meant to fail.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(UserDefaultTest, AFailedWriteIsReportedAndLoggedOnceAndTheNextGoodWriteClearsIt) {
    store()->setIntegerForKey("before", 1);
    EXPECT_FALSE(store()->lastWriteFailed());
    {
        FileSizeLimit full(1);
        store()->setIntegerForKey("a", 2);
        store()->setStringForKey("b", "x");
        store()->deleteValueForKey("before");
    }
    EXPECT_TRUE(store()->lastWriteFailed());
    EXPECT_FALSE(store()->lastWriteError().empty());
    // Two sets and one delete failed, yet the log has a single line: the counter tells how many,
    // the message that it began.
    EXPECT_EQ(store()->failedWriteCount(), 3);
    EXPECT_EQ(logging::matching("[store] write failed").size(), 1u);
    EXPECT_TRUE(store()->isPersistent());

    store()->setIntegerForKey("after", 3);
    EXPECT_FALSE(store()->lastWriteFailed());
    EXPECT_EQ(logging::matching("writes work again after 3 failed").size(), 1u);
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("after"), 3);
    // The failed delete must not have taken effect, so the value from before the limit is still
    // there.
    EXPECT_EQ(store()->getIntegerForKey("before"), 1);
    EXPECT_FALSE(store()->hasKey("a"));
}

TEST_F(UserDefaultTest, AStoreInMemorySaysSo) {
    EXPECT_TRUE(store()->isPersistent());
    UserDefault::destroyInstance();
    std::filesystem::remove(dir.file("UserDefault.sqlite"));
    std::filesystem::create_directory(dir.file("UserDefault.sqlite"));  // in the database's place
    store()->setIntegerForKey("k", 4);
    EXPECT_FALSE(store()->isPersistent());
    // Keeping values in memory is a state of its own, reported by isPersistent(), and does not
    // count as a failed write.
    EXPECT_FALSE(store()->lastWriteFailed());
    EXPECT_EQ(store()->getIntegerForKey("k"), 4);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("UserDefault.sqlite")));  // left alone
    EXPECT_TRUE(keptCopies(dir).empty());
}

// What another connection to the database reads for `key` ("" when nothing).
std::string readByAnotherConnection(const std::string& file, const std::string& key) {
    std::string out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            // The key is bound as a parameter, so its characters cannot alter the statement.
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST_F(UserDefaultTest, AScopeIsOneTransactionCommittedWhenTheOutermostEnds) {
    const std::string file = store()->getFilePath();
    {
        auto outer = store()->transaction();
        store()->setIntegerForKey("coins", 80);
        {
            auto inner = store()->transaction();
            store()->setStringForKey("owned", "1,0,");
        }  // joins the outer scope
        EXPECT_EQ(store()->getIntegerForKey("coins"), 80);  // written through
        EXPECT_EQ(store()->getStringForKey("owned"), "1,0,");
        // A second connection sees committed data only. The inner scope has already ended here, so
        // the empty result also shows that its end did not commit.
        EXPECT_EQ(readByAnotherConnection(file, "coins"), "");  // nothing committed yet
        EXPECT_TRUE(store()->isInTransaction());
    }
    EXPECT_FALSE(store()->isInTransaction());
    EXPECT_EQ(readByAnotherConnection(file, "coins"), "80");
    EXPECT_EQ(readByAnotherConnection(file, "owned"), "1,0,");

    // A scope that outlives its store: the close drops its writes, as a kill would.
    auto late = store()->transaction();
    store()->setIntegerForKey("late", 5);
    reopen();
    // The handle still refers to a scope of the closed store. Committing it must neither fail nor
    // touch the store that has since been opened.
    EXPECT_TRUE(late.commit());  // its store is gone: nothing to do
    EXPECT_FALSE(store()->hasKey("late"));
    EXPECT_FALSE(store()->isInTransaction());
    EXPECT_EQ(logging::matching("closed inside a transaction scope").size(), 1u);
}

TEST_F(UserDefaultTest, AScopeThatCannotCommitStoresNoneOfItsWrites) {
    store()->setIntegerForKey("coins", 100);
    auto booking = store()->transaction();
    store()->setIntegerForKey("coins", 40);
    store()->setIntegerForKey("tyre", 7);
    bool committed = true;
    {
        FileSizeLimit full(1);
        // The two sets were made without the limit, so the failure falls on the commit itself.
        // Calling commit() directly gives its result, which a scope that merely ends would not
        // return.
        committed = booking.commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_TRUE(store()->lastWriteFailed());
    EXPECT_FALSE(store()->isInTransaction());
    store()->setIntegerForKey("after", 1);  // the store goes on
    reopen();
    // The value from before the scope is back: neither the 40 nor the new key "tyre" was stored,
    // while the set made after the failed commit was.
    EXPECT_EQ(store()->getIntegerForKey("coins"), 100);
    EXPECT_FALSE(store()->hasKey("tyre"));
    EXPECT_EQ(store()->getIntegerForKey("after"), 1);
}

}  // namespace
