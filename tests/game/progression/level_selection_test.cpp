// The level selection in the headless driver: the lane run's free-play countdown, its
// clock going back, the video credit, the level-up notice, and what the tiles and the
// ways back start.
#include <gtest/gtest.h>

#include "support/BakedSceneFixture.h"
#include "garage/GameScene.h"
#include "minigames/GameTwo.h"
#include "minigames/RoadRace.h"
#include "platform/CAdsDelegate.h"
#include "progression/ChooseClose.h"
#include "engine/core/Director.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"

using namespace engine;

namespace {

class LevelSelectionTest : public BakedSceneFixture {
protected:
    // The first scene of a test has to be started with runWithScene; later calls replace the
    // running one, which also discards the earlier ChooseClose, so pointers from a previous open
    // must not be used again. The step lets the change happen before the layer is looked up.
    ChooseClose* open() {
        if (Director::getInstance()->getRunningScene()) Director::getInstance()->replaceScene(ChooseClose::createScene());
        else Director::getInstance()->runWithScene(ChooseClose::createScene());
        driver->step();
        return layer<ChooseClose>();
    }
    // The three marks stay in the scene and are switched by opacity, so being free means one is
    // fully opaque and the other two fully transparent.
    static bool freeShown(ChooseClose* c) {
        return c->getFreeMark()->getOpacity() == 255 && c->getVideoMark()->getOpacity() == 0 &&
               c->getCountdown()->getOpacity() == 0;
    }
};

}  // namespace

TEST_F(LevelSelectionTest, OnTheFirstRunTheLaneRunIsFreeAndPlayingItStartsThirtyMinutes) {
    ChooseClose* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(record()->getHomePageNum(), 4);
    EXPECT_TRUE(freeShown(c));
    ASSERT_TRUE(driver->tapNode(driver->find("Four")));
    // Playing stores the moment the next free run is due, 30 * 60 = 1800 seconds ahead, rather
    // than the time of the tap.
    EXPECT_EQ(GameData::getTurnTableGameTime(), kNow + 1800);
    driver->step();
    EXPECT_NE(layer<GameTwo>(), nullptr);

    c = open();
    EXPECT_FALSE(freeShown(c));
    EXPECT_EQ(c->getCountdown()->getString(), "30/00");
    // Two clocks have to move: s_now is the wall clock the remaining time is measured against,
    // while advance runs the scheduled check that rewrites the label. One second off 1800 leaves
    // 1799, which is 29 * 60 + 59.
    s_now += 1;
    driver->advance(1.05f);
    EXPECT_EQ(c->getCountdown()->getString(), "29/59");
}

TEST_F(LevelSelectionTest, TheCountdownShowsMinutesAndSecondsAndAClockThatWentBackIsCappedAtThirtyMinutes) {
    struct Case {
        int64_t left;
        const char* shown;
        int64_t storedAfter;
    };
    // The last case is beyond the 1800 second limit. The stored time is cut to kNow + 1800, but
    // the label on this first frame still comes from the 4000 seconds: less a full hour that is
    // 400, or 6 minutes 40, with the hour not shown.
    for (const Case& k : {Case{7 * 60 + 5, "07/05", kNow + 425}, Case{1, "00/01", kNow + 1},
                          Case{4000, "06/40", kNow + 1800}}) {
        SCOPED_TRACE(k.left);
        UserDefault::getInstance()->setLargeIntForKey("login05Time", kNow + k.left);
        ChooseClose* c = open();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getCountdown()->getString(), k.shown);
        EXPECT_EQ(GameData::getTurnTableGameTime(), k.storedAfter);
        EXPECT_EQ(c->getCountdown()->getOpacity(), 255);
        EXPECT_EQ(c->getVideoMark()->getColor(), Color3B(166, 166, 166));  // no video loaded
    }
}

TEST_F(LevelSelectionTest, WhenTheWaitIsOverTheLaneRunTurnsFreeAndTheCheckingStops) {
    UserDefault::getInstance()->setLargeIntForKey("login05Time", kNow + 2);
    ChooseClose* c = open();
    EXPECT_FALSE(freeShown(c));
    // Three seconds pass the stored moment by one, and 1.1 seconds of driver time is enough for
    // the check to run once. It must then unschedule itself, as nothing is left to count down.
    s_now += 3;
    driver->advance(1.1f);
    EXPECT_TRUE(freeShown(c));
    EXPECT_FALSE(c->isScheduled("checkLoginReward"));
}

TEST_F(LevelSelectionTest, AVideoWatchedToTheEndCreditsOnePlayThatSurvivesLeavingTheScene) {
    UserDefault::getInstance()->setLargeIntForKey("login05Time", kNow + 600);
    ChooseClose* c = open();
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(true);  // as showReardedAd leaves it
    // Calls the handler for a watched video directly, without a shell report. The credit comes
    // after a short delay, so it is absent right after the call and present 0.15 seconds later,
    // both in the scene and in the record.
    c->updateVedioPlayEnd_stateZl(0.f);
    EXPECT_FALSE(c->hasVideoCredit());
    driver->advance(0.15f);
    EXPECT_TRUE(c->hasVideoCredit());
    EXPECT_TRUE(record()->getGameShiPing());

    open();  // left and come back: the record keeps the credit
    c = layer<ChooseClose>();
    // Opening the scene afresh clears the delegate's active flag, yet the credit is read back from
    // the record. It makes the lane run free although most of the 600 second wait remains.
    EXPECT_FALSE(CAdsDelegate::getInstance()->getIsCurrentSceneActive());
    EXPECT_TRUE(c->hasVideoCredit());
    EXPECT_TRUE(freeShown(c));
    ASSERT_TRUE(driver->tapNode(driver->find("playFour")));
    driver->step();
    EXPECT_NE(layer<GameTwo>(), nullptr);
    EXPECT_FALSE(record()->getGameShiPing());  // used up when the lane run starts
}

TEST_F(LevelSelectionTest, AClickedOrCancelledVideoGrantsNothing) {
    UserDefault::getInstance()->setLargeIntForKey("login05Time", kNow + 600);
    ChooseClose* c = open();
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(true);
    // The counterpart handler for a video that was not watched through; the same 0.15 seconds pass
    // as in the credit test, so a late grant would be noticed.
    c->updateVedioPlayEnd_stateZl1(0.f);
    driver->advance(0.15f);
    EXPECT_FALSE(c->hasVideoCredit());
    EXPECT_FALSE(record()->getGameShiPing());
    // With no video loaded a tap on the lane run only asks for one: nothing starts, no block.
    ASSERT_TRUE(driver->tapNode(driver->find("Four")));
    driver->step();
    EXPECT_NE(layer<ChooseClose>(), nullptr);
    EXPECT_EQ(c->getBlockingLayer(), nullptr);
}

TEST_F(LevelSelectionTest, ExperienceOfTheNextLevelShowsTheNoticeOnceAndDismissingItRebuildsTheScene) {
    // The level panel's one-time experience conversion has run (it would rescale what is left).
    record()->setLevelNumGX(false);
    record()->setLevelNum(2);
    // Going from level 2 to 3 uses up 200 of the 250 experience. The remaining 50 is not enough
    // for another level, so the rebuilt scene below shows no second notice.
    record()->setTotalExperience(250);
    ChooseClose* c = open();
    ASSERT_NE(c->getLevelUpNotice(), nullptr);
    EXPECT_EQ(record()->getLevelNum(), 3);
    EXPECT_EQ(record()->getTotalExperience(), 50);
    auto* level = dynamic_cast<LabelAtlas*>(driver->find("newLevel"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "3");
    // The notice swallows touches: the tiles below do nothing.
    ASSERT_TRUE(driver->tapNode(driver->find("One")));
    driver->step();
    EXPECT_EQ(layer<ChooseClose>(), c);
    ASSERT_TRUE(driver->tapNode(driver->find("goumai_3.png")));
    driver->step();
    // Dismissing the notice replaces the scene, so c is no longer valid here and the layer has to
    // be looked up again.
    ChooseClose* again = layer<ChooseClose>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getLevelUpNotice(), nullptr);
    EXPECT_EQ(record()->getLevelNum(), 3);
}

TEST_F(LevelSelectionTest, TheRoadRaceStartsFromItsTileOrPlayButtonAndNeverAsksForAVideo) {
    // The lane run is put into its wait, the state in which a tap there would call for a video, to
    // show that the road race is not held up by it.
    UserDefault::getInstance()->setLargeIntForKey("login05Time", kNow + 600);
    for (const char* name : {"One", "playOne"}) {
        SCOPED_TRACE(name);
        // The tap may already destroy the level selection, so a weak handle is used: it turns null
        // with the layer, which guards the check below and later proves that the scene is gone.
        WeakHandle<ChooseClose> c(open());
        ASSERT_TRUE(driver->tapNode(driver->find(name)));
        if (c) {
            EXPECT_FALSE(c->isVideoRunning());
        }
        driver->step();
        EXPECT_NE(layer<RoadRace>(), nullptr);
        EXPECT_FALSE(c);  // the level selection is gone, no video was started
    }
}

TEST_F(LevelSelectionTest, TheTilesActOnTheEndOfATouchOnlyAndUnknownGamesDoNothing) {
    ChooseClose* c = open();
    Node* tile = driver->find("One");
    // Calling the callback directly delivers each touch phase by itself, which a driver tap would
    // not. BEGAN and MOVED must leave the scene in place, as must playGame with 2, a number no
    // game answers to; ENDED then starts the race.
    c->menu_callBack(tile, ui::Widget::TouchEventType::BEGAN);
    c->menu_callBack(tile, ui::Widget::TouchEventType::MOVED);
    c->playGame(2, true);
    driver->step();
    EXPECT_EQ(layer<ChooseClose>(), c);
    c->menu_callBack(tile, ui::Widget::TouchEventType::ENDED);
    driver->step();
    EXPECT_NE(layer<RoadRace>(), nullptr);
}

TEST_F(LevelSelectionTest, TheBackArrowAndTheBackKeyReturnToTheGarage) {
    open();
    ASSERT_TRUE(driver->tapNode(driver->find("#zuoyoujian_.png")));
    driver->step();
    EXPECT_NE(layer<GameScene>(), nullptr);
    open();
    // The back key acts on its release, so no press is sent first.
    driver->keyRelease(EventKeyboard::KeyCode::KEY_BACK);
    driver->step();
    EXPECT_NE(layer<GameScene>(), nullptr);
    EXPECT_EQ(record()->getHomePageNum(), 4);
}
