// The desktop runner as a child process, driven through its automation protocol.
#pragma once

#include <memory>
#include <string>
#include <vector>

class RunnerProcess {
public:
    /// Starts the runner with --driver and `args`; the data folder is a new temporary one.
    /// Headless unless `display` names an X display to open a window on; headless runs look
    /// at no pixels, so they draw nothing (--no-draw: a screenshot still draws its picture).
    /// With `plain`, the runner gets exactly `args` and its standard error is captured.
    explicit RunnerProcess(const std::vector<std::string>& args, const std::string& display = "", bool plain = false);
    /// A headless runner that draws every frame, for tests of the drawing itself.
    static std::unique_ptr<RunnerProcess> drawing(const std::vector<std::string>& args);
    /// The runner with exactly `args` after the executable (no --driver, no data folder
    /// given), its standard error captured: for runs that stop at start.
    static std::unique_ptr<RunnerProcess> plain(const std::vector<std::string>& args);
    /// Starts the runner with --driver and `args` on the data folder `dir`, which is kept
    /// when the runner ends (a later run goes on from the same saved game).
    static std::unique_ptr<RunnerProcess> onFolder(const std::string& dir, const std::vector<std::string>& args);
    ~RunnerProcess();

    bool started() const { return m_pid > 0; }
    int pid() const { return m_pid; }
    const std::string& dataDir() const { return m_dataDir; }

    /// Sends one command and returns its answer's first line. "" when no answer comes: the
    /// runner closed its answers (it ended), or it gave none within the answer limit, in
    /// which case it is killed there and then, so that a late answer can never be read as
    /// the answer to a later command; every later send then answers "" at once.
    std::string send(const std::string& command);
    /// How long send waits for an answer (a runner under load may take long over a
    /// command's frames; ctest's own limit ends a test long before a runner that hangs).
    static constexpr int kAnswerSeconds = 300;
    void setAnswerTimeout(int seconds) { m_answerSeconds = seconds; }
    /// The lines that followed the last answer's first line ("ok N" answers).
    const std::vector<std::string>& extraLines() const { return m_extra; }
    /// Sends "quit" and waits for the exit code.
    int quit();
    /// Writes `text` as it is (no line end added); false when the runner stopped reading
    /// (the test process ignores SIGPIPE from its first runner on; the runner does not).
    bool write(const std::string& text);
    /// Sends a signal to the runner.
    void signal(int sig);
    /// Closes the end the answers are read from, as a reader that went away.
    void closeAnswers();
    /// Waits for the runner to end: its exit code, 128 + the signal that killed it, or -1
    /// when it is still running after `seconds`.
    int waitExit(int seconds = 60);
    /// What the runner wrote to standard error (runs made by plain()).
    std::string errors() const;
    /// Resident memory of the runner in KiB (from /proc), -1 when it cannot be read.
    long residentKiB() const;

    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

private:
    // drawing()'s and onFolder()'s runner, before it is started (a tag no brace list in a
    // caller matches).
    struct OnFolder {};
    RunnerProcess(OnFolder, int) {}
    /// A new temporary data folder; false when none could be made.
    bool makeDataDir();
    /// Starts the runner with --driver on the data folder, the test's `args` after the
    /// arguments every driven runner gets (headless unless `display`; --no-draw unless `draw`).
    void startDriven(const std::vector<std::string>& args, const std::string& display, bool draw);
    void start(const std::vector<std::string>& argv, const std::string& display, bool captureErrors);
    /// One answer line; false when the runner closed its answers or the limit passed.
    bool readLine(std::string& line);
    /// No answer came in time: the runner is killed and its answers are read no more.
    void giveUp();
    int m_pid = -1;
    int m_in = -1;   // we write commands here
    int m_out = -1;  // we read answers here
    std::string m_buffer;
    std::string m_dataDir;
    bool m_ownsDataDir = true;
    std::vector<std::string> m_extra;
    std::string m_errorsFile;
    int m_answerSeconds = kAnswerSeconds;
};

/// Steps frames until the running scene's class is `name`; false after `frames` tries. Each
/// try also waits 2 ms of wall time, since sprite sheets load on a thread of their own.
bool waitForScene(RunnerProcess& runner, const std::string& name, int frames = 800);

/// Every launch ends in the showroom: waits for it, then takes its way back into the garage
/// (the button "zuoyoujian_.png"), which opens at the repair station. False when either
/// scene does not come within the frames allowed.
bool enterGarageFromShowroom(RunnerProcess& runner);

/// In the showroom (normal mode, past its slide-in): opens the lucky wheel, with the day's
/// free spin used up first when `freeSpinUsed` (the wheel then offers a video spin when a
/// video is loaded). False when the wheel does not open.
bool openWheel(RunnerProcess& runner, bool freeSpinUsed);

/// Entry `i` (from 0) of a stored list ("-1,0,..."), given as it is or as a `get` answer
/// ("ok -1,0,..."); "?" past the end.
std::string listEntry(const std::string& list, int i);
