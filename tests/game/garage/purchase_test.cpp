// Buying a catalog item with real touches on the dialogs: the confirmation at exactly the
// level and the price, the booking (coins, ownership, the right stored list, the price tag,
// the item on the car), cancelling, the level and no-coins notices, the shortfall dialog,
// and its coin video against the recording shell in a real JVM.

#include "CatalogFixture.h"
#include "ShellFixture.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/platform/JniHost.h"
#include "gui/MySprite.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"

using namespace engine;

namespace {


// The helpers go through the scene's offer slot and real taps, while storedEntry reads the saved
// text itself. A booking can thus be checked in two places: the scene's own price table and the
// list that the next visit loads.
class Purchase : public CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        data()->setBackgroudMusicEff(true);
    }
    /// Offers the item by its button and confirms it with a tap.
    void offer(GameScene* g, int tab, const std::string& name) { press(g, tab, name); }
    // A frame the dialog does not hold gives false before the driver is asked to tap, so a missing
    // button fails the caller's assertion instead of passing a null node on.
    bool tapIn(Node* dialog, const std::string& frame) {
        Sprite* button = findIn(dialog, frame);
        return button && driver->tapNode(button);
    }
    // True means that the button was there and was tapped, not that anything was bought: the
    // refused purchases below also get true here and then check the coins. The level and no-coins
    // notices use the same button picture.
    bool confirm(GameScene* g) { return tapIn(g->getOfferSlot(), "goumai_3.png"); }
    /// The stored list's entry i ("DecorationPrice" 0 to 99, "DecorationPrice5" 100 on).
    static std::string storedEntry(int i) {
        // The second list starts again at index 0, so entry 99 is piece 99 of the first list and
        // entry 100 is piece 0 of the second. A list that is too short gives "?", which can't be
        // mistaken for the "0" of an owned item.
        const std::string list = store()->getStringForKey(i < 100 ? "DecorationPrice" : "DecorationPrice5");
        const auto pieces = GameScene::split(list, ",");
        const size_t k = size_t(i % 100);
        return k < pieces.size() ? pieces[k] : "?";
    }
};

TEST_F(Purchase, AtExactlyTheLevelAndPriceTheConfirmationBooksTheItemAndLeavesNoCoins) {
    data()->setLevelNum(5);
    data()->setTotalMoney(400);
    GameScene* g = runGarage();
    offer(g, 1, "color14");
    Node* dialog = g->getOfferSlot();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 1000);
    EXPECT_EQ(digitsOn(findIn(dialog, "tankuang_2_6.png")), "400");
    EXPECT_FLOAT_EQ(findIn(dialog, "decoration14.png")->getScale(), 1.5f);
    EXPECT_FALSE(data()->getButtonTouch());
    WeakHandle<Node> weak(dialog);
    ASSERT_TRUE(confirm(g));
    EXPECT_EQ(data()->getTotalMoney(), 0);
    EXPECT_EQ(g->getDecorationPrice(14), 0);
    EXPECT_EQ(storedEntry(14), "0");
    EXPECT_EQ(data()->getCarColorSc1(), 5);
    EXPECT_EQ(priceOf(item(g, 1, "color14")), "");
    EXPECT_EQ(g->getPriceTags().size(), 44u - 4u - 1u);  // 44 items, the first of each list free, one bought
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_EQ(played("audio/buy.wav"), 1u);
    driver->step();
    EXPECT_EQ(weak.get(), nullptr);
    // The bought item is on the car, so the paint's marker is on it.
    EXPECT_EQ(markedItem(g, 1), item(g, 1, "color14"));
    // Tapping it now puts nothing new on (already on the car) and offers nothing.
    press(g, 1, "color14");
    EXPECT_EQ(g->getOfferSlot(), nullptr);
}

// At the wash bay, with real taps: the tab, the item (the second of each list), the
// confirmation. The category's marker leaves the item that was on the car for the bought
// one, and stays there when the bought item is tapped again.
TEST_F(Purchase, TheCategorysMarkerMovesToTheBoughtItem) {
    struct Case {
        int tab;
        const char* first;
        const char* bought;
    };
    for (const Case& c : {Case{1, "color10", "color11"}, Case{2, "color5", "color6"}, Case{3, "color", "color0"},
                          Case{4, "color38", "color37"}}) {
        SCOPED_TRACE(c.bought);
        data()->setLevelNum(5);
        data()->setTotalMoney(1000);
        data()->setHomePageNum(3);
        own({});
        GameScene* g = runGarage();
        if (c.tab != 1) {
            ASSERT_TRUE(driver->tapNode(g->getCatalogTab(c.tab)));
        }
        ASSERT_EQ(markedItem(g, c.tab), item(g, c.tab, c.first));
        ASSERT_TRUE(driver->tapNode(item(g, c.tab, c.bought)));
        ASSERT_TRUE(confirm(g));
        EXPECT_EQ(markedItem(g, c.tab), item(g, c.tab, c.bought));
        EXPECT_EQ(childShowing(item(g, c.tab, c.first), "zhuangshi_anniu_5_4.png"), nullptr);
        ASSERT_TRUE(driver->tapNode(item(g, c.tab, c.bought)));
        EXPECT_EQ(markedItem(g, c.tab), item(g, c.tab, c.bought));
        EXPECT_EQ(g->getOfferSlot(), nullptr);
    }
}

TEST_F(Purchase, BarcodesUpToNinetyNineGoToTheFirstListAndFromOneHundredToTheSecond) {
    struct Case {
        int tab;
        const char* name;
        int barcode, tyre;
    };
    for (const Case& c : {Case{2, "color99", 99, 9}, Case{2, "color100", 100, 10}}) {
        SCOPED_TRACE(c.name);
        data()->setLevelNum(20);
        data()->setTotalMoney(3000);
        GameScene* g = runGarage();
        // Both lists are kept as they were before the purchase, so the one that the barcode does
        // not belong to can be compared as a whole afterwards.
        const std::string first = store()->getStringForKey("DecorationPrice");
        const std::string second = store()->getStringForKey("DecorationPrice5");
        offer(g, c.tab, c.name);
        ASSERT_TRUE(confirm(g));
        EXPECT_EQ(data()->getTire(), c.tyre);
        EXPECT_EQ(storedEntry(c.barcode), "0");
        if (c.barcode < 100) {
            EXPECT_EQ(store()->getStringForKey("DecorationPrice5"), second);
            // Rewriting one entry must not change the length of the list. Its 101 pieces are one
            // more than the hundred entries, 0 to 99, that are looked up in it.
            EXPECT_EQ(GameScene::split(store()->getStringForKey("DecorationPrice"), ",").size(), 101u);
        } else {
            EXPECT_EQ(store()->getStringForKey("DecorationPrice"), first);
        }
        // The next visit reads it as owned.
        EXPECT_EQ(runGarage()->getDecorationPrice(c.barcode), 0);
    }
}

TEST_F(Purchase, CarTwosLastOrnamentsRunBackwards) {
    // The value rises as the barcode falls: 88 gives ornament 8 and 86 gives 10. A plain offset
    // from the barcode would get at least one of the two wrong. Level and coins are set again in
    // each pass because the first purchase spends some.
    for (auto [name, value] : {std::pair{"color88", 8}, std::pair{"color86", 10}}) {
        data()->setCarNum(2);
        data()->setLevelNum(21);
        data()->setTotalMoney(5000);
        GameScene* g = runGarage();
        offer(g, 4, name);
        ASSERT_TRUE(confirm(g));
        EXPECT_EQ(data()->getZhuangShi(), value) << name;
    }
}

TEST_F(Purchase, CancellingKeepsThePendingItemAndChargesNothing) {
    data()->setTotalMoney(900);
    GameScene* g = runGarage();
    offer(g, 1, "color13");
    ASSERT_TRUE(tapIn(g->getOfferSlot(), "goumai_2.png"));
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_TRUE(data()->getButtonTouch());
    // Cancelling does not clear the pending barcode and price in the record. They are harmless
    // there, since the coins and the price table change on confirming.
    EXPECT_EQ(data()->getBuyBarcode(), 13);
    EXPECT_EQ(data()->getBuyMoney(), 300);
    EXPECT_EQ(data()->getTotalMoney(), 900);
    EXPECT_EQ(g->getDecorationPrice(13), -1);
    EXPECT_EQ(played("audio/click.wav"), 1u);
}

// With 10000 coins the level is the one thing in the way. The notice takes the same slot as the
// confirmation but, unlike it, leaves the touch gate open.
TEST_F(Purchase, TooLowALevelShowsTheLevelNoticeAndItsButtonClosesIt) {
    data()->setTotalMoney(10000);
    GameScene* g = runGarage();
    offer(g, 1, "color60");  // level 9
    Node* notice = g->getOfferSlot();
    ASSERT_NE(findIn(notice, "tankuang_2_11.png"), nullptr);
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_EQ(played("audio/click.wav"), 1u);
    ASSERT_TRUE(tapIn(notice, "goumai_3.png"));
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_EQ(data()->getTotalMoney(), 10000);
    EXPECT_EQ(g->getDecorationPrice(60), -1);
}

// The price is checked twice, on offering and again on confirming. Exactly 300 coins bring up the
// confirmation, and one coin less at the tap brings the notice instead of a booking.
TEST_F(Purchase, CoinsSpentWhileTheConfirmationIsUpBringTheNoCoinsNotice) {
    data()->setTotalMoney(300);
    GameScene* g = runGarage();
    offer(g, 1, "color13");
    Node* dialog = g->getOfferSlot();
    data()->setTotalMoney(299);
    ASSERT_TRUE(confirm(g));
    ASSERT_NE(findIn(g->getNoticeSlot(), "tankuang_2_10.png"), nullptr);
    // The confirmation is only scaled to nothing under the notice, not removed. Closing the notice
    // scales the same node back to 1, so the offer is still there to confirm or cancel.
    EXPECT_FLOAT_EQ(dialog->getScale(), 0.f);
    EXPECT_TRUE(data()->getButtonTouch());
    ASSERT_TRUE(tapIn(g->getNoticeSlot(), "goumai_3.png"));
    EXPECT_EQ(g->getNoticeSlot(), nullptr);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.f);
    EXPECT_EQ(g->getOfferSlot(), dialog);
    EXPECT_EQ(data()->getTotalMoney(), 299);
    EXPECT_EQ(g->getDecorationPrice(13), -1);
}

// Confirming takes the barcode from the record, not from the dialog, so a value changed in between
// reaches the booking. One beyond the table has to be turned down before any coins go, with the
// dialog closed and the gate opened.
TEST_F(Purchase, APendingBarcodeOutsideTheTableIsRefusedWithoutCharging) {
    data()->setTotalMoney(500);
    GameScene* g = runGarage();
    offer(g, 1, "color13");
    data()->setBuyBarcode(250);  // stale or foreign value in the record
    ASSERT_TRUE(confirm(g));
    EXPECT_EQ(data()->getTotalMoney(), 500);
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_TRUE(data()->getButtonTouch());
    EXPECT_EQ(played("audio/buy.wav"), 0u);
}

TEST_F(Purchase, TwoConfirmationsBeforeTheDialogGoesBookOnce) {
    data()->setTotalMoney(1000);
    GameScene* g = runGarage();
    offer(g, 1, "color13");
    auto* ok = dynamic_cast<MySprite*>(findIn(g->getOfferSlot(), "goumai_3.png"));
    ASSERT_NE(ok, nullptr);
    // Calling activate directly puts both confirmations before the next frame. One booking leaves
    // 1000 - 300 = 700 coins; a second would leave 400.
    ok->activate();
    ok->activate();  // the dialog is still on the stage until the frame's actions run
    EXPECT_EQ(data()->getTotalMoney(), 700);
    EXPECT_EQ(played("audio/buy.wav"), 1u);
}

// A barcode without a tag, be it unknown or already removed, leaves the list as it is, so
// repeating the call does no harm.
TEST_F(Purchase, RemoveProspectsTakesTheFirstTagOfTheBarcodeOnly) {
    GameScene* g = runGarage();
    const size_t before = g->getPriceTags().size();
    g->removeProspects(9999);
    EXPECT_EQ(g->getPriceTags().size(), before);
    g->removeProspects(62);
    EXPECT_EQ(g->getPriceTags().size(), before - 1);
    EXPECT_EQ(priceOf(item(g, 1, "color62")), "");
    EXPECT_EQ(badgeOf(item(g, 1, "color62")), "17");  // the badge stays
    g->removeProspects(62);
    EXPECT_EQ(g->getPriceTags().size(), before - 1);
}

// --- a purchase killed at any point: paid and owned, or neither

// The child books a purchase and is killed with SIGKILL right after the named step.
TEST_F(Purchase, AKillDuringTheBookingLeavesEitherTheWholePurchaseOrNone) {
    struct Case {
        const char* step;
        bool booked;
    };
    for (const Case& c : {Case{"coins", false}, Case{"list", false}, Case{"value", false}, Case{"committed", true}}) {
        SCOPED_TRACE(c.step);
        data()->setTotalMoney(700);
        data()->setLevelNum(6);
        own({});
        GameScene* g = runGarage();
        press(g, 4, "color75");  // 650 coins, ornament 5
        ASSERT_NE(g->getOfferSlot(), nullptr);
        Sprite* ok = findIn(g->getOfferSlot(), "goumai_3.png");
        const Vec2 where = HeadlessDriver::centerOf(ok);
        ASSERT_TRUE(killedAtPurchaseStep(c.step, [&] { driver->tap(where); }));
        const bool paid = data()->getTotalMoney() == 50;
        const bool owned = storedEntry(75) == "0";
        const bool fitted = data()->getZhuangShi() == 5;
        EXPECT_EQ(paid, c.booked);
        EXPECT_EQ(owned, c.booked);
        EXPECT_EQ(fitted, c.booked);
        if (!c.booked) {
            EXPECT_EQ(data()->getTotalMoney(), 700);
        }
        // Back to the state before the child for the next case.
        Director::getInstance()->replaceScene(Scene::create());
        driver->step();
        data()->setZhuangShi(1);
    }
}

// --- the shortfall dialog and the coin video

class CoinVideo : public Purchase {
protected:
    // Callbacks and queued main-thread work from an earlier test are cleared first, so that an old
    // report can't pay into this one. A video counts as loaded unless a test says otherwise.
    void SetUp() override {
        Purchase::SetUp();
        ASSERT_TRUE(shelltest::startVm());
        ASSERT_TRUE(JniHost::setShellClassPath(GARAGE_TEST_SHELL_JAR));
        CAdsDelegate::getInstance()->cleanRewardedCallbacks();
        CAdsDelegate::getInstance()->setIsCurrentSceneActive(false);
        MainThreadQueue::instance().clear();
        shelltest::clearShell();
        shelltest::setResult("isRewardedAdLoaded", "true");
    }
    // Pending callbacks and queued work go before the base fixture is torn down, so none of them
    // can run after it.
    void TearDown() override {
        CAdsDelegate::getInstance()->cleanRewardedCallbacks();
        MainThreadQueue::instance().clear();
        Purchase::TearDown();
    }
    static bool called(const std::string& call) {
        for (const auto& line : shelltest::shellCalls())
            if (line == call) return true;
        return false;
    }
    /// A garage with 100 coins whose offer of a 300-coin paint opened the shortfall dialog.
    GameScene* shortOfCoins() {
        data()->setTotalMoney(100);
        GameScene* g = runGarage();
        press(g, 1, "color13");
        return g;
    }
    MySprite* videoButton(GameScene* g) {
        return dynamic_cast<MySprite*>(findIn(g->getShortfallSlot(), "tankuang_gai_2.png"));
    }
    // The dialog and the block that covers the garage during the video share the shortfall slot,
    // so the node's name tells which of them is there.
    void startVideo(GameScene* g) {
        ASSERT_NE(videoButton(g), nullptr);
        ASSERT_TRUE(driver->tapNode(videoButton(g)));
        ASSERT_NE(g->getShortfallSlot(), nullptr);
        ASSERT_EQ(g->getShortfallSlot()->getName(), "coinVideoBlock");
    }
    // The shell's report is only queued when it arrives. Without the step the checks would run
    // before the garage had heard of it.
    void fire(const char* entry) {
        ASSERT_EQ(shelltest::fire(entry), "");
        driver->step();  // the report runs on the main thread
    }
};

TEST_F(CoinVideo, TheShortfallDialogOffersTheVideoOnlyWhenOneIsLoaded) {
    GameScene* g = shortOfCoins();
    ASSERT_NE(g->getShortfallSlot(), nullptr);
    EXPECT_EQ(g->getOfferSlot(), nullptr);
    EXPECT_TRUE(data()->getButtonTouch());  // the dialog leaves the gate alone
    EXPECT_TRUE(videoButton(g)->isEnabled());
    EXPECT_EQ(videoButton(g)->getColor(), Color3B::WHITE);
    ASSERT_TRUE(tapIn(g->getShortfallSlot(), "tankuang_gai_5.png"));
    EXPECT_EQ(g->getShortfallSlot(), nullptr);

    shelltest::setResult("isRewardedAdLoaded", "false");
    press(g, 1, "color13");
    MySprite* video = videoButton(g);
    EXPECT_FALSE(video->isEnabled());
    EXPECT_EQ(video->getColor(), Color3B::GRAY);
    // The driver may report a tap even on a disabled button, so the check fails only if the tap
    // also started the video block.
    EXPECT_FALSE(driver->tapNode(video) && g->getShortfallSlot()->getName() == "coinVideoBlock");
    // Tapped while a video was loaded but gone meanwhile: only a load is asked for.
    g->showSpAddMoney();
    EXPECT_TRUE(called("RewardedAdsLibrary.requestAds()"));
    EXPECT_FALSE(called("RewardedAdsLibrary.showReardedAd()"));
    EXPECT_NE(findIn(g->getShortfallSlot(), "tankuang_gai_5.png"), nullptr);
}

TEST_F(CoinVideo, AVideoWatchedToTheEndPaysFiveHundredHalfASecondLater) {
    GameScene* g = shortOfCoins();
    const int64_t before = store()->getLargeIntForKey("vedioPlayTime");
    startVideo(g);
    EXPECT_TRUE(called("RewardedAdsLibrary.showReardedAd()"));
    EXPECT_TRUE(called("FunctionLibrary.setBannerVisible(false)"));
    EXPECT_NE(store()->getLargeIntForKey("vedioPlayTime"), before);
    EXPECT_EQ(static_cast<LayerColor*>(g->getShortfallSlot())->getOpacity(), 0);
    // The handle follows the old level panel, so that a new panel can be told from the old one
    // still standing.
    WeakHandle<Node> panel(g->getLevelPanel());
    ASSERT_NE(panel.get(), nullptr);
    fire("onRewardedAdViewed");
    // The two advances stand on either side of the half second: nothing is paid at 0.4 s, and by
    // 0.55 s the 100 coins have become 600.
    driver->advance(0.4f);
    EXPECT_EQ(data()->getTotalMoney(), 100);
    driver->advance(0.15f);
    EXPECT_EQ(data()->getTotalMoney(), 600);
    EXPECT_EQ(g->getShortfallSlot(), nullptr);
    // The level panel is made again, showing the new coins.
    driver->step();
    EXPECT_EQ(panel.get(), nullptr);
    EXPECT_NE(g->getLevelPanel(), nullptr);
}

// In the click case the viewed report still follows, and it must pay nothing. The full second
// waited is longer than the delay of a normal payment.
TEST_F(CoinVideo, AClickForfeitsTheRewardAndACancelPaysNothing) {
    for (const char* first : {"onRewardedAdClicked", "onRewardedAdCanceled"}) {
        SCOPED_TRACE(first);
        GameScene* g = shortOfCoins();
        startVideo(g);
        fire(first);
        if (std::string(first) == "onRewardedAdClicked") fire("onRewardedAdViewed");
        driver->advance(1.f);
        EXPECT_EQ(data()->getTotalMoney(), 100);
        EXPECT_EQ(g->getShortfallSlot(), nullptr);
    }
}

// Replacing the scene makes the ads delegate's scene flag false, and a report that comes in after
// that leaves the coins at 100.
TEST_F(CoinVideo, AReportWhileAnotherSceneIsCurrentPaysNothing) {
    GameScene* g = shortOfCoins();
    startVideo(g);
    (void)g;
    Director::getInstance()->replaceScene(Scene::create());
    driver->step(2);
    EXPECT_FALSE(CAdsDelegate::getInstance()->getIsCurrentSceneActive());
    fire("onRewardedAdViewed");
    driver->advance(1.f);
    EXPECT_EQ(data()->getTotalMoney(), 100);
}

// Time in the background does not count: 6 s and 3.9 s make 9.9 s with the block still up, the 30
// s between them left out, and 0.2 s more passes the ten. The end of the wait frees the screen but
// does not give up the reward.
TEST_F(CoinVideo, WithoutAnyReportTheBlockGoesAfterTenForegroundSecondsAndALateReportStillPays) {
    GameScene* g = shortOfCoins();
    startVideo(g);
    driver->advance(6.f);
    Director::getInstance()->stopAnimation();  // the app in the background
    driver->advance(30.f);
    Director::getInstance()->startAnimation();
    driver->advance(3.9f);
    ASSERT_NE(g->getShortfallSlot(), nullptr);
    driver->advance(0.2f);
    EXPECT_EQ(g->getShortfallSlot(), nullptr);
    EXPECT_EQ(data()->getTotalMoney(), 100);
    // The player opens the shortfall dialog again; the late report pays and leaves it up.
    press(g, 1, "color13");
    ASSERT_NE(g->getShortfallSlot(), nullptr);
    fire("onRewardedAdViewed");
    driver->advance(0.6f);
    EXPECT_EQ(data()->getTotalMoney(), 600);
    EXPECT_NE(findIn(g->getShortfallSlot(), "tankuang_gai_5.png"), nullptr);
}

// The new dialog sits in the slot the block had. Twelve seconds go past the old ten-second limit,
// so a wait still running would take the wrong node away.
TEST_F(CoinVideo, AReportInTimeStopsTheWaitSoALaterShortfallDialogStaysUp) {
    GameScene* g = shortOfCoins();
    startVideo(g);
    fire("onRewardedAdCanceled");
    driver->advance(1.f);
    press(g, 1, "color13");
    ASSERT_NE(g->getShortfallSlot(), nullptr);
    driver->advance(12.f);
    EXPECT_NE(findIn(g->getShortfallSlot(), "tankuang_gai_5.png"), nullptr);
}

}  // namespace
