// The garage's frame with real touches through the dispatcher: the ownership lists at the
// first visit and from stored text, the station at build, the arrows at either end, the
// drive between stations with its gate, the back key, the return to the foreground, and
// the entry from the home page.
#include "GarageFixture.h"

#include "engine/gfx/Sprite.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "platform/CAdsDelegate.h"
#include "engine/input/NotificationCenter.h"

using namespace engine;

namespace {

// A stand-in for a destination scene: an empty scene, counted.
int s_destinationScenes = 0;
// Handed over as a plain function pointer, so it cannot capture the test and counts in a
// file-level variable instead. One call means one hand-over to a destination.
Scene* standInScene() {
    ++s_destinationScenes;
    return Scene::create();
}

class Garage : public GarageFixture {
protected:
    void SetUp() override {
        GarageFixture::SetUp();
        s_destinationScenes = 0;
    }
    static std::string repeated(const std::string& piece, int times) {
        std::string s;
        for (int i = 0; i < times; ++i) s += piece;
        return s;
    }
    void tapLeft() { driver->tap(Vec2(55, 85)); }
    void tapRight() { driver->tap(Vec2(1195, 85)); }
    static bool running(GameScene* g) { return Director::getInstance()->getRunningScene() == g->getScene(); }
    size_t clicks() const { return audio->callsOf("playEffect").size(); }
    /// Piece `i` of a stored ownership list, "?" when there is none.
    static std::string listEntry(const char* key, size_t i) {
        const std::vector<std::string> pieces = GameScene::split(store()->getStringForKey(key, ""), ",");
        return i + 1 < pieces.size() ? pieces[i] : "?";
    }
};

TEST_F(Garage, FirstVisitWritesBothOwnershipLists) {
    GameScene* g = runGarage();
    std::string first;
    // In these lists 0 means owned and -1 not owned. A new player owns the first tyre, barcode 5,
    // and the first paint of each car: 10, 16, 23 and 30.
    for (int i = 0; i < 200; ++i) first += (i == 5 || i == 10 || i == 16 || i == 23 || i == 30) ? "0," : "-1,";
    EXPECT_EQ(store()->getStringForKey("DecorationPrice"), first);
    EXPECT_EQ(store()->getStringForKey("DecorationPrice5"), repeated("-1,", 100));
    // Both flags are cleared by the first visit, so that the next one reads the lists instead of
    // writing them afresh.
    EXPECT_FALSE(data()->getFirstTheGame());
    EXPECT_FALSE(data()->getFirstTheGameOne());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(g->getDecorationPrice(i), (i == 5 || i == 10 || i == 16 || i == 23 || i == 30) ? 0 : -1) << i;
    // A second visit reads what the first wrote.
    GameScene* again = runGarage();
    // 16 and its neighbour 17 differ, so an index shifted by one would show here.
    EXPECT_EQ(again->getDecorationPrice(16), 0);
    EXPECT_EQ(again->getDecorationPrice(17), -1);
}

// Item 99 comes from the last value of the first list and item 100 from the first value of the
// second. A trailing comma leaves one empty piece, which reads as 0: in "x, 7,-1," that is entry
// 3. After 100 full values it would fall on item 100, where the second list overrides it.
TEST_F(Garage, StoredListsAreReadPieceByPieceAndTheSecondWinsFromItemOneHundred) {
    struct Case {
        const char* name;
        std::string first, second;
        std::vector<std::pair<int, int>> entries;  // index, value
    };
    const Case cases[] = {
        // 100 values as a purchase writes them: 0..99 from the first list, the rest from the second
        {"purchase", "0," + repeated("-1,", 98) + "0,", "0," + repeated("-1,", 99),
         {{0, 0}, {1, -1}, {99, 0}, {100, 0}, {101, -1}, {199, -1}}},
        // a short list: items it has no piece for stay not owned
        {"short", "0,0,", repeated("-1,", 100), {{0, 0}, {1, 0}, {3, -1}, {99, -1}, {150, -1}}},
        // pieces that are not numbers read as owned
        {"garbage", "x, 7,-1,", repeated("-1,", 100), {{0, 0}, {1, 7}, {2, -1}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With both flags off the build takes this for a later visit. Otherwise it would write its
        // own first lists over the texts stored below.
        data()->setFirstTheGame(false);
        data()->setFirstTheGameOne(false);
        store()->setStringForKey("DecorationPrice", c.first);
        store()->setStringForKey("DecorationPrice5", c.second);
        GameScene* g = runGarage();
        for (auto [index, value] : c.entries) EXPECT_EQ(g->getDecorationPrice(index), value) << index;
        // Nothing is written back at a later visit.
        EXPECT_EQ(store()->getStringForKey("DecorationPrice"), c.first);
    }
}

// The first visit's build, killed with SIGKILL between its writes (a forked child builds
// the garage): the next build finds the first visit whole or not begun, and never a list
// missing, which would read as every item of it owned (barcode 0: a 1,000-coin pattern). A
// record that lost its list that way all the same gets it made again.
TEST_F(Garage, AFirstVisitKilledBetweenItsWritesLeavesNoItemOwnedForFree) {
    for (const char* step : {"firstVisit", "firstList", "damaged record"}) {
        SCOPED_TRACE(step);
        if (std::string(step) == "damaged record") {
            data()->setFirstTheGame(false);
            data()->setFirstTheGameOne(false);
        } else {
            ASSERT_TRUE(killedAtPurchaseStep(step, [this] { runGarage(); }));
        }
        GameScene* g = runGarage();
        EXPECT_EQ(g->getDecorationPrice(0), GameScene::kNotOwned);
        EXPECT_EQ(g->getDecorationPrice(5), GameScene::kOwned);
        EXPECT_EQ(g->getDecorationPrice(100), GameScene::kNotOwned);
        EXPECT_EQ(listEntry("DecorationPrice", 0), "-1");
        EXPECT_EQ(listEntry("DecorationPrice5", 0), "-1");
        // Back to a fresh install for the next case.
        Director::getInstance()->replaceScene(Scene::create());
        driver->step();
        for (const char* key : {"firstTheGame", "firstTheGameOne", "DecorationPrice", "DecorationPrice5"})
            store()->deleteValueForKey(key);
        GameData::destroyInstance();
    }
}

// Covers the edges the list reading relies on: an empty text gives one empty piece and not zero
// pieces, and a closing separator leaves an empty piece at the end.
TEST_F(Garage, SplitKeepsEmptyPiecesAndSpaces) {
    using V = std::vector<std::string>;
    EXPECT_EQ(GameScene::split("", ","), V{""});
    EXPECT_EQ(GameScene::split("1,2,", ","), (V{"1", "2", ""}));
    EXPECT_EQ(GameScene::split(" a ,, b", ","), (V{" a ", "", " b"}));
    EXPECT_EQ(GameScene::split("a--b--", "--"), (V{"a", "b", ""}));
    // An empty separator cannot divide anything, so the text comes back whole as a single piece.
    EXPECT_EQ(GameScene::split("a,b", ""), V{"a,b"});
}

TEST_F(Garage, BuiltAtTheWashBayTheStripStandsOneScreenLeftAndItsMarkerLightsUp) {
    data()->setHomePageNum(3);
    // The gate and the tab are deliberately set to values other than the expected ones, so the
    // checks below prove that the build resets them to open and to 1.
    data()->setButtonTouch(false);
    data()->setButton(4);
    GameScene* g = runGarage();
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2(-1280, 0));
    EXPECT_EQ(g->getCarNode()->getParent(), g->getMainLayer());
    EXPECT_EQ(g->getCarNode()->getLocalZOrder(), 10);
    // The car is a child of the strip, which stands 1280 to the left. Adding 1280 cancels that, so
    // the car appears at half the screen's width.
    EXPECT_EQ(g->getCarNode()->getPosition(), perVec2(0.5f, 0.33f) + Vec2(1280, 36));
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_EQ(data()->getButton(), 1);
    EXPECT_EQ(getCarNumber, 1);
    // Ten frames are enough to see the marker leave its resting opacity of 50, but not to finish.
    // The long advance further down checks the end state.
    driver->step(10);
    EXPECT_GT(g->getMarker(1)->getOpacity(), 50);
    EXPECT_EQ(g->getMarker(0)->getOpacity(), 50);
    EXPECT_EQ(g->getMarker(2)->getOpacity(), 50);
    driver->advance(3.f);
    EXPECT_GT(g->getMarker(1)->getOpacity(), 252);
    EXPECT_EQ(g->getMarker(1)->getNumberOfRunningActions(), 0u);
    // Each marker stands on its station's background at (w / 2 - 9, h / 2 - 246).
    EXPECT_EQ(g->getMarker(1)->getPosition(), Vec2(631, 114));
    // The second station's background is centred in the second screen of the strip, hence 1.5.
    EXPECT_EQ(g->getMarker(1)->getParent()->getPosition(), perVec2(1.5f, 0.5f));
}

TEST_F(Garage, AnyOtherStoredStationLeavesTheStripAtTheFirstScreenUnlit) {
    // 7 belongs to no station. The strip and the car keep their zero positions, and no marker is
    // started.
    data()->setHomePageNum(7);
    GameScene* g = runGarage();
    driver->advance(1.f);
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2::ZERO);
    EXPECT_EQ(g->getCarNode()->getPosition(), Vec2::ZERO);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g->getMarker(i)->getOpacity(), 50);
}

TEST_F(Garage, DrivingLeftFromTheWashBay) {
    data()->setHomePageNum(3);
    GameScene* g = runGarage();
    driver->advance(3.f);
    // Stored in world coordinates, because the car's own position is relative to the strip and
    // changes while the strip moves.
    const Vec2 carOnScreen = g->getCarNode()->convertToWorldSpace(Vec2::ZERO);
    tapLeft();
    // The station number changes and the gate closes at the tap itself, not on arrival, so the
    // record names the destination for the whole drive.
    EXPECT_EQ(data()->getHomePageNum(), 2);
    EXPECT_FALSE(data()->getButtonTouch());
    EXPECT_NE(g->getTireLeft()->getNumberOfRunningActions(), 0u);
    driver->advance(0.3f);
    EXPECT_LT(g->getMarker(1)->getOpacity(), 252);
    // The car keeps its place on the screen while the stations scroll past.
    EXPECT_NEAR(g->getCarNode()->convertToWorldSpace(Vec2::ZERO).x, carOnScreen.x, 0.5f);
    driver->advance(0.35f);  // 0.68 s since the tap: still driving
    EXPECT_FALSE(data()->getButtonTouch());
    // Brings the total to about 0.78 s, which is past the end of the drive. The gate must be open
    // again and the wheels must have stopped.
    driver->advance(0.1f);
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2::ZERO);
    EXPECT_EQ(g->getTireLeft()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(g->getTireRight()->getNumberOfRunningActions(), 0u);
    driver->advance(3.f);
    EXPECT_GT(g->getMarker(0)->getOpacity(), 252);
    // Opacities are checked with a small margin, so below 51 stands for back at the resting 50.
    EXPECT_LT(g->getMarker(1)->getOpacity(), 51);
}

TEST_F(Garage, TapsDuringADriveAreIgnored) {
    data()->setHomePageNum(2);
    GameScene* g = runGarage();
    tapRight();
    ASSERT_EQ(data()->getHomePageNum(), 3);
    // Counted after the first tap, whose own click is legitimate. Only sounds from the two ignored
    // taps could change it.
    const size_t clicksBefore = clicks();
    tapRight();
    tapLeft();
    EXPECT_EQ(data()->getHomePageNum(), 3);
    EXPECT_EQ(clicks(), clicksBefore);  // no click sound either while the gate is closed
    driver->advance(1.f);
    // The strip ends exactly one screen to the left, so neither of the ignored taps was queued and
    // carried out later.
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2(-1280, 0));
}

TEST_F(Garage, AMarkerLeftBeforeItHasLitUpGoesDarkAgain) {
    data()->setHomePageNum(2);
    GameScene* g = runGarage();
    tapRight();
    // Long enough for the drive to end and the gate to open, but too short for the marker to reach
    // full brightness.
    driver->advance(0.8f);  // at the wash bay, its marker still brightening
    ASSERT_TRUE(data()->getButtonTouch());
    tapRight();
    driver->advance(4.f);
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2(-2560, 0));
    // If the brightening went on beside the fade-out, the marker could end up lit at a station the
    // car has left.
    EXPECT_LT(g->getMarker(1)->getOpacity(), 51);
    EXPECT_EQ(g->getMarker(1)->getNumberOfRunningActions(), 0u);
    EXPECT_GT(g->getMarker(2)->getOpacity(), 252);
}

TEST_F(Garage, LeftArrowAtTheRepairStationOpensTheShowroomWithStationOne) {
    data()->setHomePageNum(2);
    destinations::setShowroomForTesting(standInScene);
    // The returned pointer is not kept, since the tap below replaces the garage and destroys it.
    runGarage();
    tapLeft();
    EXPECT_EQ(s_destinationScenes, 1);
    EXPECT_EQ(data()->getHomePageNum(), 1);
    EXPECT_EQ(garage(), nullptr);
}

// The exit check looks at the body first, then at the dirt, then at the fuel. The first case is
// both broken and dirty and must get only the repair notice, so the order of the rows follows the
// order of the checks.
TEST_F(Garage, RightArrowAtTheFuelPumpRunsTheExitCheck) {
    destinations::setLevelSelectionForTesting(standInScene);
    struct Case {
        int clean, body, fuel;
        const char* message;  // null: the way out opens
        int station;          // where the car ends up
    };
    const Case cases[] = {
        {0, 0, 5, "tankuang_2_5_1.png", 2},  // broken first: back to the repair station
        {0, 3, 5, "tankuang_2_5_2.png", 3},  // dirty: back to the wash bay
        {2, 3, 0, "tankuang_2_5_3.png", 4},  // out of fuel: the car stays at the pump
        {1, 1, 1, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "the way out");
        s_destinationScenes = 0;
        data()->setHomePageNum(4);
        data()->setNumberClean1(c.clean);
        // These setters belong to car 1, the car a fresh record drives.
        data()->setNumberRepairCar1(c.body);
        data()->setNumberGasolineCar1(c.fuel);
        GameScene* g = runGarage();
        tapRight();
        if (!c.message) {
            EXPECT_EQ(s_destinationScenes, 1);
            // The garage has handed over here, so the checks below, which need it running, must be
            // skipped.
            continue;
        }
        EXPECT_TRUE(running(g));
        EXPECT_NE(findPicture(c.message), nullptr);
        // The car's new station is recorded as soon as the notice appears, before it has faded.
        EXPECT_EQ(data()->getHomePageNum(), c.station);
        driver->advance(1.6f);
        tapLeft();  // the notice still covers the screen and swallows the tap
        EXPECT_EQ(data()->getHomePageNum(), c.station);
        driver->advance(0.5f);
        EXPECT_EQ(findPicture(c.message), nullptr);
        // The strip's offset in screens is 2 minus the station: 0 at station 2, -1 at station 3
        // and -2 at station 4.
        EXPECT_EQ(g->getMainLayer()->getPosition(), perVec2(float(2 - c.station), 0.f));
        EXPECT_TRUE(data()->getButtonTouch());
        EXPECT_EQ(s_destinationScenes, 0);
    }
}

// With sound effects off the arrow still drives the car from station 3 to 2, just silently. The
// test must then wait for that drive to end, or the last tap would meet a closed gate and make no
// sound.
TEST_F(Garage, ArrowsPlayTheClickSoundWhileTheGateIsOpen) {
    data()->setHomePageNum(3);
    runGarage();
    data()->setButtonTouch(false);
    tapLeft();
    EXPECT_EQ(clicks(), 0u);
    data()->setButtonTouch(true);
    data()->setBackgroudMusicEff(false);
    tapLeft();
    EXPECT_EQ(clicks(), 0u);
    driver->advance(1.f);
    data()->setBackgroudMusicEff(true);
    tapRight();
    // An ASSERT, because the next line reads element 0 of the recorded calls.
    ASSERT_EQ(clicks(), 1u);
    EXPECT_NE(audio->callsOf("playEffect")[0].path.find("audio/addCoin.wav"), std::string::npos);
}

TEST_F(Garage, TheBackKeyEndsTheApplicationAndOtherKeysDoNothing) {
    runGarage();
    // The other key goes first, since the application cannot be observed as still running once it
    // has begun to end.
    driver->keyRelease(EventKeyboard::KeyCode::KEY_SPACE);
    EXPECT_FALSE(Director::getInstance()->isEnding());
    driver->keyRelease(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_TRUE(Director::getInstance()->isEnding());
}

TEST_F(Garage, ReturningToTheForegroundRebuildsTheCarOnce) {
    data()->setHomePageNum(4);
    GameScene* g = runGarage();
    // A weak handle does not keep the node alive, so it can show below that the old car was really
    // destroyed and not merely detached.
    WeakHandle<Node> before(g->getCarNode());
    const Vec2 where = g->getCarNode()->getPosition();
    NotificationCenter::getInstance()->postNotification("resumeClip");
    // Posted twice before a frame can run. The car goes at the first one, and both together must
    // lead to a single rebuild.
    NotificationCenter::getInstance()->postNotification("resumeClip");
    EXPECT_EQ(g->getCarNode(), nullptr);
    driver->step(2);
    EXPECT_EQ(before.get(), nullptr);
    ASSERT_NE(g->getCarNode(), nullptr);
    EXPECT_EQ(g->getCarNode()->getParent(), g->getMainLayer());
    EXPECT_EQ(g->getCarNode()->getPosition(), where);
    size_t cars = 0;
    // The car is the main layer's child at z-order 10. Each comparison adds 0 or 1, so a second
    // car from the second notification would give 2.
    for (Node* child : g->getMainLayer()->getChildren()) cars += child->getLocalZOrder() == 10;
    EXPECT_EQ(cars, 1u);
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2(-2560, 0));
    EXPECT_EQ(data()->getHomePageNum(), 4);
    // Both notifications reached the handler. The single car above is therefore not due to one of
    // them getting lost.
    EXPECT_EQ(logged("onClickTest"), 2u);
}

TEST_F(Garage, FromTheHomePageTheGarageCoversItselfAndHandsOverToTheShowroom) {
    // This flag set to false makes the build treat the visit as coming from the home page.
    data()->setHeiBian(false);
    data()->setHomePageNum(2);
    destinations::setShowroomForTesting(standInScene);
    // Looked at before the first frame, which already hands over.
    engine::Director::getInstance()->runWithScene(GameScene::createScene());
    GameScene* covered = garage();
    ASSERT_NE(covered, nullptr);
    int covers = 0;
    for (const char* picture : {"720.png", "shouye_1.png"})
        if (Node* cover = findPicture(picture)) {
            EXPECT_EQ(cover->getParent(), covered);
            EXPECT_EQ(cover->getLocalZOrder(), 100);
            ++covers;
        }
    // The loop skips a picture it cannot find, so this count is what proves that both covers
    // exist.
    EXPECT_EQ(covers, 2);
    // The rest of the build still ran.
    EXPECT_NE(covered->getCarNode(), nullptr);
    driver->step();
    // The hand-over happens in the first frame, after the scene has been built and is running.
    EXPECT_EQ(s_destinationScenes, 1);
    EXPECT_EQ(data()->getHomePageNum(), 1);
}

TEST_F(Garage, LeavingTheGarageMarksTheSceneInactiveAndStopsObservingTheForeground) {
    GameScene* g = runGarage();
    WeakHandle<GameScene> gone(g);
    // Set to true beforehand, so that the false read below can only have been written by leaving
    // the garage.
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(true);
    Director::getInstance()->replaceScene(Scene::create());
    driver->step(2);
    EXPECT_EQ(gone.get(), nullptr);
    EXPECT_FALSE(CAdsDelegate::getInstance()->getIsCurrentSceneActive());
    // An observer left behind would be called on a destroyed scene at the next return to the
    // foreground. The last two lines post the notification to show that nothing answers.
    EXPECT_EQ(NotificationCenter::getInstance()->observerCount("resumeClip"), 0u);
    NotificationCenter::getInstance()->postNotification("resumeClip");
    EXPECT_EQ(logged("onClickTest"), 0u);
}

}  // namespace
