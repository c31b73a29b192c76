// The SDL_mixer backend's device probe on a machine without the device it asks for: the
// only line on standard error is the engine's own warning, none of the sound library's.
#include <gtest/gtest.h>

#if GARAGE_DEVICE_BACKENDS
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"

namespace {

// Runs the probe in a child process whose standard error is a pipe, and returns what it
// wrote there.
std::string probeOutput() {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        // ALSA, with a device name that no machine has: it cannot open it.
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("AUDIODEV", "garage-no-such-device", 1);
        engine::logging::setEchoToStderr(true);
        engine::createDeviceAudioBackend()->start();
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return out;
}

TEST(AudioProbe, WithoutTheDeviceOnlyTheEnginesWarningIsPrinted) {
    if (!dlopen("libasound.so.2", RTLD_LAZY)) GTEST_SKIP() << "no ALSA library: nothing of its own to print";
    const std::string out = probeOutput();
    EXPECT_NE(out.find("no audio device, sound is off"), std::string::npos) << out;
    std::istringstream lines(out);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
        EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << "the sound library's own line: " << line;
    }
    EXPECT_EQ(count, 1) << out;
}

}  // namespace
#endif
