// The manifest against the hand-kept list of every name the game loads, and the parser's
// expansion and error reporting.
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/common/Manifest.h"

using tools::Kind;

namespace {

tools::Manifest loadProjectManifest() { return tools::loadManifest(GARAGE_MANIFEST_FILE); }

}  // namespace

TEST(Manifest, ParsesWithoutErrors) {
    const tools::Manifest m = loadProjectManifest();
    // Each parse error becomes its own failure, so one run lists all the bad lines instead of
    // stopping at the first.
    for (const auto& e : m.errors) ADD_FAILURE() << e;
    EXPECT_EQ(m.sheets.size(), 7u);
}

TEST(Manifest, CoversEveryNameTheGameLoads) {
    const tools::Manifest m = loadProjectManifest();
    // byKind is indexed by int(e.kind), so its size must stay above the largest Kind value; widen
    // it when the enum grows past 8 kinds.
    std::set<std::string> frames, files, byKind[8], bodies;
    for (const auto& e : m.entries) {
        byKind[int(e.kind)].insert(e.name);
        if (e.kind == Kind::Frame) frames.insert(e.name);
        // The key joins the name and its bodies= value with one space, the same form the "body"
        // branch builds from the second and third words of a list line.
        if (e.kind == Kind::Body) bodies.insert(e.name + " " + e.get("bodies"));
        for (const auto& f : tools::outputFiles(e, m)) files.insert(f);
    }
    std::ifstream in(std::string(GARAGE_TEST_DATA) + "/tools/resource-names.txt");
    ASSERT_TRUE(in) << "names list missing";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::string kind, name, body;
        // A line with two words leaves body empty, which is fine because just the "body" kind
        // reads it.
        ss >> kind >> name >> body;
        ++checked;
        if (kind == "frame") {
            EXPECT_TRUE(frames.count(name)) << "frame not in the manifest: " << name;
        } else if (kind == "file" || kind == "charmap") {
            // At the root, or in both language folders.
            const bool root = files.count(name) != 0;
            // Both folders must hold the file: one baked for Chinese but missing for English fails
            // here.
            const bool lang = files.count("chinese/" + name) && files.count("english/" + name);
            EXPECT_TRUE(root || lang) << "file not baked: " << name;
            if (kind == "charmap") {
                EXPECT_TRUE(byKind[int(Kind::Charmap)].count(name)) << name;
            }
        } else if (kind == "sheet") {
            EXPECT_NE(m.sheet(name), nullptr) << "sheet not in the manifest: " << name;
        } else if (kind == "particle") {
            EXPECT_TRUE(byKind[int(Kind::Particle)].count(name)) << name;
        } else if (kind == "body") {
            EXPECT_TRUE(bodies.count(name + " " + body)) << name << " holding " << body;
        } else if (kind == "sound") {
            EXPECT_TRUE(byKind[int(Kind::Sound)].count(name)) << name;
        } else if (kind == "font") {
            EXPECT_TRUE(byKind[int(Kind::Font)].count(name)) << name;
        } else {
            // A misspelt kind in the list fails the test; otherwise its name would go unchecked.
            ADD_FAILURE() << "unknown kind in names list: " << line;
        }
    }
    // Guards against a truncated list, which would pass the loop with few or no names checked.
    EXPECT_GT(checked, 450);
}

TEST(Manifest, LanguageFramesAndFilesAreMadeForBothFolders) {
    // The entries keep the order of the lines, and the indices below rely on it: 0 and 1 are the
    // sheets, 2 the sheet frame, 3 the loose file and 4 the frame with also=root.
    const tools::Manifest m = tools::parseManifest(
        "sheet language format=3 dir=lang\n"
        "sheet jihe format=2\n"
        "frame goumai_3.png sheet=language size=10x10 art=button\n"
        "file saiche_1_4.png dir=lang size=10x10 art=label\n"
        "frame xuanchejiemian_6_3.png sheet=jihe size=10x10 art=card also=root\n");
    ASSERT_TRUE(m.errors.empty());
    EXPECT_EQ(tools::outputFiles(m.entries[0], m), (std::vector<std::string>{"chinese/language.plist", "english/language.plist",
                                                                            "chinese/language.png", "english/language.png"}));
    // A frame lives inside its sheet's texture, so by itself it yields no file; also=root in entry
    // 4 adds a loose copy.
    EXPECT_TRUE(tools::outputFiles(m.entries[2], m).empty());
    EXPECT_EQ(tools::outputFiles(m.entries[3], m), (std::vector<std::string>{"chinese/saiche_1_4.png", "english/saiche_1_4.png"}));
    EXPECT_EQ(tools::outputFiles(m.entries[4], m), (std::vector<std::string>{"xuanchejiemian_6_3.png"}));
}

TEST(Manifest, PatternsExpandOverEveryCombination) {
    // over= gives one value set per %d, split by semicolons. 1..2 is {1, 2} and 0,5..6 is {0, 5,
    // 6}, so 2 x 3 = 6 names come out with the last set changing fastest.
    const tools::Manifest m = tools::parseManifest(
        "sheet jihe\n"
        "frame zhuangshi_%d_%d.png over=1..2;0,5..6 sheet=jihe size=4x4 art=empty zh=\"two words\"\n");
    // The streamed message is evaluated on failure alone, so errors[0] is not touched while the
    // list is empty.
    ASSERT_TRUE(m.errors.empty()) << m.errors[0];
    std::vector<std::string> names;
    for (const auto& e : m.entries)
        if (e.kind == Kind::Frame) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"zhuangshi_1_0.png", "zhuangshi_1_5.png", "zhuangshi_1_6.png", "zhuangshi_2_0.png",
                                               "zhuangshi_2_5.png", "zhuangshi_2_6.png"}));
    EXPECT_EQ(m.entries.back().vars, (std::vector<int>{2, 6}));
    EXPECT_EQ(m.entries.back().get("zh"), "two words");
}

TEST(Manifest, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"picture a.png", "line 1: unknown kind"},
        {"sheet s\nframe a_%d.png sheet=s", "line 2: pattern has 1 %d"},
        {"file a_%d.png over=3..1", "line 1: bad value set"},
        {"file a.png over=1..2", "line 1: over= on a name without %d"},
        {"frame a.png sheet=nowhere", "line 1: frame a.png names unknown sheet"},
        {"file a.png zh=\"open", "line 1: unbalanced quote"},
        {"sheet s format=4", "line 1: sheet format must be 2 or 3"},
        {"file a.png loose", "line 1: expected key=value"},
    };
    for (const auto& c : cases) {
        const tools::Manifest m = tools::parseManifest(c.text);
        // A fatal check, because the next line reads errors[0]; it also ends the test, so later
        // cases do not run.
        ASSERT_FALSE(m.errors.empty()) << c.text;
        // A substring match, so a message may carry more detail after the expected start.
        EXPECT_NE(m.errors[0].find(c.expect), std::string::npos) << c.text << " gave " << m.errors[0];
    }
}
