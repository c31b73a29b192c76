// The runner and the saved game: a data folder that cannot be used, or that another runner
// has open, stops it at start; a store that could only be opened in memory, and a write
// that was not saved, show in the protocol's answers; a huge side log costs a start no
// memory (the time of each start is printed beside, not checked).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "RunnerProcess.h"
#include "support/TempDir.h"

namespace {

// Runs the runner headless with `args` to its end; its exit status and what it printed.
std::pair<int, std::string> runToEnd(const std::string& args) {
    const std::string command = std::string(GARAGE_RUNNER) + " --headless --no-java --seconds 0.1 " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(RunnerStore, ADataFolderThatIsAFileOrCannotBeMadeStopsTheRunnerWithAClearError) {
    testing_io::TempDir tmp;
    const std::string file = tmp.file("saves");
    std::ofstream(file) << "not a folder";
    for (const std::string& dir : {file, file + "/inside"}) {
        SCOPED_TRACE(dir);
        auto [status, out] = runToEnd("--data-dir " + dir);
        EXPECT_EQ(status, 1);
        EXPECT_NE(out.find("garage: the data folder " + dir + " cannot be made: " + file + " is a file"), std::string::npos)
            << out;
    }
    EXPECT_EQ(runToEnd("--data-dir " + tmp.file("new/deeper")).first, 0);
    EXPECT_TRUE(std::filesystem::is_directory(tmp.file("new/deeper")));
}

TEST(RunnerStore, AStoreInMemorySaysSoInGetAndSetAnswers) {
    testing_io::TempDir tmp;
    std::filesystem::create_directory(tmp.file("UserDefault.sqlite"));  // the database cannot be opened
    RunnerProcess runner({"--no-java", "--data-dir", tmp.path()});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("set totalMoney 55"), "ok set totalMoney (store in memory: values are not saved)");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 55 (store in memory: values are not saved)");
    EXPECT_EQ(runner.quit(), 0);
}

TEST(RunnerStore, ASetTheStoreCannotSaveAnswersAnError) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    EXPECT_EQ(runner.send("set totalMoney 10"), "ok set totalMoney");
    rlimit previous{};
    ASSERT_EQ(prlimit(runner.pid(), RLIMIT_FSIZE, nullptr, &previous), 0);
    rlimit full = previous;
    full.rlim_cur = 1;  // every write into the log fails, as on a full disk
    ASSERT_EQ(prlimit(runner.pid(), RLIMIT_FSIZE, &full, nullptr), 0);
    EXPECT_EQ(runner.send("set totalMoney 20").rfind("error totalMoney was not saved: ", 0), 0u);
    ASSERT_EQ(prlimit(runner.pid(), RLIMIT_FSIZE, &previous, nullptr), 0);
    EXPECT_EQ(runner.send("get totalMoney"), "ok 10");
    EXPECT_EQ(runner.send("set totalMoney 30"), "ok set totalMoney");
    EXPECT_EQ(runner.send("get totalMoney"), "ok 30");
    EXPECT_EQ(runner.quit(), 0);
}

TEST(RunnerStore, ASecondRunnerOnAFolderInUseIsRefusedAndTheOwnersSetsSurviveItsKill) {
    testing_io::TempDir dir;
    auto owner = RunnerProcess::onFolder(dir.path(), {"--no-java"});
    ASSERT_TRUE(owner->started());
    std::map<std::string, int> acknowledged;
    int i = 0;
    auto setSome = [&](int count) {
        for (int end = i + count; i < end; ++i) {
            const std::string key = "k" + std::to_string(i % 50);
            if (owner->send("set " + key + " " + std::to_string(i)) == "ok set " + key) acknowledged[key] = i;
        }
    };
    setSome(1500);
    auto second = RunnerProcess::plain({"--headless", "--no-java", "--driver", "--data-dir", dir.path()});
    ASSERT_TRUE(second->started());
    EXPECT_EQ(second->waitExit(20), 1);
    EXPECT_NE(second->errors().find("garage: the data folder " + dir.path() + " is in use by another process (pid " +
                                    std::to_string(owner->pid()) + ")"),
              std::string::npos)
        << second->errors();
    setSome(1500);
    owner->signal(SIGKILL);
    EXPECT_EQ(owner->waitExit(), 128 + SIGKILL);
    ASSERT_EQ(acknowledged.size(), 50u);

    auto after = RunnerProcess::onFolder(dir.path(), {"--no-java"});
    ASSERT_TRUE(after->started());
    int lost = 0;
    for (const auto& [key, value] : acknowledged)
        if (after->send("get " + key) != "ok " + std::to_string(value)) ++lost;
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(after->quit(), 0);
}

// The runner's peak resident memory in KiB, -1 when it cannot be read.
long peakResidentKiB(const RunnerProcess& runner) {
    std::ifstream in("/proc/" + std::to_string(runner.pid()) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

TEST(RunnerStore, AHugeSideLogCostsTheStartNoMemory) {
    // A start on an empty folder, then on one holding 2 GiB of side log (a sparse file); the
    // same commands in each, the peak memory compared.
    struct Start {
        long peakKiB = -1;
        double seconds = 0;
    };
    auto start = [](const testing_io::TempDir& dir) {
        Start s;
        const auto begin = std::chrono::steady_clock::now();
        auto runner = RunnerProcess::onFolder(dir.path(), {"--no-java", "--size", "320x180"});
        EXPECT_EQ(runner->send("get totalMoney"), "ok 200");
        s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        runner->send("frames 2");
        s.peakKiB = peakResidentKiB(*runner);
        EXPECT_EQ(runner->quit(), 0);
        return s;
    };
    testing_io::TempDir plain, huge;
    huge.write("UserDefault.sqlite-side", "");
    std::filesystem::resize_file(huge.file("UserDefault.sqlite-side"), 2ull << 30);
    const Start normal = start(plain);
    const Start withHugeLog = start(huge);
    ASSERT_GT(normal.peakKiB, 0);
    EXPECT_LT(withHugeLog.peakKiB - normal.peakKiB, 64 * 1024);
    std::cout << "start to the first answer: " << normal.seconds << " s on an empty folder, " << withHugeLog.seconds
              << " s beside a 2 GiB side log; peak memory " << normal.peakKiB / 1024 << " MiB and "
              << withHugeLog.peakKiB / 1024 << " MiB" << std::endl;
}

}  // namespace
