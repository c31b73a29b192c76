// The key-value store's side log (used by UserDefault only): where a set goes while the
// store's checkpoint thread holds the writer's turn, so that the set need not wait for the
// thread's disk syncs. One file beside the database ("<database>-side") of whole records,
// each one set or one transaction scope, appended with a single write() each: a record
// handed to the operating system survives the process being killed, like a commit in the
// database's own log.
//
// The file starts with a header: the bytes "UDSH" and the id of the database it was
// written beside (4 bytes; the database keeps the same id in its header's application id).
// A record: the bytes "UDSL", the payload's length (4 bytes) and its FNV-1a checksum
// (8 bytes), then the payload: the generation (4 bytes), the number of sets (4 bytes) and
// each set (kind: 1 byte; key: length and bytes; value: 8 bytes for an integer or a real,
// length and bytes for text or a blob, nothing for a delete). Numbers are little-endian.
// A reader takes the whole records after the header and stops at the first one that is cut
// short or does not match its checksum. A file without the header, or with another
// database's id, is not read: it is renamed aside.
//
// The file is bounded: the store appends no record longer than kMaxRecordBytes, and none
// once the file has reached kFullAtBytes (sets then wait for the turn), so no file the
// store wrote is longer than kMaxFileBytes. A reader reads no more than that; whatever lies
// beyond is damage. The file is only ever opened as a regular file, without following a
// symbolic link and without blocking (a FIFO in its place is not waited for).
//
// The generation ties the records to the database's state: the sets of one stretch aside
// share one, and the transaction that moves them into the database also stores it as the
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
    static constexpr size_t kHeaderBytes = 8;
    /// The longest record appended (its header included).
    static constexpr size_t kMaxRecordBytes = size_t{1} << 20;
    /// Past this size the store appends nothing more (full()).
    static constexpr size_t kFullAtBytes = size_t{1} << 20;
    /// The longest file the store writes, and the most a reader reads.
    static constexpr size_t kMaxFileBytes = kHeaderBytes + kFullAtBytes + kMaxRecordBytes;

    /// `storeId`: the id of the database the file belongs to (never 0).
    StoreSideLog(std::string path, uint32_t storeId) : m_path(std::move(path)), m_storeId(storeId) {}
    ~StoreSideLog();
    StoreSideLog(const StoreSideLog&) = delete;
    StoreSideLog& operator=(const StoreSideLog&) = delete;

    const std::string& path() const { return m_path; }

    /// Whose the bytes of a side log are.
    enum class Owner {
        None,     ///< no file, or nothing in it (a header cut short)
        Ours,     ///< the header names this database
        NotOurs,  ///< another database's id, no header, or not a regular file
    };
    struct Loaded {
        Owner owner = Owner::None;
        std::vector<SideRecord> records;
        int64_t cutBytes = 0;  ///< damage cut off after the last whole record
        std::string why;       ///< for NotOurs: what was found
        std::string movedTo;   ///< for NotOurs: where the file was set aside ("" when it could not be)
    };
    /// Reads the file: the whole records when it is ours. Bytes after the last whole record (a record cut short,
    /// damage, anything past kMaxFileBytes) are cut off the file, so that records appended
    /// later can be read after the earlier ones. A file that is not ours is renamed aside
    /// ("<path>.foreign-<seconds>[-n]") and not read further; the next append starts a new
    /// one. `headerless`: records without a header, as written before side logs had one,
    /// are ours too (for a database that has no id yet); records appended to such a file
    /// follow them without a header, until it is cleared.
    Loaded load(bool headerless = false);
    /// Appends one record with one write() (after the header, in the same write, when the
    /// file is new or empty); false, with the reason in `why`, when it did not go whole into
    /// the file (what did is cut off again), or would make the record or the file longer than
    /// their bounds.
    bool append(uint32_t generation, const std::vector<HeldSet>& sets, std::string& why);
    /// Empties the file (its sets are in the database).
    bool clear(std::string& why);
    /// Closes and deletes the file.
    void remove();
    /// Bytes in the file.
    int64_t size() const { return m_size; }
    /// Whether the store should stop appending (sets wait for the turn instead).
    bool full() const { return m_size >= static_cast<int64_t>(kFullAtBytes); }

    static std::string header(uint32_t storeId);
    static std::string encode(uint32_t generation, const std::vector<HeldSet>& sets);
    /// The length of encode()'s record (of `sets`, or of the one `set`), without making it.
    static size_t encodedSize(const std::vector<HeldSet>& sets);
    static size_t encodedSize(const HeldSet& set);

    struct Decoded {
        Owner owner = Owner::None;
        std::vector<SideRecord> records;
        size_t wholeBytes = 0;  ///< the header and the whole records
        uint32_t foundId = 0;   ///< the id in the header (NotOurs)
    };
    /// The whole records of a side log's bytes, for the database `storeId` (`headerless`:
    /// see load()). At most kMaxFileBytes of `bytes` are looked at.
    static Decoded decode(const std::string& bytes, uint32_t storeId, bool headerless = false);
    /// The whole records at the start of `bytes` (no header); `wholeBytes` gets the length
    /// they take.
    static std::vector<SideRecord> decodeRecords(const std::string& bytes, size_t* wholeBytes = nullptr);

private:
    bool openForAppend(std::string& why);
    std::string setAside();

    std::string m_path;
    uint32_t m_storeId;
    int m_fd = -1;
    int64_t m_size = 0;
};

}  // namespace engine
