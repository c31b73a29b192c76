/*
 * Runs the desktop runner as a child process joined to the test by two pipes, one carrying
 * commands to its standard input and one bringing answers from its standard output. The factories
 * and the public constructor settle the data folder and arguments, then meet in start(), which
 * forks and executes. After that, send() writes a line and readLine() cuts the answer out of
 * m_buffer, so commands and answers stay in step one for one. m_pid and m_out carry the state: -1
 * in m_pid means there is no child to signal or reap, and -1 in m_out makes send() answer "" at
 * once. The free functions at the end build scene changes and list reading on send().
 */
#include "RunnerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

bool RunnerProcess::makeDataDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. On failure
    // m_dataDir stays empty and the destructor has nothing to remove.
    char tmpl[] = "/tmp/garage-e2e-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    m_dataDir = tmpl;
    return true;
}

void RunnerProcess::startDriven(const std::vector<std::string>& args, const std::string& display, bool draw) {
    std::vector<std::string> argv = {GARAGE_RUNNER, display.empty() ? "--headless" : "--window", "--driver", "--data-dir",
                                     m_dataDir, "--seed", "7"};
    if (display.empty() && !draw) argv.push_back("--no-draw");
    argv.insert(argv.end(), args.begin(), args.end());
    start(argv, display, false);
}

RunnerProcess::RunnerProcess(const std::vector<std::string>& args, const std::string& display, bool plain) {
    if (!makeDataDir()) return;
    if (!plain) {
        startDriven(args, display, false);
        return;
    }
    // The temporary folder is not passed to a plain runner; it only holds the captured error
    // output.
    std::vector<std::string> argv = {GARAGE_RUNNER};
    argv.insert(argv.end(), args.begin(), args.end());
    start(argv, display, true);
}

std::unique_ptr<RunnerProcess> RunnerProcess::plain(const std::vector<std::string>& args) {
    return std::make_unique<RunnerProcess>(args, "", true);
}

std::unique_ptr<RunnerProcess> RunnerProcess::drawing(const std::vector<std::string>& args) {
    std::unique_ptr<RunnerProcess> runner(new RunnerProcess(OnFolder{}, 0));
    if (runner->makeDataDir()) runner->startDriven(args, "", true);
    return runner;
}

std::unique_ptr<RunnerProcess> RunnerProcess::onFolder(const std::string& dir, const std::vector<std::string>& args) {
    std::unique_ptr<RunnerProcess> runner(new RunnerProcess(OnFolder{}, 0));
    runner->m_dataDir = dir;
    // Set before the start, so the destructor leaves the caller's folder in place however the run
    // goes.
    runner->m_ownsDataDir = false;
    runner->startDriven(args, "", false);
    return runner;
}

void RunnerProcess::start(const std::vector<std::string>& argv, const std::string& display, bool captureErrors) {
    // A runner that has ended closes its end of the commands: a write there must fail
    // (send answers ""), not end the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    if (captureErrors) m_errorsFile = m_dataDir + "/runner-errors.txt";
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // Without this the child would hold a write end of its own command pipe and never see the
        // end of input when the test closes its side.
        close(toChild[1]);
        close(fromChild[0]);
        if (!m_errorsFile.empty()) {
            int fd = open(m_errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, 2);
        }
        // An ignored signal stays ignored across execv, so the parent's setting has to be undone
        // here.
        std::signal(SIGPIPE, SIG_DFL);  // the runner as it is started anywhere else
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        else unsetenv("DISPLAY");
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; the test sees exit code 127.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, read() could not report the end of answers after the
    // runner ended.
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

RunnerProcess::~RunnerProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        // Reaping leaves no zombie, and the runner is gone before its folder is removed.
        waitpid(m_pid, nullptr, 0);
    }
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    if (m_ownsDataDir && !m_dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
}

bool RunnerProcess::readLine(std::string& line) {
    // One deadline covers the whole line, however many pieces it arrives in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_answerSeconds);
    while (true) {
        // One read may bring several lines: "ok 2\na\nb\n" serves three calls, the last two
        // without touching the pipe.
        auto nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return true;
        }
        if (m_out < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            giveUp();
            return false;
        }
        pollfd p{m_out, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        char buf[4096];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;  // the runner closed its answers: it ended
        m_buffer.append(buf, static_cast<size_t>(n));
    }
}

// m_pid is kept, so quit(), waitExit() or the destructor can still reap the killed child.
void RunnerProcess::giveUp() {
    // Its answer may still come; nothing may read it as another command's.
    if (m_pid > 0) kill(m_pid, SIGKILL);
    if (m_out >= 0) close(m_out);
    m_out = -1;
    m_buffer.clear();
}

std::string RunnerProcess::send(const std::string& command) {
    m_extra.clear();
    if (m_pid <= 0 || m_out < 0) return "";
    std::string line = command + "\n";
    if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    std::string answer;
    if (!readLine(answer)) return "";
    // "ok N" answers of tree and log carry N more lines.
    if ((command == "tree" || command.rfind("log", 0) == 0) && answer.rfind("ok ", 0) == 0) {
        // For "ok 3" the count starts at offset 3, giving three more lines. They must be read now,
        // or the next command would take the first of them as its answer. Each line gets the full
        // time limit.
        int n = std::atoi(answer.c_str() + 3);
        for (int i = 0; i < n; ++i) {
            std::string extra;
            if (!readLine(extra)) {
                m_extra.clear();
                return "";  // a whole answer or none
            }
            m_extra.push_back(extra);
        }
    }
    return answer;
}

int RunnerProcess::quit() {
    send("quit");
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid) {
        // The pid is forgotten once reaped, since the system may give it to another process that
        // the destructor would then kill.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return -1;
}

bool RunnerProcess::write(const std::string& text) {
    if (m_in < 0) return false;
    // A pipe may take only part of a long text, so the rest is offered again from where the last
    // write stopped.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(m_in, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void RunnerProcess::signal(int sig) {
    if (m_pid > 0) kill(m_pid, sig);
}

void RunnerProcess::closeAnswers() {
    if (m_out >= 0) close(m_out);
    m_out = -1;
}

int RunnerProcess::waitExit(int seconds) {
    if (m_pid <= 0) return -1;
    // Tries 100 times a second, so 60 seconds makes 6000 tries. With 0 the child is not looked at
    // and the answer is -1.
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // A runner ended by SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string RunnerProcess::errors() const {
    std::ifstream in(m_errorsFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

long RunnerProcess::residentKiB() const {
    if (m_pid <= 0) return -1;
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

bool waitForScene(RunnerProcess& runner, const std::string& name, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Asked before stepping, so a scene already up costs no frame.
        if (runner.send("scene") == "ok " + name) return true;
        runner.send("frames 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool enterGarageFromShowroom(RunnerProcess& runner) {
    if (!waitForScene(runner, "StartGame")) return false;
    runner.send("wait 0.5");  // the card's slide-in blocks touches while it runs
    if (runner.send("tap-frame zuoyoujian_.png").rfind("ok tap-frame", 0) != 0) return false;
    return waitForScene(runner, "GameScene", 120);
}

bool openWheel(RunnerProcess& runner, bool freeSpinUsed) {
    if (freeSpinUsed && runner.send("set login24Time 4000000000") != "ok set login24Time") return false;
    runner.send("wait 0.5");
    if (runner.send("tap-frame anniu_1_3.png").rfind("ok tap-frame", 0) != 0) return false;
    runner.send("wait 0.5");
    return runner.send("find TurnTableLayer").rfind("ok 1", 0) == 0;
}

std::string listEntry(const std::string& list, int i) {
    const std::string text = list.rfind("ok ", 0) == 0 ? list.substr(3) : list;
    // For "ok -1,0,5" and i = 1, the text is "-1,0,5"; from moves past the comma at 2 to 3, and
    // the next comma at 4 leaves "0". For the last entry find gives npos, and substr stops at the
    // end of the text. An empty list gives "" for entry 0.
    size_t from = 0;
    for (int k = 0; k < i; ++k) {
        from = text.find(',', from);
        if (from == std::string::npos) return "?";
        ++from;
    }
    return text.substr(from, text.find(',', from) - from);
}
