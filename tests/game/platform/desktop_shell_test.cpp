// The desktop shell's simulated ad network end to end: its reports come from its own Java
// threads, with every delay scaled down so that a run takes milliseconds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/FullAdsHandler.h"
#include "platform/RewardedVideo.h"
#include "ShellFixture.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHost.h"

using engine::JniHost;

namespace {

// Points the shared shell fixture at the jar with the simulated network and speeds that network up
// before each test, so the tests can wait for real reports from Java threads instead of firing
// them by hand.
class DesktopShellTest : public shelltest::ShellTest {
protected:
    const char* shellJar() const override { return GARAGE_SHELL_JAR; }
    void SetUp() override {
        ShellTest::SetUp();
        JNIEnv* env = JniHost::env();
        jclass cls = JniHost::findClass("cn/quorvan/toolkit/DesktopShell");
        ASSERT_NE(cls, nullptr);
        jmethodID scale = env->GetStaticMethodID(cls, "setTimeScale", "(D)V");
        ASSERT_NE(scale, nullptr);
        // With a factor of 0.02, a shell delay of one second lasts 20 ms, so the two-second limit
        // in runUntil covers about 100 s of unscaled delays.
        env->CallStaticVoidMethod(cls, scale, 0.02);
        ASSERT_FALSE(JniHost::clearException(env, "setTimeScale"));
    }

    // Calls a static Java method that takes a string and answers a boolean. The answer comes back
    // as text so that a failed EXPECT tells a refusal ("false") from a missing method or a Java
    // exception.
    std::string control(const char* method, const std::string& arg) {
        JNIEnv* env = JniHost::env();
        jclass cls = JniHost::findClass("cn/quorvan/toolkit/DesktopShell");
        jmethodID m = env->GetStaticMethodID(cls, method, "(Ljava/lang/String;)Z");
        // A failed lookup leaves a Java exception pending, and it has to be cleared before the
        // next JNI call. That is why clearException stands first in the condition, where it runs
        // even when m is null.
        if (JniHost::clearException(env, method) || !m) return "no method";
        jstring a = JniHost::newString(env, arg);
        jboolean r = env->CallStaticBooleanMethod(cls, m, a);
        // This native thread does not return to Java after the call, so nothing would free the
        // local reference soon. Deleting it is one of the few JNI calls allowed while an exception
        // is pending.
        env->DeleteLocalRef(a);
        if (JniHost::clearException(env, method)) return "threw";
        return r ? "true" : "false";
    }

    // Runs frames until `done` holds or two wall-clock seconds pass.
    bool runUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver->step();
            // The pause gives the shell's Java threads time to report, and the next step then runs
            // what they queued.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Has no early exit, unlike runUntil: the tests use it to show that something does not happen
    // within a given time.
    void runFor(float seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<float>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            driver->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_F(DesktopShellTest, BannerInterstitialAndVideoArriveFromTheNetwork) {
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    int loaded = 0;
    ads->rewardedLoadedFunc = [&] { ++loaded; };
    p->startLoadBannerAd();
    ads->startLoadAds();
    EXPECT_TRUE(runUntil([&] { return p->getIsBannerShow(); }));
    // The count must be exactly 1, so a second load report arriving before the other two
    // conditions hold would make this wait time out.
    EXPECT_TRUE(runUntil([&] { return loaded == 1 && ads->isRewardedAdLoaded() && p->isFullAdFinished(); }));
    // getBannerHeight adds 15 to the shell's own value, so a result above 15 means that the shell
    // gave a real height.
    EXPECT_GT(p->getBannerHeight(), 15.f);

    int continued = 0;
    double shownAt = engine::Director::getInstance()->getTotalTime(), continuedAt = 0;
    FullAdsHandler::getInstance()->showFull(
        [&] {
            ++continued;
            continuedAt = engine::Director::getInstance()->getTotalTime();
        },
        false);
    EXPECT_FALSE(p->isFullAdFinished());  // the shown interstitial is used up
    EXPECT_TRUE(runUntil([&] { return continued == 1; }));
    EXPECT_EQ(scene->getChildByName("dialog_banLayer"), nullptr);
    EXPECT_LT(continuedAt - shownAt, 4.0);  // through the close report, not the 5 s timeout

    int paid = 0, ended = 0;
    // One callback counts the reward and the other an end without one; a video watched to the end
    // must run the first alone.
    ASSERT_TRUE(showRewardedVideo(scene, [&] { ++paid; }, [&] { ++ended; }));
    EXPECT_TRUE(runUntil([&] { return paid == 1; }));
    EXPECT_EQ(ended, 0);
    // The network loads the next video by itself.
    EXPECT_TRUE(runUntil([&] { return ads->isRewardedAdLoaded(); }));
}

TEST_F(DesktopShellTest, ProfilesDecideTheOutcome) {
    struct Case {
        const char* profile;
        int paid, ended;
    };
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    // Both "cancel" and "click" end the video without a reward; "fill" is the row that pays. Each
    // row requests its own video after its profile is set.
    for (const Case& c : {Case{"cancel", 0, 1}, Case{"click", 0, 1}, Case{"fill", 1, 0}}) {
        SCOPED_TRACE(c.profile);
        ASSERT_EQ(control("setProfile", c.profile), "true");
        ads->requestAds();
        ASSERT_TRUE(runUntil([&] { return ads->isRewardedAdLoaded(); }));
        int paid = 0, ended = 0;
        ASSERT_TRUE(showRewardedVideo(scene, [&] { ++paid; }, [&] { ++ended; }));
        EXPECT_TRUE(runUntil([&] { return paid + ended > 0; }));
        runFor(0.15f);  // a "click" is followed by "viewed", which must pay nothing
        EXPECT_EQ(paid, c.paid);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(DesktopShellTest, NoFillProfileNeverLoadsAndReportsCanBeSentByHand) {
    ASSERT_EQ(control("setProfile", "nofill"), "true");
    // An unknown profile is refused, and the checks below show that "nofill" stays in force after
    // it.
    EXPECT_EQ(control("setProfile", "sometimes"), "false");
    CPlatformDelegate* p = CPlatformDelegate::getInstance();
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    ads->requestAds();
    p->doRequestFullAd();
    // 0.1 s stands for 5 s of unscaled shell delay, time enough for an ad to arrive if one were
    // coming.
    runFor(0.1f);
    EXPECT_FALSE(ads->isRewardedAdLoaded());
    EXPECT_FALSE(p->isFullAdFinished());
    int paid = 0;
    EXPECT_FALSE(showRewardedVideo(scene, [&] { ++paid; }, [] {}));

    int closed = 0;
    p->setFullAdClosedCallback([&] { ++closed; });
    EXPECT_EQ(control("report", "closed"), "true");
    EXPECT_EQ(control("report", "nonsense"), "false");
    // The "true" above says that the report was sent, not that the callback ran: that needs
    // frames, first for the queued report and then for the delay before the closed callback.
    EXPECT_TRUE(runUntil([&] { return closed == 1; }));
}

}  // namespace
