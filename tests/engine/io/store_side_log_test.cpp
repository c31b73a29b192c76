/*
 * Tests the side log without a store above it: first its record encoding in memory, then its
 * handling of a real file. Records built by encode are read back by decodeRecords, or written into
 * a temporary folder where load and append meet them. Checks of what is on disk mostly go through
 * a fresh StoreSideLog on the same path, so they depend on the file's bytes and not on what an
 * earlier object remembers. The id given to the constructor decides whose file it is: load keeps
 * its own, cutting a damaged tail, and moves a foreign one aside.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/TempDir.h"
#include "engine/io/StoreSideLog.h"

using namespace engine;

namespace {

// Values that a careless encoding would lose: an integer needing 64 bits, a real with no exact
// binary form, text with a NUL inside it, a blob whose length does not fit one byte, and an empty
// key. The text's length of 6 is given explicitly (a, NUL, b and three bytes of one UTF-8
// character), since a plain C string would end at the NUL.
std::vector<HeldSet> everyKind() {
    std::vector<HeldSet> sets(5);
    sets[0] = {"int", {HeldValue::Kind::Integer, -(1LL << 62), 0.0, ""}};
    sets[1] = {"real", {HeldValue::Kind::Real, 0, -0.1, ""}};
    sets[2] = {"text", {HeldValue::Kind::Text, 0, 0.0, std::string("a\0b\xe4\xb8\xad", 6)}};
    sets[3] = {"blob", {HeldValue::Kind::Blob, 0, 0.0, std::string(300, '\xff')}};
    sets[4] = {"", {HeldValue::Kind::Deleted, 0, 0.0, ""}};
    return sets;
}

// The size check must come first and be fatal, because the loop indexes both vectors by the size
// of got. A fatal failure returns from this helper only; the calling test goes on. Reals are
// compared exactly, with no tolerance.
void expectSame(const std::vector<HeldSet>& got, const std::vector<HeldSet>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_EQ(got[i].value.kind, want[i].value.kind);
        EXPECT_EQ(got[i].value.integer, want[i].value.integer);
        EXPECT_EQ(got[i].value.real, want[i].value.real);
        EXPECT_EQ(got[i].value.bytes, want[i].value.bytes);
    }
}

TEST(StoreSideLog, RecordsReadBackAndReadingStopsAtTheFirstRecordThatIsNotWhole) {
    const std::string first = StoreSideLog::encode(7, everyKind());
    const std::string second = StoreSideLog::encode(8, {{"coins", {HeldValue::Kind::Integer, 5, 0.0, ""}}});
    size_t whole = 0;
    auto records = StoreSideLog::decodeRecords(first + second, &whole);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].generation, 7u);
    expectSame(records[0].sets, everyKind());
    EXPECT_EQ(records[1].generation, 8u);
    // The count covers both records to their last byte, so it marks where the intact part ends.
    EXPECT_EQ(whole, first.size() + second.size());

    // Each of these spoils the second record: only the first is read.
    struct Case {
        const char* name;
        std::string tail;
    };
    // One bit changed near the end leaves the record's length as it was, so only a check of the
    // contents can tell.
    std::string flipped = second;
    flipped[flipped.size() - 3] ^= 0x01;
    std::string longer = second;
    longer[4] = static_cast<char>(longer[4] + 1);
    const Case cases[] = {
        {"cut in its header", second.substr(0, 10)},
        {"cut in its sets", second.substr(0, second.size() - 1)},
        {"a changed byte", flipped},
        {"a wrong length", longer},
        {"zeros", std::string(64, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An intact copy of the second record follows the damage. Getting one record back shows
        // that reading stops at the spoilt one and does not search ahead for the next good one.
        records = StoreSideLog::decodeRecords(first + c.tail + second, &whole);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(whole, first.size());
    }
}

// Owner id for the logs opened here; the tests need only that kId + 1 differs from it.
constexpr uint32_t kId = 0xC0FFEE01;

TEST(StoreSideLog, LoadingCutsADamagedTailSoThatLaterRecordsCanBeRead) {
    testing_io::TempDir dir;
    const std::string path = dir.file("store-side");
    // The tail is 12 bytes: four letters, the single byte \x10 (the escape ends at g, which is no
    // hex digit) and the seven letters of garbage. That is the cutBytes expected below.
    dir.write("store-side", StoreSideLog::header(kId) + StoreSideLog::encode(3, everyKind()) + "UDSL\x10garbage");
    StoreSideLog log(path, kId);
    auto loaded = log.load();
    EXPECT_EQ(loaded.owner, StoreSideLog::Owner::Ours);
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.cutBytes, 12);
    std::string why;
    // Had the tail stayed in the file, this record would land behind it, where reading never
    // arrives.
    ASSERT_TRUE(log.append(4, {{"k", {HeldValue::Kind::Text, 0, 0.0, "v"}}}, why)) << why;
    EXPECT_EQ(log.size(), static_cast<int64_t>(std::filesystem::file_size(path)));
    loaded = StoreSideLog(path, kId).load();
    ASSERT_EQ(loaded.records.size(), 2u);
    EXPECT_EQ(loaded.records[1].sets[0].value.bytes, "v");

    // Emptied, the file starts again with its header at the next record.
    ASSERT_TRUE(log.clear(why)) << why;
    EXPECT_TRUE(StoreSideLog(path, kId).load().records.empty());
    ASSERT_TRUE(log.append(5, {{"k", {HeldValue::Kind::Integer, 1, 0.0, ""}}}, why)) << why;
    EXPECT_EQ(testing_io::readFile(path).substr(0, StoreSideLog::kHeaderBytes), StoreSideLog::header(kId));
    EXPECT_EQ(StoreSideLog(path, kId).load().records.size(), 1u);
    log.remove();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The name of the side log set aside in `dir` ("" when none).
std::string setAsideName(const testing_io::TempDir& dir) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("store-side.foreign-", 0) == 0) return e.path().filename().string();
    return "";
}

TEST(StoreSideLog, AFileThatIsNotThisDatabasesIsSetAsideUnread) {
    // A valid record, so when no records come back it is the owner check that refused them, not
    // damage.
    const std::string record = StoreSideLog::encode(9, {{"totalMoney", {HeldValue::Kind::Integer, 99999, 0.0, ""}}});
    struct Case {
        const char* name;
        std::string bytes;
        StoreSideLog::Owner owner;
    };
    // Six bytes of the right header are too few to name an owner, so that file counts as none,
    // like an empty one, and nothing is set aside. A block of zeros is foreign.
    const Case cases[] = {
        {"another database's id", StoreSideLog::header(kId + 1) + record, StoreSideLog::Owner::NotOurs},
        {"records without a header", record, StoreSideLog::Owner::NotOurs},
        {"zeros", std::string(4096, '\0'), StoreSideLog::Owner::NotOurs},
        {"a header cut short", StoreSideLog::header(kId).substr(0, 6), StoreSideLog::Owner::None},
        {"nothing", "", StoreSideLog::Owner::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_io::TempDir dir;
        dir.write("store-side", c.bytes);
        auto loaded = StoreSideLog(dir.file("store-side"), kId).load();
        EXPECT_EQ(loaded.owner, c.owner);
        EXPECT_TRUE(loaded.records.empty());
        if (c.owner == StoreSideLog::Owner::NotOurs) {
            ASSERT_FALSE(loaded.movedTo.empty()) << loaded.why;
            EXPECT_EQ(testing_io::readFile(loaded.movedTo), c.bytes);  // kept as found
            EXPECT_FALSE(std::filesystem::exists(dir.file("store-side")));
        } else {
            EXPECT_EQ(setAsideName(dir), "");
        }
    }
}

TEST(StoreSideLog, AFifoOrALinkInItsPlaceIsNeitherWaitedForNorFollowed) {
    testing_io::TempDir dir;
    const std::string path = dir.file("store-side");
    dir.write("target", "precious");
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "symbolic link");
        if (fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink(dir.file("target"), path);
        StoreSideLog log(path, kId);
        auto loaded = log.load();  // a FIFO would block here for ever
        EXPECT_EQ(loaded.owner, StoreSideLog::Owner::NotOurs);
        ASSERT_FALSE(loaded.movedTo.empty());
        // symlink_status looks at the link itself; status would follow it and report the regular
        // target.
        const auto kept = std::filesystem::symlink_status(loaded.movedTo).type();
        EXPECT_EQ(kept, fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
        std::string why;
        ASSERT_TRUE(log.append(1, {{"k", {HeldValue::Kind::Integer, 1, 0.0, ""}}}, why)) << why;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
        // Both names are freed so that the next round can put its link at the same path.
        log.remove();
        std::filesystem::remove(loaded.movedTo);
    }
    EXPECT_EQ(testing_io::readFile(dir.file("target")), "precious");

    // Appending never goes through a link put there meanwhile, nor into a FIFO.
    std::filesystem::create_symlink(dir.file("target"), path);
    std::string why;
    // No load comes first here, so append itself has to refuse what it finds at the path.
    EXPECT_FALSE(StoreSideLog(path, kId).append(1, {{"k", {HeldValue::Kind::Integer, 1, 0.0, ""}}}, why));
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(StoreSideLog(path, kId).append(1, {{"k", {HeldValue::Kind::Integer, 1, 0.0, ""}}}, why));
    EXPECT_EQ(testing_io::readFile(dir.file("target")), "precious");
}

TEST(StoreSideLog, NoRecordOrFileIsWrittenPastWhatAReaderReads) {
    testing_io::TempDir dir;
    const std::string path = dir.file("store-side");
    StoreSideLog log(path, kId);
    std::string why;
    // The bytes alone already reach the limit, so the key and the record's framing push it over.
    const HeldSet tooLong{"big", {HeldValue::Kind::Blob, 0, 0.0, std::string(StoreSideLog::kMaxRecordBytes, 'x')}};
    EXPECT_GT(StoreSideLog::encodedSize(tooLong), StoreSideLog::kMaxRecordBytes);
    EXPECT_FALSE(log.append(1, {tooLong}, why));
    // The refused append left nothing behind, not even a header.
    EXPECT_EQ(log.size(), 0);

    // Records just under the limit, until the file is full: each one the reader takes back.
    const HeldSet large{"large", {HeldValue::Kind::Blob, 0, 0.0, std::string(StoreSideLog::kMaxRecordBytes - 64, 'y')}};
    // The size worked out beforehand must equal the encoded length exactly, as the limit is judged
    // by it.
    ASSERT_EQ(StoreSideLog::encodedSize({large}), StoreSideLog::encode(1, {large}).size());
    int appended = 0;
    while (log.append(1, {large}, why)) ++appended;
    // Two records fit beside the header; the third is refused whole, which ends the loop.
    EXPECT_EQ(appended, 2);
    EXPECT_TRUE(log.full());
    EXPECT_LE(std::filesystem::file_size(path), StoreSideLog::kMaxFileBytes);
    EXPECT_EQ(StoreSideLog(path, kId).load().records.size(), 2u);
}

TEST(StoreSideLog, AHugeFileIsReadOnlyAsFarAsTheStoreWritesAndCutThere) {
    testing_io::TempDir dir;
    const std::string path = dir.file("store-side");
    const std::string whole =
        StoreSideLog::header(kId) + StoreSideLog::encode(2, {{"coins", {HeldValue::Kind::Integer, 7, 0.0, ""}}});
    dir.write("store-side", whole);
    std::filesystem::resize_file(path, 2ull << 30);  // sparse: 2 GiB of zeros after the record
    // ru_maxrss is a peak that never falls, so the difference is the growth beyond the earlier
    // peak. Reading the whole file into memory would need about 2,097,152 KiB, far over the 65,536
    // allowed.
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    auto loaded = StoreSideLog(path, kId).load();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.records[0].sets[0].value.integer, 7);
    // The zeros are cut off, leaving the header and the one record.
    EXPECT_EQ(std::filesystem::file_size(path), whole.size());
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB
}

}  // namespace
