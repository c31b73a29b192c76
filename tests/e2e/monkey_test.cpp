// The runner's monkey: its events come from the seed alone, its checks catch what they are
// for (values out of range, a scene or nodes left behind), and a broken invariant stops the
// run with the seed, the event number and the events before it, the same again on replay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RunnerProcess.h"
#include "desktop/Monkey.h"
#include "desktop/MonkeyEvents.h"
#include "desktop/RecordInvariants.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/testing/HeadlessDriver.h"
#include "support/EngineReset.h"

namespace {

namespace fs = std::filesystem;
using namespace garage_desktop;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An area is a scene name, in some cases with a page or a state after a colon. The helpers below
// cycle through these 11, so event i is drawn for entry i % 11 and long runs cover them evenly.
const char* const kAreas[] = {"StartGame", "LuckyLayer", "GameScene:2", "GameScene:3", "GameScene:4", "ChooseClose",
                              "RoadRace", "RoadRace:results", "GameTwo", "GameTwo:results", "HomePage"};

// Each call starts again at the first area, whatever was drawn before. Two label lists are
// therefore comparable only when both generators begin in the same state and both calls use the
// same sequence of areas, as the two calls after the restore do.
std::vector<std::string> labels(MonkeyEvents& events, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(events.next(kAreas[i % std::size(kAreas)]).label);
    return out;
}

// A fresh generator per call, so the result depends on the seed and the count alone and no earlier
// call can shift it.
std::vector<std::string> labels(uint64_t seed, int count) {
    MonkeyEvents events(seed);
    return labels(events, count);
}

TEST(MonkeyEvents, ASeedGivesTheSameEventsAndAnotherSeedOthersAndAKilledRunGoesOnFromItsState) {
    EXPECT_EQ(labels(11, 3000), labels(11, 3000));
    // 50 labels are enough here: one differing label makes the two lists unequal.
    EXPECT_NE(labels(11, 50), labels(12, 50));
    // What a killed process hands over carries the next on where it stopped.
    MonkeyEvents first(11);
    // The labels are thrown away; the call only moves the generator 700 events on, so that the
    // state handed over is not that of a new one.
    labels(first, 700);
    // Seeded differently on purpose: with 11 here, a restore that took over only part of the state
    // could go unnoticed.
    MonkeyEvents second(99);
    ASSERT_TRUE(second.restore(first.state()));
    // The two generators draw separately after the restore. Both calls begin again with the first
    // area, although 700 events ended partway through the list (700 % 11 = 7), so only the
    // restored state decides whether they agree.
    EXPECT_EQ(labels(second, 300), labels(first, 300));
    EXPECT_FALSE(second.restore("not a state"));
}

// The kind is the label's first word: "drag 640 300 640 420" gives "drag". Labels starting with
// "ads" need the second word too, because a report may reach an app in the background and a change
// of profile may not; anything but "report" counts as a profile.
std::string kindOf(const MonkeyEvent& e) {
    std::istringstream words(e.label);
    std::string kind;
    words >> kind;
    if (kind == "ads") {
        std::string second;
        words >> second;
        kind += second == "report" ? " report" : " profile";
    }
    return kind;
}

// The test keeps its own background flag from the labels and holds it against the generator's.
// With 20000 events over 11 areas each area gets about 1818, enough for the rare kinds to turn up
// as well.
TEST(MonkeyEvents, EveryKindComesOnScreenWithFramesAfterAndOnlyWhatReachesAPausedApp) {
    MonkeyEvents events(3);
    std::map<std::string, int> kinds;
    bool background = false;
    for (int i = 0; i < 20000; ++i) {
        MonkeyEvent e = events.next(kAreas[i % std::size(kAreas)]);
        const std::string kind = kindOf(e);
        ++kinds[kind];
        ASSERT_FALSE(e.lines.empty());
        // The last protocol line has to run frames; otherwise an event's effect would not be
        // played out before the next event or check.
        EXPECT_EQ(e.lines.back().rfind("frames ", 0), 0u) << e.label;
        // The flag still describes the time before this event, so the foreground event that ends a
        // pause is itself checked as one allowed during it. Updating the flag first would leave
        // that event out and wrongly test the background event.
        if (background) {
            EXPECT_TRUE(kind == "foreground" || kind == "ads report" || kind == "frames" || kind == "clock") << e.label;
        }
        if (kind == "background") background = true;
        if (kind == "foreground") background = false;
        EXPECT_EQ(background, events.inBackground());
        // The index is set for exactly the two control kinds and negative for the others; dragFrom
        // below follows the same pattern, filled for drag-from and empty otherwise. Whoever runs
        // an event can thus tell from the fields what still has to be looked up in the scene.
        EXPECT_EQ(kind == "tap-control" || kind == "drag-control", e.controlIndex >= 0) << e.label;
        EXPECT_EQ(kind == "drag-from", !e.dragFrom.empty()) << e.label;
        for (const std::string& line : e.lines) {
            std::istringstream in(line);
            std::string verb;
            in >> verb;
            // Only these verbs are followed directly by coordinates; names, keys and frame counts
            // in the other lines are not points and must not be parsed as such.
            if (verb != "tap" && verb != "press" && verb != "release" && verb != "drag") continue;
            int x = -1, y = -1;
            // A drag line has two points, its start and its end, the other verbs one. The upper
            // bounds are exclusive: x equal to kWidth is already off the screen. Reading stops at
            // the first number that does not parse.
            for (int point = 0; point < (verb == "drag" ? 2 : 1) && in >> x >> y; ++point)
                EXPECT_TRUE(x >= 0 && x < MonkeyEvents::kWidth && y >= 0 && y < MonkeyEvents::kHeight) << line;
        }
    }
    // The index operator adds a missing kind with the value 0, so a kind that never came fails the
    // comparison under its own name.
    for (const char* kind : {"tap", "tap-visible", "tap-control", "drag-control", "drag-from", "double-tap",
                             "short-press", "long-press", "drag", "key", "background", "foreground", "ads report",
                             "ads profile", "clock", "frames"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

TEST(MonkeyEvents, EachAreaGetsWhatItListensFor) {
    // The share of an area's events of the kinds it listens for, out of 2000.
    struct Case {
        const char* area;
        std::function<bool(const MonkeyEvent&)> listened;
        // A lower bound, not an exact share: 300 of 2000 is 15 percent, 700 is 35 and 800 is 40. A
        // change to the generator's weights may move the counts freely as long as they stay above
        // these.
        int atLeast;
    } cases[] = {
        // swipes across the showroom's card: mostly horizontal
        {"StartGame", [](const MonkeyEvent& e) {
             int x0, y0, x1, y1;
             // All four numbers must be read before they are compared; the && keeps the unset ones
             // from being used. The labels of drag-control and drag-from fail here, since the text
             // after "drag" is then no number.
             return std::sscanf(e.label.c_str(), "drag %d %d %d %d", &x0, &y0, &x1, &y1) == 4 &&
                    std::abs(x1 - x0) >= 100 && std::abs(y1 - y0) <= 20;
         }, 300},
        // the lane run's swipes: vertical, past the 100 points that change a lane
        {"GameTwo", [](const MonkeyEvent& e) {
             int x0, y0, x1, y1;
             return std::sscanf(e.label.c_str(), "drag %d %d %d %d", &x0, &y0, &x1, &y1) == 4 &&
                    std::abs(y1 - y0) > 100 && std::abs(x1 - x0) <= 20;
         }, 700},
        {"GameScene:3", [](const MonkeyEvent& e) { return e.dragFrom == "zhuangshi_xiche_2.png"; }, 300},
        {"RoadRace", [](const MonkeyEvent& e) { return kindOf(e) == "tap" || kindOf(e) == "double-tap"; }, 800},
        {"LuckyLayer", [](const MonkeyEvent& e) { return e.controlIndex >= 0; }, 700},
    };
    for (const Case& c : cases) {
        // A new generator for each area, with the same seed, so the counts do not depend on the
        // order of the cases.
        MonkeyEvents events(5);
        int listened = 0;
        for (int i = 0; i < 2000; ++i) listened += c.listened(events.next(c.area)) ? 1 : 0;
        EXPECT_GE(listened, c.atLeast) << c.area;
    }
}

// A record that holds: what a fresh store reads, after the first garage visit.
std::map<std::string, std::string> soundRecord() {
    // The first list gets 200 entries, with 0 at index 5 and -1 elsewhere, the second 100 entries
    // of -1. Each entry is followed by a comma, the last one too, because the check asks for that
    // closing comma.
    std::string first, second;
    for (int i = 0; i < 200; ++i) first += (i == 5 ? "0," : "-1,");
    for (int i = 0; i < 100; ++i) second += "-1,";
    std::map<std::string, std::string> r = {
        {"totalMoney", "200"}, {"totalExperience", "0"}, {"levelNum", "1"}, {"homePageNum", "1"},
        {"carNum", "1"},       {"numberCar", "1"},       {"firstTheGame", "false"}, {"firstTheGameOne", "false"},
        {"DecorationPrice", first}, {"DecorationPrice5", second},
    };
    // The value 5 lies inside both ranges used for these keys, 0 to 5 for the wash, repair and
    // fuel counts and 1 to 5 for the information ones, so one loop can fill them.
    for (int car = 1; car <= 4; ++car) {
        const std::string n = std::to_string(car);
        for (const char* key : {"numberClean", "numberRepairCar", "numberGasolineCar", "informationOne",
                                "informationTwo", "informationThree"})
            r[key + n] = "5";
        r["numberUnlock" + n] = "2";
        r["numberBuy" + n] = "1";
    }
    return r;
}

// Presents the map as the key reader recordFaults expects. A key that is not in the map comes back
// as no value at all, which differs from an empty string and lets the check report a missing list.
std::vector<std::string> faultsOf(const std::map<std::string, std::string>& record) {
    return recordFaults([&record](const std::string& key) -> std::optional<std::string> {
        auto it = record.find(key);
        if (it == record.end()) return std::nullopt;
        return it->second;
    });
}

TEST(RecordInvariants, ASoundRecordHoldsAndEachValueOutOfItsRangeIsNamed) {
    EXPECT_TRUE(faultsOf(soundRecord()).empty());
    {
        // before the first garage visit neither ownership list exists
        auto fresh = soundRecord();
        // Both flags have to change along with the lists: a list that is absent while its flag
        // says false is a fault, as the last of the cases below shows.
        fresh.erase("DecorationPrice");
        fresh.erase("DecorationPrice5");
        fresh["firstTheGame"] = fresh["firstTheGameOne"] = "true";
        EXPECT_TRUE(faultsOf(fresh).empty());
    }
    // 100 entries of two characters each. Cutting off the first two characters removes one whole
    // entry, which leaves the 99 of the case below and still a well-formed list.
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "0,";
    struct Case {
        const char* key;
        std::string value;  // "" removes the key
        const char* fault;
    } cases[] = {
        {"totalMoney", "-1", "totalMoney = -1, not at least 0"},
        {"totalExperience", "-40", "totalExperience = -40"},
        {"levelNum", "0", "levelNum = 0, not at least 1"},
        {"levelNum", "two", "levelNum is not a number"},
        {"homePageNum", "5", "homePageNum = 5, not 1 to 4"},
        {"homePageNum", "0", "homePageNum = 0"},
        {"carNum", "5", "carNum = 5"},
        {"numberClean3", "6", "numberClean3 = 6, not 0 to 5"},
        {"numberGasolineCar4", "-1", "numberGasolineCar4 = -1"},
        {"informationTwo2", "0", "informationTwo2 = 0, not 1 to 5"},
        {"numberBuy1", "3", "numberBuy1 = 3, not 1 to 2"},
        {"DecorationPrice", "0,1,", "DecorationPrice entry 1 is '1'"},
        {"DecorationPrice", "0,-1", "DecorationPrice does not end with a comma"},
        {"DecorationPrice", "0,-1,", "DecorationPrice holds 2 entries"},
        {"DecorationPrice5", hundred.substr(2), "DecorationPrice5 holds 99 entries"},
        {"DecorationPrice5", "", "DecorationPrice5 is missing though firstTheGameOne is false"},
    };
    // Each case spoils one key of a new sound record, so the single fault expected can only come
    // from that key.
    for (const Case& c : cases) {
        auto record = soundRecord();
        if (c.value.empty()) record.erase(c.key);
        else record[c.key] = c.value;
        auto faults = faultsOf(record);
        // Exactly one fault, even where a value breaks two rules: "0,1," has a bad entry and is
        // also too short, yet only the entry may be named. The assert also guards the access to
        // faults[0].
        ASSERT_EQ(faults.size(), 1u) << c.key << "=" << c.value;
        EXPECT_TRUE(contains(faults[0], c.fault)) << faults[0];
    }
    {
        // a purchase writes the first list with 100 entries, the second holding the rest
        auto record = soundRecord();
        record["DecorationPrice"] = hundred;
        EXPECT_TRUE(faultsOf(record).empty());
    }
}

// Two distinct types, because the watch and the input rules refer to a scene by the class name of
// its layer. The names appear in the expected messages and in gatedScenes, so renaming a class
// means changing those strings too.
class LayerA : public engine::Layer {};
class LayerB : public engine::Layer {};

// A scene with one layer of type L, which is its only child; a test below relies on that when it
// takes the front child. The layer is made with new, so autorelease gives up the creator's
// reference and leaves the scene to keep it alive.
template <class L>
engine::Scene* sceneWith(int extraNodes = 0) {
    auto* scene = engine::Scene::create();
    auto* layer = new L();
    layer->autorelease();
    scene->addChild(layer);
    for (int i = 0; i < extraNodes; ++i) layer->addChild(engine::Node::create());
    return scene;
}

// The director is shared by the whole process, so the engine is reset after each test; a scene or
// listener left over would otherwise be counted in the next one.
class SceneWatchTest : public ::testing::Test {
protected:
    void TearDown() override { engine::test::resetEngineState(); }
    // The frame after the replacement is needed: the watch is asked about the scene that is
    // running, and the old one has to be gone by then.
    void show(engine::Scene* scene) {
        engine::Director::getInstance()->replaceScene(scene);
        driver.step();
    }
    engine::HeadlessDriver driver;
    SceneWatch watch;
};

TEST_F(SceneWatchTest, ScenesThatGoCleanlyPassAndALeftNodeOrSceneIsCaught) {
    engine::Director::getInstance()->runWithScene(sceneWith<LayerA>());
    driver.step();
    EXPECT_TRUE(watch.check().empty());
    // the nodes inside a scene may differ from one visit to the next
    show(sceneWith<LayerB>(3));
    EXPECT_TRUE(watch.check().empty());
    show(sceneWith<LayerA>(5));
    EXPECT_TRUE(watch.check().empty());

    // a node the scene before kept alive, outside every scene
    engine::Node* kept = engine::Node::create();
    // The extra reference keeps the node alive although it has no parent. LayerB was entered
    // earlier without such a node, which is why the message can speak of one more.
    kept->retain();
    show(sceneWith<LayerB>());
    auto faults = watch.check();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(contains(faults[0], "1 more nodes outside the scenes after entering LayerB")) << faults[0];
    // Given back before the next case, so that the fault expected there is about the scene alone.
    kept->release();

    // an old scene kept alive
    engine::Scene* old = engine::Director::getInstance()->getRunningScene();
    // Has to happen before the replacement, while the running scene is certainly still alive.
    old->retain();
    show(sceneWith<LayerA>());
    faults = watch.check();
    // The number of faults is left open here; what counts is that the first one names the surplus
    // scene.
    ASSERT_FALSE(faults.empty());
    EXPECT_TRUE(contains(faults[0], "2 scenes alive, 1 expected (running LayerA)")) << faults[0];
    old->release();
    EXPECT_TRUE(watch.check().empty());

    // A clipping node's stencil and a progress timer's sprite are held outside the children,
    // but belong to the scene that draws them: a visit with more of them leaves nothing behind.
    engine::Scene* drawn = sceneWith<LayerB>();
    engine::Node* layer = drawn->getChildren().front();
    layer->addChild(engine::ClippingNode::create(engine::Sprite::create()));
    layer->addChild(engine::ProgressTimer::create(engine::Sprite::create()));
    show(drawn);
    faults = watch.check();
    // The message is built only when the expectation fails, so faults[0] is not read from an empty
    // list.
    EXPECT_TRUE(faults.empty()) << faults[0];
}

// What a touch could reach, on a scene of plain nodes: a game layer, buttons on it, and a
// layer over the whole screen that swallows every touch (a dialog's back when it holds a
// button of its own, a block when it holds none).
class InputViewTest : public SceneWatchTest {
protected:
    void SetUp() override {
        auto* scene = engine::Scene::create();
        layer = new LayerA();
        layer->init();
        layer->autorelease();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        driver.step();
        // The callbacks read the fixture's members at the time of each look, so a test changes
        // gate or disabled and simply looks again. While disabled is null, every node counts as
        // enabled.
        rules.gateOpen = [this] { return gate; };
        rules.enabled = [this](const engine::Node* n) { return n != disabled; };
        rules.gatedScenes = {"LayerA"};
    }
    // A node of 100 by 100 at (x, y) under `parent` that claims touches on it.
    engine::Node* listening(engine::Node* parent, float x, float y, int z = 0) {
        engine::Node* n = engine::Node::create();
        n->setContentSize(engine::Size(100, 100));
        n->setPosition(engine::Vec2(x, y));
        parent->addChild(n, z);
        listen(n);
        return n;
    }
    // The handler accepts whatever touch it is given, without testing the point. What sets the
    // nodes apart in these tests is their place, visibility, order and the enabled rule, not their
    // handlers.
    void listen(engine::Node* n) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    }
    // The cover is a child of the game layer, so z decides whether it lies in front of the
    // buttons, which have z 0 by default. It listens like a button does, and only its size and its
    // lack of controls make it a block.
    engine::LayerColor* cover(int z) {
        auto* c = engine::LayerColor::create(engine::Color4B(0, 0, 0, 178), 1280, 720);
        layer->addChild(c, z);
        listen(c);
        return c;
    }
    // Not owned by the fixture: the running scene keeps the layer alive until the engine is reset.
    LayerA* layer = nullptr;
    InputRules rules;
    bool gate = true;
    const engine::Node* disabled = nullptr;
};

TEST_F(InputViewTest, AButtonWithTheGateOpenTakesInputAndTheGateOrACoverWithNoButtonStopsIt) {
    EXPECT_FALSE(lookAtInput(rules).accepts) << "nothing to touch";
    EXPECT_EQ(lookAtInput(rules).why, "no control can be reached");
    engine::Node* button = listening(layer, 100, 100);
    // 100 wide at x = -400, it ends well to the left of the screen's edge at 0. With the hidden
    // and the disabled node below, three of the four listeners have to be left out.
    listening(layer, -400, 100);  // a station off screen
    engine::Node* hidden = listening(layer, 300, 100);
    hidden->setVisible(false);
    disabled = listening(layer, 500, 100);
    InputView view = lookAtInput(rules);
    EXPECT_TRUE(view.accepts);
    EXPECT_TRUE(view.quiet);
    // The size is asserted first, because the next line reads the first element.
    ASSERT_EQ(view.controls.size(), 1u);
    EXPECT_EQ(view.controls[0], button);

    gate = false;
    view = lookAtInput(rules);
    EXPECT_FALSE(view.accepts);
    EXPECT_EQ(view.why, "the input gate is shut");
    // The gate stays shut here; only the list of scenes that obey it changes. It is filled again
    // afterwards, since the dialog case must show input being taken in a gated scene.
    rules.gatedScenes.clear();  // a scene whose handlers do not look at the gate
    EXPECT_TRUE(lookAtInput(rules).accepts);
    rules.gatedScenes = {"LayerA"};

    // A block over everything: no input, gate or not.
    gate = true;
    engine::LayerColor* block = cover(100);
    view = lookAtInput(rules);
    EXPECT_FALSE(view.accepts);
    EXPECT_TRUE(contains(view.why, "a LayerColor covers the screen and holds no control")) << view.why;

    // A dialog: its button in front of its back takes input even with the gate shut; the
    // buttons behind the back do not count.
    gate = false;
    // A child of the cover and therefore in front of it. That one button turns the same layer from
    // a block into a dialog, and the view then lists this button only.
    engine::Node* ok = listening(block, 600, 300);
    view = lookAtInput(rules);
    EXPECT_TRUE(view.accepts);
    EXPECT_FALSE(view.quiet) << "a dialog is up";
    ASSERT_EQ(view.controls.size(), 1u);
    EXPECT_EQ(view.controls[0], ok);
    block->removeFromParent();
}

TEST_F(InputViewTest, AMiniGamesOwnLayerIsItsControl) {
    // The layer has to span the screen and listen, just as a cover would; what makes it a control
    // is its name in layerControls, set after the first look.
    layer->setContentSize(engine::Size(1280, 720));
    listen(layer);
    EXPECT_FALSE(lookAtInput(rules).accepts) << "the layer's handler of a scene that is not a game claims nothing";
    rules.layerControls = {"LayerA"};
    InputView view = lookAtInput(rules);
    EXPECT_TRUE(view.accepts);
    ASSERT_EQ(view.controls.size(), 1u);
    EXPECT_EQ(view.controls[0], layer);
}

TEST_F(InputViewTest, TheDigestChangesWithWhatTheSceneShowsNotWithWhereItMoves) {
    engine::Node* button = listening(layer, 100, 100);
    const uint64_t digest = sceneDigest();
    button->setPosition(engine::Vec2(300, 300));
    button->setOpacity(20);
    EXPECT_EQ(sceneDigest(), digest);
    button->setVisible(false);
    EXPECT_NE(sceneDigest(), digest);
    button->setVisible(true);
    // The old digest returns with the old state, so it depends on what is shown now and not on how
    // many changes led there.
    EXPECT_EQ(sceneDigest(), digest);
    button->setName("renamed");
    EXPECT_NE(sceneDigest(), digest);
}

// --- the monkey in the runner

struct MonkeyRun {
    // Stays -1 when the process does not start, so neither expected code, 0 or 1, can match by
    // accident.
    int exitCode = -1;
    std::string errors;
    std::vector<std::string> events;  // the "#n ..." lines of the report
};

// The caller's arguments come after the fixed ones. The data folder is passed separately, because
// two runs are comparable only when each begins with a folder of its own.
MonkeyRun runMonkey(const std::vector<std::string>& args, const std::string& dataDir) {
    std::vector<std::string> all = {"--no-java", "--data-dir", dataDir};
    all.insert(all.end(), args.begin(), args.end());
    auto runner = RunnerProcess::plain(all);
    MonkeyRun run;
    if (!runner->started()) return run;
    // A monkey run is a few thousand frames at most; a sanitizer build on a small machine
    // takes minutes for them.
    run.exitCode = runner->waitExit(540);
    run.errors = runner->errors();
    std::istringstream lines(run.errors);
    // The ten characters before the number sign are dropped and the sign is kept: "monkey:   #71
    // tap" becomes "#71 tap". The tests match on "#71 " with the space, so that #710 would not
    // pass for it.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("monkey:   #", 0) == 0) run.events.push_back(line.substr(10));
    return run;
}

class MonkeyRunner : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time apart. The
        // folder is cleared before use too, as a run that was cut short may have left one under
        // the same id.
        base = fs::temp_directory_path() / ("garage-monkey-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }
    // Gives the path only; nothing is created here below the base folder.
    std::string folder(const std::string& name) { return (base / name).string(); }
    fs::path base;
};

TEST_F(MonkeyRunner, APlantedFaultStopsTheRunWithSeedEventAndTheLastFiftyEventsTheSameOnReplay) {
    MonkeyRun first = runMonkey({"--monkey", "400", "--seed", "7", "--monkey-fault-at", "120"}, folder("a"));
    ASSERT_EQ(first.exitCode, 1) << first.errors;
    EXPECT_TRUE(contains(first.errors, "monkey: invariant broken at event 120 of 400, seed 7")) << first.errors;
    EXPECT_TRUE(contains(first.errors, "totalMoney = -1, not at least 0")) << first.errors;
    EXPECT_TRUE(contains(first.errors, "replay: --monkey 120 --seed 7")) << first.errors;
    // The report holds the last 50 events, the failing one included: 120 - 50 + 1 = 71, hence the
    // first and last numbers checked below.
    ASSERT_EQ(first.events.size(), 50u) << first.errors;
    EXPECT_EQ(first.events.front().rfind("#71 ", 0), 0u) << first.events.front();
    EXPECT_EQ(first.events.back().rfind("#120 ", 0), 0u) << first.events.back();

    // A second, empty folder: on the first one the game would start from the record the broken run
    // left behind, and the same seed could lead elsewhere.
    MonkeyRun again = runMonkey({"--monkey", "400", "--seed", "7", "--monkey-fault-at", "120"}, folder("b"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.events, first.events);

    MonkeyRun other = runMonkey({"--monkey", "400", "--seed", "8", "--monkey-fault-at", "120"}, folder("c"));
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.events, first.events);
}

TEST_F(MonkeyRunner, AValueSetOutOfRangeThroughTheProtocolIsCaughtBeforeTheFirstEvent) {
    struct Case {
        const char* key;
        const char* value;
        const char* fault;
    } cases[] = {
        {"homePageNum", "9", "homePageNum = 9, not 1 to 4"},
        {"numberRepairCar2", "-2", "numberRepairCar2 = -2, not 0 to 5"},
        {"DecorationPrice5", "0,0,3,", "DecorationPrice5 entry 2 is '3'"},
    };
    for (const Case& c : cases) {
        const std::string data = folder(c.key);
        {
            // The inner scope and the quit end this process before the monkey opens the same
            // folder, so the value has to reach it through the stored record. Event 0 in the
            // report means the check ran before any event was sent.
            RunnerProcess driver({"--no-java", "--data-dir", data});
            ASSERT_TRUE(driver.started());
            EXPECT_EQ(driver.send(std::string("set ") + c.key + " " + c.value).rfind("ok", 0), 0u) << c.key;
            EXPECT_EQ(driver.quit(), 0);
        }
        MonkeyRun run = runMonkey({"--monkey", "50", "--seed", "2"}, data);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, "invariant broken at event 0 of 50, seed 2")) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.fault)) << run.errors;
    }
}

TEST_F(MonkeyRunner, AScreenThatTakesNoInputFor15SecondsStopsTheRun) {
    // The self-test puts a layer that swallows every touch over the scene at event 120.
    MonkeyRun run = runMonkey({"--monkey", "400", "--seed", "7", "--monkey-fault-at", "120", "--monkey-fault", "stuck"},
                              folder("a"));
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_TRUE(contains(run.errors, "monkey: invariant broken at event 120 of 400, seed 7")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "no input taken for 15 s of scene time in ")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "a LayerColor covers the screen and holds no control")) << run.errors;
    // The fault options belong in the replay line, because the planted layer does not come from
    // the seed; the seed alone would replay the events without it.
    EXPECT_TRUE(contains(run.errors, "replay: --monkey 120 --seed 7 --monkey-fault-at 120 --monkey-fault stuck"))
        << run.errors;
    EXPECT_EQ(run.events.size(), 50u);
}

TEST_F(MonkeyRunner, AHalfBookingLeftByAKillIsFoundByTheNextProcess) {
    // The self-test stores a wash stage without its charge, and the supervisor kills the
    // game process at once: the next process reads the record from disk and names it.
    MonkeyRun run = runMonkey(
        {"--monkey", "400", "--seed", "7", "--monkey-fault-at", "120", "--monkey-fault", "half-booking"}, folder("a"));
    ASSERT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_TRUE(contains(run.errors, "invariant broken at event 120 of 400, seed 7")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "after the kill: SIGKILL in event 120")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "which no whole booking of wash")) << run.errors;
    ASSERT_FALSE(run.events.empty());
    // The planted fault takes the place of event 120 in the list, so the report ends with it and
    // not with an ordinary event.
    EXPECT_EQ(run.events.back().rfind("#120 the planted fault", 0), 0u) << run.events.back();
}

// The shares a run spends in each area, from its summary ("showroom 16.1%, wheel ...").
std::map<std::string, double> shares(const std::string& errors) {
    // Stays empty when the summary has no such line, and the caller then fails on the first area
    // it looks for.
    std::map<std::string, double> out;
    const size_t at = errors.find("monkey: shares:");
    if (at == std::string::npos) return out;
    // 15 is the length of "monkey: shares:". If no line break follows, the computed length is huge
    // and substr stops at the end of the text.
    std::istringstream line(errors.substr(at + 15, errors.find('\n', at) - at - 15));
    for (std::string part; std::getline(line, part, ',');) {
        // Split at the last space, since a name may hold spaces itself: " level selection 12.5%"
        // gives the name "level selection", once its leading space is removed, and 12.5, as atof
        // stops at the percent sign.
        const size_t percent = part.rfind(' ');
        if (percent == std::string::npos) continue;
        std::string name = part.substr(0, percent);
        name.erase(0, name.find_first_not_of(' '));
        out[name] = std::atof(part.c_str() + percent + 1);
    }
    return out;
}

TEST_F(MonkeyRunner, ASoakSpendsATenthOfItsEventsInEachAreaThroughItsKills) {
    MonkeyRun run = runMonkey({"--monkey", "2000", "--seed", "1", "--monkey-kills", "30"}, folder("a"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(contains(run.errors, "monkey: 2000 events, seed 1: every invariant held")) << run.errors;
    // Without this the run could pass with no kill at all, and the shares would say nothing about
    // going on after one.
    EXPECT_FALSE(contains(run.errors, ", 0 kills,")) << run.errors;
    const std::map<std::string, double> share = shares(run.errors);
    for (const char* area : {"showroom", "wheel", "garage", "level selection", "road race", "lane run"}) {
        // Asserted before the lookup, because at() throws for an area that is not in the map.
        ASSERT_TRUE(share.count(area)) << area << "\n" << run.errors;
        EXPECT_GE(share.at(area), 10.0) << area << "\n" << run.errors;
    }
    // The six shares lump the pages of the garage and the result screens together with their
    // scenes, so these names are looked for separately in the report.
    for (const char* area : {"GameScene:2=", "GameScene:3=", "GameScene:4=", "RoadRace:results=", "GameTwo:results="})
        EXPECT_TRUE(contains(run.errors, area)) << area;
}

TEST_F(MonkeyRunner, ARunThatHoldsEndsWithASummaryAndStartsTheGameAgainAfterTheBackKey) {
    MonkeyRun run = runMonkey({"--monkey", "1500", "--seed", "1"}, folder("a"));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(contains(run.errors, "monkey: 1500 events, seed 1: every invariant held")) << run.errors;
    // seed 1 ends the game with the back key in the garage more than once
    EXPECT_FALSE(contains(run.errors, "(0 after the app ended itself")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "GameScene=")) << run.errors;
}

}  // namespace
