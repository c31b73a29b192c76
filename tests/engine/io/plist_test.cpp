/*
 * Checks how property lists become Value trees, and what a caller gets when one cannot be read. A
 * failed read by file name puts the file on the missing list with a reason and logs a "[missing]"
 * line, while a failed read from memory logs a "[plist]" line; both return an empty container. The
 * fixture does not clear the missing list, so tests that inspect it clear it first. The last test
 * covers the text forms of points, sizes and rects and needs no files.
 */
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/GeometryStrings.h"
#include "engine/io/MissingResources.h"
#include "engine/io/PlistReader.h"

using namespace engine;

namespace {

const std::string kData = std::string(GARAGE_TEST_DATA) + "/engine/io/";

class PlistTest : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setEchoToStderr(false);
        logging::clear();
        FileUtils::getInstance().setResourceRoot(kData);
    }
    void TearDown() override { FileUtils::getInstance().setResourceRoot(""); }
};

TEST_F(PlistTest, ReadsEveryValueType) {
    ValueMap m = FileUtils::getInstance().getValueMapFromFile("plists/types.plist");
    ASSERT_EQ(m.size(), 11u);
    EXPECT_EQ(m["name"], Value("garage & wash"));
    EXPECT_EQ(m["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(m["count"].asInt(), -42);
    // This is 2^53 + 1; passing through a double would give 9007199254740992.
    EXPECT_EQ(m["big"].asInt64(), 9007199254740993LL);  // beyond a double's exact range
    EXPECT_EQ(m["ratio"].getType(), Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(m["ratio"].asDouble(), 0.0025);
    EXPECT_EQ(m["on"], Value(true));
    EXPECT_EQ(m["off"], Value(false));
    // The values of "when" and "blob" come back as text, not converted to a time or to bytes.
    EXPECT_EQ(m["when"], Value("2024-01-02T03:04:05Z"));
    EXPECT_EQ(m["blob"], Value("AAEC"));
    EXPECT_EQ(m["empty"], Value(""));
    const ValueVector& list = m["list"].asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_DOUBLE_EQ(valueAt(list[2].asValueMap(), "three").asDouble(), 3.0);
    EXPECT_EQ(list[3].getType(), Value::Type::VECTOR);
    // The reader leaves a point as a string, and only this call turns it into numbers.
    EXPECT_EQ(pointFromString(m["point"].asString()), Vec2(12.5f, -3.f));
}

TEST_F(PlistTest, ArrayRootReadsAsVectorButNotAsMap) {
    ValueVector v = FileUtils::getInstance().getValueVectorFromFile("plists/list.plist");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1], Value(2));
    clearMissingResources();
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("plists/list.plist").empty());
    EXPECT_EQ(logging::matching("[missing] property list 'plists/list.plist'").size(), 1u);
    EXPECT_EQ(missingResourceReason("plists/list.plist"), "root is not a dict");
    EXPECT_TRUE(FileUtils::getInstance().getValueVectorFromFile("plists/types.plist").empty());
    EXPECT_EQ(missingResourceReason("plists/types.plist"), "root is not an array");
    clearMissingResources();
}

// A sheet or body file that is there but does not parse is as unusable as an absent one:
// it joins the missing list, with the parser's reason, in one log line however often read.
TEST_F(PlistTest, AFileThatDoesNotParseJoinsTheMissingListWithItsReason) {
    testing_io::TempDir dir;
    dir.write("broken.plist", "<plist><dict><key>a</key><integer>12abc</integer></dict></plist>");
    FileUtils::getInstance().setResourceRoot(dir.path());
    clearMissingResources();
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("broken.plist").empty());
    // The second read fails the same way and must add neither a list entry nor a log line.
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("broken.plist").empty());
    EXPECT_EQ(missingResources(), std::vector<std::string>{"broken.plist"});
    EXPECT_EQ(missingResourceReason("broken.plist"), "bad <integer> '12abc'");
    auto lines = logging::matching("broken.plist");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text().find("[missing] property list 'broken.plist' (asked by FileUtils::getValueMapFromFile): bad <integer> '12abc'"),
              std::string::npos)
        << lines[0].text();
    clearMissingResources();
}

// Puts depth arrays inside one another under the key of a single dict, so nested(2) holds one
// array within another, and the dict adds one more level.
std::string nested(int depth) {
    std::string s = "<plist><dict><key>k</key>";
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s + "</dict></plist>";
}

// One bad entry empties the whole map, not just that entry. The two huge numbers are well formed
// but out of range: 99999999999999999999 is above the 64-bit maximum of about 9.2e18, and 1e999 is
// above the double maximum of about 1.8e308. Both must fail rather than be clamped.
TEST_F(PlistTest, BadInputGivesAnEmptyMapAndOneLogLineNamingTheFile) {
    std::string good = testing_io::readFile(kData + "plists/types.plist");
    struct Case {
        const char* what;
        // A std::string because the binary case contains a zero byte: it has 11 bytes, but a C
        // string would end after 8.
        std::string text;
    } cases[] = {
        {"malformed", "<plist><dict><key>a</key><string>x</dict></plist>"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong root", "<root><dict/></root>"},
        {"no container", "<plist><string>x</string></plist>"},
        {"two roots", "<plist><dict/><dict/></plist>"},
        {"deep nesting", nested(PlistReader::kMaxDepth + 5)},
        {"huge integer", "<plist><dict><key>n</key><integer>99999999999999999999</integer></dict></plist>"},
        {"huge real", "<plist><dict><key>n</key><real>1e999</real></dict></plist>"},
        {"not a number", "<plist><dict><key>n</key><integer>12abc</integer></dict></plist>"},
        {"key without value", "<plist><dict><key>n</key></dict></plist>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"unknown element", "<plist><dict><key>n</key><blob/></dict></plist>"},
        {"empty", ""},
        {"binary", std::string("bplist00\0\x01\x02", 11)},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the counts below, one matching line and one line in total,
        // belong to this input alone.
        logging::clear();
        std::string name = std::string("case-") + c.what + ".plist";
        ValueMap m = FileUtils::getInstance().getValueMapFromData(c.text.data(), c.text.size(), name);
        EXPECT_TRUE(m.empty()) << c.what;
        EXPECT_EQ(logging::matching("[plist] cannot read property list '" + name + "'").size(), 1u) << c.what;
        EXPECT_EQ(logging::recent(10).size(), 1u) << c.what;
    }
}

TEST_F(PlistTest, MissingFileIsReportedNotParsed) {
    clearMissingResources();
    EXPECT_TRUE(FileUtils::getInstance().getValueMapFromFile("plists/absent.plist").empty());
    EXPECT_EQ(missingResources(), std::vector<std::string>{"plists/absent.plist"});
    // No "[plist]" line shows that an absent file is not handed to the parser as empty text.
    EXPECT_TRUE(logging::matching("[plist]").empty());
}

TEST_F(PlistTest, NestingBelowTheLimitIsRead) {
    // With the dict and the plist element, kMaxDepth - 2 arrays make kMaxDepth nested elements, so
    // this holds whether or not the limit counts those two. The failing case adds 5 to be clearly
    // past the limit.
    std::string text = nested(PlistReader::kMaxDepth - 2);
    ValueMap m = FileUtils::getInstance().getValueMapFromData(text.data(), text.size(), "deep.plist");
    EXPECT_EQ(m.size(), 1u);
}

TEST(GeometryStrings, ParsesPointsSizesAndRectsWithSpacesAndLongNumbers) {
    struct PointCase {
        const char* text;
        // Parsing is all or nothing: one bad part gives zero for both numbers, as when only the
        // closing brace is missing from "{1,2". A caller therefore cannot tell bad text from a
        // real {0,0}.
        Vec2 expected;
    } points[] = {
        {"{12.5,-3}", {12.5f, -3.f}},
        {"{ 12.5 , -3 }", {12.5f, -3.f}},
        {"{1.000000000000000000000000000000000000000001,2e1}", {1.f, 20.f}},
        {"{-0.25,+4}", {-0.25f, 4.f}},
        {"{1,2", {0, 0}},
        {"{1;2}", {0, 0}},
        {"", {0, 0}},
        {"{a,b}", {0, 0}},
        {"{1e999,0}", {0, 0}},
        {"{1,2}trailing", {0, 0}},
    };
    for (const auto& c : points) EXPECT_EQ(pointFromString(c.text), c.expected) << c.text;
    EXPECT_EQ(sizeFromString("{ 64 , 32 }"), Size(64, 32));

    struct RectCase {
        const char* text;
        // The last two texts lack a number and the outer closing brace; either fault zeroes all
        // four fields, although the origin {1,2} is well formed.
        Rect expected;
    } rects[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {" { { 1.5 , 2 } , { 3 , 4 } } ", {1.5f, 2, 3, 4}},
        {"{{1,2},{3}}", {0, 0, 0, 0}},
        {"{{1,2},{3,4}", {0, 0, 0, 0}},
    };
    for (const auto& c : rects) EXPECT_EQ(rectFromString(c.text), c.expected) << c.text;
}

}  // namespace
