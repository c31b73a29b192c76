#include "engine/io/StoreCheckpointer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>

#include "engine/base/Log.h"

namespace engine {

namespace {
// A round waits for the writer to have been quiet this long, so that it does not start in
// the middle of a burst of sets.
constexpr auto kQuiet = std::chrono::milliseconds(1);
// While the writer is busy, the log's new pages are handed to the disk every so many, so
// that the syncs of a round have little left to write.
constexpr int64_t kWriteBackEvery = 64;
// The longest a writer waits for a thread that has fallen far behind.
constexpr auto kMaxWriterWait = std::chrono::milliseconds(50);
// A checkpoint that failed is tried again after this long.
constexpr auto kRetryAfterFailure = std::chrono::milliseconds(50);

int onThreadCommit(void* self, sqlite3*, const char*, int frames) {
    static_cast<std::atomic<int64_t>*>(self)->store(frames, std::memory_order_relaxed);
    return SQLITE_OK;
}
}  // namespace

StoreCheckpointer::StoreCheckpointer(std::string path, int startAtFrames, int limitFrames)
    : m_path(std::move(path)),
      m_startAt(startAtFrames < 1 ? 1 : startAtFrames),
      m_limit(limitFrames < m_startAt ? m_startAt : limitFrames),
      m_thread([this] { run(); }) {}

StoreCheckpointer::~StoreCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_restarted.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);  // a thread waiting for the turn sees the stop
    }
    m_turnChanged.notify_all();
    m_thread.join();
}

int64_t StoreCheckpointer::nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
std::atomic<StoreCheckpointer::TurnHook> s_turnHook{nullptr};
}

void StoreCheckpointer::setTurnHook(TurnHook hook) { s_turnHook.store(hook); }

bool StoreCheckpointer::tryBeginWrite() {
    std::lock_guard<std::mutex> lock(m_turnMutex);
    if (m_threadTurn) return false;
    m_writing = true;
    return true;
}

void StoreCheckpointer::beginWrite() {
    std::unique_lock<std::mutex> lock(m_turnMutex);
    if (m_threadTurn) m_turnChanged.wait(lock, [&] { return !m_threadTurn; });
    m_writing = true;
}

void StoreCheckpointer::endWrite() {
    bool waited;
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);
        m_writing = false;
        waited = m_threadTurn;
    }
    if (waited) m_turnChanged.notify_all();
}

void StoreCheckpointer::noteLogFrames(int frames) {
    m_logFrames.store(frames, std::memory_order_relaxed);
    m_lastCommitNs.store(nowNs(), std::memory_order_relaxed);
    if (frames < m_startAt) return;
    const bool atLimit = frames >= m_limit;
    if (atLimit ? m_urgentHint.exchange(true, std::memory_order_acq_rel)
                : m_wantedHint.exchange(true, std::memory_order_acq_rel))
        return;  // already asked
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wanted = true;
    if (atLimit) m_urgent = true;
    m_wake.notify_one();
}

void StoreCheckpointer::waitIfThreadFallsBehind() {
    if (m_logFrames.load(std::memory_order_relaxed) < 2 * int64_t{m_limit}) return;
    // The thread has not had the time to take its turn (a starved core): wait for it,
    // a bounded time, rather than let the log grow.
    m_writerWaits.fetch_add(1, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(m_mutex);
    const int64_t restarts = m_restarts.load(std::memory_order_relaxed);
    m_restarted.wait_for(lock, kMaxWriterWait,
                         [&] { return m_stop || m_restarts.load(std::memory_order_relaxed) != restarts; });
}

bool StoreCheckpointer::openConnection() {
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        ENGINE_LOG_ERROR("store", "checkpoint thread cannot open '%s' (%s); the log is only copied at checkpoints",
                         m_path.c_str(), m_db ? sqlite3_errmsg(m_db) : "no memory");
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    // NORMAL: the log is synced before it is copied and the database after, and the log's
    // new header is synced when it starts again, so a power loss never costs the file.
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(m_db, 0);
    sqlite3_busy_timeout(m_db, 100);
    sqlite3_wal_hook(m_db, &onThreadCommit, &m_logFrames);
    m_logFd = ::open((m_path + "-wal").c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return true;
}

void StoreCheckpointer::run() {
    // A batch thread does not preempt the thread that wakes it: the set that asks for a
    // round goes on, rather than wait for the thread to go back to sleep.
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    if (!openConnection()) return;
    int64_t writtenBack = 0;
    while (true) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_wanted; });
            if (m_stop) break;
            m_wanted = false;
            m_wantedHint.store(false, std::memory_order_release);
        }
        // Until the writer pauses, or the log reaches its limit.
        bool stop = false, quiet = false;
        while (true) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop) {
                stop = true;
                break;
            }
            const auto quietFor = std::chrono::nanoseconds(nowNs() - m_lastCommitNs.load(std::memory_order_relaxed));
            quiet = quietFor >= kQuiet;
            if (quiet || m_urgent) break;
            writeBack(writtenBack);
            m_wake.wait_for(lock, kQuiet - quietFor, [&] { return m_stop || m_urgent; });
        }
        if (stop) break;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_urgent = false;
            m_urgentHint.store(false, std::memory_order_release);
        }
        if (m_logFrames.load(std::memory_order_relaxed) < m_startAt) continue;  // started again meanwhile

        std::unique_lock<std::mutex> round(m_roundMutex);
        if (!quiet) m_turnsTaken.fetch_add(1, std::memory_order_relaxed);
        copyAndRestart();
        writtenBack = 0;
        m_rounds.fetch_add(1, std::memory_order_relaxed);
        round.unlock();
        if (m_failing) {  // try again a little later rather than at every commit
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, kRetryAfterFailure, [&] { return m_stop; });
        }
    }
    if (m_logFd >= 0) ::close(m_logFd);
    sqlite3_close_v2(m_db);
}

bool StoreCheckpointer::copy(bool& caughtUp) {
    int logFrames = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        if (!m_failing) ENGINE_LOG_ERROR("store", "background checkpoint failed: %s", sqlite3_errmsg(m_db));
        m_failing = true;
        return false;
    }
    m_failing = false;
    caughtUp = rc == SQLITE_OK && logFrames == copied;
    return true;
}

void StoreCheckpointer::copyAndRestart() {
    {
        std::unique_lock<std::mutex> lock(m_turnMutex);
        m_threadTurn = true;
        m_turnChanged.wait(lock, [&] {
            std::lock_guard<std::mutex> stopLock(m_mutex);
            return !m_writing || m_stop;
        });
        if (m_writing) {  // stopping while a transaction is open
            m_threadTurn = false;
            lock.unlock();
            m_turnChanged.notify_all();
            return;
        }
    }
    // The writer's sets go to the side log from here, so nothing is added to the log
    // meanwhile: copy all of it, then commit a write that changes nothing (the user
    // version, to the value it has). That commit finds the log wholly copied and so starts
    // it again from the beginning, writing and syncing the new header; the writer's next
    // commit follows it. (Left to the writer, the new header's sync would be in its set.)
    if (TurnHook hook = s_turnHook.load()) hook();
    bool caughtUp = false;
    if (copy(caughtUp) && caughtUp) {
        bool restarted = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (restarted) {
            sqlite3_stmt* read = nullptr;
            int version = 0;
            if (sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
                sqlite3_step(read) == SQLITE_ROW)
                version = sqlite3_column_int(read, 0);
            sqlite3_finalize(read);
            const std::string same = "PRAGMA user_version=" + std::to_string(version) + "; COMMIT;";
            restarted = sqlite3_exec(m_db, same.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (restarted) {
            if (m_logFrames.load(std::memory_order_relaxed) <= 1) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_restarts.fetch_add(1, std::memory_order_relaxed);
                m_restarted.notify_all();
            }
        } else {
            ENGINE_LOG_WARN("store", "the log could not be started again: %s", sqlite3_errmsg(m_db));
            if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_turnMutex);
        m_threadTurn = false;
    }
    m_turnChanged.notify_all();
}

void StoreCheckpointer::writeBack(int64_t& writtenBack) {
    const int64_t frames = m_logFrames.load(std::memory_order_relaxed);
    if (m_logFd < 0 || (frames >= writtenBack && frames - writtenBack < kWriteBackEvery)) return;
    writtenBack = frames;
    // Starts the writing of dirty pages and returns: no wait, no journal commit, no flush.
    ::sync_file_range(m_logFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace engine
