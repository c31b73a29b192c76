// The showroom in the headless driver over the baked set: card states, unlocking by level,
// buying with just enough and one coin too few, swipes around the ±50 point line, the two
// modes, the arrows, the way back, the music switch, the wheel and its pay-out display,
// the free-coin video and the return to the foreground.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ProgressionFixture.h"
#include "garage/GameScene.h"
#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "platform/CAdsDelegate.h"
#include "progression/LuckyLayer.h"
#include "progression/StartGame.h"
#include "record/GameData.h"
#include "engine/core/Director.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/NotificationCenter.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

// Drives the showroom through its scene and reads the outcome from two sides: the nodes on screen
// and the game record. A rebuild replaces the whole scene, so a StartGame pointer is good only
// until the next open or rebuild.
class StartGameTest : public ProgressionTest {
protected:
    // Looked up on each call and not kept, since a test may destroy the instance midway to imitate
    // a restart.
    static GameData* data() { return GameData::getInstance(); }
    /// The running showroom, or null.
    static StartGame* showroom() {
        // Relies on the showroom being the scene's first child; when another kind of scene runs,
        // the cast gives null.
        Scene* s = Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<StartGame*>(s->getChildren().front()) : nullptr;
    }
    /// A fresh showroom, past its slide-in.
    StartGame* open() {
        run(StartGame::createScene());
        driver->advance(0.4f);
        return showroom();
    }
    /// Until a pending rebuild has happened and the new card has slid in.
    StartGame* settle() {
        // Callers must take the returned pointer in place of their old one, because the rebuild
        // may have replaced the showroom it pointed to.
        driver->advance(0.8f);
        return showroom();
    }
    // Compares the frame on display with the cached one and answers false for a missing showroom
    // or card, so a failed rebuild fails the check instead of crashing.
    static bool cardShows(const StartGame* s, const char* frame) {
        return s && s->getCard() &&
               s->getCard()->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    // Sets the car on display and its counters, not the garage car. For cars 2 and 3, unlock and
    // buy of 1 and 1 show the locked card, 2 and 1 the card for sale, 2 and 2 the owned card.
    static void offer(int car, int unlock, int buy) {
        data()->setNumberCar(car);
        data()->setNumberUnlock1(unlock);
        data()->setNumberBuy1(buy);
    }
    // The default start lies on the card; a positive dx drags to the right.
    void swipe(float dx, Vec2 from = Vec2(640, 330)) { driver->drag(from, from + Vec2(dx, 0), 5); }
};

TEST_F(StartGameTest, FreshStartShowsCarOneOwnedAndTheGarageCar) {
    StartGame* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_3.png"));
    EXPECT_NE(s->getCarDrawing(), nullptr);
    EXPECT_EQ(data()->getNumberUnlock1(), 2);
    EXPECT_EQ(data()->getNumberBuy1(), 2);
    EXPECT_EQ(data()->getCarNum(), 1);
    EXPECT_EQ(data()->getHomePageNum(), 1);
    EXPECT_TRUE(data()->getHeiBian());
    EXPECT_TRUE(data()->getButtonTouch());
    // Normal mode: the column in view, the arrows off-screen, the frame opened wide.
    EXPECT_EQ(s->getSideColumn()->getPosition(), Vec2(0, 0));
    // The screen is 1280 points wide, so -100 and 1380 each lie 100 points beyond an edge.
    EXPECT_EQ(s->getPreviousArrow()->getPosition(), Vec2(-100, 330));
    EXPECT_EQ(s->getNextArrow()->getPosition(), Vec2(1380, 330));
    EXPECT_EQ(s->getFrame()->getScale(), 5.f);
    EXPECT_TRUE(shellCalled("FunctionLibrary.setBannerIsTop(false)"));
    // No video loaded: the free-coin button is grey and off.
    EXPECT_FALSE(s->getFreeCoinButton()->isEnabled());
    // SetUp cleared this list, so an entry would come from loading the sheets or from this
    // showroom.
    EXPECT_TRUE(missingResources().empty());
}

TEST_F(StartGameTest, DisplayingAnOwnedCarMakesItTheGarageCar) {
    offer(3, 2, 2);
    // The garage car starts as 1, so the 3 read below can only come from opening the showroom on
    // an owned car.
    data()->setCarNum(1);
    StartGame* s = open();
    EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_3.png"));
    EXPECT_EQ(data()->getCarNum(), 3);
}

TEST_F(StartGameTest, LevelFiveUnlocksCarTwoAtOnceAndForGood) {
    data()->setLeftRight(true);
    data()->setLevelNum(4);
    offer(2, 1, 1);
    StartGame* s = open();
    EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_1.png"));
    EXPECT_EQ(find("unlockNotice"), nullptr);
    EXPECT_EQ(data()->getNumberUnlock1(), 1);

    // Only the level differs from the first half, which pins the limit: level 4 leaves car 2
    // locked, level 5 unlocks it.
    data()->setLevelNum(5);
    s = open();
    ASSERT_NE(find("unlockNotice"), nullptr);
    EXPECT_EQ(data()->getNumberUnlock1(), 2);
    // Touch stays off while the notice is up and is on again after it has been dismissed and the
    // card rebuilt.
    EXPECT_FALSE(data()->getButtonTouch());
    // Dropping both singletons forces the next read to come from the saved store; an unlock held
    // only in memory would be lost here.
    GameData::destroyInstance();
    UserDefault::destroyInstance();
    EXPECT_EQ(data()->getNumberUnlock1(), 2);

    // Dismissing the notice leads to a rebuild, after which the card is for sale at its price.
    tap(find("goumai_3.png"));
    s = settle();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(find("unlockNotice"), nullptr);
    EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_2.png"));
    auto* price = dynamic_cast<LabelAtlas*>(find("price"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "3000");
    EXPECT_TRUE(data()->getButtonTouch());
}

TEST_F(StartGameTest, BuyingCarTwoNeedsAllOfItsPrice) {
    struct Case {
        int coins;
        bool bought;
        int coinsAfter;
    };
    // One coin short and the exact price: 2999 buys nothing and stays 2999, while 3000 buys the
    // car and leaves 0. Both cases share one store, so the loop writes every value it depends on
    // again.
    for (const Case c : {Case{2999, false, 2999}, Case{3000, true, 0}}) {
        SCOPED_TRACE(c.coins);
        data()->setLeftRight(true);
        data()->setLevelNum(5);
        data()->setCarNum(1);
        offer(2, 2, 1);
        data()->setTotalMoney(c.coins);
        StartGame* s = open();
        ASSERT_TRUE(cardShows(s, "xuanchejiemian_6_2.png"));
        tap(s->getCard());
        ASSERT_NE(find("buyDialog"), nullptr);
        EXPECT_EQ(data()->getBuyCarMoney(), 3000);
        // The button is reached through the dialog because the unlock notice uses the same name
        // for its own. The path depends on the dialog's nesting, so another layer between them
        // would break it.
        tap(find("buyDialog")->getChildren().front()->getChildren().front()->getChildByName("goumai_3.png"));
        // Only a purchase rebuilds the showroom; it also raises the buy counter to 2 and makes car
        // 2 the garage car.
        if (c.bought) {
            s = settle();
            EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_3.png"));
            EXPECT_EQ(data()->getCarNum(), 2);
            EXPECT_EQ(effectsPlayed().back(), "audio/buy.wav");
        } else {
            // A refusal swaps the dialog for a notice in the same scene, so no settling is needed,
            // and the coins, the buy counter and the garage car stay as they were.
            EXPECT_NE(find("noCoinsNotice"), nullptr);
            EXPECT_EQ(find("buyDialog"), nullptr);
            EXPECT_EQ(effectsPlayed().back(), "audio/click.wav");
            EXPECT_EQ(data()->getCarNum(), 1);
        }
        EXPECT_EQ(data()->getTotalMoney(), c.coinsAfter);
        EXPECT_EQ(data()->getNumberBuy1(), c.bought ? 2 : 1);
        // Empties the recorded calls, so the next case's last effect cannot be one left over from
        // this case.
        audio->clear();
    }
}

// Browsing mode from car 1: a swipe beyond 50 points changes the car (wrapping), exactly
// 50 is a tap (on the garage car: back to normal mode); the screen outside the card takes
// swipes too.
TEST_F(StartGameTest, SwipesBeyondFiftyPointsChangeTheCar) {
    struct Case {
        const char* name;
        float dx;
        Vec2 from;
        int car;
        bool browsing;
    };
    // From car 1 a drag to the right goes back one and wraps to 4, a drag to the left goes on to
    // 2. At exactly 50 either way the car stays and browsing ends.
    const Case cases[] = {
        {"51 right on the card", 51.f, Vec2(640, 330), 4, true},
        {"51 left on the card", -51.f, Vec2(640, 330), 2, true},
        {"50 right is a tap", 50.f, Vec2(640, 330), 1, false},
        {"-50 is a tap", -50.f, Vec2(640, 330), 1, false},
        {"51 right on the background", 51.f, Vec2(300, 120), 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data()->setLeftRight(true);
        // Car 1 is owned, so opening makes it the garage car; that is why a tap on it leads back
        // to normal mode.
        offer(1, 2, 2);
        StartGame* s = open();
        // The side column tells the modes apart: x is 400 when browsing and 0 in normal mode.
        ASSERT_EQ(s->getSideColumn()->getPositionX(), 400.f);
        swipe(c.dx, c.from);
        s = settle();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(data()->getNumberCar(), c.car);
        EXPECT_EQ(data()->getLeftRight(), c.browsing);
        EXPECT_EQ(s->getSideColumn()->getPositionX(), c.browsing ? 400.f : 0.f);
        EXPECT_EQ(s->getFrame()->getScale(), c.browsing ? 1.f : 5.f);
    }
}

TEST_F(StartGameTest, ASwipeInNormalModeOnlySwitchesToBrowsing) {
    StartGame* s = open();
    // Kept to show that the mode changes in place: the running scene is the same afterwards, which
    // is also why s may still be used below.
    Scene* before = Director::getInstance()->getRunningScene();
    // Four times the 50 point limit, so the car would change if this were browsing mode.
    swipe(200.f);
    driver->advance(0.6f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), before);
    EXPECT_EQ(data()->getNumberCar(), 1);
    EXPECT_TRUE(data()->getLeftRight());
    EXPECT_EQ(s->getSideColumn()->getPosition(), Vec2(400, 0));
    EXPECT_EQ(s->getPreviousArrow()->getPosition(), Vec2(180, 330));
    EXPECT_EQ(s->getNextArrow()->getPosition(), Vec2(1095, 330));
    EXPECT_EQ(s->getFrame()->getScale(), 1.f);
}

TEST_F(StartGameTest, ArrowsWrapBetweenTheFirstAndTheLastCar) {
    data()->setLeftRight(true);
    StartGame* s = open();
    // Back from car 1 wraps to 4, and next from 4 wraps to 1. The record also keeps the direction:
    // false after the previous arrow, true after the next one.
    tap(s->getPreviousArrow());
    s = settle();
    EXPECT_EQ(data()->getNumberCar(), 4);
    EXPECT_TRUE(data()->getLeftRight());
    EXPECT_FALSE(data()->getCarLeftRight());
    tap(s->getNextArrow());
    s = settle();
    EXPECT_EQ(data()->getNumberCar(), 1);
    EXPECT_TRUE(data()->getCarLeftRight());
    EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_3.png"));
}

TEST_F(StartGameTest, TheWayBackWithAnUnownedCarShownPutsTheGarageCarBack) {
    data()->setLeftRight(true);
    data()->setCarNum(1);
    // Counters of 1 and 1 leave car 3 unowned, so opening on it does not touch the garage car set
    // above.
    offer(3, 1, 1);
    StartGame* s = open();
    tap(find("zuoyoujian_.png"));
    s = settle();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(data()->getNumberCar(), 1);
    EXPECT_FALSE(data()->getLeftRight());
    // Still page 1: this tap only ends browsing and restores the car, and does not leave the
    // showroom.
    EXPECT_EQ(data()->getHomePageNum(), 1);
    // Car 1 shows as owned even though offer wrote 1 and 1 into the counters.
    EXPECT_TRUE(cardShows(s, "xuanchejiemian_6_3.png"));
}

TEST_F(StartGameTest, TheWayBackWithTheGarageCarShownGoesToTheRepairStation) {
    open();
    tap(find("zuoyoujian_.png"));
    // The page number changes during the tap itself; the new scene is looked for only after the
    // next step.
    EXPECT_EQ(data()->getHomePageNum(), 2);
    driver->step();
    Scene* running = Director::getInstance()->getRunningScene();
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<GameScene*>(running->getChildren().front()), nullptr);
}

TEST_F(StartGameTest, TheMusicSwitchTurnsMusicAndEffectsOffAndOnAgain) {
    StartGame* s = open();
    // About 289.9 points up. The two switches trade places by sign: the usable one stands at this
    // height, the other at its negative, below the screen's lower edge.
    const float shown = 720.f * 0.4027f;
    EXPECT_FLOAT_EQ(s->getMusicOffSwitch()->getPositionY(), shown);
    EXPECT_FLOAT_EQ(s->getMusicOnSwitch()->getPositionY(), -shown);
    // The off switch is the one on show while music plays; tapping it stops music and effects
    // together and brings up the on switch.
    tap(s->getMusicOffSwitch());
    EXPECT_FALSE(data()->getBackgroudMusic());
    EXPECT_FALSE(data()->getBackgroudMusicEff());
    EXPECT_FALSE(audio->callsOf("pauseBackgroundMusic").empty());
    EXPECT_FLOAT_EQ(s->getMusicOnSwitch()->getPositionY(), shown);
    EXPECT_FLOAT_EQ(s->getMusicOffSwitch()->getPositionY(), -shown);
    tap(s->getMusicOnSwitch());
    EXPECT_TRUE(data()->getBackgroudMusic());
    EXPECT_TRUE(data()->getBackgroudMusicEff());
    EXPECT_FALSE(audio->callsOf("resumeBackgroundMusic").empty());
    EXPECT_FLOAT_EQ(s->getMusicOffSwitch()->getPositionY(), shown);
}

TEST_F(StartGameTest, TheWheelOpensOverTheShowroomAndItsPrizeIsShown) {
    data()->setTotalMoney(100);
    StartGame* s = open();
    EXPECT_EQ(s->getWheelHint()->getOpacity(), 255);
    tap(find("anniu_1_3.png"));
    EXPECT_TRUE(shellCalled("FunctionLibrary.setBannerVisible(false)"));
    LuckyLayer* wheel = s->getLuckyLayer();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->getName(), "TurnTableLayer");
    EXPECT_EQ(wheel->getLocalZOrder(), 3000);
    EXPECT_EQ(wheel->getParent(), s);
    driver->step();

    tap(wheel->getSpinButton());
    // The spin's full length and a little more, so the prize is already in the record when it is
    // read.
    driver->advance(lucky::kDuration + 0.3f);
    const int prize = data()->getPresentMoney();
    ASSERT_GT(prize, 0);
    // The free spin is used and no video can be had: the hint goes out.
    EXPECT_EQ(s->getWheelHint()->getOpacity(), 0);
    tap(wheel->getPrizePicture());
    // Long enough for the prize to be collected and for the showroom to react: it has put up the
    // gain label, cleared the present money and lowered the flag that the wheel raises.
    driver->advance(1.15f);
    auto* gain = dynamic_cast<LabelAtlas*>(find("luckyGain"));
    ASSERT_NE(gain, nullptr);
    // The label puts a point before the amount, so a prize of 50 reads ".50".
    EXPECT_EQ(gain->getString(), "." + std::to_string(prize));
    EXPECT_EQ(data()->getTotalMoney(), 100 + prize);
    EXPECT_EQ(data()->getPresentMoney(), 0);
    EXPECT_FALSE(data()->getEvdLuckyMoney());
    driver->advance(1.7f);
    EXPECT_EQ(find("luckyGain"), nullptr);
    // Closing now closes.
    tap(wheel->getCloseButton());
    // The prize has been collected, so this close removes the wheel, and the showroom's getter
    // must then give null.
    driver->step(2);
    EXPECT_EQ(s->getLuckyLayer(), nullptr);
}

TEST_F(StartGameTest, TheFreeCoinVideoPaysFiveHundredCoins) {
    // Set before the showroom opens, since without a loaded video the button starts disabled.
    setVideoLoaded(true);
    data()->setTotalMoney(40);
    StartGame* s = open();
    ASSERT_TRUE(s->getFreeCoinButton()->isEnabled());
    tap(s->getFreeCoinButton());
    EXPECT_TRUE(shellCalled("RewardedAdsLibrary.showReardedAd()"));
    EXPECT_TRUE(s->isBlocked());
    // The video allowance is used up by the tap, before any report of the video being watched.
    EXPECT_FALSE(GameData::canPlayVedio());
    ASSERT_EQ(shelltest::fire("onRewardedAdViewed"), "");
    driver->advance(0.6f);
    // 40 coins and the 500 paid make 540.
    EXPECT_EQ(data()->getTotalMoney(), 540);
    EXPECT_FALSE(s->isBlocked());
}

TEST_F(StartGameTest, WheelHintFollowsTheSpinsToBeHad) {
    struct Case {
        const char* name;
        bool freeSpin, videoAllowed, videoLoaded, credit;
        int opacity;
    };
    // A free spin or a credit lights the hint alone; a video needs both the allowance and a loaded
    // video, so either one without the other gives 0.
    const Case cases[] = {
        {"free spin", true, false, false, false, 255},
        {"video spin", false, true, true, false, 255},
        {"video allowed, none loaded", false, true, false, false, 0},
        {"credit", false, false, false, true, 255},
        {"nothing", false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored value is the time from which the spin is allowed: 0 is long past, and now() +
        // 100 is still 100 seconds ahead.
        UserDefault::getInstance()->setLargeIntForKey("login24Time", c.freeSpin ? 0 : now() + 100);
        UserDefault::getInstance()->setLargeIntForKey("vedioPlayTime", c.videoAllowed ? 0 : now() + 100);
        data()->setChoujiaShiPing(c.credit);
        setVideoLoaded(c.videoLoaded);
        StartGame* s = open();
        EXPECT_EQ(s->getWheelHint()->getOpacity(), c.opacity);
    }
}

// The rectangle in the scene that the sprites below `node` cover.
Rect sceneBounds(Node* node) {
    // The limits start inside out, so the first corner found replaces all four. With no sprite
    // below the node the result has a negative width and height.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // A std::function rather than a plain lambda, because the visitor calls itself by name.
    std::function<void(Node*)> visit = [&](Node* n) {
        const Size size = n->getContentSize();
        if (dynamic_cast<Sprite*>(n) && size.width > 0 && size.height > 0) {
            // All four corners are converted, since under a rotation or a flip any one of them can
            // be the outermost.
            for (const Vec2& corner : {Vec2(0, 0), Vec2(size.width, 0), Vec2(0, size.height), Vec2(size.width, size.height)}) {
                const Vec2 p = n->convertToWorldSpace(corner);
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
        // Children are visited even when the node itself is no sprite or has no size, so plain
        // containers do not hide what they hold.
        for (Node* child : n->getChildren()) visit(child);
    };
    visit(node);
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

TEST_F(StartGameTest, ReturnToTheForegroundRedrawsTheCarOnceAsItWasBuilt) {
    StartGame* s = open();
    Node* before = s->getCarDrawing();
    ASSERT_NE(before, nullptr);
    // Measured now, because the old drawing is gone once the notification has been handled.
    const Rect built = sceneBounds(before);
    // Reads null once the node is destroyed, which shows that the old drawing was released and not
    // merely detached.
    WeakHandle<Node> old(before);
    NotificationCenter::getInstance()->postNotification("resumeClip");
    driver->step(2);
    Node* again = s->getCarDrawing();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(again->getParent()->getName(), "carWindow");
    // Exactly one drawing: a second one left beside the new would mean that the redraw added
    // without removing.
    EXPECT_EQ(driver->findAll("carDrawing").size(), 1u);
    // The same size and place as built, so the card's window shows all of it.
    EXPECT_FLOAT_EQ(again->getScale(), 0.8f);
    const Rect now = sceneBounds(again);
    // Each edge may differ by half a point, which leaves room for rounding but not for a shifted
    // or rescaled car.
    EXPECT_NEAR(now.getMinX(), built.getMinX(), 0.5f);
    EXPECT_NEAR(now.getMaxX(), built.getMaxX(), 0.5f);
    EXPECT_NEAR(now.getMinY(), built.getMinY(), 0.5f);
    EXPECT_NEAR(now.getMaxY(), built.getMaxY(), 0.5f);
}

TEST_F(StartGameTest, TheBackKeyEndsTheGame) {
    open();
    // The showroom answers the key's release, and the director is already ending without a further
    // step.
    driver->keyRelease(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_TRUE(Director::getInstance()->isEnding());
}

}  // namespace
