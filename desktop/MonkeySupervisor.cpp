/*
 * Forks one game process after another and reads from each, over a pipe of its own, the state it
 * hands over before it dies. superviseMonkey returns true in each forked child and false in the
 * parent when the loop ends. What killMe writes is kept in `handed`, and the next child gets it
 * through the memory fork copies. A child that ends in any other way than the asked SIGKILL ends
 * the loop.
 */
#include "desktop/MonkeySupervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace garage_desktop {

namespace {

int g_toSupervisor = -1;            // in a game process: the pipe to the supervisor
volatile sig_atomic_t g_child = 0;  // in the supervisor: the game process
volatile sig_atomic_t g_stop = 0;   // in the supervisor: the signal to pass on

// Runs as a signal handler, so it only sets a sig_atomic_t and calls kill. The test for 0 matters:
// kill with pid 0 would signal the whole process group.
void passOn(int sig) {
    g_stop = sig;
    if (g_child > 0) kill(static_cast<pid_t>(g_child), sig);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool superviseMonkey(std::string& resume, int& exitCode) {
    struct sigaction stop {};
    stop.sa_handler = passOn;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    std::string handed;
    for (;;) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            std::perror("garage: monkey supervisor: pipe");
            exitCode = 2;
            return false;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("garage: monkey supervisor: fork");
            exitCode = 2;
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            g_toSupervisor = fds[1];
            // fork copies the parent's handlers; with passOn left in place the signal would only
            // be noted and the game process would run on.
            signal(SIGTERM, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            resume = handed;
            return true;
        }
        g_child = pid;
        // While the parent held this write end open, read would never see the end of the pipe
        // after a child that exits without asking.
        close(fds[1]);
        // The game process writes only when it asks to be killed: everything it hands over,
        // then the end of the message (a zero byte).
        std::string message;
        bool asked = false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            message.append(buffer, static_cast<size_t>(n));
            if (!message.empty() && message.back() == '\0') {
                asked = true;
                break;
            }
        }
        if (asked && !g_stop) kill(pid, SIGKILL);
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Once the child is reaped its number may go to another process, so passOn must no longer
        // use it.
        g_child = 0;
        if (asked && !g_stop && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            message.pop_back();
            handed = message;
            continue;
        }
        // An exit with 1 gives 1; an end by SIGSEGV (11) gives 139.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return false;
    }
}

void killMe(const std::string& resume) {
    if (g_toSupervisor >= 0) {
        const std::string message = resume + '\0';
        if (writeAll(g_toSupervisor, message.data(), message.size()))
            for (;;) pause();  // the SIGKILL comes
    }
    raise(SIGKILL);
    for (;;) pause();
}

}  // namespace garage_desktop
