// A child process writes values in a loop, reporting each one after its setter returns;
// the test kills it with SIGKILL at random moments and checks that every reported value
// reads back and the database is intact.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// Iteration i: set intKey(i) = i, report "I i"; set stringKey(i) = "v<i>", report "S i".
[[noreturn]] void childLoop(long first, const std::string& reportPath) {
    int fd = ::open(reportPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    UserDefault* store = UserDefault::getInstance();
    for (long i = first; i < first + 10000000; ++i) {
        store->setIntegerForKey(intKey(i), static_cast<int>(i));
        std::string line = "I " + std::to_string(i) + "\n";
        if (::write(fd, line.data(), line.size()) < 0) _exit(2);
        store->setStringForKey(stringKey(i), "v" + std::to_string(i));
        line = "S " + std::to_string(i) + "\n";
        if (::write(fd, line.data(), line.size()) < 0) _exit(2);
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
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        // Replay the reports; the one set after the last report may or may not have landed.
        std::istringstream reports(testing_io::readFile(reportPath));
        char kind = 0;
        long i = -1;
        char lastKind = 0;
        long last = -1;
        while (reports >> kind >> i) {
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
    RecordProperty("reported_sets", std::to_string(totalReports));
}

}  // namespace
