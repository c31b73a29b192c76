// showRewardedVideo's wait for a report: with onNoReport, a scene that hears nothing for
// ten seconds of foreground time is told once; time in the background does not count, and
// any report ends the wait.
#include "ShellFixture.h"

#include "engine/core/Director.h"
#include "platform/RewardedVideo.h"

using namespace shelltest;

namespace {

class RewardedWait : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setResult("isRewardedAdLoaded", "true");
    }
    bool show() {
        return showRewardedVideo(scene, [this] { ++paid; }, [this] { ++ended; }, nullptr, [this] { ++unheard; });
    }
    int paid = 0, ended = 0, unheard = 0;
};

TEST_F(RewardedWait, TenForegroundSecondsWithoutAReportTellTheSceneOnce) {
    ASSERT_TRUE(show());
    driver->advance(4.f);
    engine::Director::getInstance()->stopAnimation();
    driver->advance(60.f);  // in the background, where the video plays
    engine::Director::getInstance()->startAnimation();
    driver->advance(5.9f);
    EXPECT_EQ(unheard, 0);
    driver->advance(0.2f);
    EXPECT_EQ(unheard, 1);
    driver->advance(20.f);
    EXPECT_EQ(unheard, 1);
    // A report after the wait is still handled as usual.
    ASSERT_EQ(fire("onRewardedAdViewed"), "");
    driver->advance(0.6f);
    EXPECT_EQ(paid, 1);
}

TEST_F(RewardedWait, AnyReportEndsTheWait) {
    for (const char* entry : {"onRewardedAdViewed", "onRewardedAdClicked", "onRewardedAdCanceled"}) {
        SCOPED_TRACE(entry);
        unheard = 0;
        ASSERT_TRUE(show());
        driver->advance(9.f);
        ASSERT_EQ(fire(entry), "");
        driver->advance(5.f);
        EXPECT_EQ(unheard, 0);
    }
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(ended, 2);
}

TEST_F(RewardedWait, WithoutAVideoThereIsNoWait) {
    setResult("isRewardedAdLoaded", "false");
    EXPECT_FALSE(show());
    driver->advance(15.f);
    EXPECT_EQ(unheard, 0);
}

}  // namespace
