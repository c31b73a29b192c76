/*
 * Bytes from a file descriptor are gathered in a buffer and handed out one line per call. Each
 * pass first tries to cut a line from the buffer, then checks for the end of input and for a stop
 * signal, and only then waits for more bytes. Lines already received are therefore delivered
 * before either the end or the stop is reported.
 */
#include "desktop/LineInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/Signals.h"

namespace garage_desktop {

namespace {
constexpr size_t kShownOfLongLine = 40;
}

// False means more bytes are needed, or nothing is left once the input has ended.
bool LineInput::takeLine(std::string& line, Status& status) {
    const size_t nl = m_buffer.find('\n');
    if (m_skipping) {
        if (nl == std::string::npos) {
            // Dropping each chunk of an overlong line keeps the buffer bounded; the line is
            // reported once, when its end arrives.
            m_buffer.clear();
            if (!m_end) return false;
        } else {
            m_buffer.erase(0, nl + 1);
        }
        m_skipping = false;
        line = m_skippedStart;
        status = Status::TooLong;
        return true;
    }
    if (nl == std::string::npos) {
        if (m_buffer.size() > kMaxLine) {
            m_skipping = true;
            m_skippedStart = m_buffer.substr(0, kShownOfLongLine);
            m_buffer.clear();
            // Recurses only once, since m_skipping is now set.
            return takeLine(line, status);
        }
        if (!m_end || m_buffer.empty()) return false;
        line.swap(m_buffer);  // the last line had no end
        m_buffer.clear();
    } else if (nl > kMaxLine) {
        line = m_buffer.substr(0, kShownOfLongLine);
        m_buffer.erase(0, nl + 1);
        status = Status::TooLong;
        return true;
    } else {
        line.assign(m_buffer, 0, nl);
        m_buffer.erase(0, nl + 1);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    status = Status::Line;
    return true;
}

LineInput::Status LineInput::next(std::string& line, int timeoutMs) {
    for (;;) {
        Status status;
        if (takeLine(line, status)) return status;
        if (m_end) return Status::End;
        if (stopSignal()) return Status::Stopped;

        pollfd fds[2] = {{m_fd, POLLIN, 0}, {stopWakeFd(), POLLIN, 0}};
        // The timeout applies to each wait, so an interrupted poll starts it afresh.
        const int n = poll(fds, stopWakeFd() >= 0 ? 2 : 1, timeoutMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Looping once more lets an unfinished last line out before End.
            m_end = true;
            continue;
        }
        // A partial line stays in m_buffer for the next call.
        if (n == 0) return Status::Pending;
        if (fds[0].revents == 0) continue;  // the stop pipe: seen at the top
        char chunk[8192];
        const ssize_t got = read(m_fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            m_end = true;
        } else if (got == 0) {
            m_end = true;
        } else {
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }
}

bool isBlankOrComment(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r\f\v");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace garage_desktop
