// The tests' reader of the runner (RunnerProcess): a runner that is slow to answer, as
// under load, is given up at the answer limit, and its answer, which comes later, is never
// read as the answer to the next command; a runner that has ended answers "" and leaves
// the test running.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "RunnerProcess.h"

namespace {

TEST(RunnerReader, AnAnswerLaterThanTheLimitIsNeverTakenForTheNextCommands) {
    RunnerProcess runner({"--no-java", "--size", "320x180"});
    ASSERT_TRUE(runner.started());
    ASSERT_EQ(runner.send("get totalMoney"), "ok 200");
    runner.setAnswerTimeout(1);
    runner.signal(SIGSTOP);  // a runner with no processor time, for longer than the limit
    EXPECT_EQ(runner.send("get totalMoney"), "");
    runner.signal(SIGCONT);  // it would answer now
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runner.setAnswerTimeout(RunnerProcess::kAnswerSeconds);
    EXPECT_EQ(runner.send("get levelNum"), "") << "not the answer to the command before";
    EXPECT_EQ(runner.send("scene"), "");
    EXPECT_EQ(runner.waitExit(), 128 + SIGKILL) << "given up at the limit";
}

TEST(RunnerReader, ARunnerThatHasEndedAnswersNothingAndTheTestGoesOn) {
    RunnerProcess runner({"--no-java", "--size", "320x180"});
    ASSERT_TRUE(runner.started());
    ASSERT_EQ(runner.send("get totalMoney"), "ok 200");
    runner.signal(SIGKILL);
    // Its end of the commands is closed: a write there must not end the test.
    ASSERT_EQ(runner.waitExit(), 128 + SIGKILL);
    EXPECT_EQ(runner.send("get totalMoney"), "");
    EXPECT_FALSE(runner.write("scene\n"));
}

}  // namespace
