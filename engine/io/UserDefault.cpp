#include "engine/io/UserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/StoreCheckpointer.h"
#include "engine/io/StoreSalvage.h"
#include "engine/io/StoreSideLog.h"

namespace engine {

namespace {

const char* kFileName = "UserDefault.sqlite";

// One table; the value column has no declared type, so each row keeps the storage class
// it was written with (INTEGER, REAL or TEXT) and reads convert from that.
const char* kSchema = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

UserDefault* g_instance = nullptr;

// Closes the store at process exit (checkpointed, the log removed) if nothing did before.
struct InstanceReaper {
    ~InstanceReaper() { UserDefault::destroyInstance(); }
} s_reaper;

int64_t parseInt64(const char* text) {
    if (!text) return 0;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (*end == '.' || *end == 'e' || *end == 'E') {
        // "12.7" reads as 12, like the number it shows.
        double d = std::strtod(text, nullptr);
        if (!std::isfinite(d)) return 0;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(d);
    }
    return v;  // strtoll already saturates on overflow
}

int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int64_t doubleToInt64(double d) {
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Held sets moved into the database by one write (a transaction each time).
constexpr size_t kMoveAtOnce = 8;

UserDefault::CommitObserver s_commitObserver = nullptr;
int s_checkpointStartAt = 128;
int s_checkpointLimit = 2048;
uint64_t s_nextGeneration = 1;

// Files of the store are looked at as they are: a symbolic link is not followed.
bool fileExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// The size of a regular file; -1 when there is none (or something else is there).
long long fileSize(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

// The bytes of a regular file, read without following a link or waiting for a FIFO.
std::string readWhole(const std::string& p) {
    std::string out;
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// A database's id (its header's application id), which its side log carries too: random,
// never 0 (0 is a database that has none).
uint32_t newStoreId() {
    std::random_device device;
    uint32_t id = 0;
    while (id == 0) id = static_cast<uint32_t>(device());
    return id;
}

// The data folder's lock: an exclusive flock() on "<database>-lock", held while the store is
// open. The kernel lets it go when the process ends, however it ends. The file stays (a
// lock file removed while another process waits to open it would give two owners); it
// holds the owner's process id, for the message of a store refused. -1 when the lock is
// held by another process (named in `owner`) or cannot be taken, with the reason in `why`.
int lockFolder(const std::string& lockPath, std::string& why, std::string& owner) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::string("the lock file cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "the lock file is not a regular file";
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        if (error != EWOULDBLOCK) {
            why = std::string("the lock file cannot be locked: ") + std::strerror(error);
            return -1;
        }
        const long long pid = n > 0 ? std::strtoll(text, nullptr, 10) : 0;
        owner = "another process" + (pid > 0 ? " (pid " + std::to_string(pid) + ")" : std::string());
        why = "the data folder is in use by " + owner;
        return -1;
    }
    const std::string pid = std::to_string(static_cast<long long>(::getpid())) + "\n";
    // The id is for messages only: the lock holds without it.
    const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) > 0;
    (void)noted;
    return fd;
}

}  // namespace

struct UserDefault::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* echo = nullptr;     // "SELECT ?1": a held value read through the same conversions as a row
    sqlite3_stmt* capture = nullptr;  // "SELECT ?2": a setter's binding turned into a held value
    bool damaged = false;     // the last failed open saw a corrupt or foreign file
    bool persistent = false;  // the database file is open (not the in-memory fallback)
    std::unique_ptr<StoreCheckpointer> checkpointer;
    int lockFd = -1;           // the data folder's lock, held from open to close
    std::string heldElsewhere;  // the process that owns the folder, when it is not this one
    uint32_t storeId = 0;       // the database's id (its header's application id)
    // A database made before ids: its id is saved with the move of the side log's sets of
    // then (which have no header), so that a kill in between finds both as they were.
    bool idUnsaved = false;

    // Sets made while the checkpoint thread held the writer's turn: in the side log, and
    // here (the newest value of each key) until the next write that gets the turn moves
    // them into the database. While any are held, every write goes aside behind them.
    std::unique_ptr<StoreSideLog> sideLog;
    std::unordered_map<std::string, HeldValue> aside;
    uint32_t asideGeneration = 0;  // of the sets in `aside`; 0 while none has been written
    uint32_t lastGeneration = 0;   // the highest given out or found in the database
    uint32_t appliedGeneration = 0;  // the newest whose sets are all in the database (its user version)
    int64_t setsAside = 0;
    bool movingFails = false;  // the last move of held sets into the database failed
    int damageWhileMoving = SQLITE_OK;
    // A scope begun while the thread held the turn: its sets are held too, and go into the
    // side log as one record at its end.
    bool scopeAside = false;
    std::vector<HeldSet> scopeSets;
    std::vector<std::pair<std::string, std::optional<HeldValue>>> scopeUndo;  // `aside` before the scope

    // writes that failed
    bool lastFailed = false;
    std::string lastError;
    int64_t failedCount = 0;
    int64_t failingRun = 0;  // failures since the last write that worked

    // the transaction scope
    int depth = 0;
    bool aborted = false;  // SQLite gave up the transaction: the rest of the scope is refused
    std::string abortReason;

    ~Impl() {
        closeNormally();
        if (lockFd >= 0) ::close(lockFd);  // never LOCK_UN: a forked child may share the lock
    }

    void finalize() {
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        sqlite3_finalize(del);
        sqlite3_finalize(echo);
        sqlite3_finalize(capture);
        get = set = del = echo = capture = nullptr;
    }

    // Closes without touching the files: no checkpoint, the log stays as it is (a damaged
    // store is kept as found).
    void closeAsIs() {
        checkpointer.reset();
        finalize();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        persistent = false;
    }

    // The end of a healthy store: the thread stops, and SQLite's close copies the log into
    // the database and removes it. A scope still open has not ended: like a kill inside
    // it, the close keeps none of its writes.
    void closeNormally() {
        if (db && depth > 0) {
            ENGINE_LOG_WARN("store", "closed inside a transaction scope; its writes are dropped");
            if (scopeAside)
                undoScopeAside();
            else if (!sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        depth = 0;
        aborted = false;
        scopeAside = false;
        checkpointer.reset();
        // The thread is gone, and with it any claim on the turn.
        if (!aside.empty() && db) moveAsideIntoDatabase(aside.size());
        if (sideLog && aside.empty() && persistent) sideLog->remove();
        finalize();
        if (db) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            sqlite3_close_v2(db);
        }
        db = nullptr;
        persistent = false;
    }

    static int onCommit(void* self, sqlite3*, const char*, int frames) {
        auto* impl = static_cast<Impl*>(self);
        if (impl->checkpointer) impl->checkpointer->noteLogFrames(frames);
        return SQLITE_OK;
    }

    // Opens `file` and checks it; false (and everything closed) when it is not a healthy
    // store, with the reason in `why`.
    bool openAt(const std::string& file, std::string& why) {
        damaged = false;
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeAsIs();
            return false;
        }
        // Closing must not rewrite a file found damaged; a healthy store turns this back off.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, 2000);
        // Pages of 1 KiB (a new file only; one made earlier keeps its size): a set then adds
        // a quarter of the bytes to the log, which the disk keeps up with even when the
        // sets come back to back, so the syncs of a checkpoint stay short.
        if (!exec("PRAGMA page_size=1024", why) || !exec("PRAGMA journal_mode=WAL", why) ||
            !exec("PRAGMA synchronous=NORMAL", why) ||
            !checkIntegrity(why) || !exec(kSchema, why) || !prepare(why)) {
            closeAsIs();
            return false;
        }
        // The log is copied by the store's thread, never inside a commit.
        sqlite3_wal_autocheckpoint(db, 0);
        sqlite3_wal_hook(db, &Impl::onCommit, this);
        return true;
    }

    bool exec(const char* sql, std::string& why) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            why = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            noteDamage();
            return false;
        }
        return true;
    }

    void noteDamage() {
        int rc = sqlite3_errcode(db) & 0xFF;
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) damaged = true;
    }

    bool checkIntegrity(std::string& why) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            noteDamage();
            return false;
        }
        bool ok = false;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            ok = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
            if (!ok) {
                why = std::string("integrity check: ") + (text ? reinterpret_cast<const char*>(text) : "?");
                damaged = true;
            }
        } else {
            why = sqlite3_errmsg(db);
            noteDamage();
        }
        sqlite3_finalize(st);
        return ok;
    }

    bool prepare(std::string& why) {
        if (sqlite3_prepare_v3(db, "SELECT value FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &get,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db,
                               "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &set, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &del,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, "SELECT ?1", -1, SQLITE_PREPARE_PERSISTENT, &echo, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, "SELECT ?2", -1, SQLITE_PREPARE_PERSISTENT, &capture, nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    // Damage SQLite would not report: a non-empty file that does not even start like a
    // database (SQLite would delete a leftover log next to it), or an empty or missing
    // database beside a non-empty log (SQLite would take the store for a new one and drop
    // the log). "" when neither.
    std::string damageBeforeOpening() const {
        struct stat st;
        // A link or anything but a regular file: SQLite refuses it, and it is not damage.
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "";
        const long long size = fileSize(path);
        if (size > 0) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) return "";  // unreadable: SQLite says why
            char header[16] = {};
            const ssize_t n = ::read(fd, header, sizeof header);
            ::close(fd);
            if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
                return "not a database file";
            return "";
        }
        if (fileSize(path + "-wal") > 0) return size == 0 ? "empty database beside a non-empty log" : "log without a database";
        return "";
    }

    // A name no earlier kept copy has: the time in seconds, then -2, -3, ... as needed.
    std::string keptName() const {
        const std::string base = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        std::string name = base;
        for (int n = 2; fileExists(name) || fileExists(name + "-wal") || fileExists(name + "-shm"); ++n)
            name = base + "-" + std::to_string(n);
        return name;
    }

    // Moves the database and its log files aside (kept for inspection) and reads what can
    // still be read from them.
    SalvageResult keepAsideAndSalvage(const std::string& why) {
        closeAsIs();
        const std::string target = keptName();
        bool moved = false;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string from = path + suffix;
            if (fileExists(from) && std::rename(from.c_str(), (target + suffix).c_str()) == 0) moved = true;
        }
        ENGINE_LOG_ERROR("store", "damaged store '%s' (%s) %s; starting a fresh one", path.c_str(), why.c_str(),
                         moved ? ("moved to '" + target + "'").c_str() : "could not be moved aside");
        if (!moved) return {};
        return salvageStore(readWhole(target), readWhole(target + "-wal"));
    }

    // Writes the salvaged values into the (fresh) store in one transaction, with the id and
    // the applied generation of the store it goes on from (none for a store in memory).
    void restore(const SalvageResult& salvaged, uint32_t id = 0, uint32_t generation = 0) {
        int written = 0;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (id != 0) {
            std::string ignored;
            setPragma("application_id", id, ignored);
            setPragma("user_version", generation, ignored);
        }
        for (const SalvagedValue& v : salvaged.values) {
            bindKey(set, v.key);
            switch (v.kind) {
                case SalvagedValue::Kind::Integer: sqlite3_bind_int64(set, 2, v.integer); break;
                case SalvagedValue::Kind::Real: sqlite3_bind_double(set, 2, v.real); break;
                case SalvagedValue::Kind::Text:
                    sqlite3_bind_text(set, 2, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                    break;
                case SalvagedValue::Kind::Blob:
                    sqlite3_bind_blob(set, 2, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                    break;
            }
            if (sqlite3_step(set) == SQLITE_DONE) ++written;
            sqlite3_reset(set);
            sqlite3_clear_bindings(set);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            written = 0;
        }
        std::string pages;
        if (salvaged.unreadablePages > 0)
            pages = ", and whatever stood on " + std::to_string(salvaged.unreadablePages) + " unreadable page" +
                    (salvaged.unreadablePages > 1 ? "s" : "");
        ENGINE_LOG_WARN("store", "salvaged %d values from the damaged store; lost %d that could not be read%s", written,
                        salvaged.lostValues + static_cast<int>(salvaged.values.size()) - written, pages.c_str());
    }

    void startCheckpointer() {
        persistent = true;
        checkpointer = std::make_unique<StoreCheckpointer>(path, s_checkpointStartAt, s_checkpointLimit);
    }

    void open() {
        std::string why;
        // Nothing in the folder is touched before its lock is held: another process's store
        // is left as it is.
        lockFd = lockFolder(path + "-lock", why, heldElsewhere);
        if (lockFd < 0) {
            openInMemory(why, {});
            return;
        }
        std::string damage = damageBeforeOpening();
        if (damage.empty()) {
            const bool existed = fileSize(path) > 0;
            if (openAt(path, why)) {
                takeIdentity(existed);
                startCheckpointer();
                takeSideLog();
                return;
            }
            if (!damaged) {
                // Not damage (no permission, a link in its place): leave the file alone.
                openInMemory(why, {});
                return;
            }
            damage = why;
        }
        SalvageResult salvaged = keepAsideAndSalvage(damage);
        if (openAt(path, why)) {
            // The fresh store goes on as the damaged one, when its header could be read: the
            // same id (its side log is still its own) and the same applied generation (sets
            // of the side log already in it are not taken again, so nothing goes back in
            // time). Otherwise it is a new store, and a side log left beside it is not taken.
            const bool sameStore = salvaged.headerRead && salvaged.applicationId != 0;
            storeId = sameStore ? salvaged.applicationId : newStoreId();
            appliedGeneration = sameStore ? salvaged.userVersion : 0;
            restore(salvaged, storeId, appliedGeneration);
            startCheckpointer();
            takeSideLog();
            return;
        }
        openInMemory(why, salvaged);
    }

    uint32_t pragmaValue(const char* name) {
        sqlite3_stmt* st = nullptr;
        int value = 0;
        const std::string sql = std::string("PRAGMA ") + name;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return static_cast<uint32_t>(value);
    }

    // The header's 32-bit fields are signed to SQLite.
    bool setPragma(const char* name, uint32_t value, std::string& why) {
        const std::string sql =
            std::string("PRAGMA ") + name + "=" + std::to_string(static_cast<int32_t>(value));
        return exec(sql.c_str(), why);
    }

    // The database's id and applied generation; a database without an id is given one. A
    // new database saves it now; one that `existed` before (made before ids) once the side
    // log beside it, which may be of then, has been taken.
    void takeIdentity(bool existed) {
        appliedGeneration = pragmaValue("user_version");
        storeId = pragmaValue("application_id");
        if (storeId != 0) return;
        storeId = newStoreId();
        idUnsaved = true;
        if (!existed) saveId();
    }

    void saveId() {
        std::string why;
        if (!setPragma("application_id", storeId, why))
            ENGINE_LOG_ERROR("store", "the store's id could not be saved (%s)", why.c_str());
        idUnsaved = false;
    }

    // The sets the last run held aside and did not move into the database (it was killed,
    // or the move failed): held again, and moved now if they can be. A side log that is not
    // this database's (another's id, no header, not a regular file) is set aside unread.
    void takeSideLog() {
        const uint32_t applied = appliedGeneration;
        lastGeneration = std::max(lastGeneration, applied);
        int64_t taken = 0;
        // Before ids, side logs had no header: one beside a database without an id is its own.
        StoreSideLog::Loaded loaded = side().load(idUnsaved);
        if (loaded.owner == StoreSideLog::Owner::NotOurs) {
            ENGINE_LOG_WARN("store", "the side log '%s' is not this store's (%s); %s, its sets not taken",
                            sideLog->path().c_str(), loaded.why.c_str(),
                            loaded.movedTo.empty() ? "it could not be moved aside"
                                                   : ("moved to '" + loaded.movedTo + "'").c_str());
            if (idUnsaved) saveId();
            return;
        }
        if (loaded.cutBytes > 0)
            ENGINE_LOG_WARN("store", "cut %lld damaged bytes off the end of the side log",
                            static_cast<long long>(loaded.cutBytes));
        for (SideRecord& record : loaded.records) {
            lastGeneration = std::max(lastGeneration, record.generation);
            if (record.generation <= applied) continue;  // already in the database
            for (HeldSet& held : record.sets) {
                aside.insert_or_assign(std::move(held.key), std::move(held.value));
                ++taken;
            }
            asideGeneration = std::max(asideGeneration, record.generation);
        }
        if (aside.empty()) {
            sideLog->remove();
            if (idUnsaved) saveId();
            return;
        }
        ENGINE_LOG_INFO("store", "took %lld sets of the last run from the side log", static_cast<long long>(taken));
        if (takeTurn(aside.size())) checkpointer->endWrite();
    }

    void openInMemory(const std::string& why, const SalvageResult& salvaged) {
        ENGINE_LOG_ERROR("store", "cannot open '%s' (%s); values will not persist", path.c_str(), why.c_str());
        std::string ignored;
        if (!openAt(":memory:", ignored)) {
            ENGINE_LOG_ERROR("store", "no store at all: %s", ignored.c_str());
            return;
        }
        if (!salvaged.values.empty()) restore(salvaged);
    }

    void noteWrite(bool ok, const std::string& why = "") {
        if (ok) {
            if (failingRun > 0)
                ENGINE_LOG_INFO("store", "writes work again after %lld failed", static_cast<long long>(failingRun));
            lastFailed = false;
            failingRun = 0;
            // Outside a scope the write is stored whole now (a set, or a scope's end).
            if (depth == 0 && s_commitObserver) s_commitObserver();
            return;
        }
        if (failingRun++ == 0) ENGINE_LOG_ERROR("store", "write failed: %s", why.c_str());
        lastFailed = true;
        lastError = why;
        ++failedCount;
    }

    // After a failed statement: corruption gets the same treatment as at open; inside a
    // scope, a failed write or a transaction SQLite has given up refuses the rest of it.
    void handleError(int rc, const char* what, bool write) {
        const std::string why = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if (write)
            noteWrite(false, why);
        else
            ENGINE_LOG_ERROR("store", "%s failed", why.c_str());
        // Inside a scope, any failed write gives up the whole scope: the rest is refused and
        // its end rolls back, so a booking is never half stored.
        if (depth > 0 && !aborted && (write || !db || (!scopeAside && sqlite3_get_autocommit(db)))) {
            aborted = true;
            abortReason = why;
        }
        if (isDamage(rc)) {
            if (depth > 0 && !aborted && !scopeAside) {
                aborted = true;
                abortReason = why;
            }
            recoverFromDamage(rc);
        }
    }

    static bool isDamage(int rc) { return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB; }

    // Corruption found while the store runs: the files go aside and a fresh store gets what
    // can be read from them. Sets held aside stay held, for the fresh store.
    void recoverFromDamage(int rc) {
        SalvageResult salvaged = keepAsideAndSalvage(sqlite3_errstr(rc));
        std::string openWhy;
        if (openAt(path, openWhy)) {
            restore(salvaged, storeId, appliedGeneration);
            startCheckpointer();
        } else {
            openInMemory(openWhy, salvaged);
        }
    }

    // A write refused before it reached SQLite; inside a scope it gives the scope up.
    void refuse(const std::string& why) {
        noteWrite(false, why);
        if (depth > 0 && !aborted) {
            aborted = true;
            abortReason = why;
        }
    }

    // Bound text is not copied (SQLITE_STATIC): every statement is reset and its bindings
    // cleared before the caller's strings go away.
    void bindKey(sqlite3_stmt* st, const std::string& key) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }

    // Runs `read` on the stored value when the key exists; false when it does not.
    template <typename Fn>
    bool lookup(const std::string& key, Fn&& read) {
        if (!aside.empty()) {
            const auto held = aside.find(key);
            if (held != aside.end()) {
                if (held->second.kind == HeldValue::Kind::Deleted || !echo) return false;
                bindHeld(echo, 1, held->second);
                const bool found = sqlite3_step(echo) == SQLITE_ROW;
                if (found) read(echo);
                sqlite3_reset(echo);
                sqlite3_clear_bindings(echo);
                return found;
            }
        }
        if (!get) return false;
        bindKey(get, key);
        int rc = sqlite3_step(get);
        bool found = false;
        if (rc == SQLITE_ROW && sqlite3_column_type(get, 0) != SQLITE_NULL) {
            read(get);
            found = true;
        }
        sqlite3_reset(get);
        sqlite3_clear_bindings(get);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) handleError(rc, "read", false);
        return found;
    }

    // Runs a write statement; its failure is recorded.
    template <typename Bind>
    void write(sqlite3_stmt* st, const std::string& key, const char* what, Bind&& bindValue) {
        if (aborted) {
            noteWrite(false, "the transaction was given up (" + abortReason + ")");
            return;
        }
        if (!st) {
            noteWrite(false, "no store");
            return;
        }
        // Taking the turn may find damage and rebuild the store, statements included.
        const bool deleting = st == del;
        // A scope holds the turn from its begin to its end, or holds all of its sets aside;
        // outside a scope each write takes the turn, or goes aside when it cannot.
        if (depth > 0 ? scopeAside : !takeTurn()) {
            HeldSet held{key, {}};
            if (!deleting && !captureValue(bindValue, held.value)) {
                refuse(std::string(what) + ": the value could not be read");
                return;
            }
            if (depth > 0 || StoreSideLog::encodedSize(held) <= StoreSideLog::kMaxRecordBytes) {
                holdAside(key, std::move(held.value));
                return;
            }
            // Too long for the side log: the set waits for the turn and goes into the
            // database after every held set.
            if (!takeWholeTurn()) {
                refuse(std::string(what) + ": the sets held before it could not go into the database");
                return;
            }
            st = deleting ? del : set;
        }
        bindKey(st, key);
        bindValue(st);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (depth == 0 && checkpointer) checkpointer->endWrite();
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) {
            handleError(rc, what, true);
            return;
        }
        noteWrite(true);
        if (checkpointer && depth == 0) checkpointer->waitIfThreadFallsBehind();
    }

    // Takes the writer's turn (end it with checkpointer->endWrite() when there is a
    // checkpointer) once no set is held aside. Held sets are moved into the database first,
    // `atOnce` of them per call, so that no one write pays for many. False when the thread
    // holds the turn, or some held sets are still to be moved: the write then goes aside.
    bool takeTurn(size_t atOnce = kMoveAtOnce) {
        if (checkpointer && !checkpointer->tryBeginWrite()) {
            if (!sideLog || !sideLog->full()) return false;
            checkpointer->beginWrite();  // a thread stuck in its turn: wait rather than grow the side log
        }
        // A full side log takes no more records: every held set goes in now.
        if (sideLog && sideLog->full()) atOnce = aside.size();
        return movedAllHeld(atOnce);
    }

    // Waits for the turn (however long the thread holds it) and moves every held set into
    // the database; false, with the turn given back, when they could not all go in.
    bool takeWholeTurn() {
        if (checkpointer) checkpointer->beginWrite();
        return movedAllHeld(aside.size());
    }

    // With the turn taken: moves `atOnce` held sets in. True when none is left held;
    // otherwise the turn is given back (and damage found on the way recovered from).
    bool movedAllHeld(size_t atOnce) {
        if (aside.empty() || (moveAsideIntoDatabase(atOnce) && aside.empty())) return true;
        if (checkpointer) checkpointer->endWrite();
        if (damageWhileMoving != SQLITE_OK) {
            const int rc = damageWhileMoving;
            damageWhileMoving = SQLITE_OK;
            recoverFromDamage(rc);
        }
        return false;
    }

    // One transaction moves up to `count` held sets into the database. The one that moves
    // the last of them also stores their generation as the database's user version, so a
    // side log left behind by a kill after it is not taken again; a kill before it leaves
    // the side log to be taken whole, which gives the keys moved earlier the same values.
    bool moveAsideIntoDatabase(size_t count) {
        if (!db || !set || !del) return false;
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        auto end = aside.begin();
        for (size_t n = 0; n < count && end != aside.end(); ++n) ++end;
        const bool last = end == aside.end();
        for (auto it = aside.begin(); rc == SQLITE_OK && it != end; ++it) {
            sqlite3_stmt* st = it->second.kind == HeldValue::Kind::Deleted ? del : set;
            bindKey(st, it->first);
            if (st == set) bindHeld(set, 2, it->second);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        const uint32_t generation = last ? generationAside() : 0;
        if (rc == SQLITE_OK && last) {
            std::string version = "PRAGMA user_version=" + std::to_string(static_cast<int32_t>(generation));
            if (idUnsaved) version += "; PRAGMA application_id=" + std::to_string(static_cast<int32_t>(storeId));
            rc = sqlite3_exec(db, version.c_str(), nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (!movingFails)
                ENGINE_LOG_ERROR("store", "held sets could not go into the database (%s); they stay in the side log",
                                 sqlite3_errmsg(db));
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            movingFails = true;
            if (isDamage(rc)) damageWhileMoving = rc;
            return false;
        }
        if (movingFails) ENGINE_LOG_INFO("store", "held sets went into the database after all");
        movingFails = false;
        aside.erase(aside.begin(), end);
        if (!last) return true;
        appliedGeneration = generation;
        idUnsaved = false;
        std::string why;
        if (!side().clear(why))
            ENGINE_LOG_WARN("store", "%s; its sets are in the database and will not be taken again", why.c_str());
        aside.clear();
        asideGeneration = 0;
        return true;
    }

    StoreSideLog& side() {
        if (!sideLog) sideLog = std::make_unique<StoreSideLog>(path + "-side", storeId);
        return *sideLog;
    }

    uint32_t generationAside() {
        if (asideGeneration == 0) asideGeneration = ++lastGeneration;
        return asideGeneration;
    }

    // Outside a scope the set goes into the side log now; inside one, at the scope's end.
    void holdAside(const std::string& key, HeldValue value) {
        if (depth > 0) {
            const bool seen = std::any_of(scopeUndo.begin(), scopeUndo.end(),
                                          [&](const auto& undo) { return undo.first == key; });
            if (!seen) {
                const auto before = aside.find(key);
                scopeUndo.emplace_back(key, before == aside.end() ? std::nullopt
                                                                  : std::optional<HeldValue>(before->second));
            }
            scopeSets.push_back({key, value});
            aside.insert_or_assign(key, std::move(value));
            noteWrite(true);
            return;
        }
        std::string why;
        if (!side().append(generationAside(), {{key, value}}, why)) {
            noteWrite(false, why);
            return;
        }
        aside.insert_or_assign(key, std::move(value));
        ++setsAside;
        noteWrite(true);
    }

    // The end of a scope whose sets were held: one record for all of them, or none.
    void endScopeAside(bool& ok) {
        scopeAside = false;
        std::vector<HeldSet> sets = std::move(scopeSets);
        scopeSets.clear();
        if (aborted) {
            aborted = false;
            undoScopeAside();
            ok = false;
            return;
        }
        if (sets.empty()) return;
        if (StoreSideLog::encodedSize(sets) > StoreSideLog::kMaxRecordBytes) {
            // Too long for one record: the scope waits for the turn and goes into the
            // database with the sets held before it, in one transaction.
            if (!takeWholeTurn()) {
                undoScopeAside();
                refuse("commit: the sets held before the scope could not go into the database");
                ok = false;
                return;
            }
            if (checkpointer) checkpointer->endWrite();
            scopeUndo.clear();
            noteWrite(true);
            return;
        }
        std::string why;
        if (!side().append(generationAside(), sets, why)) {
            undoScopeAside();
            noteWrite(false, "commit: " + why);
            ok = false;
            return;
        }
        scopeUndo.clear();
        setsAside += static_cast<int64_t>(sets.size());
        noteWrite(true);
    }

    void undoScopeAside() {
        for (auto it = scopeUndo.rbegin(); it != scopeUndo.rend(); ++it) {
            if (it->second)
                aside.insert_or_assign(it->first, std::move(*it->second));
            else
                aside.erase(it->first);
        }
        scopeUndo.clear();
        scopeSets.clear();
    }

    template <typename Bind>
    bool captureValue(Bind&& bindValue, HeldValue& out) {
        if (!capture) return false;
        bindValue(capture);
        const bool ok = sqlite3_step(capture) == SQLITE_ROW;
        if (ok) {
            switch (sqlite3_column_type(capture, 0)) {
                case SQLITE_INTEGER:
                    out.kind = HeldValue::Kind::Integer;
                    out.integer = sqlite3_column_int64(capture, 0);
                    break;
                case SQLITE_FLOAT:
                    out.kind = HeldValue::Kind::Real;
                    out.real = sqlite3_column_double(capture, 0);
                    break;
                case SQLITE_NULL:
                    // What SQLite stores for a NaN: no value, as a row of the database reads.
                    out.kind = HeldValue::Kind::Deleted;
                    break;
                case SQLITE_BLOB: {
                    out.kind = HeldValue::Kind::Blob;
                    const char* b = static_cast<const char*>(sqlite3_column_blob(capture, 0));
                    out.bytes.assign(b ? b : "", b ? static_cast<size_t>(sqlite3_column_bytes(capture, 0)) : 0);
                    break;
                }
                default: {
                    out.kind = HeldValue::Kind::Text;
                    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(capture, 0));
                    out.bytes.assign(t ? t : "", t ? static_cast<size_t>(sqlite3_column_bytes(capture, 0)) : 0);
                }
            }
        }
        sqlite3_reset(capture);
        sqlite3_clear_bindings(capture);
        return ok;
    }

    // The held value's bytes are bound without a copy: the caller resets `st` before the
    // value changes.
    static void bindHeld(sqlite3_stmt* st, int index, const HeldValue& v) {
        switch (v.kind) {
            case HeldValue::Kind::Integer: sqlite3_bind_int64(st, index, v.integer); break;
            case HeldValue::Kind::Real: sqlite3_bind_double(st, index, v.real); break;
            case HeldValue::Kind::Text:
                sqlite3_bind_text(st, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                break;
            case HeldValue::Kind::Blob:
                sqlite3_bind_blob(st, index, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
                break;
            case HeldValue::Kind::Deleted: sqlite3_bind_null(st, index); break;
        }
    }

    template <typename Bind>
    void store(const std::string& key, Bind&& bindValue) {
        write(set, key, "write", std::forward<Bind>(bindValue));
    }
};

UserDefault* UserDefault::getInstance() {
    if (!g_instance) g_instance = new UserDefault();
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

UserDefault::UserDefault() : m_impl(new Impl), m_generation(s_nextGeneration++) {
    m_impl->path = FileUtils::getInstance().getWritablePath() + kFileName;
    m_impl->open();
}

UserDefault::~UserDefault() = default;

std::string UserDefault::getFilePath() const {
    return m_impl->path;
}

void UserDefault::setCommitObserver(CommitObserver observer) { s_commitObserver = observer; }

void UserDefault::setCheckpointLimits(int startAtFrames, int limitFrames) {
    s_checkpointStartAt = startAtFrames;
    s_checkpointLimit = limitFrames;
}

bool UserDefault::isPersistent() const { return m_impl->persistent; }
std::string UserDefault::heldElsewhere() const { return m_impl->heldElsewhere; }
bool UserDefault::lastWriteFailed() const { return m_impl->lastFailed; }
std::string UserDefault::lastWriteError() const { return m_impl->lastError; }
int64_t UserDefault::failedWriteCount() const { return m_impl->failedCount; }

UserDefault::CheckpointStats UserDefault::checkpointStats() const {
    CheckpointStats stats;
    if (const StoreCheckpointer* c = m_impl->checkpointer.get()) {
        stats.rounds = c->rounds();
        stats.turnsTaken = c->turnsTaken();
        stats.restarts = c->restarts();
        stats.writerWaits = c->writerWaits();
        stats.logFrames = c->logFrames();
    }
    stats.setsAside = m_impl->setsAside;
    stats.heldAside = static_cast<int64_t>(m_impl->aside.size());
    return stats;
}

bool UserDefault::checkpoint() {
    Impl& d = *m_impl;
    if (!d.persistent || !d.db || d.depth > 0) return false;
    std::unique_lock<std::mutex> hold;
    if (d.checkpointer) hold = d.checkpointer->holdRounds();
    // No round runs now, so the turn is free: held sets go in first, so that the database
    // file alone holds every value.
    if (!d.aside.empty()) {
        if (!d.takeTurn(d.aside.size())) return false;
        if (d.checkpointer) d.checkpointer->endWrite();
    }
    int logFrames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(d.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &copied);
    if (rc != SQLITE_OK) {
        ENGINE_LOG_ERROR("store", "checkpoint failed: %s", sqlite3_errmsg(d.db));
        return false;
    }
    return true;
}

UserDefault::Transaction UserDefault::transaction() {
    Impl& d = *m_impl;
    if (d.depth++ == 0 && !d.aborted) {
        if (!d.takeTurn()) {  // the turn, when taken, is held until the scope ends
            d.scopeAside = true;
            return Transaction(m_generation);
        }
        int rc = d.db ? sqlite3_exec(d.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_MISUSE;
        if (rc != SQLITE_OK) {
            // Without a transaction the scope's writes would land one by one: refuse them.
            d.aborted = true;
            d.abortReason = std::string("begin: ") + (d.db ? sqlite3_errmsg(d.db) : "no store");
            d.noteWrite(false, d.abortReason);
            if (d.checkpointer) d.checkpointer->endWrite();
        }
    }
    return Transaction(m_generation);
}

bool UserDefault::isInTransaction() const { return m_impl->depth > 0; }

void UserDefault::endTransaction(uint64_t generation, bool& ok) {
    Impl& d = *m_impl;
    if (generation != m_generation || d.depth == 0) return;
    if (--d.depth > 0) return;
    if (d.scopeAside) {
        d.endScopeAside(ok);
        return;
    }
    // Whatever the end, the checkpoint thread may take its turn again afterwards.
    struct EndTurn {
        Impl& d;
        bool committed = false;
        ~EndTurn() {
            if (!d.checkpointer) return;
            d.checkpointer->endWrite();
            if (committed) d.checkpointer->waitIfThreadFallsBehind();
        }
    } endTurn{d};
    if (d.aborted) {
        d.aborted = false;
        if (d.db && !sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
        ok = false;
        return;
    }
    if (sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        d.noteWrite(false, std::string("commit: ") + sqlite3_errmsg(d.db));
        if (!sqlite3_get_autocommit(d.db)) sqlite3_exec(d.db, "ROLLBACK", nullptr, nullptr, nullptr);
        ok = false;
        return;
    }
    d.noteWrite(true);
    endTurn.committed = true;
}

UserDefault::Transaction::Transaction(Transaction&& other) noexcept : m_generation(other.m_generation) {
    other.m_generation = 0;
}

UserDefault::Transaction& UserDefault::Transaction::operator=(Transaction&& other) noexcept {
    if (this != &other) {
        commit();
        m_generation = other.m_generation;
        other.m_generation = 0;
    }
    return *this;
}

UserDefault::Transaction::~Transaction() { commit(); }

bool UserDefault::Transaction::commit() {
    if (!m_generation) return true;
    const uint64_t generation = m_generation;
    m_generation = 0;
    bool ok = true;
    if (g_instance) g_instance->endTransaction(generation, ok);
    return ok;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    bool out = defaultValue;
    m_impl->lookup(key, [&](sqlite3_stmt* st) {
        switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                out = sqlite3_column_int64(st, 0) != 0;
                break;
            case SQLITE_FLOAT:
                out = sqlite3_column_double(st, 0) != 0.0;
                break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                std::string s = t ? t : "";
                if (s == "true")
                    out = true;
                else if (s == "false")
                    out = false;
                else
                    out = std::strtod(s.c_str(), nullptr) != 0.0;
            }
        }
    });
    return out;
}

int64_t UserDefault::getLargeIntForKey(const std::string& key, int64_t defaultValue) {
    int64_t out = defaultValue;
    m_impl->lookup(key, [&](sqlite3_stmt* st) {
        switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                out = sqlite3_column_int64(st, 0);
                break;
            case SQLITE_FLOAT:
                out = doubleToInt64(sqlite3_column_double(st, 0));
                break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                std::string s = t ? t : "";
                out = s == "true" ? 1 : parseInt64(s.c_str());
            }
        }
    });
    return out;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    // Values beyond 32 bits saturate instead of wrapping around.
    return clampToInt(getLargeIntForKey(key, defaultValue));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    double out = defaultValue;
    m_impl->lookup(key, [&](sqlite3_stmt* st) {
        switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                out = static_cast<double>(sqlite3_column_int64(st, 0));
                break;
            case SQLITE_FLOAT:
                out = sqlite3_column_double(st, 0);
                break;
            default: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                std::string s = t ? t : "";
                out = s == "true" ? 1.0 : std::strtod(s.c_str(), nullptr);
            }
        }
    });
    return out;
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::string out = defaultValue;
    m_impl->lookup(key, [&](sqlite3_stmt* st) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        int n = sqlite3_column_bytes(st, 0);
        out.assign(t ? reinterpret_cast<const char*>(t) : "", t ? static_cast<size_t>(n) : 0);
    });
    return out;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    m_impl->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value ? 1 : 0); });
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    m_impl->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 2, value); });
}

void UserDefault::setLargeIntForKey(const std::string& key, int64_t value) {
    m_impl->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 2, value); });
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    // Stored as the shortest decimal that reads back as the same float, so 0.1f reads as
    // 0.1 through the double and string getters rather than 0.100000001490116.
    double stored = value;
    if (std::isfinite(value)) {
        char buf[32];
        for (int precision = 6; precision <= 9; ++precision) {
            std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
            if (std::strtof(buf, nullptr) == value) {
                stored = std::strtod(buf, nullptr);
                break;
            }
        }
    }
    m_impl->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, stored); });
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    m_impl->store(key, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, value); });
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    m_impl->store(key, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

bool UserDefault::hasKey(const std::string& key) {
    return m_impl->lookup(key, [](sqlite3_stmt*) {});
}

void UserDefault::deleteValueForKey(const std::string& key) {
    m_impl->write(m_impl->del, key, "delete", [](sqlite3_stmt*) {});
}

}  // namespace engine
