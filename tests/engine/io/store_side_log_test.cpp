/*
 * Checks the record format and file handling of StoreSideLog. encode turns a generation number and
 * its sets into one record; records are simply joined, and decode reads from the front until one
 * is not whole, reporting how many bytes were good. load relies on the same rule and cuts the file
 * back to its whole records before append adds more.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "engine/io/StoreSideLog.h"

using namespace engine;

namespace {

std::vector<HeldSet> everyKind() {
    std::vector<HeldSet> sets(5);
    sets[0] = {"int", {HeldValue::Kind::Integer, -(1LL << 62), 0.0, ""}};
    sets[1] = {"real", {HeldValue::Kind::Real, 0, -0.1, ""}};
    // The length is given because of the zero byte inside; without it the string would end after
    // "a".
    sets[2] = {"text", {HeldValue::Kind::Text, 0, 0.0, std::string("a\0b\xe4\xb8\xad", 6)}};
    sets[3] = {"blob", {HeldValue::Kind::Blob, 0, 0.0, std::string(300, '\xff')}};
    sets[4] = {"", {HeldValue::Kind::Deleted, 0, 0.0, ""}};
    return sets;
}

// Also compares the fields a kind does not use, so decode must leave them zero or empty. A size
// mismatch ends only this helper, not the calling test.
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
    auto records = StoreSideLog::decode(first + second, &whole);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].generation, 7u);
    expectSame(records[0].sets, everyKind());
    EXPECT_EQ(records[1].generation, 8u);
    EXPECT_EQ(whole, first.size() + second.size());

    // Each of these spoils the second record: only the first is read.
    struct Case {
        const char* name;
        std::string tail;
    };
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
        // A good copy of the second record follows the damage, so decode must not skip ahead and
        // resume there. In the cut cases its first bytes fill the gap, so the cut does not show up
        // as data running out.
        records = StoreSideLog::decode(first + c.tail + second, &whole);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(whole, first.size());
    }
}

TEST(StoreSideLog, LoadingCutsADamagedTailSoThatLaterRecordsCanBeRead) {
    testing_io::TempDir dir;
    const std::string path = dir.file("store-side");
    dir.write("store-side", StoreSideLog::encode(3, everyKind()) + "UDSL\x10garbage");
    StoreSideLog log(path);
    auto records = log.load();
    ASSERT_EQ(records.size(), 1u);
    std::string why;
    ASSERT_TRUE(log.append(4, {{"k", {HeldValue::Kind::Text, 0, 0.0, "v"}}}, why)) << why;
    EXPECT_EQ(log.size(), static_cast<int64_t>(std::filesystem::file_size(path)));
    // A new object reads the file from disk. Had the damaged tail stayed, reading would stop there
    // and miss the record of generation 4.
    records = StoreSideLog(path).load();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].sets[0].value.bytes, "v");

    ASSERT_TRUE(log.clear(why)) << why;
    EXPECT_TRUE(StoreSideLog(path).load().empty());
    log.remove();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
