#include "engine/io/StoreCheckpointer.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "engine/base/Log.h"

namespace engine {

namespace {
// A round waits for the writer to have been quiet this long, so that it neither shares the
// disk with a burst of sets nor starts in the middle of one (it could not catch up then).
constexpr auto kQuiet = std::chrono::milliseconds(1);
// A round that could not catch up is retried after this long.
constexpr auto kRetry = std::chrono::milliseconds(5);
// While the writer is busy, the log's new pages are handed to the disk every so many, so
// that the sync at the start of a round has little left to write.
constexpr int64_t kWriteBackEvery = 64;
// The longest a writer past the limit waits for its round.
constexpr auto kMaxWait = std::chrono::milliseconds(50);
}  // namespace

StoreCheckpointer::StoreCheckpointer(std::string path, int startAtFrames, int waitAtFrames)
    : m_path(std::move(path)),
      m_startAt(startAtFrames < 1 ? 1 : startAtFrames),
      m_waitAt(waitAtFrames < m_startAt ? m_startAt : waitAtFrames),
      m_nextWaitAt(m_waitAt),
      m_thread([this] { run(); }) {}

StoreCheckpointer::~StoreCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_roundEnded.notify_all();
    m_thread.join();
}

int64_t StoreCheckpointer::nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StoreCheckpointer::noteLogFrames(int frames) {
    m_logFrames = frames;
    m_sharedLogFrames.store(frames, std::memory_order_relaxed);
    m_lastCommitNs.store(nowNs(), std::memory_order_relaxed);
    if (frames < m_startAt) {
        m_nextWaitAt = m_waitAt;  // the log has started again
        return;
    }
    if (frames < m_nextWaitAt) {
        if (!m_wantedHint.exchange(true, std::memory_order_acq_rel)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted = true;
            m_wake.notify_one();
        }
        return;
    }
    m_waitDue = true;
}

void StoreCheckpointer::waitIfLogTooLong() {
    if (!m_waitDue) return;
    m_waitDue = false;
    // Past the limit: wait for a round that starts now, after the commit and with every
    // lock of it released. It can copy the whole log, and the next commit then starts the
    // log from the beginning.
    m_nextWaitAt = static_cast<int>(m_logFrames) + m_waitAt / 2;
    ++m_waits;
    std::unique_lock<std::mutex> lock(m_mutex);
    const int64_t target = m_roundsStarted + 1;
    m_wanted = true;
    m_urgent = true;
    m_wantedHint.store(true, std::memory_order_release);
    m_wake.notify_one();
    m_roundEnded.wait_for(lock, kMaxWait, [&] { return m_stop || m_roundsDone.load() >= target; });
}

void StoreCheckpointer::run() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        ENGINE_LOG_ERROR("store", "checkpoint thread cannot open '%s' (%s); the log is only copied at checkpoints",
                         m_path.c_str(), db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close_v2(db);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;  // writers past the limit do not wait for a thread that is not there
        m_roundEnded.notify_all();
        return;
    }
    // NORMAL: the log is synced before it is copied and the database after, so a power loss
    // during or after a round never costs the file.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    const int log = ::open((m_path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    int64_t writtenBack = 0;
    bool behind = false;
    bool failing = false;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (behind)
                m_wake.wait_for(lock, kRetry, [&] { return m_stop || m_urgent; });
            else
                m_wake.wait(lock, [&] { return m_stop || m_wanted; });
            // Then a quiet moment, unless a writer waits for this round.
            while (!m_stop && !m_urgent) {
                const auto quietFor = std::chrono::nanoseconds(nowNs() - m_lastCommitNs.load(std::memory_order_relaxed));
                if (quietFor >= kQuiet) break;
                writeBack(log, writtenBack);
                m_wake.wait_for(lock, kQuiet - quietFor, [&] { return m_stop || m_urgent; });
            }
            if (m_stop) break;
            m_wanted = false;
            m_urgent = false;
            m_wantedHint.store(false, std::memory_order_release);
            ++m_roundsStarted;
        }
        int logFrames = 0, copied = 0;
        int rc;
        {
            std::lock_guard<std::mutex> hold(m_roundMutex);
            rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
        }
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            if (!failing) ENGINE_LOG_ERROR("store", "background checkpoint failed: %s", sqlite3_errmsg(db));
            failing = true;
            behind = true;
        } else {
            failing = false;
            behind = rc == SQLITE_BUSY || logFrames > copied;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_roundsDone.store(m_roundsStarted);
        }
        m_roundEnded.notify_all();
    }
    if (log >= 0) ::close(log);
    sqlite3_close_v2(db);
}

void StoreCheckpointer::writeBack(int log, int64_t& writtenBack) {
    const int64_t frames = m_sharedLogFrames.load(std::memory_order_relaxed);
    if (log < 0 || (frames >= writtenBack && frames - writtenBack < kWriteBackEvery)) return;
    writtenBack = frames;
    // Starts the writing of dirty pages and returns: no wait, no journal commit, no flush.
    ::sync_file_range(log, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace engine
