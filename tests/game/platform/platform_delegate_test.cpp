/*
 * Checks both directions of the bridge between the game and its Java shell, against a recording
 * shell that logs each call and returns scripted answers. Outgoing calls are compared with the
 * recorded text, including odd strings and shells that lack the methods. Incoming reports are
 * fired from a Java thread; they wait in the main thread queue until the driver steps a frame, and
 * some then start a delay before their callback runs. The delegates are singletons that keep
 * callbacks between tests, so tests that store actions capturing their own locals clear them at
 * the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "platform/CAdsDelegate.h"
#include "platform/CAndroidIosDelegate.h"
#include "platform/CJavaHelper.h"
#include "platform/CPlatformDelegate.h"
#include "ShellFixture.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHost.h"
#include "engine/core/InstantActions.h"
#include "engine/input/NotificationCenter.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/MessageBox.h"

using namespace shelltest;

namespace {

class PlatformDelegateTest : public ShellTest {};

TEST_F(PlatformDelegateTest, EachOperationReachesItsJavaMethodWithItsArguments) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    // Each row pairs a delegate call with the exact text the shell must record, so a swapped
    // argument or a wrong method name shows up. Some rows are not one to one: startLoadBannerAd
    // reaches startLoadAds, doShowInterstitialAd adds an argument true, and doCopyPictureToPhoto
    // does not pass its third argument on.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[p] { p->startLoadBannerAd(); }, "FunctionLibrary.startLoadAds()"},
        {[p] { p->doRequestFullAd(); }, "FunctionLibrary.doRequestFullAd()"},
        {[p] { p->isFullAdFinished(); }, "FunctionLibrary.isFullAdFinished()"},
        {[p] { p->doShowInterstitialAd(); }, "FunctionLibrary.doShowFullAd(true)"},
        {[p] { p->setBannerVisible(false); }, "FunctionLibrary.setBannerVisible(false)"},
        {[p] { p->setBannerIsAtTop(false); }, "FunctionLibrary.setBannerIsTop(false)"},
        {[p] { p->doRate(); }, "FunctionLibrary.doRate()"},
        {[p] { p->doEventByName("level_start"); }, "FunctionLibrary.doEventByName(level_start)"},
        {[p] { p->doEventVaule("coins", -7); }, "FunctionLibrary.doEventVaule(coins,-7)"},
        {[p] { p->doEventPageStart("garage"); }, "FunctionLibrary.doEventPageStart(garage)"},
        {[p] { p->doEventPageEnd("garage"); }, "FunctionLibrary.doEventPageEnd(garage)"},
        {[p] { p->setPlayerLevel(12); }, "FunctionLibrary.setPlayerLevel(12)"},
        {[p] { p->getCanPlayVedio(); }, "FunctionLibrary.canShowVedioAd()"},
        {[p] { p->doShowVedioAd(); }, "FunctionLibrary.doShowVedioAd()"},
        {[p] { p->setHalfBannerAdVisiable(true); }, "FunctionLibrary.setHalfBannerAdVisiable(true)"},
        {[p] { p->getBannerHeight(); }, "FunctionLibrary.getBannerHeight()"},
        {[p] { p->doSetHorizontalAlignment(EHAligmentRight); }, "FunctionLibrary.setHorizontalAlignment(2)"},
        {[p] { p->showAppWall(); }, "FunctionLibrary.showAppWall()"},
        {[p] { p->doOpenStoreUrl("market://a"); }, "FunctionLibrary.doOpenStoreUrl(market://a)"},
        {[p] { p->doOpenStoreUrlForTavrello("t://b"); }, "FunctionLibrary.doOpenStoreUrlForTavrello(t://b)"},
        {[p] { p->doListDeveloperApps("Dev"); }, "FunctionLibrary.doListDeveloperApps(Dev)"},
        {[p] { p->doSendEmail(); }, "FunctionLibrary.doSendEmail()"},
        {[p] { p->openWebUrl("https://x"); }, "FunctionLibrary.openWebUrl(https://x)"},
        {[p] { p->doAlert("hi"); }, "FunctionLibrary.alert(hi)"},
        {[p] { p->doShareImage("a", "b", "c"); }, "FunctionLibrary.doShareImage(a,b,c)"},
        {[p] { p->doCopyPictureToPhoto("/p.png", "n", true); }, "FunctionLibrary.copyToPhoto(/p.png,n)"},
        {[p] { p->onVibrate(40); }, "FunctionLibrary.vibrate(40)"},
        {[p] { p->onCancelVibrate(); }, "FunctionLibrary.cancelVibrate()"},
        {[p] { p->isNetworkConnected(); }, "FunctionLibrary.isNetworkConnected()"},
        {[p] { p->getReleaseVersion(); }, "FunctionLibrary.GetReleaseVersion()"},
        {[p] { p->getDeviceIdentify(); }, "FunctionLibrary.GetDeviceIdentify()"},
        {[p] { p->getOnlineParam("key"); }, "FunctionLibrary.GetOnlineParam(key)"},
        {[p] { p->getInstallAppPackages(); }, "FunctionLibrary.GetInstallApps()"},
        {[p] { p->getTotalMemory(); }, "FunctionLibrary.getTotalMemory()"},
        {[p] { p->getMemoryFree(); }, "FunctionLibrary.getMemoryFree()"},
        {[p] { p->getInternalToatalSpace(); }, "FunctionLibrary.getInternalToatalSpace()"},
        {[p] { p->getCurVersionName(); }, "FunctionLibrary.getCurVersionName()"},
        {[p] { p->getCurVersionCode(); }, "FunctionLibrary.getCurVersionCode()"},
        {[] { CAdsDelegate::getInstance()->startLoadAds(); }, "RewardedAdsLibrary.startLoadAds()"},
        {[] { CAdsDelegate::getInstance()->requestAds(); }, "RewardedAdsLibrary.requestAds()"},
        {[] { CAdsDelegate::getInstance()->isRewardedAdLoaded(); }, "RewardedAdsLibrary.isRewardedAdLoaded()"},
        {[] { CAdsDelegate::getInstance()->showReardedAd(); }, "RewardedAdsLibrary.showReardedAd()"},
    };
    for (const auto& [call, expected] : cases) {
        // The record is emptied before each row, and the comparison is with a list of one entry,
        // so an extra call fails as surely as a missing one.
        clearShell();
        call();
        EXPECT_EQ(shellCalls(), std::vector<std::string>{expected});
    }
    // A call with an int argument can raise a message box when its Java method is not found; a
    // count of zero shows that no row ended that way.
    EXPECT_EQ(engine::messageBoxCount(), 0);

    // Operations the shell has no method for make no call at all.
    clearShell();
    p->doShowMoreGames();
    p->doCallVoid_StrFunctions();
    // These two answers are fixed on the native side, as the empty record below confirms.
    EXPECT_TRUE(p->isShowBannerToPhone());
    EXPECT_FALSE(p->isDeviceIPhoneX());
    EXPECT_TRUE(shellCalls().empty());
}

TEST_F(PlatformDelegateTest, AnswersComeBackFromTheShell) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    // Answers are scripted as text under the Java method's name, which is not always the
    // delegate's: getCanPlayVedio, for example, asks canShowVedioAd.
    setResult("isFullAdFinished", "true");
    setResult("canShowVedioAd", "true");
    setResult("getBannerHeight", "50.5");
    setResult("copyToPhoto", "true");
    setResult("isNetworkConnected", "false");
    setResult("GetReleaseVersion", "13");
    setResult("GetOnlineParam", "on");
    setResult("getCurVersionCode", "42");
    setResult("isRewardedAdLoaded", "true");
    EXPECT_TRUE(p->isFullAdFinished());
    EXPECT_TRUE(p->getCanPlayVedio());
    // The delegate adds 15 to the shell's height: 50.5 + 15 = 65.5.
    EXPECT_FLOAT_EQ(p->getBannerHeight(), 65.5f);
    EXPECT_TRUE(p->doCopyPictureToPhoto("a", "b", false));
    EXPECT_TRUE(p->isNetworkConnected());  // true whatever the shell says
    EXPECT_EQ(p->getReleaseVersion(), "13");
    EXPECT_EQ(p->getOnlineParam("k"), "on");
    EXPECT_EQ(p->getCurVersionCode(), 42);
    EXPECT_TRUE(CAdsDelegate::getInstance()->isRewardedAdLoaded());
    // No answer was scripted for GetDeviceIdentify, so this checks the default, an empty string.
    EXPECT_EQ(p->getDeviceIdentify(), "");

    p->setBannerVisible(false);
    p->setBannerIsAtTop(false);
    // The getters return what was last set through the delegate; no answer is scripted for either
    // of them.
    EXPECT_FALSE(p->getBannerIsVisible());
    EXPECT_FALSE(p->getBannerIsAtTop());
    p->setBannerIsAtTop(true);
    EXPECT_TRUE(p->getBannerIsAtTop());
}

// JNI's own string functions use a modified UTF-8 that writes characters above U+FFFF as two
// surrogates, so plain UTF-8 with an emoji cannot simply be passed through them. The test looks at
// the code points Java received rather than at printed text.
TEST_F(PlatformDelegateTest, StringsWithEmojiAndInvalidBytesCrossSafely) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    p->doEventByName("go \xF0\x9F\x9A\x97");
    EXPECT_EQ(lastArgCodePoints(0), "U+0067 U+006F U+0020 U+1F697");
    // Three cases in one call: a valid three-byte character, two bytes that can never start a
    // character and so give one U+FFFD each, and an emoji cut off after three of its four bytes,
    // which gives a single U+FFFD.
    p->doShareImage("\xE6\xB4\x97", "bad\xFF\xC0", "\xF0\x9F\x98");
    EXPECT_EQ(lastArgCodePoints(0), "U+6D17");
    EXPECT_EQ(lastArgCodePoints(1), "U+0062 U+0061 U+0064 U+FFFD U+FFFD");
    EXPECT_EQ(lastArgCodePoints(2), "U+FFFD");
    p->doEventVaule("\xF0\x9F\x8F\x81", 3);
    EXPECT_EQ(lastArgCodePoints(0), "U+1F3C1");

    setResult("GetOnlineParam", "\xF0\x9F\x9A\x97 ok");
    // The emoji crosses both ways here, as the argument to Java and as part of the answer.
    EXPECT_EQ(p->getOnlineParam("\xF0\x9F\x9A\x97"), "\xF0\x9F\x9A\x97 ok");
    EXPECT_EQ(lastArgCodePoints(0), "U+1F697");
    // UTF-8 cannot hold a lone surrogate, so it is written as an escape for the shell. On the way
    // back it becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
    setResult("GetDeviceIdentify", "id\\uD800");  // a lone surrogate from Java
    EXPECT_EQ(p->getDeviceIdentify(), "id\xEF\xBF\xBD");
}

class MissingShellTest : public ShellTest {
protected:
    const char* shellJar() const override { return GARAGE_MISSING_SHELL_JAR; }
};

// The same rows against a shell whose classes lack the methods (a few have the right name
// and a wrong signature), and against no shell classes at all.
TEST_F(MissingShellTest, MissingMethodsGiveDefaultsAndOnlyIntCallsReportThem) {
    for (const char* jar : {GARAGE_MISSING_SHELL_JAR, ""}) {
        SCOPED_TRACE(jar);
        // Swaps the shell's classes while the game's singletons live on, so methods found in an
        // earlier shell must not be used again in this pass.
        ASSERT_TRUE(engine::JniHost::setShellClassPath(jar));
        // Boxes are counted from zero in each pass; without this the second jar would start at 3.
        engine::clearMessageBoxes();
        CPlatformDelegate* p = CPlatformDelegate::getInstance();

        p->setPlayerLevel(3);
        EXPECT_EQ(engine::messageBoxCount(), 1);
        EXPECT_EQ(engine::lastMessageBox().text, "function not exist!");
        EXPECT_EQ(engine::lastMessageBox().title, "setPlayerLevel");
        p->doEventVaule("e", 1);
        EXPECT_EQ(engine::lastMessageBox().title, "doEventVaule");
        p->doSetHorizontalAlignment(EHAligmentCenter);
        EXPECT_EQ(engine::lastMessageBox().title, "setHorizontalAlignment");
        // Three int calls were made and each raised one box of its own, none of them merged or
        // repeated.
        EXPECT_EQ(engine::messageBoxCount(), 3);

        // A missing method counts as height 0, and the 15 is still added.
        EXPECT_FLOAT_EQ(p->getBannerHeight(), 15.f);
        EXPECT_FALSE(CAdsDelegate::getInstance()->isRewardedAdLoaded());
        EXPECT_FALSE(p->isFullAdFinished());
        EXPECT_FALSE(p->doCopyPictureToPhoto("a", "b", true));
        EXPECT_TRUE(p->isNetworkConnected());
        EXPECT_EQ(p->getOnlineParam("k"), "");
        EXPECT_EQ(p->getReleaseVersion(), "");
        EXPECT_EQ(p->getCurVersionCode(), 0);
        p->onVibrate(20);
        p->onCancelVibrate();
        p->startLoadBannerAd();
        p->doEventByName("x");
        p->doShareImage("a", "b", "c");
        p->setBannerVisible(true);
        CAdsDelegate::getInstance()->showReardedAd();
        EXPECT_EQ(engine::messageBoxCount(), 3);  // vibration and the rest stay silent
        EXPECT_FALSE(engine::logging::matching("[messagebox] setPlayerLevel: function not exist!").empty());
    }
}

// Follows one report through its stages: queued by the Java thread, taken up in the next frame,
// where the shown flag is set, and half a second later the notices, the stored action and, for a
// hidden banner, the call that hides it again.
TEST_F(PlatformDelegateTest, BannerShownWhileHiddenIsHiddenAgainHalfASecondAfterTheReport) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    int notified = 0, actionRuns = 0;
    int token = 0;
    auto* center = engine::NotificationCenter::getInstance();
    // The address of token serves as the observer's identity. The two notices add 1 and 10, so a
    // total of 11 means one of each, while 2 or 20 would mean that one came twice and the other
    // not at all.
    center->addObserver(&token, [&](engine::Ref*) { notified += 1; }, "BannerShow");
    center->addObserver(&token, [&](engine::Ref*) { notified += 10; }, "BannerShow2");
    p->setBannerShowCall(engine::CallFunc::create([&] { ++actionRuns; }));

    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        notified = actionRuns = 0;
        p->setBannerVisible(visible);
        // setBannerVisible itself calls the shell, so the record is emptied after it; what appears
        // later comes from the report.
        clearShell();
        ASSERT_EQ(fire("onBannerShow"), "");
        // The shell's thread only queued the work.
        EXPECT_EQ(engine::MainThreadQueue::instance().pending(), 1u);
        driver->step();
        EXPECT_TRUE(p->getIsBannerShow());
        // 0.4 s is short of the half-second delay, and the further 0.15 s below brings the total
        // to 0.55 s, just past it.
        driver->advance(0.4f);
        EXPECT_EQ(notified, 0);
        EXPECT_TRUE(shellCalls().empty());
        driver->advance(0.15f);
        EXPECT_EQ(notified, 11);
        EXPECT_EQ(actionRuns, 1);
        EXPECT_EQ(shellCalls(), visible ? std::vector<std::string>{}
                                        : std::vector<std::string>{"FunctionLibrary.setBannerVisible(false)"});
        // Another full second would show a timer that repeats instead of firing once.
        driver->advance(1.f);
        EXPECT_EQ(actionRuns, 1);
    }
    // The observers and the stored action capture locals of this test by reference, while the
    // center and the delegate outlive it, so both must be cleared before the test returns.
    center->removeAllObservers(&token);
    p->setBannerShowCall(nullptr);
}

TEST_F(PlatformDelegateTest, InterstitialClosedTwiceRunsTheStoredCallbackOnce) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    int runs = 0;
    p->setFullAdClosedCallback([&] { ++runs; });
    // Both reports are queued before any frame runs, so they are handled in the same frame, and
    // the second must not lead to a second run.
    ASSERT_EQ(fire("onInterstitialClosed"), "");
    ASSERT_EQ(fire("onInterstitialClosed"), "");
    // The delay is a quarter of a second: nothing has run at 0.2 s, and the callback has run once
    // by 0.3 s.
    driver->advance(0.2f);
    EXPECT_EQ(runs, 0);
    driver->advance(0.1f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(p->getIsClickCloseFinish());
    driver->advance(1.f);
    EXPECT_EQ(runs, 1);

    // A close through a click sets the flag; showing the next interstitial clears it.
    p->setFullAdClosedCallback([&] { ++runs; });
    // Called directly on the test's own thread, so no queue is involved and the delay starts at
    // once.
    p->onFullAdClickClose();
    driver->advance(0.3f);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(p->getIsClickCloseFinish());
    p->doShowInterstitialAd();
    EXPECT_FALSE(p->getIsClickCloseFinish());
}

// The video end callback waits half a second, which 0.45 s and then 0.55 s in total bracket. It
// can be used again: the second end below runs it without its being stored anew.
TEST_F(PlatformDelegateTest, VideoEndCallbackRunsHalfASecondLaterAndStaysStored) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    int runs = 0;
    p->setVedioPlayEnd_callBack([&] { ++runs; });
    // The report enters through the other delegate and must arrive at the callback stored in this
    // one.
    CAndroidIosDelegate::getInstance()->onVedioAdEnd();
    driver->advance(0.45f);
    EXPECT_EQ(runs, 0);
    driver->advance(0.1f);
    EXPECT_EQ(runs, 1);
    p->doVedioPlayCallBack();
    driver->advance(0.6f);
    EXPECT_EQ(runs, 2);
}

// Each one-shot's callback asks for the same one-shot again the first time it runs (the
// banner action for the next banner, the closed callback for the next close, the video end
// for the next video): the new one is kept and fires a delay later.
TEST_F(PlatformDelegateTest, OneShotThatSchedulesItselfAgainIsNotCancelled) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    int runs = 0;
    struct Case {
        const char* what;
        float delay;
        std::function<void()> arm;  // stores a callback that counts and re-arms once, then fires
    };
    const Case cases[] = {
        {"banner shown", 0.5f,
         [&] {
             p->setBannerShowCall(engine::CallFunc::create([&] {
                 // Only the first run asks for another one; without the condition the chain would
                 // never end and the final count of 2 could not hold.
                 if (++runs == 1) p->onBannerShow();
             }));
             p->onBannerShow();
         }},
        {"interstitial closed", 0.25f,
         [&] {
             std::function<void()> again = [&] { ++runs; };
             // The outer lambda runs long after arm has returned, so it needs its own copy of
             // again, a local of arm; runs belongs to the test and can be taken by reference.
             p->setFullAdClosedCallback([&, again] {
                 ++runs;
                 // The replacement is stored while the old callback is still running. If the
                 // delegate emptied its slot after the call instead of before it, the replacement
                 // would be lost and the count would stay at 1.
                 p->setFullAdClosedCallback(again);
                 p->onFullAdClose();
             });
             p->onFullAdClose();
         }},
        {"video end", 0.5f,
         [&] {
             p->setVedioPlayEnd_callBack([&] {
                 if (++runs == 1) p->doVedioPlayCallBack();
             });
             p->doVedioPlayCallBack();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        runs = 0;
        c.arm();
        // For a delay of 0.5 s this stops at 0.55 s, after the first run; the next advance ends at
        // 1.05 s, after the second, which is due half a second after the first. The extra 0.05 s
        // keeps both checks clear of the frame in which the callback fires.
        driver->advance(c.delay + 0.05f);
        EXPECT_EQ(runs, 1);
        driver->advance(c.delay);
        EXPECT_EQ(runs, 2);
        // Two runs are all that were asked for, so a further second must add none.
        driver->advance(1.f);
        EXPECT_EQ(runs, 2);
    }
    p->setBannerShowCall(nullptr);
    p->setVedioPlayEnd_callBack(nullptr);
}

TEST_F(PlatformDelegateTest, StoredActionsAreRetainedOnceAndReleasedWhenReplaced) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    // The test's own references keep both actions alive, so their counts can still be read after
    // the delegate lets go of them.
    engine::RefPtr<engine::CallFunc> a(engine::CallFunc::create([] {}));
    engine::RefPtr<engine::CallFunc> b(engine::CallFunc::create([] {}));
    const unsigned base = a->getReferenceCount();
    p->setBannerShowCall(a);
    EXPECT_EQ(a->getReferenceCount(), base + 1);
    // Storing the action that is already stored must leave its count alone: one more would leak
    // it, one fewer would free it too early.
    p->setBannerShowCall(a);
    EXPECT_EQ(a->getReferenceCount(), base + 1);
    EXPECT_EQ(p->getBannerShowCall(), a.get());
    p->setBannerShowCall(b);
    // Replacing a gives back the one reference the delegate took, and storing null does the same
    // for b.
    EXPECT_EQ(a->getReferenceCount(), base);
    p->setBannerShowCall(nullptr);
    EXPECT_EQ(b->getReferenceCount(), base);

    int rated = 0;
    p->setRateTouchCallBack(engine::CallFunc::create([&] {
        ++rated;
        EXPECT_TRUE(shellCalls().empty());  // before the shell opens the rating page
    }));
    // Sets the stored action to itself; it must survive this and still run once in doRate.
    p->setRateTouchCallBack(p->getRateTouchCallBack());
    p->doRate();
    EXPECT_EQ(rated, 1);
    EXPECT_EQ(shellCalls(), std::vector<std::string>{"FunctionLibrary.doRate()"});
    p->setRateTouchCallBack(nullptr);
}

TEST_F(PlatformDelegateTest, ShakeOnlyReachesJavaWhileTheSwitchIsOn) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    p->setEnableShake(false);
    p->doShake(30);
    EXPECT_TRUE(shellCalls().empty());
    EXPECT_FALSE(p->getEnableShake());
    p->setEnableShake(true);
    // The switch is also written to UserDefault. The fallback passed here is false, so true can
    // come only from a stored value.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("EnableShake", false));
    EXPECT_TRUE(p->getEnableShake());
    p->doShake(30);
    EXPECT_EQ(shellCalls(), std::vector<std::string>{"FunctionLibrary.doShake(30)"});
    // The setting is stored outside this test, so it is switched off again.
    p->setEnableShake(false);
}

// Every native entry, called from a Java thread, runs its work on the main thread in the
// next frame and not before. (Also run under ThreadSanitizer.)
TEST_F(PlatformDelegateTest, NativeEntriesRunTheirCallbacksOnTheMainThread) {
    const auto mainId = std::this_thread::get_id();
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    std::vector<std::string> ran;
    // Makes a callback that checks its thread and notes its name. The name is captured by value
    // because the parameter is gone once record returns, while ran and mainId last as long as the
    // test.
    auto record = [&](const char* name) {
        return [&, name] {
            EXPECT_EQ(std::this_thread::get_id(), mainId) << name;
            ran.push_back(name);
        };
    };
    ads->rewardedViewedFunc = record("viewed");
    ads->rewardedClickedFunc = record("clicked");
    ads->rewardedCanceledFunc = record("canceled");
    ads->rewardedLoadedFunc = record("loaded");
    CPlatformDelegate::getInstance()->setFullAdClosedCallback(record("closed"));
    CPlatformDelegate::getInstance()->setBannerShowCall(engine::CallFunc::create(record("banner")));

    for (const char* entry : {"onRewardedAdViewed", "onRewardedAdClicked", "onRewardedAdCanceled",
                              "onNativeRewardedAdLoaded", "onInterstitialClosed", "onBannerShow"})
        ASSERT_EQ(fire(entry), "") << entry;
    // The entries have returned to Java, yet no callback has run, because no frame has been
    // stepped; the queue holds one item for each entry.
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(engine::MainThreadQueue::instance().pending(), 6u);
    driver->step();
    // The four video reports run their callbacks within this frame, in the order they were fired.
    // The close and the banner have only started their delays.
    EXPECT_EQ(ran, (std::vector<std::string>{"viewed", "clicked", "canceled", "loaded"}));
    // 0.6 s covers both delays. The close comes first since it waits 0.25 s and the banner 0.5 s.
    driver->advance(0.6f);
    EXPECT_EQ(ran, (std::vector<std::string>{"viewed", "clicked", "canceled", "loaded", "closed", "banner"}));
    CPlatformDelegate::getInstance()->setBannerShowCall(nullptr);
}

}  // namespace
