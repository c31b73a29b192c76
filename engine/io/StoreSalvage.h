// Reading what is left of a damaged key-value store (used by UserDefault only): the
// SQLite database file and its write-ahead log are read as bytes, page by page, without
// SQLite, so that one unreadable page costs the values on it and nothing else.
//
// The log's committed frames are laid over the database's pages as SQLite would (frames
// after a bad checksum or a salt of another generation do not count). The table is found
// through the schema on page 1 and walked from its root; rows found there are the store's.
// When a page of that walk cannot be read, or the schema cannot, every other page that is
// neither on the free list nor reached by the walk is read too, so the pages below a
// damaged one are not lost with it. Keys already found are never replaced by such rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct SalvagedValue {
    enum class Kind { Integer, Real, Text, Blob };
    std::string key;
    Kind kind = Kind::Integer;
    int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  ///< text or blob
};

struct SalvageResult {
    std::vector<SalvagedValue> values;  ///< one per key, in the order found
    int lostValues = 0;                 ///< rows found on readable pages that could not be decoded
    int unreadablePages = 0;            ///< pages of the table that could not be read at all
    /// The database header's own values, from the newest page 1 (the log's over the file's),
    /// when that page still starts like a database.
    bool headerRead = false;
    uint32_t userVersion = 0;
    uint32_t applicationId = 0;
};

/// The rows of the WITHOUT ROWID table `table` (key TEXT PRIMARY KEY, value) that can
/// still be read from a database file's bytes and its log's bytes (either may be empty).
SalvageResult salvageStore(const std::string& database, const std::string& log, const std::string& table = "kv");

}  // namespace engine
