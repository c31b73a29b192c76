/*
 * Drives the full-screen and rewarded ad flows against a recording shell, from the game's call
 * through to the continuation it finally runs. A test sets the shell's canned answers first,
 * starts a flow, may fire a shell report from a Java thread, then advances the headless driver so
 * that scheduler timers come due. Delays are checked by sampling just before and just after the
 * moment they should end. The ads handler and delegate are singletons that outlive a scene, so
 * several tests check that no callback, timer or dialog is left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/FullAdsHandler.h"
#include "platform/FullTouchDialog.h"
#include "platform/RewardedVideo.h"
#include "ShellFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

using namespace shelltest;

namespace {

class AdsFlowTest : public ShellTest {
protected:
    // Counts instead of looking up one child, because two overlapping requests stack two dialogs
    // under the same name. It sees direct children of the running scene, so a dialog in a replaced
    // scene no longer counts.
    int dialogs() const {
        int n = 0;
        for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
            if (child->getName() == "dialog_banLayer") ++n;
        return n;
    }
    // Matches the whole recorded text, arguments included: a doShowFullAd(false) would not satisfy
    // a check for doShowFullAd(true).
    bool called(const std::string& call) const {
        auto calls = shellCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Fetched while the fixture object is constructed, which GoogleTest does before SetUp.
    FullAdsHandler* full = FullAdsHandler::getInstance();
};

TEST_F(AdsFlowTest, NoInterstitialLoadedContinuesAfterATenthAndRequestsOne) {
    int runs = 0;
    full->showFull([&] { ++runs; }, false);
    ASSERT_EQ(dialogs(), 1);
    engine::Node* dialog = scene->getChildByName("dialog_banLayer");
    EXPECT_EQ(dialog->getLocalZOrder(), 10000);
    EXPECT_NE(dialog->getChildByName("bg"), nullptr);
    EXPECT_TRUE(called("FunctionLibrary.doRequestFullAd()"));
    EXPECT_FALSE(called("FunctionLibrary.doShowFullAd(true)"));
    // Samples at 0.05 s and 0.15 s, either side of the tenth of a second.
    driver->advance(0.05f);
    EXPECT_EQ(runs, 0);
    driver->advance(0.1f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs(), 0);
    // Runs past the roughly five-second timeout of the interstitial path, so a leftover timer
    // would show up as a second run.
    driver->advance(6.f);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsFlowTest, ForceSkipsALoadedInterstitial) {
    // With an interstitial reported as loaded, the force argument is what keeps it from being
    // shown.
    setResult("isFullAdFinished", "true");
    int runs = 0;
    full->showFull([&] { ++runs; }, true);
    EXPECT_TRUE(called("FunctionLibrary.doRequestFullAd()"));
    EXPECT_FALSE(called("FunctionLibrary.doShowFullAd(true)"));
    driver->advance(0.15f);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsFlowTest, ClosedInterstitialContinuesAQuarterSecondAfterTheReport) {
    setResult("isFullAdFinished", "true");
    int runs = 0;
    full->showFull([&] { ++runs; }, false);
    EXPECT_TRUE(called("FunctionLibrary.doShowFullAd(true)"));
    // A full second without a report is far beyond the tenth used when nothing is loaded, so a
    // shown interstitial must not take that short path.
    driver->advance(1.f);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dialogs(), 1);
    ASSERT_EQ(fire("onInterstitialClosed"), "");
    // 0.2 s and then 0.3 s after the report bracket the quarter second.
    driver->advance(0.2f);
    EXPECT_EQ(runs, 0);
    driver->advance(0.1f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(AdsFlowTest, InterstitialClosedAfterEightSecondsContinuesOnceAtTheTimeout) {
    setResult("isFullAdFinished", "true");
    int runs = 0;
    full->showFull([&] { ++runs; }, false);
    // 4.8 s and then 5.3 s bracket the timeout.
    driver->advance(4.8f);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(dialogs(), 1);
    driver->advance(0.5f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs(), 0);
    // Brings the total to 4.8 + 0.5 + 2.7 = 8 s; the late report must find no continuation to run
    // again.
    driver->advance(2.7f);
    ASSERT_EQ(fire("onInterstitialClosed"), "");
    driver->advance(0.5f);
    EXPECT_EQ(runs, 1);
}

TEST_F(AdsFlowTest, SecondShowFullReplacesTheFirstContinuation) {
    int first = 0, second = 0;
    full->showFull([&] { ++first; }, false);
    // Both dialogs stay up, but there is a single pending continuation, so the first callback is
    // dropped without running.
    full->showFull([&] { ++second; }, false);
    EXPECT_EQ(dialogs(), 2);
    driver->advance(0.15f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(dialogs(), 1);  // one dialog per afterCallAdsCanceld
    // Called by hand to take down the second dialog; the continuation was already used up, so it
    // does not run again.
    full->afterCallAdsCanceld();
    EXPECT_EQ(dialogs(), 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsFlowTest, TouchesWhileTheDialogIsUpReachNothingElse) {
    auto* layer = engine::Layer::create();
    scene->addChild(layer, 50);
    int touches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touches;
        return true;
    };
    // The layer sits at order 50, under the dialog's 10000, and scene graph priority offers
    // touches to the upper node first.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    // Proves the listener works before the dialog appears; otherwise an unchanged count later
    // would mean nothing.
    driver->tap({640, 360});
    ASSERT_EQ(touches, 1);

    full->showFull([] {}, false);
    driver->step();
    for (engine::Vec2 p : {engine::Vec2(640, 360), engine::Vec2(1, 1), engine::Vec2(1279, 719)}) driver->tap(p);
    EXPECT_EQ(touches, 1);
    driver->advance(0.2f);
    ASSERT_EQ(dialogs(), 0);
    driver->tap({640, 360});
    EXPECT_EQ(touches, 2);
}

// A mini-game scene clears the pending continuation from its destructor.
class MiniGameScene : public engine::Scene {
public:
    static MiniGameScene* create() { return engine::createAutoreleased<MiniGameScene>(); }
    MiniGameScene() = default;

protected:
    // The handler outlives the scene, so a callback left there could run against destroyed
    // objects.
    ~MiniGameScene() override { FullAdsHandler::getInstance()->cleanFullCallbacks(); }
};

TEST_F(AdsFlowTest, SceneDestroyedWithAPendingContinuationDropsItAndItsTimers) {
    auto* game = MiniGameScene::create();
    engine::Director::getInstance()->replaceScene(game);
    // The replacement takes effect during a step, and the dialog must go into the new scene.
    driver->step();
    int runs = 0, pops = 0;
    full->showFull([&] { ++runs; }, false);
    full->onPopScene([&] { ++pops; });
    EXPECT_TRUE(engine::Director::getInstance()->getScheduler()->isScheduled("afterCallAdsCanceld", full));
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    driver->step();
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isScheduled("afterCallAdsCanceld", full));
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isScheduled("onPopScene", full));
    EXPECT_FALSE(full->getFullCancelCallback());
    // Long enough for both the short waits and the interstitial timeout to have fired.
    driver->advance(6.f);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(pops, 0);
}

TEST_F(AdsFlowTest, PopSceneBlocksForATenthThenContinuesOnce) {
    int pops = 0;
    full->onPopScene([&] { ++pops; });
    EXPECT_EQ(dialogs(), 1);
    driver->advance(0.15f);
    EXPECT_EQ(pops, 1);
    EXPECT_EQ(dialogs(), 0);
    driver->advance(1.f);
    EXPECT_EQ(pops, 1);
}

// --- rewarded videos, as a scene runs them through showRewardedVideo

class RewardedVideoTest : public AdsFlowTest {
protected:
    // A video is loaded by default; a test that needs the opposite overrides the answer before
    // calling show().
    void SetUp() override {
        AdsFlowTest::SetUp();
        setResult("isRewardedAdLoaded", "true");
    }
    bool show() {
        return showRewardedVideo(scene, [this] { ++paid; }, [this] { ++ended; }, [this] { ++prepared; });
    }
    int paid = 0, ended = 0, prepared = 0;
};

TEST_F(RewardedVideoTest, NoVideoLoadedRequestsOneAndOffersNothing) {
    setResult("isRewardedAdLoaded", "false");
    EXPECT_FALSE(show());
    EXPECT_TRUE(called("RewardedAdsLibrary.requestAds()"));
    EXPECT_FALSE(called("RewardedAdsLibrary.showReardedAd()"));
    EXPECT_EQ(prepared, 0);
    // With no callback stored, a stray report has nothing to pay out.
    EXPECT_FALSE(CAdsDelegate::getInstance()->rewardedViewedFunc);
}

TEST_F(RewardedVideoTest, WatchedVideoPaysHalfASecondLater) {
    ASSERT_TRUE(show());
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(called("RewardedAdsLibrary.showReardedAd()"));
    EXPECT_TRUE(CAdsDelegate::getInstance()->getIsCurrentSceneActive());
    ASSERT_EQ(fire("onRewardedAdViewed"), "");
    // Samples at 0.4 s and 0.55 s around the half second.
    driver->advance(0.4f);
    EXPECT_EQ(paid, 0);
    driver->advance(0.15f);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(ended, 0);
}

// A shell that reports "watched" twice for one video, at once or later: paid once.
TEST_F(RewardedVideoTest, AWatchedReportRepeatedPaysOnce) {
    // A gap of 0 repeats the report before the payment is due; a gap of 1 s repeats it after the
    // payment at 0.5 s.
    for (float gap : {0.f, 1.f}) {
        SCOPED_TRACE(gap);
        paid = 0;
        ASSERT_TRUE(show());
        ASSERT_EQ(fire("onRewardedAdViewed"), "");
        driver->advance(gap);
        ASSERT_EQ(fire("onRewardedAdViewed"), "");
        driver->advance(1.f);
        EXPECT_EQ(paid, 1);
    }
}

// The click takes the end step and settles the video, so the later watched report cannot pay as
// well.
TEST_F(RewardedVideoTest, WatchedAfterClickedPaysNothing) {
    ASSERT_TRUE(show());
    ASSERT_EQ(fire("onRewardedAdClicked"), "");
    ASSERT_EQ(fire("onRewardedAdViewed"), "");
    driver->advance(1.f);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(ended, 1);
}

TEST_F(RewardedVideoTest, CancelRunsTheEndStepOnceAndClearsItself) {
    ASSERT_TRUE(show());
    ASSERT_EQ(fire("onRewardedAdCanceled"), "");
    driver->step();
    EXPECT_FALSE(CAdsDelegate::getInstance()->rewardedCanceledFunc);
    ASSERT_EQ(fire("onRewardedAdCanceled"), "");
    driver->advance(1.f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(paid, 0);
}

TEST_F(RewardedVideoTest, ReportAfterTheSceneIsGoneSchedulesNothing) {
    ASSERT_TRUE(show());
    // The scene's destructor clears the active flag; the next scene replaces this one.
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(false);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    driver->step();
    ASSERT_EQ(fire("onRewardedAdViewed"), "");
    ASSERT_EQ(fire("onRewardedAdClicked"), "");
    driver->advance(1.f);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(ended, 0);
    // Zero counters alone could hide a timer still waiting; an empty scheduler rules that out.
    EXPECT_EQ(engine::Director::getInstance()->getScheduler()->timerCount(), 0u);
}

}  // namespace
