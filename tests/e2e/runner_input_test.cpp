// The runner's own pieces, in process: protocol lines read in bounded memory, and the frame
// statistics' percentiles.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "desktop/FrameStats.h"
#include "desktop/LineInput.h"

namespace {

using garage_desktop::FrameStats;
using garage_desktop::LineInput;
using Status = LineInput::Status;

// Owns both ends of a pipe, with -1 marking an end that is not open. In the tests it is declared
// before the LineInput that reads from it, so the descriptor outlives its reader.
class Pipe {
public:
    Pipe() {
        if (pipe(m_fds) != 0) m_fds[0] = m_fds[1] = -1;
    }
    ~Pipe() {
        closeWriter();
        if (m_fds[0] >= 0) close(m_fds[0]);
    }
    int reader() const { return m_fds[0]; }
    void write(const std::string& text) {
        // A failed assertion here returns from this helper only; the calling test is marked failed
        // but runs on.
        ASSERT_EQ(::write(m_fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeWriter() {
        if (m_fds[1] >= 0) close(m_fds[1]);
        // The destructor calls this again, so the -1 keeps a descriptor number from being closed
        // twice.
        m_fds[1] = -1;
    }

private:
    int m_fds[2];
};

TEST(RunnerInput, LinesComeWholeWithoutTheirEndsAndTheLastMayLackOne) {
    Pipe p;
    LineInput input(p.reader());
    std::string line;
    // One write carries a whole line and the start of the next, so the reader must keep "tap 1"
    // between calls until its end arrives.
    p.write("frames 2\r\ntap 1");
    EXPECT_EQ(input.next(line, 0), Status::Line);
    EXPECT_EQ(line, "frames 2");
    EXPECT_EQ(input.next(line, 0), Status::Pending);  // half a line is not a line
    p.write(" 2\n\nscene");
    EXPECT_EQ(input.next(line, 0), Status::Line);
    EXPECT_EQ(line, "tap 1 2");
    EXPECT_EQ(input.next(line, 0), Status::Line);
    EXPECT_EQ(line, "");
    // "scene" has no newline; only the closed writer tells the reader that the line is complete.
    p.closeWriter();
    EXPECT_EQ(input.next(line, -1), Status::Line);
    EXPECT_EQ(line, "scene");
    EXPECT_EQ(input.next(line, -1), Status::End);
}

TEST(RunnerInput, ALineOverTheLimitIsSkippedToItsEndAndReportedByItsStart) {
    struct Case {
        const char* what;
        size_t length;
        bool newline;
        Status expected;
    } cases[] = {
        {"at the limit", LineInput::kMaxLine, true, Status::Line},
        {"one past", LineInput::kMaxLine + 1, true, Status::TooLong},
        {"far past, in many reads", LineInput::kMaxLine * 5, true, Status::TooLong},
        {"far past, cut by the end", LineInput::kMaxLine * 3, false, Status::TooLong},
    };
    for (const Case& c : cases) {
        Pipe p;
        // One thread both writes and reads here, so a write that found the pipe full would block
        // with nobody left to drain it.
        fcntl(p.reader(), F_SETPIPE_SZ, 1 << 20);
        LineInput input(p.reader());
        std::string line;
        // "find " is 5 characters, so the text is exactly c.length long, its newline not counted.
        const std::string text = "find " + std::string(c.length - 5, 'x');
        // written in pieces between reads, as a slow peer would
        for (size_t at = 0; at < text.size(); at += 50000) {
            p.write(text.substr(at, 50000));
            // Still Pending when the text is already past the limit: TooLong comes only once the
            // line has ended, by newline or by end of input.
            EXPECT_EQ(input.next(line, 0), Status::Pending) << c.what;
        }
        if (c.newline) p.write("\nscene\n");
        p.closeWriter();
        EXPECT_EQ(input.next(line, -1), c.expected) << c.what;
        if (c.expected == Status::Line) {
            EXPECT_EQ(line.size(), c.length) << c.what;
        } else {
            EXPECT_EQ(line.rfind("find xxx", 0), 0u) << c.what;
            EXPECT_LT(line.size(), 100u) << c.what;
        }
        if (c.newline) {
            // The line after a skipped one must arrive whole, which shows that skipping stops
            // exactly at the newline.
            EXPECT_EQ(input.next(line, -1), Status::Line) << c.what;
            EXPECT_EQ(line, "scene") << c.what;
        }
        EXPECT_EQ(input.next(line, -1), Status::End) << c.what;
    }
}

TEST(RunnerFrameStats, LongestIsExactAndThePercentileWithinOnePercent) {
    FrameStats stats;
    for (int ms = 1; ms <= 200; ++ms) stats.add(ms / 1000.0, ms / 4000.0, ms / 2000.0);
    EXPECT_EQ(stats.frames(), 200u);
    const std::string s = stats.summary();
    // Takes the number after "key="; stod stops at the first character that cannot belong to it.
    // Times go in as seconds and are printed in milliseconds.
    auto value = [&](const std::string& key) { return std::stod(s.substr(s.find(key + "=") + key.size() + 1)); };
    EXPECT_DOUBLE_EQ(value("wall_max"), 200.0);
    EXPECT_DOUBLE_EQ(value("logic_max"), 50.0);
    EXPECT_DOUBLE_EQ(value("draw_max"), 100.0);
    // 198 of the 200 times are at or below 198 ms
    EXPECT_GE(value("wall_p99"), 198.0);
    // The bound is 199.981, below the longest time of 200, so answering with the maximum would
    // fail. The 0.001 leaves room for rounding to three decimals.
    EXPECT_LE(value("wall_p99"), 198.0 * 1.01 + 0.001);
    EXPECT_GE(value("draw_p99"), 99.0);
    EXPECT_LE(value("draw_p99"), 99.0 * 1.01 + 0.001);

    FrameStats::Series one;
    one.add(0.016);
    EXPECT_DOUBLE_EQ(one.percentile(0.99), 0.016);  // never past the longest
    one.add(-1.0);                                   // a clock that stepped back counts as 0
    EXPECT_DOUBLE_EQ(one.longest(), 0.016);

    stats.reset();
    EXPECT_EQ(stats.summary().rfind("frames=0 wall_max=0.000 wall_p99=0.000", 0), 0u);

    // frames that skipped their drawing count as frames, not in the drawing times
    stats.add(0.004, 0.003, 0.0, false);
    stats.add(0.010, 0.002, 0.007, true);
    stats.add(0.005, 0.004, 0.0, false);
    EXPECT_EQ(stats.frames(), 3u);
    EXPECT_EQ(stats.skippedDrawings(), 2u);
    const std::string mixed = stats.summary();
    // The spaces at both ends make the values match as whole fields.
    EXPECT_NE(mixed.find(" draw_max=7.000 draw_p99=7.000 "), std::string::npos) << mixed;
    EXPECT_NE(mixed.find(" draw_skipped=2"), std::string::npos) << mixed;
    // The 4 ms comes from the third frame, so a frame without drawing still counts in the logic
    // times.
    EXPECT_NE(mixed.find(" logic_max=4.000 "), std::string::npos) << mixed;
    stats.reset();
    EXPECT_EQ(stats.skippedDrawings(), 0u);
}

}  // namespace
