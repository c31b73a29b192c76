// Tagged log: every line is "[tag] message". Lines go to standard error (unless muted)
// and into a ring of the most recent lines that tests and the automation protocol read.
// Safe to call from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

void logMessage(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

#define ENGINE_LOG_DEBUG(tag, ...) ::engine::logMessage(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ENGINE_LOG_INFO(tag, ...) ::engine::logMessage(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOG_WARN(tag, ...) ::engine::logMessage(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define ENGINE_LOG_ERROR(tag, ...) ::engine::logMessage(::engine::LogLevel::Error, tag, __VA_ARGS__)

struct LogLine {
    LogLevel level;
    std::string tag;
    std::string message;
    /// "[tag] message"
    std::string text() const { return "[" + tag + "] " + message; }
};

namespace logging {
/// The last `count` lines, oldest first (at most the ring's capacity, 2000).
std::vector<LogLine> recent(size_t count);
/// Every line still in the ring whose text contains `needle`.
std::vector<LogLine> matching(const std::string& needle);
void clear();
/// Standard error output on or off (tests mute it; the ring keeps filling).
void setEchoToStderr(bool on);
/// An extra sink called for every line, e.g. the automation protocol. Empty to remove.
void setSink(std::function<void(const LogLine&)> sink);
}  // namespace logging

}  // namespace engine
