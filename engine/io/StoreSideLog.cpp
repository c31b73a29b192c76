/*
 * Turns groups of key-value sets into checksummed binary records and keeps them in one append-only
 * file. A write goes from encode() through openForAppend() to a single write(), while load() reads
 * the file back through decode() and cuts it to the length decode() accepted. m_fd is opened by
 * the first append or by a clear that has something to empty, and m_size follows the file's length
 * so that a partial append can be cut back to where it began. Call load() before appending to a
 * file left by an earlier run, since a damaged tail would hide the records added after it.
 */
#include "engine/io/StoreSideLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

constexpr char kMagic[4] = {'U', 'D', 'S', 'L'};
constexpr size_t kHeaderBytes = 4 + 4 + 8;
// A record longer than this is taken for damage rather than read (a scope of the game's
// holds a few dozen short values).
constexpr uint32_t kMaxPayload = 64u << 20;

// The result is stored in each record, so a change to either constant makes existing files fail
// their checksum.
uint64_t fnv1a(const char* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        // Without the unsigned cast, a byte above 127 could sign-extend and flip the upper bits of
        // the hash too.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Lowest byte first: put(out, 258, 4) appends 02 01 00 00.
void put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putBytes(std::string& out, const std::string& s) {
    put(out, s.size(), 4);
    out += s;
}

// Reads little-endian numbers and length-prefixed bytes; every read is checked against the end.
struct Reader {
    const char* p;
    const char* end;
    bool ok = true;

    uint64_t number(int bytes) {
        // Compares the bytes left instead of advancing p first, so p never passes end. A failure
        // leaves p in place and ok stays false.
        if (end - p < bytes) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        p += bytes;
        return v;
    }
    std::string bytes() {
        const uint64_t n = number(4);
        // The length comes from the file, so it is checked before a string of that size is
        // allocated.
        if (!ok || static_cast<uint64_t>(end - p) < n) {
            ok = false;
            return {};
        }
        std::string s(p, static_cast<size_t>(n));
        p += n;
        return s;
    }
};

bool decodePayload(const char* data, size_t n, SideRecord& record) {
    Reader r{data, data + n};
    record.generation = static_cast<uint32_t>(r.number(4));
    const uint64_t count = r.number(4);
    if (!r.ok || count > n) return false;  // every set takes at least a byte
    record.sets.clear();
    record.sets.reserve(static_cast<size_t>(count));
    // A failed read ends the loop after pushing a half-read set; the final check then rejects the
    // whole record.
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        HeldSet set;
        const uint64_t kind = r.number(1);
        set.key = r.bytes();
        switch (kind) {
            case 0: set.value.kind = HeldValue::Kind::Deleted; break;
            case 1:
                set.value.kind = HeldValue::Kind::Integer;
                set.value.integer = static_cast<int64_t>(r.number(8));
                break;
            case 2: {
                set.value.kind = HeldValue::Kind::Real;
                const uint64_t bits = r.number(8);
                std::memcpy(&set.value.real, &bits, sizeof bits);
                break;
            }
            case 3:
            case 4:
                set.value.kind = kind == 3 ? HeldValue::Kind::Text : HeldValue::Kind::Blob;
                set.value.bytes = r.bytes();
                break;
            default: return false;
        }
        record.sets.push_back(std::move(set));
    }
    // Leftover bytes also reject the record: the sets must fill the payload exactly.
    return r.ok && r.p == r.end;
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

StoreSideLog::~StoreSideLog() {
    if (m_fd >= 0) ::close(m_fd);
}

// One integer under the key "hp" gives a payload of 4 + 4 + 1 + (4 + 2) + 8 = 23 bytes, and a
// record of 39 with the header.
std::string StoreSideLog::encode(uint32_t generation, const std::vector<HeldSet>& sets) {
    std::string payload;
    put(payload, generation, 4);
    put(payload, sets.size(), 4);
    for (const HeldSet& s : sets) {
        // The enum's numeric value goes to disk and decodePayload() switches on the same numbers,
        // so renumbering Kind would misread existing files.
        payload.push_back(static_cast<char>(s.value.kind));
        putBytes(payload, s.key);
        switch (s.value.kind) {
            case HeldValue::Kind::Deleted: break;
            case HeldValue::Kind::Integer: put(payload, static_cast<uint64_t>(s.value.integer), 8); break;
            case HeldValue::Kind::Real: {
                uint64_t bits;
                std::memcpy(&bits, &s.value.real, sizeof bits);
                put(payload, bits, 8);
                break;
            }
            case HeldValue::Kind::Text:
            case HeldValue::Kind::Blob: putBytes(payload, s.value.bytes); break;
        }
    }
    std::string out(kMagic, sizeof kMagic);
    put(out, payload.size(), 4);
    put(out, fnv1a(payload.data(), payload.size()), 8);
    return out + payload;
}

std::vector<SideRecord> StoreSideLog::decode(const std::string& bytes, size_t* wholeBytes) {
    std::vector<SideRecord> records;
    size_t at = 0;
    while (bytes.size() - at >= kHeaderBytes && std::memcmp(bytes.data() + at, kMagic, sizeof kMagic) == 0) {
        Reader header{bytes.data() + at + 4, bytes.data() + at + kHeaderBytes};
        const uint64_t length = header.number(4);
        const uint64_t checksum = header.number(8);
        // The loop condition has already ensured a full header, so the subtraction cannot wrap
        // below zero.
        if (length > kMaxPayload || bytes.size() - at - kHeaderBytes < length) break;
        const char* payload = bytes.data() + at + kHeaderBytes;
        if (fnv1a(payload, static_cast<size_t>(length)) != checksum) break;
        SideRecord record;
        if (!decodePayload(payload, static_cast<size_t>(length), record)) break;
        records.push_back(std::move(record));
        at += kHeaderBytes + static_cast<size_t>(length);
    }
    if (wholeBytes) *wholeBytes = at;
    return records;
}

// Drops any append descriptor first; the next append reopens the file and takes its size afresh.
std::vector<SideRecord> StoreSideLog::load() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_size = 0;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    size_t whole = 0;
    std::vector<SideRecord> records = decode(bytes, &whole);
    // If the cut fails, the tail is still in the file, so the size counts it.
    if (whole < bytes.size() && ::truncate(m_path.c_str(), static_cast<off_t>(whole)) != 0) whole = bytes.size();
    m_size = static_cast<int64_t>(whole);
    return records;
}

bool StoreSideLog::openForAppend(std::string& why) {
    if (m_fd >= 0) return true;
    // O_APPEND puts each write at the current end, so no seek is needed after ftruncate() shortens
    // the file.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        why = errnoText("side log");
        return false;
    }
    struct stat st;
    m_size = ::fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return true;
}

bool StoreSideLog::append(uint32_t generation, const std::vector<HeldSet>& sets, std::string& why) {
    if (!openForAppend(why)) return false;
    const std::string record = encode(generation, sets);
    const ssize_t n = ::write(m_fd, record.data(), record.size());
    if (n == static_cast<ssize_t>(record.size())) {
        m_size += n;
        return true;
    }
    // A short write sets no errno, hence the fixed text.
    why = n < 0 ? errnoText("side log") : "side log: the disk is full";
    // A part of a record would hide every record after it.
    if (n > 0 && ::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) m_size += n;
    return false;
}

bool StoreSideLog::clear(std::string& why) {
    // With nothing open and no bytes counted, returns without creating an empty file.
    if (m_fd < 0 && m_size == 0) return true;
    if (!openForAppend(why)) return false;
    if (::ftruncate(m_fd, 0) != 0) {
        why = errnoText("side log");
        return false;
    }
    m_size = 0;
    return true;
}

void StoreSideLog::remove() {
    if (m_fd >= 0) ::close(m_fd);
    // Resetting the descriptor lets a later append create a new file.
    m_fd = -1;
    m_size = 0;
    ::unlink(m_path.c_str());
}

}  // namespace engine
