// The key-value store's checkpoint thread (used by UserDefault only): a connection of its
// own to the database on a thread of its own, which copies the log into the database and
// starts the log again, so that no set on the main thread ever waits for a disk sync.
//
// A round takes the writer's turn: from then on tryBeginWrite() says no and the store puts
// its sets aside (in its side log), so nothing is added to the log during the round. The
// round copies the whole log into the database (syncing the log before and the database
// after) and starts the log again by committing a write of its own from the beginning of
// the log: that commit writes and syncs the log's new header here rather than in the
// writer's next set, which is where SQLite would otherwise do it.
//
// Rounds run when the writer has been quiet for a moment once the log has `startAtFrames`
// pages, or when the log reaches `limitFrames` pages from a writer that never pauses, so
// the log stays bounded. Meanwhile the thread has the log's new pages written out every
// so often, so that the syncs of a round have little left to write. The thread runs as a
// batch thread, so waking it never preempts the writer.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class StoreCheckpointer {
public:
    StoreCheckpointer(std::string path, int startAtFrames, int limitFrames);
    /// Stops the thread after its current round.
    ~StoreCheckpointer();
    StoreCheckpointer(const StoreCheckpointer&) = delete;
    StoreCheckpointer& operator=(const StoreCheckpointer&) = delete;

    /// Main thread, around every write statement (or a whole transaction). tryBeginWrite()
    /// takes the turn unless the thread holds it or has asked for it (then false, and the
    /// store puts the write aside); beginWrite() waits for it.
    bool tryBeginWrite();
    void beginWrite();
    void endWrite();
    /// Tests: runs on the thread while it holds the writer's turn, before its copy.
    using TurnHook = void (*)();
    static void setTurnHook(TurnHook hook);
    /// Main thread, from SQLite's WAL hook inside each commit: `frames` pages are in the log.
    void noteLogFrames(int frames);
    /// Main thread, after a write outside any transaction: when the log has grown to twice
    /// its limit (the thread could not run), waits up to 50 ms for the thread to start it again.
    void waitIfThreadFallsBehind();
    /// Keeps rounds from running while the lock is held (the main thread's own checkpoint).
    std::unique_lock<std::mutex> holdRounds() { return std::unique_lock<std::mutex>(m_roundMutex); }

    int64_t rounds() const { return m_rounds.load(std::memory_order_relaxed); }
    /// Rounds that took the turn from a writer that had not paused (the log at its limit).
    int64_t turnsTaken() const { return m_turnsTaken.load(std::memory_order_relaxed); }
    /// Times the thread started the log again.
    int64_t restarts() const { return m_restarts.load(std::memory_order_relaxed); }
    int64_t logFrames() const { return m_logFrames.load(std::memory_order_relaxed); }
    /// Sets that waited for a thread that had fallen behind.
    int64_t writerWaits() const { return m_writerWaits.load(std::memory_order_relaxed); }

private:
    void run();
    bool openConnection();
    /// A checkpoint of the whole log: false when it failed.
    bool copy(bool& caughtUp);
    /// The round: takes the writer's turn, copies the log and starts it again.
    void copyAndRestart();
    void writeBack(int64_t& writtenBack);
    static int64_t nowNs();

    const std::string m_path;
    const int m_startAt;
    const int m_limit;
    sqlite3* m_db = nullptr;  // the thread's connection
    int m_logFd = -1;
    bool m_failing = false;

    std::mutex m_roundMutex;  // held for the length of each round

    // The writer's turn.
    std::mutex m_turnMutex;
    std::condition_variable m_turnChanged;
    bool m_writing = false;     // the main thread is inside a write
    bool m_threadTurn = false;  // the thread holds the turn, or waits for it

    // Waking the thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_restarted;
    bool m_wanted = false;
    bool m_urgent = false;  // the log has reached its limit
    bool m_stop = false;
    std::atomic<bool> m_wantedHint{false};  // lets the writer skip the lock when already asked
    std::atomic<bool> m_urgentHint{false};
    std::atomic<int64_t> m_lastCommitNs{0};
    std::atomic<int64_t> m_logFrames{0};

    std::atomic<int64_t> m_rounds{0};
    std::atomic<int64_t> m_turnsTaken{0};
    std::atomic<int64_t> m_restarts{0};
    std::atomic<int64_t> m_writerWaits{0};

    std::thread m_thread;
};

}  // namespace engine
