/*
 * Recovers the key and value rows of one table by reading the b-tree pages of a database image and
 * its log directly, without opening them through SQLite. The constructor settles the page size
 * first and then lays the committed log pages over the file, so that page() hands out the newest
 * committed content. run() looks up the table's root in the schema and walks its index b-tree.
 * When the root is unknown or part of the walk fails, it also sweeps the pages that are neither
 * reached nor on the free list. Rows from the walk are taken before those of the sweep, and the
 * first value seen for a key is kept.
 */
#include "engine/io/StoreSalvage.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {

// Page types of the b-tree page header.
constexpr uint8_t kIndexInterior = 0x02;
constexpr uint8_t kTableInterior = 0x05;
constexpr uint8_t kIndexLeaf = 0x0A;
constexpr uint8_t kTableLeaf = 0x0D;

constexpr int kMaxDepth = 24;  // far deeper than any real tree; stops cycles through bad links

uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// SQLite's variable-length integer: 1 to 9 bytes, big-endian, 7 bits a byte except the ninth.
bool readVarint(const uint8_t* p, const uint8_t* end, uint64_t& value, const uint8_t*& next) {
    // Each byte below the ninth gives its low 7 bits, and a clear top bit ends the number: 0x81
    // 0x48 is (1 << 7) | 0x48 = 200.
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return false;
        // Eight bytes have given 56 bits by now, so the ninth gives all 8 of its own to fill 64
        // and has no continuation bit.
        if (i == 8) {
            value = (value << 8) | p[i];
            next = p + 9;
            return true;
        }
        value = (value << 7) | (p[i] & 0x7F);
        if (!(p[i] & 0x80)) {
            next = p + i + 1;
            return true;
        }
    }
    return false;
}

// One decoded column. Only the member matching the kind is filled; bytes serves both text and
// blobs and stays empty otherwise, so it can be compared without checking the kind first.
struct Field {
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    int64_t integer = 0;
    double real = 0.0;
    std::string bytes;
};

// Decodes a record (header of serial types, then the values); false when it is not one.
bool decodeRecord(const std::string& record, std::vector<Field>& fields) {
    fields.clear();
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(record.data());
    const uint8_t* end = begin + record.size();
    uint64_t headerSize = 0;
    const uint8_t* p = begin;
    // The header size counts its own varint, so a value smaller than the bytes just read is
    // refused. It is checked against the record size before it is added to a pointer.
    if (!readVarint(p, end, headerSize, p) || headerSize > record.size() || begin + headerSize < p) return false;
    const uint8_t* headerEnd = begin + headerSize;
    const uint8_t* body = headerEnd;
    while (p < headerEnd) {
        uint64_t type = 0;
        if (!readVarint(p, headerEnd, type, p)) return false;
        Field f;
        uint64_t size = 0;
        switch (type) {
            case 0: break;
            case 1: size = 1; break;
            case 2: size = 2; break;
            case 3: size = 3; break;
            case 4: size = 4; break;
            // The widths are not regular: type 5 is a 6-byte integer, and types 6 and 7 both take
            // 8 bytes, as an integer and a real.
            case 5: size = 6; break;
            case 6: size = 8; break;
            case 7: size = 8; break;
            // These two types are the constants 0 and 1 and take no bytes in the body.
            case 8:
            case 9:
                f.kind = Field::Kind::Integer;
                f.integer = type == 9 ? 1 : 0;
                break;
            case 10:
            case 11: return false;  // reserved
            // From 12 on, the type carries the length, even for blobs and odd for text: 18 is a
            // 3-byte blob and 19 a 3-byte text.
            default: size = (type - 12) / 2; break;
        }
        // Compared with what is left of the record, so body never passes end, however large a
        // damaged type makes the size.
        if (size > static_cast<uint64_t>(end - body)) return false;
        if (type >= 1 && type <= 6) {
            uint64_t v = 0;
            for (uint64_t i = 0; i < size; ++i) v = (v << 8) | body[i];
            // Moves the value's sign bit to the top and shifts back to extend it: the single byte
            // 0xFE with a shift of 56 becomes -2. An 8-byte value needs no extending.
            const unsigned shift = static_cast<unsigned>(64 - 8 * size);
            f.kind = Field::Kind::Integer;
            f.integer = shift ? static_cast<int64_t>(v << shift) >> shift : static_cast<int64_t>(v);
        } else if (type == 7) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v = (v << 8) | body[i];
            f.kind = Field::Kind::Real;
            std::memcpy(&f.real, &v, sizeof v);
        } else if (type >= 12) {
            f.kind = type % 2 ? Field::Kind::Text : Field::Kind::Blob;
            f.bytes.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(size));
        }
        body += size;
        fields.push_back(std::move(f));
    }
    return true;
}

// Holds the state of one salvage. It refers to the caller's database string, which must outlive
// it, and run() moves the result out, so an instance serves for a single run.
class Reader {
public:
    Reader(const std::string& database, const std::string& log) : m_db(database) {
        readHeader();
        overlayLog(log);
    }

    SalvageResult run(const std::string& table) {
        // Goes through page(), so the versions come from the log's copy of page 1 when there is
        // one. The 16 bytes compared include the terminating zero of the text.
        if (const uint8_t* first = page(1); first && std::memcmp(first, "SQLite format 3", 16) == 0) {
            m_result.headerRead = true;
            m_result.userVersion = be32(first + 60);
            m_result.applicationId = be32(first + 68);
        }
        uint32_t root = findRoot(table);
        bool damaged = root == 0;
        if (root) damaged = !walkIndex(root, 0, true);
        // Every page is tried in number order, less those already read and the free ones, whose
        // old rows could bring deleted keys back.
        if (damaged) {
            collectFreePages();
            for (uint32_t n = 1; n <= m_pageCount; ++n)
                if (!m_reached.count(n) && !m_free.count(n)) readOrphan(n);
        }
        return std::move(m_result);
    }

private:
    // Page size and reserved bytes from the database header when it is readable.
    void readHeader() {
        if (m_db.size() >= 100 && std::memcmp(m_db.data(), "SQLite format 3", 16) == 0) {
            const uint8_t* h = bytes(m_db);
            uint32_t size = be16(h + 16);
            // 65536 does not fit in the 16-bit field and is stored as 1.
            if (size == 1) size = 65536;
            if (validPageSize(size)) {
                m_pageSize = size;
                // Bytes at the end of each page that hold no b-tree content; usable() takes them
                // off, and the payload split depends on that figure.
                m_reserved = h[20];
                m_headerOk = true;
            }
        }
        if (!m_headerOk) m_pageSize = guessPageSize();
        // A partial page at the end of the file is not counted.
        m_pageCount = static_cast<uint32_t>(m_db.size() / m_pageSize);
    }

    // Without a header: the smallest page size at which (nearly) as many pages begin like a
    // b-tree page as at any other. A larger size than the real one sees only some of the
    // real pages (those at its multiples, which all look right); a smaller one sees halves
    // of pages, most of which do not.
    uint32_t guessPageSize() const {
        double best = 0;
        std::vector<std::pair<uint32_t, double>> shares;
        for (uint32_t size = 512; size <= 65536; size *= 2) {
            const size_t pages = m_db.size() / size;
            // Page 1 is left out of the sample, so a size giving fewer than two pages has nothing
            // to judge, and larger sizes have no more.
            if (pages < 2) break;
            size_t looksRight = 0;
            for (size_t n = 1; n < pages; ++n) {  // page 1 starts with the header
                const uint8_t* p = bytes(m_db) + n * size;
                const uint8_t type = p[0];
                const bool leaf = type == kIndexLeaf || type == kTableLeaf;
                const bool known = leaf || type == kIndexInterior || type == kTableInterior;
                // The header (8 bytes on a leaf, 12 on an interior page) and the 2-byte cell
                // pointers must fit in the page, as must the start of the cell content read at
                // offset 5.
                const uint32_t cellsEnd = (leaf ? 8u : 12u) + 2u * be16(p + 3);
                if (known && cellsEnd <= size && be16(p + 5) <= size) ++looksRight;
            }
            const double share = static_cast<double>(looksRight) / static_cast<double>(pages - 1);
            shares.emplace_back(size, share);
            best = std::max(best, share);
        }
        // Sizes are in rising order. With shares of 0.3 at 2048, 0.92 at 4096 and 1.0 at 8192, the
        // answer is 4096, the first to reach 0.9. If no page looked right at any size, the default
        // below is used.
        for (const auto& [size, share] : shares)
            if (best > 0 && share >= 0.9 * best) return size;
        return 4096;
    }

    static bool validPageSize(uint32_t s) { return s >= 512 && s <= 65536 && (s & (s - 1)) == 0; }
    static const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
    uint32_t usable() const { return m_pageSize - m_reserved; }

    // The log: a 32-byte header, then frames of a 24-byte header and one page. Frames count
    // up to the last commit frame before the first one whose salt or checksum is wrong.
    void overlayLog(const std::string& log) {
        if (log.size() < 32) return;
        const uint8_t* h = bytes(log);
        const uint32_t magic = be32(h);
        // The two accepted values differ in the lowest bit, which tells the byte order the
        // checksums were computed in. The header fields themselves are big-endian either way.
        if ((magic & ~1u) != 0x377f0682u) return;
        const bool bigEndianSums = magic & 1u;
        const uint32_t size = be32(h + 8);
        if (!validPageSize(size)) return;
        // With no readable database header, the size stated in the log replaces the guess. A log
        // that disagrees with a readable header is ignored whole.
        if (!m_headerOk) {
            m_pageSize = size;
            m_pageCount = static_cast<uint32_t>(m_db.size() / m_pageSize);
        } else if (size != m_pageSize) {
            return;
        }
        uint32_t s0 = 0, s1 = 0;
        // The sums of the header seed those of the first frame and run on from frame to frame, so
        // a frame verifies only if everything before it does.
        checksum(h, 24, bigEndianSums, s0, s1);
        if (s0 != be32(h + 24) || s1 != be32(h + 28)) return;
        const uint32_t salt1 = be32(h + 16), salt2 = be32(h + 20);
        std::unordered_map<uint32_t, size_t> pending;
        const size_t frameSize = 24 + static_cast<size_t>(size);
        for (size_t at = 32; at + frameSize <= log.size(); at += frameSize) {
            const uint8_t* f = h + at;
            // Different salts mark frames left from before the log was last started again.
            if (be32(f + 8) != salt1 || be32(f + 12) != salt2) break;
            // Only the first 8 bytes of the frame header and the page are summed; the salts and
            // the stored sums are not.
            checksum(f, 8, bigEndianSums, s0, s1);
            checksum(f + 24, size, bigEndianSums, s0, s1);
            if (s0 != be32(f + 16) || s1 != be32(f + 20)) break;
            const uint32_t page = be32(f);
            if (page == 0) break;
            // A page written twice in one transaction keeps its later frame. The offset points
            // past the frame header, at the page itself.
            pending[page] = at + 24;
            // A nonzero second word marks a commit and gives the database size in pages. Frames
            // still pending when the loop ends belong to no finished transaction and are dropped.
            if (const uint32_t commitSize = be32(f + 4)) {
                for (const auto& [n, offset] : pending) m_logPages[n] = offset;
                pending.clear();
                m_pageCount = commitSize;
            }
        }
        // The stored offsets count from the start of the log, so they hold for this copy too.
        if (!m_logPages.empty()) m_log = log;
    }

    static void checksum(const uint8_t* p, size_t n, bool bigEndian, uint32_t& s0, uint32_t& s1) {
        // Each sum feeds the other and wraps at 32 bits: from 0 and 0, the words 1 and 2 give 1
        // and 3. The lengths passed are multiples of 8, so nothing is left over.
        for (size_t i = 0; i + 8 <= n; i += 8) {
            uint32_t a, b;
            if (bigEndian) {
                a = be32(p + i);
                b = be32(p + i + 4);
            } else {
                a = uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
                b = uint32_t(p[i + 4]) | uint32_t(p[i + 5]) << 8 | uint32_t(p[i + 6]) << 16 | uint32_t(p[i + 7]) << 24;
            }
            s0 += a + s1;
            s1 += b + s0;
        }
    }

    const uint8_t* page(uint32_t n) const {
        // A non-null result is good for a whole page of m_pageSize bytes, which the readers rely
        // on for their fixed offsets.
        if (n == 0 || n > m_pageCount) return nullptr;
        auto it = m_logPages.find(n);
        if (it != m_logPages.end()) return bytes(m_log) + it->second;
        const size_t at = static_cast<size_t>(n - 1) * m_pageSize;
        // The page count may come from a commit in the log and exceed what the file holds.
        if (at + m_pageSize > m_db.size()) return nullptr;
        return bytes(m_db) + at;
    }

    // A cell's payload of `size` bytes starting at `p` on page `pg`, followed through its
    // overflow pages; false when any part is out of bounds or missing.
    bool payload(const uint8_t* pg, const uint8_t* p, uint64_t size, bool tableLeaf, std::string& out,
                 std::vector<uint32_t>& overflowPages) {
        const uint64_t u = usable();
        // The most a cell keeps on its own page. With 4096 usable bytes that is 4061 on a table
        // leaf and 1002 on an index page, and minLocal is 489.
        const uint64_t maxLocal = tableLeaf ? u - 35 : ((u - 12) * 64 / 255) - 23;
        const uint64_t minLocal = ((u - 12) * 32 / 255) - 23;
        uint64_t local = size;
        if (size > maxLocal) {
            // Chosen so that the last overflow page is filled if possible. On an index page with
            // 4096 usable bytes, a size of 5000 gives 489 + 4511 % 4092 = 908, leaving 4092 for
            // exactly one overflow page. A size of 2000 gives 2000, above 1002, so 489 bytes stay.
            const uint64_t k = minLocal + ((size - minLocal) % (u - 4));
            local = k <= maxLocal ? k : minLocal;
        }
        if (size > (1u << 30)) return false;
        const uint8_t* pageEnd = pg + u;
        // When the payload spills over, the 4-byte number of its first overflow page follows the
        // local part and must fit as well.
        if (p + local > pageEnd || (local < size && p + local + 4 > pageEnd)) return false;
        out.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(local));
        if (local == size) return true;
        uint32_t next = be32(p + local);
        while (out.size() < size) {
            const uint8_t* o = page(next);
            // A chain longer than the database has pages must contain a loop.
            if (!o || overflowPages.size() > m_pageCount) return false;
            overflowPages.push_back(next);
            const size_t take = static_cast<size_t>(std::min<uint64_t>(size - out.size(), u - 4));
            out.append(reinterpret_cast<const char*>(o + 4), take);
            // An overflow page starts with the number of the next one, and the payload takes the
            // rest of its usable bytes.
            next = be32(o);
        }
        return true;
    }

    // A cell that cannot be read is still kept, with ok false, so that takeRows() can count it.
    // Its child may be set even then, which lets the walk go on below a damaged row.
    struct Cell {
        uint32_t child = 0;  // interior pages
        std::string record;
        std::vector<uint32_t> overflow;
        bool ok = false;
    };

    // The cells of a b-tree page of one of `types`; false when the page header is not sane.
    bool readPage(uint32_t n, std::initializer_list<uint8_t> types, uint8_t& type, uint32_t& rightChild,
                  std::vector<Cell>& cells) {
        cells.clear();
        const uint8_t* pg = page(n);
        if (!pg || usable() < 480) return false;
        // On page 1 the b-tree header comes after the 100-byte database header, while cell offsets
        // still count from the start of the page.
        const uint32_t at = n == 1 ? 100 : 0;
        type = pg[at];
        bool known = false;
        for (uint8_t t : types) known |= t == type;
        if (!known) return false;
        const bool interior = type == kIndexInterior || type == kTableInterior;
        const uint32_t headerSize = interior ? 12 : 8;
        const uint32_t count = be16(pg + at + 3);
        const uint32_t pointers = at + headerSize;
        if (pointers + 2 * count > usable()) return false;
        // An interior page has one child more than it has cells, and the last is in the page
        // header.
        rightChild = interior ? be32(pg + at + 8) : 0;
        for (uint32_t i = 0; i < count; ++i) {
            Cell c;
            const uint32_t offset = be16(pg + pointers + 2 * i);
            // A cell has to start after the pointer array and within the usable bytes; otherwise
            // it stays not ok.
            if (offset >= pointers + 2 * count && offset < usable()) {
                const uint8_t* p = pg + offset;
                const uint8_t* end = pg + usable();
                bool good = true;
                if (interior) {
                    if (p + 4 > end) good = false;
                    else {
                        c.child = be32(p);
                        p += 4;
                    }
                }
                uint64_t size = 0;
                // Interior cells of a table b-tree hold a child and a rowid but no payload, and
                // cells of an index b-tree have no rowid.
                if (good && type != kTableInterior) good = readVarint(p, end, size, p);
                if (good && (type == kTableLeaf || type == kTableInterior)) {
                    uint64_t rowid = 0;
                    good = readVarint(p, end, rowid, p);
                }
                if (good && type != kTableInterior)
                    good = payload(pg, p, size, type == kTableLeaf, c.record, c.overflow);
                c.ok = good;
            }
            cells.push_back(std::move(c));
        }
        return true;
    }

    // The table's root page from the schema (a table b-tree rooted at page 1); 0 if unknown.
    uint32_t findRoot(const std::string& table) {
        if (!m_headerOk) return 0;
        uint32_t root = 0;
        std::vector<uint32_t> stack{1};
        std::unordered_set<uint32_t> seen;
        std::vector<Cell> cells;
        std::vector<Field> fields;
        while (!stack.empty() && !root) {
            const uint32_t n = stack.back();
            stack.pop_back();
            // Skips pages already seen, which ends cycles, and reads at most 64 schema pages in
            // total.
            if (!seen.insert(n).second || seen.size() > 64) continue;
            uint8_t type = 0;
            uint32_t right = 0;
            if (!readPage(n, {kTableInterior, kTableLeaf}, type, right, cells)) continue;
            for (const Cell& c : cells) {
                if (type == kTableInterior) {
                    stack.push_back(c.child);
                    continue;
                }
                // A schema row starts with type, name, table name and root page, so the fields
                // used are 0, 1 and 3.
                if (!c.ok || !decodeRecord(c.record, fields) || fields.size() < 4) continue;
                if (fields[0].bytes == "table" && fields[1].bytes == table && fields[3].kind == Field::Kind::Integer &&
                    fields[3].integer > 0 && fields[3].integer <= 0xFFFFFFFFll)
                    root = static_cast<uint32_t>(fields[3].integer);
            }
            if (right) stack.push_back(right);
        }
        return root;
    }

    // Takes the rows of the page's cells; true when every cell could be read.
    bool takeRows(const std::vector<Cell>& cells, bool fromTree) {
        std::vector<Field> fields;
        bool all = true;
        int found = 0, bad = 0;
        for (const Cell& c : cells) {
            // The row shape expected is exactly two columns, the first of them text. Anything else
            // counts as bad, which also filters out most pages of other indexes in a sweep.
            if (c.ok && decodeRecord(c.record, fields) && fields.size() == 2 && fields[0].kind == Field::Kind::Text) {
                ++found;
                // Keeps the sweep from trying these overflow pages as b-tree pages later on.
                for (uint32_t o : c.overflow) m_reached.insert(o);
                // A null value yields nothing and does not claim its key, because the test comes
                // before the insert. For a repeated key the first value stays, so an old copy on a
                // stray page cannot replace the one from the tree.
                if (fields[1].kind == Field::Kind::Null || !m_keys.insert(fields[0].bytes).second) continue;
                SalvagedValue v;
                v.key = fields[0].bytes;
                switch (fields[1].kind) {
                    case Field::Kind::Integer: v.kind = SalvagedValue::Kind::Integer; break;
                    case Field::Kind::Real: v.kind = SalvagedValue::Kind::Real; break;
                    case Field::Kind::Text: v.kind = SalvagedValue::Kind::Text; break;
                    default: v.kind = SalvagedValue::Kind::Blob; break;
                }
                v.integer = fields[1].integer;
                v.real = fields[1].real;
                v.bytes = std::move(fields[1].bytes);
                m_result.values.push_back(std::move(v));
            } else {
                ++bad;
                all = false;
            }
        }
        // A page found outside the tree counts only when it looks like one of the table's.
        if (fromTree || found > 0) m_result.lostValues += bad;
        return all;
    }

    // Walks the table's index b-tree; false when any page or cell of it could not be read.
    bool walkIndex(uint32_t n, int depth, bool fromTree) {
        // Meeting a page a second time means the links are damaged, so it fails the walk just as
        // excessive depth does.
        if (depth > kMaxDepth || !m_reached.insert(n).second) return false;
        std::vector<Cell> cells;
        uint8_t type = 0;
        uint32_t right = 0;
        if (!readPage(n, {kIndexInterior, kIndexLeaf}, type, right, cells)) {
            ++m_result.unreadablePages;
            return false;
        }
        // Interior pages of an index b-tree carry rows of their own, so they are taken here as
        // well as from the leaves.
        bool ok = takeRows(cells, fromTree);
        if (type == kIndexInterior) {
            // The recursive call stands to the left of the &&, so the remaining children are still
            // walked after one has failed.
            for (const Cell& c : cells)
                if (c.child) ok = walkIndex(c.child, depth + 1, fromTree) && ok;
            ok = walkIndex(right, depth + 1, fromTree) && ok;
        }
        return ok;
    }

    // A page no walk reached: its rows count when it reads as a page of an index b-tree.
    void readOrphan(uint32_t n) {
        std::vector<Cell> cells;
        uint8_t type = 0;
        uint32_t right = 0;
        // Not counted as unreadable, since a page outside the tree may well be a table or overflow
        // page. Child links are not followed either, because the sweep in run() visits the pages
        // by number.
        if (!readPage(n, {kIndexInterior, kIndexLeaf}, type, right, cells)) return;
        m_reached.insert(n);
        takeRows(cells, false);
    }

    // The free list, from the header: trunk pages listing free leaf pages.
    void collectFreePages() {
        if (!m_headerOk) return;
        const uint8_t* first = page(1);
        if (!first) return;
        uint32_t trunk = be32(first + 32);
        // Stops at link 0, at a page already listed, or once the set outgrows the database, so a
        // looping list ends.
        while (trunk && m_free.size() <= m_pageCount && m_free.insert(trunk).second) {
            const uint8_t* t = page(trunk);
            if (!t) break;
            const uint32_t count = be32(t + 4);
            // The count comes from the page and may be damaged, so reading also stops at the end
            // of the usable bytes.
            for (uint32_t i = 0; i < count && 8 + 4 * (i + 1) <= usable(); ++i) m_free.insert(be32(t + 8 + 4 * i));
            trunk = be32(t);
        }
    }

    const std::string& m_db;
    std::string m_log;
    uint32_t m_pageSize = 4096;
    uint32_t m_reserved = 0;
    uint32_t m_pageCount = 0;
    bool m_headerOk = false;
    std::unordered_map<uint32_t, size_t> m_logPages;  // page number -> offset in m_log
    std::unordered_set<uint32_t> m_reached;
    std::unordered_set<uint32_t> m_free;
    // Keys already given a value, shared by the walk and the sweep.
    std::unordered_set<std::string> m_keys;
    SalvageResult m_result;
};

}  // namespace

// A log that is empty or fails its header checks leaves the database to be read by itself.
SalvageResult salvageStore(const std::string& database, const std::string& log, const std::string& table) {
    return Reader(database, log).run(table);
}

}  // namespace engine
