// The level and coin panel along the top of the garage: four tabs that drive the car to a
// station (or open the showroom) and show the service states as small gauges, the coins,
// the level and the experience bar.
//
// Building the experience bar applies the level rule: from level L to L + 1 takes
// 100 x L experience. A record that has not yet been converted (getLevelNumGX() true) is
// converted once against the threshold 200 x L - 100 and its experience rescaled to the
// bar's percentage times L. At most one level is gained per rebuild; the garage then
// shows the level-up dialog, whose button reloads the whole garage.
#include <cstdio>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Action.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "garage/LevelPanel.h"
#include "garage/wexUISp.h"
#include "gui/TouchBlocker.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "record/GameData.h"

using namespace engine;

namespace {

// A sprite of the sheet frame or picture file `name` that reports its picture by name
// (tree dumps, find-frame).
Sprite* picture(const std::string& name) {
    Sprite* sprite = wex_CreateSprite(name);
    sprite->setResourceName(name);
    return sprite;
}

constexpr int kDialogZ = 1000;
constexpr uint8_t kDarkAlpha = 178;

// These numbers are stored as the home page number and follow the stations along the drive: the
// second argument of carMove is target minus current, so fuel (4) to repair (2) gives -2.
enum Station { kAtShowroom = 1, kAtRepair = 2, kAtWash = 3, kAtFuel = 4 };

int station() { return GameData::getInstance()->getHomePageNum(); }

// A tab click goes through only with the gate open and its station not already active.
bool tabMayAct(int tabStation) { return GameData::getInstance()->getButtonTouch() && station() != tabStation; }

// The atlas map starts at '.', followed in ASCII by '/' and the digits, so its first two cells are
// the signs that the formats put before the number: '/' for coins, '.' for experience.
LabelAtlas* chargeLabel(const char* format, unsigned value) {
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    return LabelAtlas::create(text, "shuzi_jia.png", 20, 23, '.');
}

}  // namespace

// Builds the panel with its tabs and readouts and returns it unattached. It does more than draw:
// wexSpExp applies the level rule on the way, so a call can change the record and open the
// level-up dialog.
Node* GameScene::starSprite() {
    Sprite* panel = level_panel::base();
    const Size s = panel->getContentSize();
    const Vec2 c(s.width / 2, s.height / 2);
    using namespace level_panel::offset;
    MySprite* tabs[] = {wexSpModels(c.x + kModels.x, c.y + kModels.y), wexSpRepair(c.x + kRepair.x, c.y + kRepair.y),
                        wexSpDecoration(c.x + kDecoration.x, c.y + kDecoration.y),
                        wexSpStartGame(c.x + kStartGame.x, c.y + kStartGame.y)};
    for (MySprite* tab : tabs) {
        panel->addChild(tab);
        sound(tab);
    }
    // wexSpExp may put the dialog into the scene before this panel is there; kDialogZ keeps the
    // dialog on top.
    level_panel::addReadouts(panel, wexSpExp(c.x + kExp.x, c.y + kExp.y));
    return panel;
}

MySprite* GameScene::wexSpModels(float x, float y) {
    MySprite* tab = MySprite::createWithSpriteFrameName("xuanchejiemian_4_1.png", [](Ref*) {
        if (!tabMayAct(kAtShowroom)) return;
        // Without a showroom to go to the garage stays at its station.
        destinations::SceneFactory showroom = destinations::showroom();
        if (showroom) GameData::getInstance()->setHomePageNum(kAtShowroom);
        destinations::replaceWith(showroom, "showroom");
    });
    tab->setPosition(Vec2(x, y));
    wexSpProgress(5.f, level_panel::kGaugeX, level_panel::kGaugeY, 5.f, tab);
    if (station() == kAtShowroom) tab->addChild(particleSystemSp());
    return tab;
}

// Frame and glow are fixed by the station at build time and change with the next panel build,
// while the click asks for the station anew. So a tab built as inactive still refuses a click once
// its station is active.
MySprite* GameScene::stateTab(const char* frame, const char* activeFrame, int tabStation, float units, int state,
                              std::function<void()> onClick) {
    const bool active = station() == tabStation;
    MySprite* tab = MySprite::createWithSpriteFrameName(active ? activeFrame : frame, [onClick, tabStation](Ref*) {
        if (tabMayAct(tabStation)) onClick();
    });
    tab->setPosition(Vec2(0.f, 0.f));
    // The stub gauge goes in first and therefore lies under the gauge added next at the same
    // point.
    wexSpProgress1(level_panel::kGaugeX, level_panel::kGaugeY, float(state), tab);
    wexSpProgress(units, level_panel::kGaugeX, level_panel::kGaugeY, float(state), tab);
    if (active) tab->addChild(particleSystemSp());
    return tab;
}

MySprite* GameScene::wexSpRepair(float x, float y) {
    MySprite* tab = stateTab("xuanchejiemian_4_3.png", "xuanchejiemian_4_3_1.png", kAtRepair, wexUISp::repairNum(),
                             GameData::getInstance()->getNumberRepairCar1(), [this] {
                                 if (MySprite* arrow = m_rightArrow.get()) arrow->setPosition(Vec2(1195.f, 55.f));
                                 // The station must still be the old one here, as it picks the
                                 // drive; setting the home page number first would match neither
                                 // branch and leave the car standing. From the showroom station
                                 // there is no drive, just the new number.
                                 if (station() == kAtWash) carMove(-90.f, -1, -1.f, 1.f);
                                 else if (station() == kAtFuel) carMove(-90.f, -2, -2.f, 2.f);
                                 GameData::getInstance()->setHomePageNum(kAtRepair);
                             });
    tab->setPosition(Vec2(x, y));
    return tab;
}

MySprite* GameScene::wexSpDecoration(float x, float y) {
    MySprite* tab = stateTab("xuanchejiemian_4_2.png", "xuanchejiemian_4_2_1.png", kAtWash, wexUISp::cleanNum(),
                             GameData::getInstance()->getNumberClean1(), [this] {
                                 if (station() == kAtRepair) carMove(90.f, 1, 1.f, -1.f);
                                 else if (station() == kAtFuel) carMove(-90.f, -1, -1.f, 1.f);
                                 GameData::getInstance()->setHomePageNum(kAtWash);
                             });
    tab->setPosition(Vec2(x, y));
    return tab;
}

MySprite* GameScene::wexSpStartGame(float x, float y) {
    MySprite* tab = stateTab("xuanchejiemian_4_4.png", "xuanchejiemian_4_4_1.png", kAtFuel, wexUISp::gasolineNum(),
                             GameData::getInstance()->getNumberGasolineCar1(), [this] {
                                 // Both starts lie before the fuel station, so both drives go
                                 // forward: one step from the wash, two from repair. The first
                                 // argument keeps its size of 90 for either distance.
                                 if (station() == kAtWash) carMove(90.f, 1, 1.f, -1.f);
                                 else if (station() == kAtRepair) carMove(90.f, 2, 2.f, -2.f);
                                 GameData::getInstance()->setHomePageNum(kAtFuel);
                             });
    tab->setPosition(Vec2(x, y));
    return tab;
}

ProgressTimer* GameScene::wexSpExp(float x, float y) {
    const level_panel::Outcome outcome = level_panel::applyLevelRule(level_panel::Owner::Garage);
    ProgressTimer* bar = level_panel::bar("xuanchejiemian_2_1.png", Vec2(x, y), outcome.percent);
    if (outcome.levelUp) showLevelUpDialog();
    return bar;
}

// The gauge is added to the tab here; with a null tab it comes back without a parent and the
// caller has to add it.
ProgressTimer* GameScene::wexSpProgress(float units, float fx, float fy, float state, MySprite* tab) {
    ProgressTimer* gauge = level_panel::gauge(units, fx, fy, state, tab);
    if (tab) tab->addChild(gauge);
    return gauge;
}

ProgressTimer* GameScene::wexSpProgress1(float fx, float fy, float state, MySprite* tab) {
    ProgressTimer* gauge = level_panel::stubGauge(fx, fy, state, tab);
    if (tab) tab->addChild(gauge);
    return gauge;
}

Sprite* GameScene::progressSp(float x, float y, float state) { return level_panel::marker(x, y, state); }

Node* GameScene::addSpXing(float, float x, float y) { return level_panel::sparkle(x, y); }

Sprite* GameScene::particleSystemSp() { return level_panel::glow(); }

void GameScene::updatestarSpriteNode(bool hideSmoke) {
    // 1
    if (Node* old = m_levelPanel.get()) old->runAction(RemoveSelf::create());
    // The old panel leaves when its RemoveSelf action runs, not within this call, so a click
    // handler of one of its tabs can finish first. The handle is dropped at once and is free for
    // the new panel.
    m_levelPanel = nullptr;
    // 2
    if (hideSmoke) {
        if (Sprite* smoke = m_carYanWu.get()) smoke->setOpacity(0);
    }
    // 3
    if (Node* panel = starSprite()) {
        addChild(panel);
        m_levelPanel = panel;
    }
    // 4: a level gained elsewhere and not yet shown
    GameData* data = GameData::getInstance();
    if (data->getUpgrade()) {
        // Cleared before showing, so one gain is reported once. If the panel build has just opened
        // a dialog too, showLevelUpDialog replaces it.
        data->setUpgrade(false);
        showLevelUpDialog();
    }
}

void GameScene::showLevelUpDialog() {
    GameData* data = GameData::getInstance();
    // The gate lives in GameData, and the dialog's button opens it again; while it is closed, the
    // garage and catalog tabs ignore clicks.
    data->setButtonTouch(false);
    // A scrub under the dialog ends here, with the charge of its completed stages shown.
    stopScrub(true);
    if (Node* old = m_levelUpDialog.get()) old->removeFromParentAndCleanup(true);
    const Size screen = Director::getInstance()->getVisibleSize();
    LayerColor* layer = createTouchBlocker(Color4B(0, 0, 0, kDarkAlpha));

    Sprite* rays = picture("tankuang_2_1.png");
    // Heights are fractions of the visible height, x is fixed. On a height of 720 the rays stand
    // at 415, 55 above the panel's centre at 360.
    rays->setPosition(Vec2(640.f, screen.height * 0.5763889f));
    rays->runAction(RepeatForever::create(RotateBy::create(3.f, 360.f)));
    layer->addChild(rays);
    Sprite* panel = picture("tankuang_2_2.png");
    panel->setPosition(Vec2(640.f, screen.height * 0.5f));
    layer->addChild(panel);
    const Vec2 c = perVec2(0.5f, 0.5f, panel);
    Sprite* words = picture("tankuang_2_3.png");
    words->setPosition(c + Vec2(0.f, -15.f));
    panel->addChild(words);
    char text[16];
    std::snprintf(text, sizeof text, "%d", data->getLevelNum());
    if (LabelAtlas* level = LabelAtlas::create(text, "tankuang_2_4.png", 71, 97, '0')) {
        level->setPosition(c + Vec2(0.f, 80.f));
        panel->addChild(level);
    }
    if (ParticleSystemQuad* confetti = ParticleSystemQuad::create("caidai_6.plist")) {
        confetti->setPosition(perVec2(0.5f, 0.9f, panel));
        panel->addChild(confetti, 2);
    }
    MySprite* ok = MySprite::createWithSpriteFrameName("goumai_3.png", [](Ref*) {
        // Reopened before the reload, because GameData outlives the scene and a closed gate would
        // carry over into the new garage.
        GameData::getInstance()->setButtonTouch(true);
        Director::getInstance()->replaceScene(GameScene::createScene());
    });
    ok->setPosition(c + Vec2(0.f, -170.f));
    panel->addChild(ok);
    sound(ok);
    addChild(layer, kDialogZ);
    m_levelUpDialog = layer;
}

// Shows a payment as two rising labels, coins and experience; it books neither in the record.
// Amounts below 1 show nothing, which also keeps the conversion to unsigned from wrapping.
void GameScene::addCarPlayMoneyAndExp(int amount, int kind) {
    if (amount < 1) return;
    const unsigned paid = unsigned(amount);
    // Whole division, rounded down: 160 coins show 40 experience for kind 1, 16 for kind 2 and 10
    // for kind 3; any other kind shows 1. Below 16 coins kind 3 shows 0.
    const unsigned experience = kind == 3 ? paid / 16u : kind == 2 ? paid / 10u : kind == 1 ? paid / 4u : 1u;
    // Without a level panel the width counts as 0 and the labels stand at x = 275 and 484.
    const float w = m_levelPanel.get() ? m_levelPanel.get()->getContentSize().width : 0.f;
    const float h = Director::getInstance()->getVisibleSize().height;
    LabelAtlas* coins = chargeLabel("/%u", paid);
    LabelAtlas* gained = chargeLabel(".%u", experience);
    if (coins) coins->setPosition(Vec2(w * 0.5f + 275.f, h - 60.f));
    if (gained) {
        // Anchored at its left edge, so longer numbers grow to the right.
        gained->setAnchorPoint(Vec2(0.f, 0.5f));
        gained->setPosition(Vec2(w * 0.5f + 484.f, h - 60.f));
    }
    for (LabelAtlas* label : {coins, gained}) {
        if (!label) continue;
        label->setName("chargeLabel");
        addChild(label, kDialogZ);
        // Up 50 in 2 seconds, a rest of 0.1, then the label removes itself. No handle is kept, so
        // the labels of several payments can be on screen together.
        label->runAction(Sequence::create(MoveBy::create(2.f, Vec2(0.f, 50.f)), DelayTime::create(0.1f), RemoveSelf::create()));
    }
}
