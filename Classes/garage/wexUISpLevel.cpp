// The level panel of the showroom and the level selection. It looks like the garage's and
// applies the same level rule, but shows no level-up dialog (the garage shows it on the
// next visit), and its tabs lead out of the scene: the showroom tab to the showroom, the
// state tabs to the garage at their station. A tab tapped while another car than the
// garage car is displayed brings the garage car back into the showroom instead.
#include "engine/core/Director.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "garage/LevelPanel.h"
#include "garage/wexUISp.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "record/GameData.h"

using namespace engine;

namespace {

void click() { onVoice("audio/addCoin.wav", GameData::getInstance()->getBackgroudMusicEff()); }

// The record keeps two car numbers: getNumberCar is the car on display and getCarNum the garage
// car. This comparison decides which way a tapped tab goes.
bool showsGarageCar() {
    GameData* data = GameData::getInstance();
    return data->getNumberCar() == data->getCarNum();
}

// Callers write their changes to the record before this call, so the new scene is made with them
// in place.
void toShowroom() { destinations::replaceWith(destinations::showroom(), "showroom"); }

// A state tab's click: the garage at that station, or the garage car back in the showroom.
void toStation(int tabStation) {
    GameData* data = GameData::getInstance();
    // While the record's touch flag is off, a tap does nothing: no sound, no change to the record
    // and no new scene.
    if (!data->getButtonTouch()) return;
    data->setLeftRight(false);
    if (showsGarageCar()) {
        click();
        // The station is stored before the scene is created, so it is already in the record when
        // createScene runs.
        data->setHomePageNum(tabStation);
        Director::getInstance()->replaceScene(GameScene::createScene());
    } else {
        // The station number is left alone here. Once the two car numbers agree, a second tap on
        // the same tab takes the other branch and opens the garage.
        data->setNumberCar(data->getCarNum());
        click();
        toShowroom();
    }
}

// The getter is passed as a member pointer so that the three public functions share one range
// check. For a displayed car outside 1 to 4 the result is 0 and the getter is not called.
float stateOfShownCar(int (GameData::*getter)() const) {
    GameData* data = GameData::getInstance();
    const int car = data->getNumberCar();
    if (car < 1 || car > 4) return 0.f;
    return float((data->*getter)());
}

// `units` and `state` come in separately: `units` is 0 for a displayed car outside 1 to 4, while
// `state` is the record's value in any case. The click captures the station by value, so it stays
// valid after this function returns.
MySprite* stateTab(const char* frame, int tabStation, float units, int state, float x, float y) {
    MySprite* tab = MySprite::createWithSpriteFrameName(frame, [tabStation](Ref*) { toStation(tabStation); });
    tab->setPosition(Vec2(x, y));
    wexUISp::wexSpProgress1(level_panel::kGaugeX, level_panel::kGaugeY, float(state), tab);
    wexUISp::wexSpProgress(units, level_panel::kGaugeX, level_panel::kGaugeY, float(state), tab);
    // The tabs carry the numbers 1 to 4, one each, so at most one of them glows.
    if (GameData::getInstance()->getHomePageNum() == tabStation) tab->addChild(wexUISp::particleSystemSp());
    return tab;
}

}  // namespace

// The offsets count from the panel's centre: on a panel of 600 by 300 a tab with offset (-100, 20)
// stands at (200, 170).
Node* wexUISp::starSprite() {
    Sprite* panel = level_panel::base();
    const Size s = panel->getContentSize();
    const Vec2 c(s.width / 2, s.height / 2);
    using namespace level_panel::offset;
    panel->addChild(wexSpModels(c.x + kModels.x, c.y + kModels.y));
    panel->addChild(wexSpRepair(c.x + kRepair.x, c.y + kRepair.y));
    panel->addChild(wexSpDecoration(c.x + kDecoration.x, c.y + kDecoration.y));
    panel->addChild(wexSpStartGame(c.x + kStartGame.x, c.y + kStartGame.y));
    // Arguments are evaluated before the call, so the level rule has been applied by the time the
    // readouts are added.
    level_panel::addReadouts(panel, wexSpExp(c.x + kExp.x, c.y + kExp.y));
    return panel;
}

MySprite* wexUISp::wexSpModels(float x, float y) {
    // This is fixed when the tab is built and selects both the picture and the glow; the click
    // reads the page again at the time of the tap.
    const bool active = GameData::getInstance()->getHomePageNum() == 1;
    MySprite* tab = MySprite::createWithSpriteFrameName(active ? "xuanchejiemian_4_1_1.png" : "xuanchejiemian_4_1.png", [](Ref*) {
        GameData* data = GameData::getInstance();
        if (!data->getButtonTouch()) return;
        // On page 1 already, a tap only makes the garage car the displayed one and clicks; no
        // scene is replaced.
        if (data->getHomePageNum() == 1) {
            data->setNumberCar(data->getCarNum());
            click();
            return;
        }
        // Page 1 is stored only if the garage car was on display. Otherwise the tap just switches
        // the displayed car back and keeps the page number. Both ways end in the showroom.
        if (showsGarageCar()) {
            click();
            data->setHomePageNum(1);
        } else {
            data->setNumberCar(data->getCarNum());
            click();
        }
        data->setLeftRight(false);
        toShowroom();
    });
    tab->setPosition(Vec2(x, y));
    // This tab stands for no service state, so its gauge is given a constant 5 for both values.
    wexSpProgress(5.f, level_panel::kGaugeX, level_panel::kGaugeY, 5.f, tab);
    if (active) tab->addChild(particleSystemSp());
    return tab;
}

// The number 2 is the station stored at a tap and also the page number at which this tab glows;
// the next two tabs use 3 and 4 in the same way.
MySprite* wexUISp::wexSpRepair(float x, float y) {
    return stateTab("xuanchejiemian_4_3.png", 2, repairNum(), GameData::getInstance()->getNumberRepairCar1(), x, y);
}

MySprite* wexUISp::wexSpDecoration(float x, float y) {
    return stateTab("xuanchejiemian_4_2.png", 3, cleanNum(), GameData::getInstance()->getNumberClean1(), x, y);
}

MySprite* wexUISp::wexSpStartGame(float x, float y) {
    return stateTab("xuanchejiemian_4_4.png", 4, gasolineNum(), GameData::getInstance()->getNumberGasolineCar1(), x, y);
}

// Building the bar runs the level rule each time, so calling this again merely to redraw the bar
// is not a plain read.
ProgressTimer* wexUISp::wexSpExp(float x, float y) {
    const level_panel::Outcome outcome = level_panel::applyLevelRule(level_panel::Owner::Elsewhere);
    return level_panel::bar("xuanchejiemian_2_1.png", Vec2(x, y), outcome.percent);
}

// The gauge is made for `tab` and then added to it. With a null tab it comes back without a
// parent, and the caller must add it.
ProgressTimer* wexUISp::wexSpProgress(float units, float fx, float fy, float state, MySprite* tab) {
    ProgressTimer* gauge = level_panel::gauge(units, fx, fy, state, tab);
    if (tab) tab->addChild(gauge);
    return gauge;
}

ProgressTimer* wexUISp::wexSpProgress1(float fx, float fy, float state, MySprite* tab) {
    ProgressTimer* gauge = level_panel::stubGauge(fx, fy, state, tab);
    if (tab) tab->addChild(gauge);
    return gauge;
}

Sprite* wexUISp::progressSp(float x, float y, float state) { return level_panel::marker(x, y, state); }

// The first parameter is ignored; only the position matters.
Node* wexUISp::addSpXing(float, float x, float y) { return level_panel::sparkle(x, y); }

Sprite* wexUISp::particleSystemSp() { return level_panel::glow(); }

float wexUISp::repairNum() { return stateOfShownCar(&GameData::getNumberRepairCar1); }

float wexUISp::cleanNum() { return stateOfShownCar(&GameData::getNumberClean1); }

float wexUISp::gasolineNum() { return stateOfShownCar(&GameData::getNumberGasolineCar1); }
