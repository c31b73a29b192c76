/*
 * Records SIGTERM and SIGINT and wakes a waiting poll() through a pipe. The handler stores the
 * signal before it writes the byte, so a loop woken by stopWakeFd() finds stopSignal() already
 * set.
 */
#include "desktop/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace garage_desktop {

namespace {

volatile std::sig_atomic_t s_signal = 0;
int s_wake[2] = {-1, -1};

void onStopSignal(int sig) {
    // The first signal is kept; later ones still write a wake byte.
    if (s_signal == 0) s_signal = sig;
    if (s_wake[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = write(s_wake[1], &byte, 1);  // async-signal-safe; a full pipe is fine
        (void)ignored;
    }
}

}  // namespace

void installStopSignals() {
    // A second call reuses the pipe. If none can be made, stopWakeFd() stays -1 and the handler
    // skips the write.
    if (s_wake[0] < 0 && pipe(s_wake) == 0) {
        for (int fd : s_wake) {
            // Non-blocking, so that the handler cannot hang on a full pipe.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the loop looks
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Writing to a closed pipe then fails with EPIPE instead of killing the process.
    sigaction(SIGPIPE, &ignore, nullptr);
}

int stopSignal() { return s_signal; }

int stopWakeFd() { return s_wake[0]; }

}  // namespace garage_desktop
