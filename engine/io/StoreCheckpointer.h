// The key-value store's checkpoint thread (used by UserDefault only): a connection of its
// own to the database on a thread of its own, running passive checkpoints, which copy the
// log into the database without ever taking the writer's lock, so a set never waits for
// one. The writer reports the log's length after each commit (noteLogFrames, from SQLite's
// WAL hook on the main thread); past the start threshold the thread is woken, and it keeps
// running rounds until it has caught up with the log (SQLite then starts the log again from
// its beginning at the next commit).
//
// A writer that never pauses leaves the thread no moment in which it could catch up, and the
// log would grow without end; past the wait limit the writer therefore waits (at most
// kMaxWait) once for a round that starts after its commit, which lets the log restart.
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
    StoreCheckpointer(std::string path, int startAtFrames, int waitAtFrames);
    /// Stops the thread after its current round.
    ~StoreCheckpointer();
    StoreCheckpointer(const StoreCheckpointer&) = delete;
    StoreCheckpointer& operator=(const StoreCheckpointer&) = delete;

    /// Main thread, from SQLite's WAL hook inside each commit: `frames` pages are in the log.
    void noteLogFrames(int frames);
    /// Main thread, once the statement of that commit is reset (its locks released): waits
    /// for a round when the log has passed the wait limit.
    void waitIfLogTooLong();
    /// Keeps rounds from running while the lock is held (the main thread's own checkpoint).
    std::unique_lock<std::mutex> holdRounds() { return std::unique_lock<std::mutex>(m_roundMutex); }

    int64_t rounds() const { return m_roundsDone.load(std::memory_order_relaxed); }
    int64_t waits() const { return m_waits; }
    int64_t logFrames() const { return m_logFrames; }

private:
    void run();
    void writeBack(int log, int64_t& writtenBack);
    static int64_t nowNs();

    const std::string m_path;
    const int m_startAt;
    const int m_waitAt;

    // main thread only
    int64_t m_logFrames = 0;
    int64_t m_waits = 0;
    int m_nextWaitAt;
    bool m_waitDue = false;

    std::mutex m_roundMutex;  // held for the length of each round
    std::mutex m_mutex;       // guards what follows
    std::condition_variable m_wake;
    std::condition_variable m_roundEnded;
    bool m_wanted = false;
    bool m_urgent = false;  // a writer waits for the next round
    bool m_stop = false;
    int64_t m_roundsStarted = 0;
    std::atomic<int64_t> m_roundsDone{0};
    std::atomic<bool> m_wantedHint{false};
    std::atomic<int64_t> m_lastCommitNs{0};
    std::atomic<int64_t> m_sharedLogFrames{0};  // lets the writer skip the lock when already asked

    std::thread m_thread;
};

}  // namespace engine
