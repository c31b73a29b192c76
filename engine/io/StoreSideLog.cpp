/*
 * Turns sets into checksummed binary records and back, and keeps the file holding them bounded and
 * readable to its end. Writing runs from append() through encode() to a single write(). Reading
 * runs from load() through decode(), decodeAt() and decodePayload(), and ends with the unusable
 * tail cut off or a foreign file renamed. The descriptor used for appending and the known file
 * size are shared by load(), append(), clear() and remove(). Call load() before the first
 * append(), because a record placed behind a damaged one cannot be reached by a reader.
 */
#include "engine/io/StoreSideLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine {

namespace {

// Arrays of exactly four chars without a terminating zero, so sizeof gives the length to write and
// compare.
constexpr char kMagic[4] = {'U', 'D', 'S', 'L'};
constexpr char kFileMagic[4] = {'U', 'D', 'S', 'H'};
constexpr size_t kRecordHeaderBytes = 4 + 4 + 8;
// A record longer than the writer appends is damage, not a record.
constexpr size_t kMaxPayload = StoreSideLog::kMaxRecordBytes - kRecordHeaderBytes;
// Every file the side log opens: a regular file only, never through a symbolic link, and
// never waited for (a FIFO would block an open for reading until a writer comes).
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The cast to unsigned char matters: where char is signed, a byte of 0x80 or more would be
// sign-extended and give another checksum. Any change to this function makes records already on
// disk fail their check.
uint64_t fnv1a(const char* data, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Lowest byte first, whatever the machine's own byte order: put(out, 258, 4) appends 02 01 00 00.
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
    // Never set back to true, so a caller may make several reads and check once at the end.
    bool ok = true;

    uint64_t number(int bytes) {
        // Compares the remaining length instead of forming p + bytes, which could point past the
        // buffer.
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
        if (!ok || static_cast<uint64_t>(end - p) < n) {
            ok = false;
            return {};
        }
        std::string s(p, static_cast<size_t>(n));
        p += n;
        return s;
    }
};

// Succeeds only if the payload is used up exactly. On false, `record` may be partly filled and
// must be dropped, as decodeAt() does.
bool decodePayload(const char* data, size_t n, SideRecord& record) {
    Reader r{data, data + n};
    record.generation = static_cast<uint32_t>(r.number(4));
    const uint64_t count = r.number(4);
    // Checked before reserve(), so a damaged count cannot ask for a huge allocation. The bound is
    // loose, since n also includes the 8 bytes of generation and count: a 14-byte payload passes
    // with a count of up to 2.
    if (!r.ok || count > n / 5) return false;  // every set takes at least 5 bytes (kind, key length)
    record.sets.clear();
    record.sets.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count && r.ok; ++i) {
        HeldSet set;
        const uint64_t kind = r.number(1);
        set.key = r.bytes();
        // The case numbers are the values of HeldValue::Kind that encode() writes. A kind that
        // could not be read arrives as 0 and passes for a delete; the check of r.ok at the end
        // then rejects the whole record.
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
    // Bytes left over after the last set also make the payload invalid.
    return r.ok && r.p == r.end;
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

StoreSideLog::~StoreSideLog() {
    if (m_fd >= 0) ::close(m_fd);
}

// The payload is built first because its length and checksum stand before it in the record. One
// integer set with a 5-byte key gives a payload of 8 + 18 bytes and a record of 42.
std::string StoreSideLog::encode(uint32_t generation, const std::vector<HeldSet>& sets) {
    std::string payload;
    put(payload, generation, 4);
    put(payload, sets.size(), 4);
    for (const HeldSet& s : sets) {
        payload.push_back(static_cast<char>(s.value.kind));
        putBytes(payload, s.key);
        switch (s.value.kind) {
            case HeldValue::Kind::Deleted: break;
            // The cast keeps the bit pattern, so -1 is stored as eight FF bytes and
            // decodePayload() casts it back.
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

std::string StoreSideLog::header(uint32_t storeId) {
    std::string out(kFileMagic, sizeof kFileMagic);
    put(out, storeId, 4);
    return out;
}

namespace {

// Must follow encode() case by case: append() checks the record's bound with this number before
// encoding anything.
size_t encodedSetSize(const HeldSet& s) {
    size_t n = 1 + 4 + s.key.size();
    switch (s.value.kind) {
        case HeldValue::Kind::Deleted: break;
        case HeldValue::Kind::Integer:
        case HeldValue::Kind::Real: n += 8; break;
        case HeldValue::Kind::Text:
        case HeldValue::Kind::Blob: n += 4 + s.value.bytes.size(); break;
    }
    return n;
}

}  // namespace

size_t StoreSideLog::encodedSize(const HeldSet& set) { return kRecordHeaderBytes + 4 + 4 + encodedSetSize(set); }

size_t StoreSideLog::encodedSize(const std::vector<HeldSet>& sets) {
    size_t n = kRecordHeaderBytes + 4 + 4;
    for (const HeldSet& s : sets) n += encodedSetSize(s);
    return n;
}

namespace {

// `at` moves only past a record that passed every check, so it ends as the length of the good
// prefix. No search is made for a later record after a bad one.
std::vector<SideRecord> decodeAt(const char* bytes, size_t size, size_t* wholeBytes) {
    std::vector<SideRecord> records;
    size_t at = 0;
    while (size - at >= kRecordHeaderBytes && std::memcmp(bytes + at, kMagic, sizeof kMagic) == 0) {
        Reader header{bytes + at + 4, bytes + at + kRecordHeaderBytes};
        const uint64_t length = header.number(4);
        const uint64_t checksum = header.number(8);
        // The loop condition guarantees a full record header here, so the subtraction cannot wrap
        // around. This check must come before the checksum, which reads `length` bytes.
        if (length > kMaxPayload || size - at - kRecordHeaderBytes < length) break;
        const char* payload = bytes + at + kRecordHeaderBytes;
        if (fnv1a(payload, static_cast<size_t>(length)) != checksum) break;
        SideRecord record;
        if (!decodePayload(payload, static_cast<size_t>(length), record)) break;
        records.push_back(std::move(record));
        at += kRecordHeaderBytes + static_cast<size_t>(length);
    }
    if (wholeBytes) *wholeBytes = at;
    return records;
}

}  // namespace

std::vector<SideRecord> StoreSideLog::decodeRecords(const std::string& bytes, size_t* wholeBytes) {
    return decodeAt(bytes.data(), bytes.size(), wholeBytes);
}

StoreSideLog::Decoded StoreSideLog::decode(const std::string& bytes, uint32_t storeId, bool headerless) {
    Decoded out;
    const size_t n = std::min(bytes.size(), kMaxFileBytes);
    // No header is skipped here, so wholeBytes counts from the file's first byte.
    if (headerless && n >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0) {
        out.owner = Owner::Ours;
        out.records = decodeAt(bytes.data(), n, &out.wholeBytes);
        return out;
    }
    // Compares only the bytes present: an empty file or one holding just "UD" counts as a header
    // cut short, with owner None and wholeBytes 0, and load() then empties it.
    const size_t magic = std::min(n, sizeof kFileMagic);
    if (std::memcmp(bytes.data(), kFileMagic, magic) != 0) {
        out.owner = Owner::NotOurs;
        return out;
    }
    if (n < kHeaderBytes) return out;  // a header cut short: nothing was written after it
    Reader id{bytes.data() + sizeof kFileMagic, bytes.data() + kHeaderBytes};
    out.foundId = static_cast<uint32_t>(id.number(4));
    // A store id of 0 matches nothing, not even a header that holds 0.
    if (out.foundId != storeId || storeId == 0) {
        out.owner = Owner::NotOurs;
        return out;
    }
    out.owner = Owner::Ours;
    size_t whole = 0;
    out.records = decodeAt(bytes.data() + kHeaderBytes, n - kHeaderBytes, &whole);
    // decodeAt() counted from behind the header; load() needs an offset from the start of the
    // file.
    out.wholeBytes = kHeaderBytes + whole;
    return out;
}

std::string StoreSideLog::setAside() {
    const std::string base = m_path + ".foreign-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    struct stat st;
    // lstat() also sees a symbolic link whose target is gone, so that name counts as taken. A
    // second file in the same second gets "-2", the next "-3".
    for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
    // rename() moves a link or a FIFO itself, never what it points to.
    return std::rename(m_path.c_str(), name.c_str()) == 0 ? name : std::string();
}

StoreSideLog::Loaded StoreSideLog::load(bool headerless) {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_size = 0;
    Loaded out;
    // Opened for writing too, because a damaged tail is cut off through this descriptor.
    const int fd = ::open(m_path.c_str(), O_RDWR | kOpenFlags);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved at once, since close() and lstat() may overwrite errno.
        const int openError = errno;
        if (fd >= 0) ::close(fd);
        if (::lstat(m_path.c_str(), &st) != 0) return out;  // no file
        out.owner = Owner::NotOurs;
        out.why = S_ISLNK(st.st_mode)  ? "a symbolic link"
                  : !S_ISREG(st.st_mode) ? "not a regular file"
                                         : std::string("cannot be opened: ") + std::strerror(openError);
        out.movedTo = setAside();
        return out;
    }
    // At most what the store could have written, and a byte more to see that there is more.
    std::string bytes;
    // The limit is 8 + 1048576 + 1048576 = 2097160 bytes, so a 5 MB file has 2097161 read.
    const size_t want = static_cast<size_t>(std::min<int64_t>(st.st_size, int64_t{kMaxFileBytes} + 1));
    bytes.resize(want);
    size_t got = 0;
    // pread() may return less than asked or be interrupted by a signal, so it is repeated until
    // `want` bytes are in or nothing more comes.
    while (got < want) {
        const ssize_t n = ::pread(fd, &bytes[got], want - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    Decoded decoded = decode(bytes, m_storeId, headerless);
    if (decoded.owner == Owner::NotOurs) {
        ::close(fd);
        out.owner = Owner::NotOurs;
        out.why = decoded.foundId ? "the side log of another database (id " + std::to_string(decoded.foundId) + ")"
                                  : std::string("not a side log");
        out.movedTo = setAside();
        return out;
    }
    out.owner = decoded.owner;
    out.records = std::move(decoded.records);
    int64_t whole = static_cast<int64_t>(decoded.wholeBytes);
    // With 50 good bytes in a file of 60, the file is cut to 50 and cutBytes is 10. If the cut
    // fails, m_size takes the real length, so the size bounds still count those bytes.
    if (whole < st.st_size) {
        if (::ftruncate(fd, static_cast<off_t>(whole)) == 0)
            out.cutBytes = st.st_size - whole;
        else
            whole = st.st_size;
    }
    ::close(fd);
    // Set although no descriptor stays open: full() depends on it, and clear() learns from it that
    // there is something to empty.
    m_size = whole;
    return out;
}

// Opens on first use and keeps the descriptor. The size is taken from the file itself, because
// append() decides by it whether a header is due. O_APPEND puts each write at the current end,
// also after a truncation.
bool StoreSideLog::openForAppend(std::string& why) {
    if (m_fd >= 0) return true;
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | kOpenFlags, 0644);
    if (m_fd < 0) {
        why = errnoText("side log");
        return false;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        why = "side log: not a regular file";
        return false;
    }
    m_size = static_cast<int64_t>(st.st_size);
    return true;
}

bool StoreSideLog::append(uint32_t generation, const std::vector<HeldSet>& sets, std::string& why) {
    const size_t length = encodedSize(sets);
    if (length > kMaxRecordBytes) {
        why = "side log: a record of " + std::to_string(length) + " bytes is too long";
        return false;
    }
    if (!openForAppend(why)) return false;
    // The header goes out in the same write as the first record, so its 8 bytes count towards the
    // file's bound below.
    const std::string record = (m_size == 0 ? header(m_storeId) : std::string()) + encode(generation, sets);
    if (m_size + static_cast<int64_t>(record.size()) > static_cast<int64_t>(kMaxFileBytes)) {
        why = "side log: full";
        return false;
    }
    const ssize_t n = ::write(m_fd, record.data(), record.size());
    if (n == static_cast<ssize_t>(record.size())) {
        m_size += n;
        return true;
    }
    why = n < 0 ? errnoText("side log") : "side log: the disk is full";
    // A part of a record would hide every record after it.
    if (n > 0 && ::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) m_size += n;
    return false;
}

bool StoreSideLog::clear(std::string& why) {
    // With nothing open and no bytes known, returning here avoids creating an empty file.
    if (m_fd < 0 && m_size == 0) return true;
    if (!openForAppend(why)) return false;
    if (::ftruncate(m_fd, 0) != 0) {
        why = errnoText("side log");
        return false;
    }
    // The descriptor stays open, and a size of 0 makes the next append() write a header, even to a
    // file that had none before.
    m_size = 0;
    return true;
}

void StoreSideLog::remove() {
    if (m_fd >= 0) ::close(m_fd);
    // Keeps the destructor from closing the descriptor again and lets a later append() create a
    // new file.
    m_fd = -1;
    m_size = 0;
    ::unlink(m_path.c_str());
}

}  // namespace engine
