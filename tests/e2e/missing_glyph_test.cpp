// The real runner on a system whose fonts the label font cannot fall back to (fontconfig
// given no font folder): the game's label font has no digits, so the home page's "0" is a
// character no font has; the engine logs it once and the `missing` answer lists it, as a
// play-through's check for nothing missing would see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "RunnerProcess.h"
#include "support/TempDir.h"

namespace {

TEST(RunnerMissingGlyph, ACharacterNoFontHasIsListedByMissingAndLoggedOnce) {
    testing_io::TempDir dir;
    std::ofstream(dir.file("fonts.conf")) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                             "<fontconfig><cachedir>"
                                          << dir.file("cache") << "</cachedir></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
    RunnerProcess runner({"--no-java", "--lang", "zh_CN", "--size", "320x180"});
    ::unsetenv("FONTCONFIG_FILE");
    ASSERT_TRUE(runner.started());
    ASSERT_TRUE(waitForScene(runner, "StartGame"));
    EXPECT_EQ(runner.send("missing"), "ok 1 U+0030@jianti.ttf");
    runner.send("log 2000");
    int logged = 0;
    for (const auto& line : runner.extraLines())
        logged += line == "[missing] glyph 'U+0030@jianti.ttf' (asked by label \"0\"): no font has '0' (jianti.ttf)";
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(runner.quit(), 0);
}

}  // namespace
