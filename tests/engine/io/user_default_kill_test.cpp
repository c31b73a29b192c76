// A child process writes values in a loop, reporting each one after its setter returns;
// the test kills it with SIGKILL at random moments and checks that every reported value
// reads back and the database is intact. The child's store starts background checkpoints
// after a few log pages, so kills land while one runs, and while sets made during the
// thread's turn are held in the side log; each report carries how many rounds the
// checkpoint thread had finished and how many keys were held aside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

constexpr int kIntKeys = 16;
constexpr int kStringKeys = 5;

std::string intKey(long i) {
    return "k" + std::to_string(i % kIntKeys);
}
std::string stringKey(long i) {
    return "s" + std::to_string(i % kStringKeys);
}

// Iteration i: set intKey(i) = i, report "I i rounds held"; set stringKey(i) = "v<i>",
// report "S i rounds held".
[[noreturn]] void childLoop(long first, const std::string& reportPath) {
    int fd = ::open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    UserDefault::setCheckpointLimits(8, 64);
    UserDefault* store = UserDefault::getInstance();
    auto report = [&](char kind, long i) {
        const auto stats = store->checkpointStats();
        std::string line = std::string(1, kind) + " " + std::to_string(i) + " " + std::to_string(stats.rounds) + " " +
                           std::to_string(stats.heldAside) + "\n";
        if (::write(fd, line.data(), line.size()) < 0) _exit(2);
    };
    for (long i = first; i < first + 10000000; ++i) {
        store->setIntegerForKey(intKey(i), static_cast<int>(i));
        report('I', i);
        store->setStringForKey(stringKey(i), "v" + std::to_string(i));
        report('S', i);
    }
    _exit(0);
}

std::string integrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// Whether the last whole report line says the thread has finished a round.
bool hasCheckpointed(const std::string& reports) {
    const size_t end = reports.rfind('\n');
    if (end == std::string::npos) return false;
    const size_t start = reports.rfind('\n', end - 1);
    const std::string line = reports.substr(start == std::string::npos ? 0 : start + 1, end);
    std::istringstream fields(line);
    char kind = 0;
    long i = 0, rounds = 0;
    return static_cast<bool>(fields >> kind >> i >> rounds) && rounds > 0;
}

TEST(UserDefaultKill, ReportedValuesSurviveSigkill) {
    logging::setEchoToStderr(false);
    testing_io::TempDir dir;
    UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(dir.path());
    const std::string reportPath = dir.file("reports.txt");

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    std::map<std::string, std::string> expected;  // last reported value per key
    long next = 0;                                // first iteration of the next child
    long totalReports = 0;
    int runsWithCheckpoints = 0;                  // killed after the thread had copied the log
    int runsWithSetsAside = 0;                    // killed while sets were held in the side log

    for (int run = 0; run < 50; ++run) {
        std::filesystem::remove(reportPath);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) childLoop(next, reportPath);

        // Wait until the child is writing, then let it run a random while longer.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(reportPath) || std::filesystem::file_size(reportPath) == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "child never reported";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Every other run waits for the checkpoint thread's first round before the delay.
        while (run % 2 == 1 && !hasCheckpointed(testing_io::readFile(reportPath))) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no checkpoint ran";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        // Replay the reports; the one set after the last report may or may not have landed.
        std::istringstream reports(testing_io::readFile(reportPath));
        char kind = 0;
        long i = -1, rounds = 0, held = 0;
        char lastKind = 0;
        long last = -1, lastRounds = 0, lastHeld = 0;
        while (reports >> kind >> i >> rounds >> held) {
            lastRounds = rounds;
            lastHeld = held;
            if (kind == 'I')
                expected[intKey(i)] = std::to_string(i);
            else
                expected[stringKey(i)] = "v" + std::to_string(i);
            lastKind = kind;
            last = i;
        }
        ASSERT_GE(last, next);
        std::string pendingKey = lastKind == 'I' ? stringKey(last) : intKey(last + 1);
        std::string pendingValue = lastKind == 'I' ? "v" + std::to_string(last) : std::to_string(last + 1);
        totalReports += 2 * (last - next) + (lastKind == 'I' ? 1 : 2);
        if (lastRounds > 0) ++runsWithCheckpoints;
        if (lastHeld > 0) ++runsWithSetsAside;

        ASSERT_EQ(integrityCheck(dir.file("UserDefault.sqlite")), "ok") << "run " << run;
        UserDefault* store = UserDefault::getInstance();
        for (const auto& [key, value] : expected) {
            std::string got = store->getStringForKey(key, "<missing>");
            if (key == pendingKey && got == pendingValue) {
                expected[key] = pendingValue;
                continue;
            }
            ASSERT_EQ(got, value) << "key " << key << " after run " << run;
        }
        UserDefault::destroyInstance();
        next = last + 2;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    EXPECT_GT(totalReports, 100);
    EXPECT_GE(runsWithCheckpoints, 25);
    RecordProperty("reported_sets", std::to_string(totalReports));
    RecordProperty("runs_with_checkpoints", std::to_string(runsWithCheckpoints));
    RecordProperty("runs_with_sets_aside", std::to_string(runsWithSetsAside));
}

// Iteration i writes "a", "b" and "c" = i in one scope, then reports "T i".
[[noreturn]] void scopeLoop(const std::string& reportPath) {
    int fd = ::open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    UserDefault::setCheckpointLimits(8, 64);
    UserDefault* store = UserDefault::getInstance();
    for (long i = 1; i < 10000000; ++i) {
        {
            auto scope = store->transaction();
            store->setIntegerForKey("a", static_cast<int>(i));
            store->setStringForKey("b", std::to_string(i));
            store->setLargeIntForKey("c", i);
        }
        std::string line = "T " + std::to_string(i) + "\n";
        if (::write(fd, line.data(), line.size()) < 0) _exit(2);
    }
    _exit(0);
}

TEST(UserDefaultKill, AScopeKilledAtAnyMomentLeavesAllItsWritesOrNone) {
    logging::setEchoToStderr(false);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int run = 0; run < 30; ++run) {
        testing_io::TempDir dir;
        UserDefault::destroyInstance();
        FileUtils::getInstance().setWritablePath(dir.path());
        const std::string reportPath = dir.file("reports.txt");
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) scopeLoop(reportPath);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(reportPath) || std::filesystem::file_size(reportPath) == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "child never reported";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        std::istringstream reports(testing_io::readFile(reportPath));
        char kind = 0;
        long i = 0, last = 0;
        while (reports >> kind >> i) last = i;
        UserDefault* store = UserDefault::getInstance();
        const long a = store->getIntegerForKey("a", -1);
        EXPECT_EQ(store->getStringForKey("b", "-1"), std::to_string(a)) << "run " << run;
        EXPECT_EQ(store->getLargeIntForKey("c", -1), a) << "run " << run;
        // the reported scope is there, and at most the one after it
        EXPECT_GE(a, last) << "run " << run;
        EXPECT_LE(a, last + 1) << "run " << run;
        UserDefault::destroyInstance();
    }
}

}  // namespace
