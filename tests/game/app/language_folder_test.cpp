/*
 * Checks how a device locale becomes a language's resource folder: a locale name is split into
 * language and region, the pair picks chinese or english, and that folder joins the file search
 * paths. The two table tests need no set-up. The two fixtures change state shared by the whole
 * process (locale variables, language override, resource root), so TearDown resets it; otherwise
 * later tests in the same run would start from the leftovers.
 */
#include <cstdlib>
#include <fstream>

#include "app/LanguageFolder.h"
#include "support/TempStore.h"

namespace {

// Letter case does not matter: (ZH, cn) gives chinese and (zh, mo) english. An empty region with
// zh counts as chinese.
TEST(LanguageFolder, ChineseOutsideTheFourRegionsIsTheOnlyChineseCase) {
    struct Case {
        const char* language;
        const char* region;
        const char* folder;
    };
    const Case cases[] = {
        {"zh", "CN", "chinese"}, {"zh", "", "chinese"},   {"ZH", "cn", "chinese"}, {"zh", "HK", "english"},
        {"zh", "TW", "english"}, {"zh", "SG", "english"}, {"zh", "MO", "english"}, {"zh", "mo", "english"},
        {"en", "CN", "english"}, {"en", "US", "english"}, {"ja", "JP", "english"}, {"", "", "english"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageFolderFor(c.language, c.region), c.folder) << c.language << "_" << c.region;
}

// The encoding after a dot and the modifier after an @ are dropped, and the region comes back in
// upper case. A script in the middle is passed over: zh_Hant_MO gives zh and MO. C and POSIX name
// no language, so both parts are empty.
TEST(LanguageFolder, LocaleNamesGiveLanguageAndRegion) {
    struct Case {
        const char* locale;
        const char* language;
        const char* region;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh", "CN"}, {"zh_TW", "zh", "TW"},       {"zh-hk", "zh", "HK"},
        {"zh_Hant_MO", "zh", "MO"},  {"en_US@euro", "en", "US"},  {"es_419.UTF-8", "es", "419"},
        {"zh", "zh", ""},            {"C.UTF-8", "", ""},         {"POSIX", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const DeviceLanguage d = parseLocale(c.locale);
        EXPECT_EQ(d.language, c.language) << c.locale;
        EXPECT_EQ(d.region, c.region) << c.locale;
    }
}

// Restores the locale variables and the override after each test.
class DeviceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : kVariables) {
            const char* value = std::getenv(v);
            // The flag keeps an unset variable apart from one set to an empty string; the text is
            // empty for both.
            m_saved.emplace_back(value != nullptr, value ? value : "");
            unsetenv(v);
        }
    }
    void TearDown() override {
        setLanguageOverride("");
        for (size_t i = 0; i < m_saved.size(); ++i) {
            if (m_saved[i].first) setenv(kVariables[i], m_saved[i].second.c_str(), 1);
            else unsetenv(kVariables[i]);
        }
    }
    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<bool, std::string>> m_saved;
};

// Each source outranks the ones set before it, and every change shows in the next call, so
// deviceLanguage must not keep an earlier answer.
TEST_F(DeviceLanguageTest, LocaleVariablesInOrderThenTheOverride) {
    setenv("LANG", "zh_CN.UTF-8", 1);
    EXPECT_EQ(deviceLanguage().region, "CN");
    setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
    EXPECT_EQ(deviceLanguage().region, "TW");
    setenv("LC_ALL", "", 1);  // set but empty: skipped
    EXPECT_EQ(deviceLanguage().region, "TW");
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    EXPECT_EQ(deviceLanguage().language, "en");
    setLanguageOverride("zh_CN");
    EXPECT_EQ(deviceLanguage().language, "zh");
    EXPECT_EQ(deviceLanguage().region, "CN");
}

class LanguageSearchPathTest : public TempStoreTest {
protected:
    void SetUp() override {
        TempStoreTest::SetUp();
        m_previousRoot = engine::FileUtils::getInstance().getResourceRoot();
        engine::FileUtils::getInstance().setResourceRoot(m_dir);
        for (const char* folder : {"/chinese", "/english"}) std::filesystem::create_directory(m_dir + folder);
        // both.png shows which path is searched first; title.png, absent from the root, shows that
        // the folder is searched at all.
        for (const char* name : {"/both.png", "/chinese/both.png", "/english/both.png", "/chinese/title.png", "/english/title.png"})
            std::ofstream(m_dir + name) << name;
    }
    void TearDown() override {
        setLanguageOverride("");
        engine::FileUtils::getInstance().setResourceRoot(m_previousRoot);
        TempStoreTest::TearDown();
    }
    std::string m_previousRoot;
};

TEST_F(LanguageSearchPathTest, TheFolderGoesAfterTheRootSoTheRootWins) {
    auto& files = engine::FileUtils::getInstance();
    for (const char* locale : {"zh_CN.UTF-8", "zh_HK.UTF-8"}) {
        SCOPED_TRACE(locale);
        // The second round expects two paths again, so the folder added in the first must be gone
        // by then.
        files.setResourceRoot(m_dir);
        setLanguageOverride(locale);
        const std::string folder = addLanguageSearchPath();
        EXPECT_EQ(folder, std::string(locale) == "zh_CN.UTF-8" ? "chinese" : "english");
        const auto paths = files.getSearchPaths();
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[1], files.getResourceRoot() + folder + "/");
        EXPECT_EQ(files.fullPathForFilename("both.png"), files.getResourceRoot() + "both.png");
        EXPECT_EQ(files.fullPathForFilename("title.png"), files.getResourceRoot() + folder + "/title.png");
    }
}

}  // namespace
