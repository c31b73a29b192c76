// How the runner ends: on SIGTERM and SIGINT as on "quit", with the store closed (its log
// in the database file) and the exit status 128 + the signal; on a closed standard output
// as on "quit", never killed by SIGPIPE.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "RunnerProcess.h"

namespace {

namespace fs = std::filesystem;

off_t fileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

struct SignalCase {
    int sig;
    const char* name;
};

class RunnerStopSignal : public ::testing::TestWithParam<SignalCase> {};

// With the Java VM and SDL's audio in the process: both would otherwise take the signal.
TEST_P(RunnerStopSignal, EndsTheRunningCommandAndClosesTheStore) {
    const int sig = GetParam().sig;
    RunnerProcess runner({});
    ASSERT_TRUE(runner.started());
    ASSERT_EQ(runner.send("set totalMoney 4321"), "ok set totalMoney");
    ASSERT_TRUE(runner.write("frames 1000000\n"));  // still running when the signal comes
    runner.signal(sig);
    EXPECT_EQ(runner.waitExit(), 128 + sig);

    // The database file alone holds the value: nothing was left in the write-ahead log.
    const std::string db = runner.dataDir() + "/UserDefault.sqlite";
    EXPECT_LE(fileSize(db + "-wal"), 0);
    const std::string copy = runner.dataDir() + "/copy";
    fs::create_directory(copy);
    fs::copy_file(db, copy + "/UserDefault.sqlite");
    RunnerProcess reader({"--no-java", "--data-dir", copy});
    ASSERT_TRUE(reader.started());
    EXPECT_EQ(reader.send("get totalMoney"), "ok 4321");
}

INSTANTIATE_TEST_SUITE_P(Signals, RunnerStopSignal,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunnerStop, AClosedOutputEndsTheProtocolAsQuitDoes) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    ASSERT_EQ(runner.send("set levelNum 7"), "ok set levelNum");
    runner.closeAnswers();
    ASSERT_TRUE(runner.write("scene\nframes 5\nset levelNum 8\n"));
    EXPECT_EQ(runner.waitExit(), 0);  // not 128 + SIGPIPE

    RunnerProcess reader({"--no-java", "--data-dir", runner.dataDir()});
    ASSERT_TRUE(reader.started());
    EXPECT_EQ(reader.send("get levelNum"), "ok 7");  // nothing after the failed answer ran
}

}  // namespace
