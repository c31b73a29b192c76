// The runner fails loudly: a resource folder it cannot use or an unknown ad profile stops
// it at start with a message naming what is wrong; a bad command is answered with an
// error, and the runner goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunnerProcess.h"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three folders stand for three ways to be unusable: "missing" is not created, "empty" exists with
// nothing in it, and "file" is a regular file. The process id in the base name keeps test
// processes that run at the same time out of each other's folders.
TEST(RunnerStartErrors, AResourceFolderItCannotUseStopsItNamingTheFolder) {
    const fs::path base = fs::temp_directory_path() / ("garage-res-" + std::to_string(getpid()));
    fs::create_directories(base / "empty");
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before a runner starts.
    std::ofstream(base / "file") << "not a folder";
    struct Case {
        std::string folder;
        const char* why;
    } cases[] = {
        {(base / "missing").string(), "does not exist"},
        {(base / "empty").string(), "holds none of the files"},
        {(base / "file").string(), "is not a folder"},
    };
    for (const Case& c : cases) {
        auto runner = RunnerProcess::plain({"--headless", "--no-java", "--resources", c.folder});
        ASSERT_TRUE(runner->started());
        // A resource folder that cannot be used ends the runner with 1, while the refused options
        // in the next two tests end it with 2. The two codes tell the kinds of failure apart.
        EXPECT_EQ(runner->waitExit(), 1) << c.folder;
        // Both the path and the reason are looked for. The path alone would not show that the
        // three cases are told apart, and the reason alone would not say which folder was meant.
        EXPECT_TRUE(contains(runner->errors(), c.folder)) << runner->errors();
        EXPECT_TRUE(contains(runner->errors(), c.why)) << runner->errors();
    }
    fs::remove_all(base);
}

// The refused value must come back in quotes in the message, so a mistyped profile can be spotted
// from the error output alone.
TEST(RunnerStartErrors, AnUnknownAdProfileIsRefused) {
    auto runner = RunnerProcess::plain({"--headless", "--no-java", "--ads", "sometimes"});
    ASSERT_TRUE(runner->started());
    EXPECT_EQ(runner->waitExit(), 2);
    EXPECT_TRUE(contains(runner->errors(), "unknown --ads profile 'sometimes'")) << runner->errors();
}

// Each option is accepted in principle; it is the pair that is refused, again with exit code 2,
// before any command is sent.
TEST(RunnerStartErrors, NoDrawIsForHeadlessRunsOnly) {
    auto runner = RunnerProcess::plain({"--window", "--no-draw", "--no-java"});
    ASSERT_TRUE(runner->started());
    EXPECT_EQ(runner->waitExit(), 2);
    EXPECT_TRUE(contains(runner->errors(), "--no-draw is for headless runs")) << runner->errors();
}

TEST(RunnerProtocolErrors, BadArgumentsAreAnsweredWithAnError) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    // An exact answer to a good command comes first, so the errors below are known to come from a
    // runner that already answers and runs frames.
    ASSERT_EQ(runner.send("frames 30"), "ok frames 30");
    // The folder lies below this runner's own data folder and is not created here. The expected
    // error names the folder without shot.png, so it is the missing folder that is reported and
    // not the picture.
    const std::string noFolder = runner.dataDir() + "/no/such/folder/shot.png";
    struct Case {
        std::string command;
        std::string answerStart;
    } cases[] = {
        // an empty name would match every unnamed node
        {"tap-node", "error tap-node needs a name"},
        {"tap-node    ", "error tap-node needs a name"},
        {"find", "error find needs a name"},
        {"tap-frame", "error tap-frame needs a picture name"},
        {"tap-frame no-such-picture.png 0", "error tap-frame takes a count"},
        {"tap-frame no-such-picture.png", "error 0 visible node(s) show no-such-picture.png"},
        {"find-frame", "error find-frame needs a picture name"},
        {"set levelNum", "error set needs KEY VALUE"},
        {"set", "error set needs KEY VALUE"},
        {"screenshot " + noFolder, "error screenshot: no folder " + runner.dataDir() + "/no/such/folder"},
        // counts past the limit are refused before anything runs
        {"frames 1000001", "error frames takes at most 1000000"},
        {"drag 0 0 10 10 1000001", "error drag takes at most 1000000 frames"},
        {"wait 16001", "error wait takes at most 16000 seconds"},
        {"wait nan", "error wait needs seconds"},
        // a number is the whole word, and nothing follows the last one
        {"frames 1e5", "error frames needs a count"},
        {"frames 5 more", "error frames needs a count"},
        {"wait 1s", "error wait needs seconds"},
        {"wait inf", "error wait needs seconds"},
        {"tap 10 20x", "error tap needs X Y"},
        {"tap 0x10 20", "error tap needs X Y"},
        {"press 10 20x", "error press needs [ID] X Y"},
        {"drag 0 0 10 10 5frames", "error drag needs X1 Y1 X2 Y2 FRAMES"},
        {"log 2x", "error log takes a count"},
        // the clock stays within the years 1970 to 9999
        {"clock set 9223372036854775807", "error clock set takes EPOCH seconds of the years 1970 to 9999"},
        {"clock set 253402300800", "error clock set takes EPOCH seconds of the years 1970 to 9999"},
        {"clock set -1", "error clock set takes EPOCH seconds of the years 1970 to 9999"},
        {"clock +9223372036854775807", "error clock would leave the years 1970 to 9999"},
        {"clock -9223372036854775807", "error clock would leave the years 1970 to 9999"},
        {"clock soon", "error clock takes"},
        {"clock set yesterday", "error clock set needs EPOCH"},
        {"stats everything", "error stats takes nothing or reset"},
        {"seed", "error seed needs a number"},
        {"seed -1", "error seed needs a number"},
        {"seed soon", "error seed needs a number"},
        {"ads report", "error unknown report"},
        {"unset", "error unset needs KEY"},
        {"unset two keys", "error unset needs KEY"},
        {"sounds loud", "error sounds takes nothing"},
        {"key enter", "error unknown key enter (back, escape or backspace)"},
        {"key", "error unknown key"},
        // a finger is 0 to 9, given before the point or left out
        {"press 10 640 360", "error press needs [ID] X Y (ID from 0 to 9)"},
        {"press -1 640 360", "error press needs [ID] X Y"},
        {"move 1.5 640 360", "error move needs [ID] X Y"},
        {"release", "error release needs [ID] X Y"},
        {"press 1 640 360 7", "error press needs [ID] X Y"},
        {"press 1 six 360", "error press needs [ID] X Y"},
        // a finger lands on the screen or nowhere
        {"tap 1281 10", "error 1281.0,10.0 is off the screen (0.0,0.0 to 1280.0,720.0)"},
        {"press 2 10 -1", "error 10.0,-1.0 is off the screen"},
        {"drag 10 10 10 721 5", "error 10.0,721.0 is off the screen"},
    };
    // One runner takes the whole list, so a bad command that stopped it or put its answers out of
    // step would also fail the cases after it.
    for (const Case& c : cases) {
        std::string a = runner.send(c.command);
        // Only the start of the answer is compared, which leaves the runner free to add detail
        // after it. An answer shorter than the expected text is taken whole by substr and simply
        // compares unequal.
        EXPECT_EQ(a.substr(0, c.answerStart.size()), c.answerStart) << c.command << " -> " << a;
    }
    EXPECT_EQ(runner.send("get levelNum"), "ok 1");  // the refused set wrote nothing
    EXPECT_EQ(runner.send("frames 2"), "ok frames 2");
}

TEST(RunnerProtocolErrors, AnOverLongLineIsRefusedWithoutEchoingIt) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    const std::string huge = "find " + std::string(200000, 'x');
    std::string a = runner.send(huge);
    // The failure message is cut to 100 characters, because an answer that did echo the line would
    // put 200,000 of them in the test log.
    EXPECT_EQ(a.rfind("error line too long", 0), 0u) << a.substr(0, 100);
    EXPECT_LT(a.size(), 200u);
    // a long but acceptable line is echoed only in part
    a = runner.send("tap-node " + std::string(5000, 'y'));
    // 5,009 characters are still accepted as a command: the error is about the name and not the
    // length. The size check below shows that the name was shortened in the answer.
    EXPECT_EQ(a.rfind("error no visible node named yyy", 0), 0u);
    EXPECT_LT(a.size(), 200u);
    // If the tail of the refused line had been read as further commands, their answers would be
    // waiting here in place of this one.
    EXPECT_EQ(runner.send("frames 1"), "ok frames 1");
    EXPECT_EQ(runner.quit(), 0);
}

TEST(RunnerProtocolErrors, EveryLineGetsOneAnswerAndANulByteIsRefused) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    // Over the protocol a blank line gets an error, so commands and answers stay paired one to
    // one; a script skips such lines instead. A carriage return counts as blank too.
    for (const char* blank : {"", "   ", "\t", " \r"}) EXPECT_EQ(runner.send(blank), "error empty command") << '"' << blank << '"';
    // The length 15 is needed: built from the pointer alone, the string would end at the NUL and
    // only "set lev" would be sent.
    EXPECT_EQ(runner.send(std::string("set lev\0elNum 5", 15)), "error the line holds a NUL byte");
    // Here the NUL is the 15th and last character. Dropping it would leave a valid command that
    // sets levelNum to 5, so the get below would then show 5 and not 1.
    EXPECT_EQ(runner.send(std::string("set levelNum 5\0", 15)), "error the line holds a NUL byte");
    EXPECT_EQ(runner.send("get levelNum"), "ok 1");
    EXPECT_EQ(runner.quit(), 0);
}

TEST(RunnerProtocolErrors, TheClockNeverWrapsAtTheEndsOfItsRange) {
    RunnerProcess runner({"--no-java"});
    ASSERT_TRUE(runner.started());
    // This is the last second the clock accepts; one more, 253402300800, is refused in the table
    // of bad arguments above.
    EXPECT_EQ(runner.send("clock set 253402300799"), "ok clock 253402300799");
    EXPECT_EQ(runner.send("clock +1").rfind("error clock would leave", 0), 0u);
    // Waiting moves the game's clock without a clock command, so the limit has to hold on this
    // path as well. Here the wait succeeds and the clock stays put, whereas an explicit step past
    // the end is an error.
    EXPECT_EQ(runner.send("wait 2"), "ok wait 2");
    EXPECT_EQ(runner.send("clock"), "ok clock 253402300799");  // held at the end, never negative
    EXPECT_EQ(runner.send("clock set 0"), "ok clock 0");
    EXPECT_EQ(runner.send("clock -1").rfind("error clock would leave", 0), 0u);
    EXPECT_EQ(runner.send("clock"), "ok clock 0");
    // The longest step that is still allowed, from the first second to the last: 0 + 253402300799
    // lands exactly on the limit, so both ends belong to the range.
    EXPECT_EQ(runner.send("clock +253402300799"), "ok clock 253402300799");
    EXPECT_EQ(runner.quit(), 0);
}

// The script and the runner's data share one folder, so a single remove_all clears both at the
// end.
TEST(RunnerProtocolErrors, AScriptAnswersItsCommandsAndSkipsBlankLinesAndComments) {
    const fs::path dir = fs::temp_directory_path() / ("garage-script-" + std::to_string(getpid()));
    fs::create_directories(dir / "data");
    // Seven lines, of which three are commands. The others are an empty line, one of spaces, and
    // two comments, the second with spaces before its mark.
    std::ofstream(dir / "script") << "set totalMoney 7\n\n   \n# a note\n  # an indented note\nget totalMoney\nquit\n";
    // Error output is discarded, so what is read from the pipe is standard output alone and can be
    // compared as a whole.
    const std::string command = std::string(GARAGE_RUNNER) + " --headless --no-java --data-dir " +
                                (dir / "data").string() + " --script " + (dir / "script").string() + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string answers;
    char buf[256];
    while (fgets(buf, sizeof buf, out)) answers += buf;
    // The loop above has read to the end of the output, and pclose then waits for the process. Its
    // result is a wait status, and 0 means a normal exit with code 0.
    EXPECT_EQ(pclose(out), 0);
    // The full text is compared, so an answer to a skipped line, or any other extra output, would
    // fail here. The set answer repeats the key but not the value; the 7 comes from the get.
    EXPECT_EQ(answers, "ok set totalMoney\nok 7\nok quit\n");
    fs::remove_all(dir);
}

}  // namespace
