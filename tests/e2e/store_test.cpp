// The runner and the saved game: a data folder that cannot be used stops it at start; a
// store that could only be opened in memory, and a write that was not saved, show in the
// protocol's answers.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

}  // namespace
