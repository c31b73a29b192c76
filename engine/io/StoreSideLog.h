// The key-value store's side log (used by UserDefault only): where a set goes while the
// store's checkpoint thread holds the writer's turn, so that the set need not wait for the
// thread's disk syncs. One file beside the database ("<database>-side") of whole records,
// each one set or one transaction scope, appended with a single write() each: a record
// handed to the operating system survives the process being killed, like a commit in the
// database's own log.
//
// A record: the bytes "UDSL", the payload's length (4 bytes) and its FNV-1a checksum
// (8 bytes), then the payload: the generation (4 bytes), the number of sets (4 bytes) and
// each set (kind: 1 byte; key: length and bytes; value: 8 bytes for an integer or a real,
// length and bytes for text or a blob, nothing for a delete). Numbers are little-endian.
// A reader takes the whole records from the start and stops at the first one that is cut
// short or does not match its checksum.
//
// The generation ties the records to the database: the sets of one stretch aside share
// one, and the transaction that moves them into the database also stores it as the
// database's user version. Records of a generation the database already has are old.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct HeldValue {
    enum class Kind : uint8_t { Deleted = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };
    Kind kind = Kind::Deleted;
    int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  ///< text or blob
};

struct HeldSet {
    std::string key;
    HeldValue value;
};

struct SideRecord {
    uint32_t generation = 0;
    std::vector<HeldSet> sets;
};

class StoreSideLog {
public:
    explicit StoreSideLog(std::string path) : m_path(std::move(path)) {}
    ~StoreSideLog();
    StoreSideLog(const StoreSideLog&) = delete;
    StoreSideLog& operator=(const StoreSideLog&) = delete;

    const std::string& path() const { return m_path; }

    /// The whole records in the file (none when there is no file). Bytes after the last
    /// whole record (a record cut short, damage) are cut off the file, so that records
    /// appended later can be read after the earlier ones.
    std::vector<SideRecord> load();
    /// Appends one record with one write(); false, with the reason in `why`, when it did
    /// not go whole into the file (what did is cut off again).
    bool append(uint32_t generation, const std::vector<HeldSet>& sets, std::string& why);
    /// Empties the file (its sets are in the database).
    bool clear(std::string& why);
    /// Closes and deletes the file.
    void remove();
    /// Bytes in the file.
    int64_t size() const { return m_size; }

    static std::string encode(uint32_t generation, const std::vector<HeldSet>& sets);
    /// The whole records at the start of `bytes`; `wholeBytes` gets the length they take.
    static std::vector<SideRecord> decode(const std::string& bytes, size_t* wholeBytes = nullptr);

private:
    bool openForAppend(std::string& why);

    std::string m_path;
    int m_fd = -1;
    int64_t m_size = 0;
};

}  // namespace engine
