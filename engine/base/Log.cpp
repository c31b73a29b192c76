/*
 * Formats a message, then under one mutex echoes it to standard error, appends it to a bounded
 * ring and picks up the current sink. The sink itself runs after the mutex is released. The
 * functions in the logging namespace read or change the same shared state under the same mutex.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {

namespace {
constexpr size_t kRingCapacity = 2000;

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> ring;
    bool echo = true;
    std::function<void(const LogLine&)> sink;
};

LogState& state() {
    static LogState* s = new LogState();  // outlives every static destructor that logs
    return *s;
}

const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}
}  // namespace

void logMessage(LogLevel level, const char* tag, const char* fmt, ...) {
    char stackBuf[1024];
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // The first vsnprintf uses up args, so a second pass over the arguments needs its own copy,
    // taken beforehand.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, args);
    va_end(args);
    std::string message;
    // n excludes the terminator: 1023 characters still fit the buffer, 1024 take the branch below.
    // A negative n is a formatting error and leaves the message empty, though the line is still
    // logged.
    if (n >= 0 && static_cast<size_t>(n) < sizeof stackBuf) {
        message.assign(stackBuf, static_cast<size_t>(n));
    } else if (n >= 0) {
        // Makes room for the terminator vsnprintf writes; the second resize drops it.
        message.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(message.data(), message.size(), fmt, copy);
        message.resize(static_cast<size_t>(n));
    }
    va_end(copy);

    LogLine line{level, tag ? tag : "", std::move(message)};
    std::function<void(const LogLine&)> sink;
    {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Printing under the lock keeps the echoed lines in the same order as the ring.
        if (s.echo) std::fprintf(stderr, "%s [%s] %s\n", levelName(level), line.tag.c_str(), line.message.c_str());
        s.ring.push_back(line);
        if (s.ring.size() > kRingCapacity) s.ring.pop_front();
        sink = s.sink;
    }
    // Called from a copy and without the lock, so a sink may use the logging functions without
    // deadlocking. A sink replaced meanwhile may still receive this line.
    if (sink) sink(line);
}

namespace logging {

std::vector<LogLine> recent(size_t count) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Limits the count so the start iterator cannot fall before the ring's beginning: asking for 5
    // of 3 lines gives 3.
    size_t n = count < s.ring.size() ? count : s.ring.size();
    return std::vector<LogLine>(s.ring.end() - static_cast<long>(n), s.ring.end());
}

std::vector<LogLine> matching(const std::string& needle) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<LogLine> out;
    // Searches the "[tag] message" form, so a needle such as "[audio]" selects by tag.
    for (const auto& l : s.ring)
        if (l.text().find(needle) != std::string::npos) out.push_back(l);
    return out;
}

void clear() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.ring.clear();
}

void setEchoToStderr(bool on) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.echo = on;
}

void setSink(std::function<void(const LogLine&)> sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace logging
}  // namespace engine
