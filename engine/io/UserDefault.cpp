#include "engine/io/UserDefault.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

const char* kFileName = "UserDefault.sqlite";

// One table; the value column has no declared type, so each row keeps the storage class
// it was written with (INTEGER, REAL or TEXT) and reads convert from that.
const char* kSchema = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

UserDefault* g_instance = nullptr;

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

}  // namespace

struct UserDefault::Impl {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    bool damaged = false;  // the last failed open saw a corrupt or foreign file

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        sqlite3_finalize(del);
        get = set = del = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens `file` and checks it; false (and everything closed) when it is not a healthy
    // store, with the reason in `why`.
    bool openAt(const std::string& file, std::string& why) {
        damaged = false;
        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            close();
            return false;
        }
        sqlite3_busy_timeout(db, 2000);
        if (!exec("PRAGMA journal_mode=WAL", why) || !exec("PRAGMA synchronous=NORMAL", why) ||
            !checkIntegrity(why) || !exec(kSchema, why) || !prepare(why)) {
            close();
            return false;
        }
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
                               nullptr) != SQLITE_OK) {
            why = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    // Moves the database and its journal files aside, keeping them for inspection.
    void moveAside(const std::string& why) {
        close();
        std::string suffix = ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        std::string target = path + suffix;
        bool moved = std::rename(path.c_str(), target.c_str()) == 0;
        std::rename((path + "-wal").c_str(), (target + "-wal").c_str());
        std::rename((path + "-shm").c_str(), (target + "-shm").c_str());
        ENGINE_LOG_ERROR("store", "damaged store '%s' (%s) %s; starting a fresh one", path.c_str(),
                         why.c_str(),
                         moved ? ("moved to '" + target + "'").c_str() : "could not be moved aside");
    }

    // A non-empty file that does not even start like a database is moved aside before
    // SQLite sees it, since SQLite would delete a leftover -wal file next to it.
    bool looksLikeDatabase() const {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return true;  // absent: a fresh store is made
        char header[16] = {};
        size_t n = std::fread(header, 1, sizeof header, f);
        std::fclose(f);
        return n == 0 || (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0);
    }

    void open() {
        std::string why;
        bool retry = true;
        if (!looksLikeDatabase()) {
            moveAside("not a database file");
        } else if (openAt(path, why)) {
            return;
        } else if (damaged) {
            moveAside(why);
        } else {
            retry = false;  // not damage (no permission, held elsewhere): leave the file alone
        }
        if (retry && openAt(path, why)) return;
        ENGINE_LOG_ERROR("store", "cannot open '%s' (%s); values will not persist", path.c_str(),
                         why.c_str());
        if (!openAt(":memory:", why)) ENGINE_LOG_ERROR("store", "no store at all: %s", why.c_str());
    }

    // A statement failing with corruption mid-run gets the same treatment as at open.
    void handleError(int rc, const char* what) {
        ENGINE_LOG_ERROR("store", "%s failed: %s", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        if ((rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB) {
            moveAside(sqlite3_errstr(rc));
            open();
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
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) handleError(rc, "read");
        return found;
    }

    template <typename Bind>
    void store(const std::string& key, Bind&& bindValue) {
        if (!set) return;
        bindKey(set, key);
        bindValue(set);
        int rc = sqlite3_step(set);
        sqlite3_reset(set);
        sqlite3_clear_bindings(set);
        if (rc != SQLITE_DONE) handleError(rc, "write");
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

UserDefault::UserDefault() : m_impl(new Impl) {
    m_impl->path = FileUtils::getInstance().getWritablePath() + kFileName;
    m_impl->open();
}

UserDefault::~UserDefault() = default;

std::string UserDefault::getFilePath() const {
    return m_impl->path;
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
    if (!m_impl->del) return;
    m_impl->bindKey(m_impl->del, key);
    int rc = sqlite3_step(m_impl->del);
    sqlite3_reset(m_impl->del);
    sqlite3_clear_bindings(m_impl->del);
    if (rc != SQLITE_DONE) m_impl->handleError(rc, "delete");
}

}  // namespace engine
