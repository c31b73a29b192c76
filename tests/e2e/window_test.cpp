// The runner in a real window on a virtual X display: it opens the game's 768 by 432
// window, runs the loading and home pages in real time and reads a frame back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "RunnerProcess.h"

namespace {

class Xvfb {
public:
    Xvfb() {
        m_display = ":" + std::to_string(100 + getpid() % 800);
        m_pid = fork();
        if (m_pid == 0) {
            execlp("Xvfb", "Xvfb", m_display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // The server is ready once its socket exists.
        std::string socket = "/tmp/.X11-unix/X" + m_display.substr(1);
        for (int i = 0; i < 200 && !ready(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }
    bool running() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    static bool ready(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    std::string m_display;
    pid_t m_pid = -1;
};

TEST(RunnerWindow, OpensTheGameWindowAndDrawsTheHomePage) {
    Xvfb x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start (is the xvfb package installed?)";
    RunnerProcess runner({"--no-java"}, x.display());
    ASSERT_TRUE(runner.started());
    bool home = false;
    for (int i = 0; i < 100 && !home; ++i)
        home = runner.send("wait 0.05") == "ok wait 0.05" && runner.send("scene") == "ok HomePage";
    ASSERT_TRUE(home);
    std::string shot = runner.dataDir() + "/window.png";
    EXPECT_EQ(runner.send("screenshot " + shot), "ok screenshot " + shot);
    struct stat st;
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 10000);  // a real picture, not an empty frame
    // A new window and context in place of the old ones, and frames drawn in them.
    EXPECT_EQ(runner.send("context lose").rfind("ok context lose ms=", 0), 0u);
    EXPECT_EQ(runner.send("wait 0.1"), "ok wait 0.1");
    EXPECT_EQ(runner.send("screenshot " + shot), "ok screenshot " + shot);
    ASSERT_EQ(stat(shot.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 10000);
    EXPECT_EQ(runner.quit(), 0);
}

TEST(RunnerWindow, AnswersATapAndDrawsAtMostOneFramePerRefresh) {
    Xvfb x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start (is the xvfb package installed?)";
    RunnerProcess runner({"--no-java"}, x.display());
    ASSERT_TRUE(runner.started());
    bool showroom = false;
    for (int i = 0; i < 200 && !showroom; ++i)
        showroom = runner.send("wait 0.05") == "ok wait 0.05" && runner.send("scene") == "ok StartGame";
    ASSERT_TRUE(showroom);
    // A command whose last frame ends it is answered (a tap ends with its release's frame).
    EXPECT_EQ(runner.send("tap 5 5"), "ok tap 5.0,5.0");
    EXPECT_EQ(runner.send("stats reset"), "ok stats reset");
    EXPECT_EQ(runner.send("wait 2"), "ok wait 2");
    // Two seconds hold 120 ticks of 1/60 s; Xvfb has no vertical sync to hold the frames back.
    const std::string stats = runner.send("stats");
    ASSERT_EQ(stats.rfind("ok frames=", 0), 0u) << stats;
    const long frames = std::stol(stats.substr(10));
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 122) << stats;
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace
