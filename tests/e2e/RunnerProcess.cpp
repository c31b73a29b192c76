#include "RunnerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

RunnerProcess::RunnerProcess(const std::vector<std::string>& args, const std::string& display) {
    char tmpl[] = "/tmp/garage-e2e-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    m_dataDir = tmpl;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    std::vector<std::string> argv = {GARAGE_RUNNER, display.empty() ? "--headless" : "--window", "--driver",
                                     "--data-dir", m_dataDir, "--seed", "7"};
    argv.insert(argv.end(), args.begin(), args.end());
    m_pid = fork();
    if (m_pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        else unsetenv("DISPLAY");
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

RunnerProcess::~RunnerProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    if (!m_dataDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
}

bool RunnerProcess::readLine(std::string& line) {
    while (true) {
        auto nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return true;
        }
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;  // a minute without an answer: dead
        char buf[4096];
        ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) return false;
        m_buffer.append(buf, static_cast<size_t>(n));
    }
}

std::string RunnerProcess::send(const std::string& command) {
    m_extra.clear();
    if (m_pid <= 0) return "";
    std::string line = command + "\n";
    if (write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    std::string answer;
    if (!readLine(answer)) return "";
    // "ok N" answers of tree and log carry N more lines.
    if ((command == "tree" || command.rfind("log", 0) == 0) && answer.rfind("ok ", 0) == 0) {
        int n = std::atoi(answer.c_str() + 3);
        for (int i = 0; i < n; ++i) {
            std::string extra;
            if (!readLine(extra)) break;
            m_extra.push_back(extra);
        }
    }
    return answer;
}

int RunnerProcess::quit() {
    send("quit");
    int status = 0;
    if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return -1;
}
