// The lucky wheel as a dialog over a running scene: its three button states, a free spin
// from the tap to the collected prize, the taps it ignores while the disc turns, closing
// with a prize on show, the rewarded video's outcomes and a credit that outlives a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ProgressionFixture.h"
#include "gui/MySpritel.h"
#include "platform/CAdsDelegate.h"
#include "progression/LuckyLayer.h"
#include "record/GameData.h"
#include "engine/core/Director.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {

const Color3B kGrey(166, 166, 166);

class LuckyLayerTest : public ProgressionTest {
protected:
    LuckyLayer* open() {
        LuckyLayer* wheel = LuckyLayer::create();
        EXPECT_NE(wheel, nullptr);
        wheel->setName("TurnTableLayer");
        wheel->show(scene);
        wheel->setLocalZOrder(3000);
        m_wheel = wheel;
        driver->step();
        return wheel;
    }
    LuckyLayer* wheel() const { return m_wheel.get(); }
    static GameData* data() { return GameData::getInstance(); }
    /// The free spin used an hour ago and no video allowed: the wait state.
    static void useFreeSpin() { GameData::updateTurnTabelFreeTime(); }
    /// Until the spin has ended and the wheel answers again.
    void finishSpin() { driver->advance(lucky::kDuration + 0.3f); }
    static float wrapped(float degrees) { return std::fmod(std::fmod(degrees, 360.f) + 360.f, 360.f); }
    static float distance(float a, float b) {
        float d = std::fabs(wrapped(a) - wrapped(b));
        return std::min(d, 360.f - d);
    }

    WeakHandle<LuckyLayer> m_wheel;
};

struct StateCase {
    const char* name;
    bool freeSpin, videoAllowed, videoLoaded, credit;
    bool buttonEnabled, buttonGrey, freeShown, iconShown, countdownShown;
};

// Which state the wheel opens in, and what each state shows.
TEST_F(LuckyLayerTest, OpensInTheStateItsAllowancesGive) {
    const StateCase cases[] = {
        {"free", true, true, true, false, true, false, true, false, false},
        {"credit", false, false, false, true, true, false, true, false, false},
        {"video", false, true, true, false, true, false, false, true, true},
        {"wait: no video loaded", false, true, false, false, false, true, false, true, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefault::getInstance()->setLargeIntForKey("login24Time", c.freeSpin ? 0 : now() + 100);
        UserDefault::getInstance()->setLargeIntForKey("vedioPlayTime", c.videoAllowed ? 0 : now() + 100);
        data()->setChoujiaShiPing(c.credit);
        setVideoLoaded(c.videoLoaded);
        LuckyLayer* w = open();
        EXPECT_EQ(w->getSpinButton()->isEnabled(), c.buttonEnabled);
        EXPECT_EQ(w->getSpinButton()->getColor() == kGrey, c.buttonGrey);
        EXPECT_EQ(w->getFreeLabel()->isVisible(), c.freeShown);
        EXPECT_EQ(w->getVideoIcon()->isVisible(), c.iconShown);
        EXPECT_EQ(w->getCountdown()->isVisible(), c.countdownShown);
        EXPECT_EQ(w->getTimerBackground()->isVisible(), c.countdownShown);
        EXPECT_EQ(w->hasVideoCredit(), c.credit);
        EXPECT_EQ(data()->getPresentMoney(), 0);
        w->removeFromParent();
        driver->step();
    }
}

TEST_F(LuckyLayerTest, FreeSpinTurnsShowsThePrizeAndCollectsIt) {
    data()->setTotalMoney(200);
    LuckyLayer* w = open();
    ASSERT_TRUE(w->getSpinButton()->isEnabled());
    tap(w->getSpinButton());
    EXPECT_TRUE(w->getIsTableROtating());
    EXPECT_TRUE(w->isBlocked());
    EXPECT_FALSE(GameData::canTurnTableFree());
    EXPECT_EQ(GameData::getTurnTableFreeTime() - now(), 86400);

    // Half-way: the fast lights run, the close button is grey and off, the spin goes on.
    driver->advance(3.f);
    EXPECT_TRUE(w->isSpinInProgress());
    EXPECT_EQ(w->getFastLights()->getOpacity(), 255);
    EXPECT_EQ(w->getSlowLights()->getOpacity(), 0);
    EXPECT_FALSE(w->getCloseButton()->isEnabled());
    EXPECT_EQ(w->getPrizePicture(), nullptr);

    finishSpin();
    EXPECT_FALSE(w->getIsTableROtating());
    EXPECT_FALSE(w->isBlocked());
    EXPECT_EQ(w->getSlowLights()->getOpacity(), 255);
    EXPECT_EQ(w->getFastLights()->getOpacity(), 0);
    const int segment = w->getTargetIndex();
    const int prize = lucky::segmentCoins(segment);
    EXPECT_EQ(data()->getPresentMoney(), prize);
    EXPECT_LE(distance(w->getDisc()->getRotation(), segment * 45.f), 15.f);
    char name[64];
    std::snprintf(name, sizeof name, "mf/zhuanpan_11_%d.png", segment);
    ASSERT_NE(w->getPrizePicture(), nullptr);
    EXPECT_EQ(w->getPrizePicture()->getName(), name);
    EXPECT_EQ(data()->getTotalMoney(), 200);

    // The countdown to the next free spin, and grey: no video to offer.
    setNow(now() + 3600 + 60 + 1);
    driver->advance(1.1f);
    EXPECT_EQ(w->getCountdown()->getString(), "22/58/59");
    EXPECT_TRUE(w->getCountdown()->isVisible());
    EXPECT_FALSE(w->getSpinButton()->isEnabled());
    EXPECT_EQ(w->getSpinButton()->getColor(), kGrey);

    tap(w->getPrizePicture());
    EXPECT_EQ(data()->getTotalMoney(), 200 + prize);
    EXPECT_TRUE(w->isBlocked());
    EXPECT_FALSE(data()->getEvdLuckyMoney());
    driver->advance(1.2f);
    EXPECT_TRUE(data()->getEvdLuckyMoney());
    EXPECT_FALSE(w->isBlocked());
    EXPECT_EQ(w->getPrizePicture(), nullptr);
}

// After a spin the countdown takes over whenever no video spin can be offered, also when
// the hour's video is already used (not only when none is loaded); and a free spin that
// came due while the disc turned is offered once it stops.
TEST_F(LuckyLayerTest, AfterASpinTheButtonShowsWhatIsLeft) {
    struct Case {
        const char* name;
        bool credit;
        bool freeAfter;
    };
    for (const Case c : {Case{"free spin, video used this hour", false, false},
                         Case{"credit spent, free spin due", true, true}}) {
        SCOPED_TRACE(c.name);
        UserDefault::getInstance()->setLargeIntForKey("login24Time", 0);
        UserDefault::getInstance()->setLargeIntForKey("vedioPlayTime", now() + 1800);
        data()->setChoujiaShiPing(c.credit);
        data()->setPresentMoney(0);
        LuckyLayer* w = open();
        tap(w->getSpinButton());
        ASSERT_TRUE(w->getIsTableROtating());
        EXPECT_EQ(GameData::canTurnTableFree(), c.freeAfter);
        finishSpin();
        driver->advance(1.1f);
        EXPECT_EQ(w->getSpinButton()->isEnabled(), c.freeAfter);
        EXPECT_EQ(w->getFreeLabel()->isVisible(), c.freeAfter);
        EXPECT_EQ(w->getCountdown()->isVisible(), !c.freeAfter);
        if (!c.freeAfter) {
            EXPECT_EQ(w->getCountdown()->getString(), "24/00/00");
        }
        w->removeFromParent();
        driver->step();
    }
}

TEST_F(LuckyLayerTest, SpinAndCloseAreIgnoredWhileTheDiscTurns) {
    LuckyLayer* w = open();
    tap(w->getSpinButton());
    driver->advance(1.f);
    const float target = w->getCurve().targetAngle;
    const float angle = w->getDisc()->getRotation();
    // Straight calls, past the blocking layer: the buttons' own checks.
    w->getSpinButton()->activate();
    w->getCloseButton()->activate();
    tap(w->getCloseButton());
    tap(w->getSpinButton());
    driver->step();
    EXPECT_EQ(w->getCurve().targetAngle, target);
    EXPECT_GT(w->getDisc()->getRotation(), angle);
    EXPECT_EQ(w->getParent(), scene);
    EXPECT_TRUE(w->getIsTableROtating());
}

TEST_F(LuckyLayerTest, ClosingWithAPrizeOnShowCollectsItFirst) {
    data()->setTotalMoney(0);
    LuckyLayer* w = open();
    tap(w->getSpinButton());
    finishSpin();
    const int prize = data()->getPresentMoney();
    ASSERT_GT(prize, 0);

    tap(w->getCloseButton());
    driver->advance(1.2f);
    EXPECT_EQ(data()->getTotalMoney(), prize);
    ASSERT_EQ(w->getParent(), scene);
    // Nothing here clears the present money as the showroom does: the prize is still
    // credited once, and the next close closes.
    tap(w->getCloseButton());
    driver->step(2);
    EXPECT_EQ(data()->getTotalMoney(), prize);
    EXPECT_EQ(wheel(), nullptr);
}

TEST_F(LuckyLayerTest, ATapOutsideTheBoardCollectsOrCloses) {
    data()->setTotalMoney(0);
    LuckyLayer* w = open();
    tap(w->getSpinButton());
    finishSpin();
    const int prize = data()->getPresentMoney();
    driver->tap(Vec2(40, 40));
    driver->advance(1.2f);
    EXPECT_EQ(data()->getTotalMoney(), prize);
    data()->setPresentMoney(0);
    ASSERT_NE(wheel(), nullptr);
    driver->tap(Vec2(40, 40));
    driver->step(2);
    EXPECT_EQ(wheel(), nullptr);
}

TEST_F(LuckyLayerTest, WatchedVideoCreditsOneSpinThatSurvivesARestart) {
    useFreeSpin();
    setVideoLoaded(true);
    LuckyLayer* w = open();
    ASSERT_TRUE(w->getVideoIcon()->isVisible());
    tap(w->getSpinButton());
    EXPECT_TRUE(shellCalled("RewardedAdsLibrary.showReardedAd()"));
    EXPECT_TRUE(shellCalled("FunctionLibrary.setBannerVisible(false)"));
    EXPECT_TRUE(w->isBlocked());
    EXPECT_FALSE(GameData::canPlayVedio());
    EXPECT_FALSE(w->getIsTableROtating());

    ASSERT_EQ(shelltest::fire("onRewardedAdViewed"), "");
    driver->advance(0.55f);
    EXPECT_FALSE(w->hasVideoCredit());
    driver->advance(0.15f);
    EXPECT_TRUE(w->hasVideoCredit());
    EXPECT_TRUE(data()->getChoujiaShiPing());
    EXPECT_FALSE(w->isBlocked());
    EXPECT_TRUE(w->getFreeLabel()->isVisible());
    EXPECT_TRUE(w->getSpinButton()->isEnabled());
    // The countdown does not take the credited spin away.
    driver->advance(2.f);
    EXPECT_TRUE(w->getSpinButton()->isEnabled());

    // Restart: the credit is picked up by the next wheel.
    w->removeFromParent();
    driver->step();
    GameData::destroyInstance();
    UserDefault::destroyInstance();
    LuckyLayer* again = open();
    EXPECT_TRUE(again->hasVideoCredit());
    EXPECT_TRUE(again->getFreeLabel()->isVisible());
    tap(again->getSpinButton());
    EXPECT_TRUE(again->getIsTableROtating());
    EXPECT_FALSE(again->hasVideoCredit());
    EXPECT_FALSE(data()->getChoujiaShiPing());
    EXPECT_FALSE(again->getSpinButton()->isEnabled());
}

TEST_F(LuckyLayerTest, VideoNotWatchedLeavesNoCredit) {
    for (const char* report : {"onRewardedAdClicked", "onRewardedAdCanceled"}) {
        SCOPED_TRACE(report);
        UserDefault::getInstance()->setLargeIntForKey("vedioPlayTime", 0);
        useFreeSpin();
        setVideoLoaded(true);
        LuckyLayer* w = open();
        tap(w->getSpinButton());
        ASSERT_TRUE(w->isBlocked());
        ASSERT_EQ(shelltest::fire(report), "");
        // A watched report after a click pays nothing.
        if (std::string(report) == "onRewardedAdClicked") {
            ASSERT_EQ(shelltest::fire("onRewardedAdViewed"), "");
        }
        driver->advance(0.7f);
        EXPECT_FALSE(w->isBlocked());
        EXPECT_FALSE(w->hasVideoCredit());
        EXPECT_FALSE(data()->getChoujiaShiPing());
        w->removeFromParent();
        driver->step();
        CAdsDelegate::getInstance()->cleanRewardedCallbacks();
    }
}

// The video went away after the button was offered: nothing to spin for, so the wheel
// closes and asks the shell for a video.
TEST_F(LuckyLayerTest, SpinWithoutALoadedVideoClosesAndAsksTheShellForOne) {
    useFreeSpin();
    setVideoLoaded(true);
    LuckyLayer* w = open();
    ASSERT_TRUE(w->getSpinButton()->isEnabled());
    setVideoLoaded(false);
    tap(w->getSpinButton());
    EXPECT_TRUE(shellCalled("RewardedAdsLibrary.requestAds()"));
    EXPECT_FALSE(shellCalled("RewardedAdsLibrary.showReardedAd()"));
    driver->step();
    EXPECT_EQ(wheel(), nullptr);
}

// Twenty spins in a row: each ends within 15 degrees of its segment's centre, and from one
// frame to the next the disc only ever turns forward, by less than a frame at top speed.
TEST_F(LuckyLayerTest, ConsecutiveSpinsEndOnTheirSegmentsAndTheDiscNeverJumps) {
    LuckyLayer* w = open();
    float previous = w->getDisc()->getRotation();
    int spins = 0;
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(w->getSpinButton()->isEnabled()) << round;
        tap(w->getSpinButton());
        ASSERT_TRUE(w->getIsTableROtating()) << round;
        for (int frame = 0; frame < 480; ++frame) {
            driver->step();
            const float angle = w->getDisc()->getRotation();
            float step = wrapped(angle - previous);
            if (step > 180.f) step -= 360.f;
            ASSERT_GE(step, -0.01f) << "round " << round << " frame " << frame;
            ASSERT_LE(step, 45.f) << "round " << round << " frame " << frame;
            previous = angle;
        }
        ASSERT_FALSE(w->isSpinInProgress());
        EXPECT_LE(distance(w->getDisc()->getRotation(), w->getTargetIndex() * 45.f), 15.f) << round;
        ++spins;
        tap(w->getPrizePicture());
        driver->advance(1.2f);
        data()->setPresentMoney(0);
        setNow(now() + 86401);
        driver->advance(1.1f);
    }
    EXPECT_EQ(spins, 20);
}

}  // namespace
