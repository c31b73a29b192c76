// The desktop runner as a child process, driven through its automation protocol.
#pragma once

#include <string>
#include <vector>

class RunnerProcess {
public:
    /// Starts the runner with --driver and `args`; the data folder is a new temporary one.
    /// Headless unless `display` names an X display to open a window on.
    explicit RunnerProcess(const std::vector<std::string>& args, const std::string& display = "");
    ~RunnerProcess();

    bool started() const { return m_pid > 0; }
    int pid() const { return m_pid; }
    const std::string& dataDir() const { return m_dataDir; }

    /// Sends one command and returns its answer's first line ("" when the runner died).
    std::string send(const std::string& command);
    /// The lines that followed the last answer's first line ("ok N" answers).
    const std::vector<std::string>& extraLines() const { return m_extra; }
    /// Sends "quit" and waits for the exit code.
    int quit();

private:
    bool readLine(std::string& line);
    int m_pid = -1;
    int m_in = -1;   // we write commands here
    int m_out = -1;  // we read answers here
    std::string m_buffer;
    std::string m_dataDir;
    std::vector<std::string> m_extra;
};
