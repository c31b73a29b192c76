// The level panel: the level rule in its normal and its one-time conversion form, for the
// garage and for the other scenes; the level-up dialog; the charge labels; the tabs with
// their gauges, active frames and clicks; the static panel's tabs.
#include "ServicesFixture.h"
#include "engine/core/Director.h"
#include "engine/gfx/ProgressTimer.h"
#include "garage/LevelPanel.h"

using namespace engine;

namespace {

int s_showrooms = 0;
// Factory handed to destinations::setShowroomForTesting. It returns an empty scene, so a test can
// tell that the showroom was asked for without loading the real one.
Scene* standInShowroom() {
    ++s_showrooms;
    return Scene::create();
}

class Level : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        s_showrooms = 0;
    }
    /// Tab 0 showroom, 1 repair, 2 wash, 3 fuel of a panel.
    static MySprite* tab(Node* panel, int i) { return dynamic_cast<MySprite*>(panel->getChildren().at(i)); }
    // Keeps the child order of the tab. The gauge test relies on that, reading index 0 as the stub
    // and index 1 as the real gauge.
    static std::vector<ProgressTimer*> gauges(Node* tab) {
        std::vector<ProgressTimer*> out;
        for (Node* n : tab->getChildren())
            if (auto* p = dynamic_cast<ProgressTimer*>(n)) out.push_back(p);
        return out;
    }
    static bool hasGlow(Node* tab) {
        for (Node* n : tab->getChildren())
            if (n->getName() == "guang_pao.png") return true;
        return false;
    }
    static bool sceneIsGarage() { return garage() != nullptr; }
};

TEST_F(Level, TheLevelRuleInBothFormsForTheGarageAndForTheOtherScenes) {
    using level_panel::Owner;
    // The normal threshold is level x 100, so 250 at level 1 leaves 150. The garage divides by the
    // old 100 and gets 150 %, the other scenes divide by the new 200 and get 75 %. The conversion
    // form stores the percentage times the level before the gain, hence 50 x 1 for the garage and
    // 25 x 1 elsewhere in the rows with 150.
    struct Case {
        Owner owner;
        bool conversion;
        int level, experience;
        int levelAfter, experienceAfter;
        float percent;
    };
    const Case cases[] = {
        {Owner::Garage, false, 1, 99, 1, 99, 99.f},
        {Owner::Garage, false, 1, 100, 2, 0, 0.f},
        {Owner::Garage, false, 1, 250, 2, 150, 150.f},    // measured against the old threshold
        {Owner::Elsewhere, false, 1, 250, 2, 150, 75.f},  // against the new one
        {Owner::Garage, true, 1, 0, 1, 0, 0.f},           // a fresh record
        {Owner::Garage, true, 3, 400, 3, 240, 80.f},      // threshold 500, stored as 80 x 3
        {Owner::Garage, true, 1, 150, 2, 50, 50.f},       // threshold 100: 50 left, 50 % of it
        {Owner::Elsewhere, true, 1, 150, 2, 25, 25.f},    // 50 of the new level's 200
        {Owner::Elsewhere, true, 1, 250, 2, 0, 0.f},      // 150 left is not below 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.owner == Owner::Garage ? "garage" : "elsewhere") << " conversion "
                                        << c.conversion << " L" << c.level << " E" << c.experience);
        // Every field is written again for each row, because the rule changes the record it reads.
        // The pending level-up starts as true so that clearing it can be seen.
        data()->setLevelNumGX(c.conversion);
        data()->setLevelNum(c.level);
        data()->setTotalExperience(c.experience);
        data()->setUpgrade(true);
        const level_panel::Outcome out = level_panel::applyLevelRule(c.owner);
        EXPECT_EQ(data()->getLevelNum(), c.levelAfter);
        EXPECT_EQ(data()->getTotalExperience(), c.experienceAfter);
        EXPECT_EQ(out.levelUp, c.levelAfter != c.level);
        EXPECT_FLOAT_EQ(out.percent, c.percent);
        // The conversion flag is down after either form, which is what makes the conversion happen
        // once per record.
        EXPECT_FALSE(data()->getLevelNumGX());
        // Only the garage's rule clears a pending level-up, and only when it gains one.
        EXPECT_EQ(data()->getUpgrade(), !(c.owner == Owner::Garage && out.levelUp));
    }
}

// Level 1 needs 100, so 250 gives level 2 with 150 over. A second rebuild compares 150 with 200
// and must leave the record as it is.
TEST_F(Level, OneLevelPerRebuildTheSurplusWaitsForTheNext) {
    GameScene* g = garageAt(kWashBay, {.level = 1, .experience = 250});
    EXPECT_EQ(data()->getLevelNum(), 2);
    EXPECT_EQ(data()->getTotalExperience(), 150);
    ASSERT_NE(g->getLevelUpDialog(), nullptr);
    // The touch gate stays closed while the dialog is open.
    EXPECT_FALSE(data()->getButtonTouch());
    g->updatestarSpriteNode(false);  // threshold 200 now
    EXPECT_EQ(data()->getLevelNum(), 2);
    EXPECT_EQ(data()->getTotalExperience(), 150);
}

TEST_F(Level, TheLevelUpDialogShowsTheNewLevelAndItsButtonReloadsTheGarage) {
    // 400 is exactly the threshold of level 4, so reaching it is enough. Level 5 then starts with
    // 0, and the reloaded garage has no further level-up to show.
    GameScene* g = garageAt(kFuelPump, {.level = 4, .experience = 400});
    Node* dialog = g->getLevelUpDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 1000);
    bool shown = false;
    // The level digits sit two steps below the dialog, hence the grandparent check. Each match
    // overwrites the result, so the last label visited decides.
    for (Node* n : HeadlessDriver::nodesFrontToBack())
        if (auto* l = dynamic_cast<LabelAtlas*>(n); l && l->getParent() && l->getParent()->getParent() == dialog)
            shown = l->getString() == "5";
    EXPECT_TRUE(shown);
    // Taps elsewhere are swallowed.
    driver->tap(Vec2(1195, 85));
    EXPECT_EQ(garage(), g);
    Node* ok = nullptr;
    // The button is found by position: the last MySprite inside the dialog's last child. Adding
    // another sprite after it would make this loop pick the wrong node.
    for (Node* n : dialog->getChildren().back()->getChildren())
        if (dynamic_cast<MySprite*>(n)) ok = n;
    ASSERT_NE(ok, nullptr);
    driver->tapNode(ok);
    // The scene change takes effect on the next step, so the pointers are compared after it.
    driver->step();
    ASSERT_NE(garage(), nullptr);
    EXPECT_NE(garage(), g);
    EXPECT_EQ(garage()->getLevelUpDialog(), nullptr);
    EXPECT_TRUE(data()->getButtonTouch());
}

// Rebuilding the panel is what picks up the pending level-up. It has to end the scrub as well, or
// the sponge would go on working underneath the dialog.
TEST_F(Level, APendingLevelUpStopsARunningScrubAndPaysForItsStages) {
    GameScene* g = garageAt(kWashBay, {.coins = 40, .clean = 0, .experience = 0});
    pressSpongeOntoCar(g);
    driver->step(50);  // one stage
    ASSERT_EQ(data()->getNumberClean1(), 1);
    // Set by hand, since one washed stage brings far too little experience to reach a threshold.
    data()->setUpgrade(true);
    g->updatestarSpriteNode(false);
    EXPECT_NE(g->getLevelUpDialog(), nullptr);
    EXPECT_FALSE(g->isScrubbing());
    EXPECT_FALSE(data()->getUpgrade());
    EXPECT_FALSE(data()->getButtonTouch());
    // Sponge and bubbles are back in their resting state, and the single stopEffect call shows
    // that the sound was ended once.
    EXPECT_EQ(g->getSponge()->getPosition(), perVec2(1.85f, 0.42f));
    EXPECT_EQ(g->getBubbles()->getScale(), 0.4f);
    EXPECT_EQ(audio->callsOf("stopEffect").size(), 1u);
    // The finished stage is settled at the interruption: 40 - 4 = 36 coins and 1 experience.
    EXPECT_EQ(data()->getTotalMoney(), 36);
    EXPECT_EQ(data()->getTotalExperience(), 1);
    // The finger is still down for longer than the first stage took, and is then lifted. Neither
    // may wash another stage or charge a second time.
    driver->step(60);
    driver->release(onCar(g));
    driver->step();
    EXPECT_EQ(data()->getNumberClean1(), 1);
    EXPECT_EQ(data()->getTotalMoney(), 36);
}

TEST_F(Level, ChargeLabelsShowTheAmountAndItsExperience) {
    GameScene* g = garageAt(kWashBay, {});
    struct Case {
        int amount, kind;
        std::vector<std::string> labels;
    };
    // The sign in front belongs to the label string and is no decimal point: ".4" is 4 experience
    // and "/40" is the amount. Kind 1 gives one unit per 4 coins (20 gives 5), kind 3 one per 16
    // (80 gives 5, 15 gives 0). Amounts of zero or less show no labels.
    const Case cases[] = {
        {0, 3, {}}, {-5, 2, {}}, {40, 2, {".4", "/40"}}, {80, 3, {".5", "/80"}}, {20, 1, {".5", "/20"}}, {7, 9, {".1", "/7"}},
        {15, 3, {".0", "/15"}},  // whole units only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " kind " << c.kind);
        g->addCarPlayMoneyAndExp(c.amount, c.kind);
        EXPECT_EQ(chargeLabels(), c.labels);
        // Long enough for the labels to remove themselves, otherwise they would be counted in the
        // next case.
        driver->advance(2.2f);
        EXPECT_TRUE(chargeLabels().empty());
    }
}

TEST_F(Level, TheActiveTabShowsItsFrameAndGlowAndIgnoresTaps) {
    GameScene* g = garageAt(kWashBay, {});
    Node* panel = g->getLevelPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(shows(tab(panel, 2), "xuanchejiemian_4_2_1.png"));
    EXPECT_TRUE(shows(tab(panel, 1), "xuanchejiemian_4_3.png"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hasGlow(tab(panel, i)), i == 2) << i;
    driver->tapNode(tab(panel, 2));
    // Time passes before the check, so a drive wrongly started by the tap would show in the
    // layer's position.
    driver->advance(1.f);
    EXPECT_EQ(g->getMainLayer()->getPosition(), perVec2(-1.f, 0.f));
    // The fuel tab drives one station to the right.
    driver->tapNode(tab(panel, 3));
    driver->advance(1.f);
    EXPECT_EQ(g->getMainLayer()->getPosition(), perVec2(-2.f, 0.f));
    EXPECT_EQ(data()->getHomePageNum(), 4);
    // The repair tab from the pump: two stations, and the right arrow moves down.
    driver->tapNode(tab(g->getLevelPanel(), 1));
    driver->advance(1.6f);
    EXPECT_EQ(g->getMainLayer()->getPosition(), Vec2::ZERO);
    EXPECT_EQ(g->getRightArrow()->getPosition(), Vec2(1195, 55));
    // The showroom tab leaves the garage.
    destinations::setShowroomForTesting(standInShowroom);
    driver->tapNode(tab(g->getLevelPanel(), 0));
    EXPECT_EQ(s_showrooms, 1);
    EXPECT_EQ(data()->getHomePageNum(), 1);
}

TEST_F(Level, AStateOfZeroShowsTheEmptyStubGaugeAndNoMarker) {
    GameScene* g = garageAt(kWashBay, {.clean = 0, .body = 3});
    Node* panel = g->getLevelPanel();
    // Pairs of tab index and state: the wash tab at 0 and the repair tab at 3.
    for (auto [index, state] : {std::pair{2, 0}, std::pair{1, 3}}) {
        SCOPED_TRACE(index);
        const std::vector<ProgressTimer*> bars = gauges(tab(panel, index));
        ASSERT_EQ(bars.size(), 2u);  // the stub under the real one
        const float stub = bars[0]->getPercentage();
        // The stub's exact value is left open. It has to be a whole percentage from 3 to 5, which
        // keeps a sliver visible even when the real gauge is at 0.
        EXPECT_GE(stub, 3.f);
        EXPECT_LE(stub, 5.f);
        EXPECT_EQ(stub, float(int(stub)));
        EXPECT_EQ(bars[0]->getSprite()->getName(), state == 0 ? "xuanchejiemian_6_0.png" : "xuanchejiemian_4.png");
        // Each state step is worth 20 %, so state 3 fills the gauge to 60 %.
        EXPECT_EQ(bars[1]->getPercentage(), 20.f * float(state));
        size_t markers = 0;
        for (Node* n : bars[1]->getChildren()) markers += n->getName() == "xuanchejiemian_4_6.png";
        EXPECT_EQ(markers, state == 0 ? 0u : 1u);
        const Node* stubMarker = bars[0]->getChildren().front();
        EXPECT_EQ(stubMarker->getName(), state == 0 ? "xuanchejiemian_4_6_1.png" : "xuanchejiemian_4_6.png");
    }
    // The coins and the level as the record holds them.
    std::vector<std::string> texts;
    for (Node* n : panel->getChildren())
        if (auto* l = dynamic_cast<LabelAtlas*>(n)) texts.push_back(l->getString());
    // The order follows the panel's children, coins first and level second.
    EXPECT_EQ(texts, (std::vector<std::string>{"200", "3"}));
}

TEST_F(Level, TheStaticPanelsStateTabsLeadToTheGarageOrBringTheGarageCarBack) {
    destinations::setShowroomForTesting(standInShowroom);
    data()->setLevelNumGX(false);
    data()->setCarNum(1);
    data()->setHomePageNum(1);
    Director::getInstance()->runWithScene(Scene::create());
    driver->step();
    struct Case {
        int shownCar;
        bool toGarage;
    };
    // The garage holds car 1. With car 2 on show, the tap puts car 1 back and opens the showroom
    // again on page 1. With car 1 already shown, it goes to the garage's wash page, number 3.
    for (const Case& c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.shownCar);
        data()->setNumberCar(c.shownCar);
        data()->setHomePageNum(1);
        s_showrooms = 0;
        Node* panel = wexUISp::starSprite();
        Director::getInstance()->getRunningScene()->addChild(panel);
        EXPECT_TRUE(shows(tab(panel, 0), "xuanchejiemian_4_1_1.png"));
        EXPECT_TRUE(hasGlow(tab(panel, 0)));
        driver->tapNode(tab(panel, 2));
        driver->step();
        EXPECT_EQ(data()->getNumberCar(), 1);
        EXPECT_EQ(s_showrooms, c.toGarage ? 0 : 1);
        EXPECT_EQ(sceneIsGarage(), c.toGarage);
        EXPECT_EQ(data()->getHomePageNum(), c.toGarage ? 3 : 1);
        // An empty scene replaces the garage or showroom, so the next case starts outside both.
        Director::getInstance()->replaceScene(Scene::create());
        driver->step();
    }
}

// The static panel applies the level rule, so 120 at level 1 becomes level 2, but it leaves the
// pending level-up for the garage to use.
TEST_F(Level, TheStaticPanelShowsNoLevelUpDialog) {
    data()->setLevelNumGX(false);
    data()->setLevelNum(1);
    data()->setTotalExperience(120);
    data()->setUpgrade(true);
    Director::getInstance()->runWithScene(Scene::create());
    driver->step();
    Node* panel = wexUISp::starSprite();
    Director::getInstance()->getRunningScene()->addChild(panel);
    EXPECT_EQ(data()->getLevelNum(), 2);
    EXPECT_TRUE(data()->getUpgrade());
    // The panel is the scene's one child. A dialog added to the scene would make it two.
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildren().size(), 1u);
    EXPECT_EQ(wexUISp::repairNum(), float(data()->getNumberRepairCar1()));
    // Car number 7 yields a clean state of 0.
    data()->setNumberCar(7);
    EXPECT_EQ(wexUISp::cleanNum(), 0.f);
}

}  // namespace
