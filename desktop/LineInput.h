// Protocol lines from a file descriptor (standard input or a script), read without a
// thread and in constant memory: a line longer than kMaxLine is skipped up to its end and
// reported as too long. Waiting also ends when a stop signal arrives (Signals.h).
#pragma once

#include <string>

namespace garage_desktop {

class LineInput {
public:
    /// The longest line taken; longer ones are refused.
    static constexpr size_t kMaxLine = 64 * 1024;

    explicit LineInput(int fd) : m_fd(fd) {}

    enum class Status {
        Line,     ///< `line` holds the next line, without its end
        TooLong,  ///< a line past kMaxLine was skipped; `line` holds its first characters
        Pending,  ///< nothing complete within the timeout
        Stopped,  ///< a stop signal arrived
        End,      ///< end of input (or a read error)
    };
    /// Waits up to `timeoutMs` (-1: as long as it takes, 0: only what is there).
    Status next(std::string& line, int timeoutMs);

private:
    bool takeLine(std::string& line, Status& status);
    int m_fd;
    std::string m_buffer;
    bool m_skipping = false;  // inside a line that was too long
    std::string m_skippedStart;
    bool m_end = false;
};

/// A script's line that holds no command: empty, spaces only, or a comment ("#" first).
/// On the protocol's input every line is a command and gets its answer (an empty one
/// "error empty command").
bool isBlankOrComment(const std::string& line);

}  // namespace garage_desktop
