// The three stations — the fuel pump, the wash bay and the repair station — and the way
// out of the garage at the fuel pump.
//
// The stations are not built yet: addTank(), addCarWash() and addCarRepair() are called in
// their place in the garage's build and add nothing until their services are written here.
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "gui/Common.h"
#include "record/GameData.h"

using namespace engine;

namespace {

constexpr int kDialogZ = 1000;
constexpr uint8_t kDarkAlpha = 178;
constexpr float kNoticeSeconds = 2.f;

// A colour layer over the whole screen that claims and swallows every touch.
LayerColor* blockingLayer(uint8_t alpha) {
    const Size screen = Director::getInstance()->getVisibleSize();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, alpha), screen.width, screen.height);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0.5f, 0.5f));
    layer->setPosition(perVec2(0.5f, 0.5f));
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return layer;
}

}  // namespace

void GameScene::addTank() {}

void GameScene::addCarWash() {}

void GameScene::addCarRepair() {}

void GameScene::myDefine(Node* n) {
    if (n) n->removeFromParentAndCleanup(true);
}

void GameScene::GoToGame(GameScene* scene) {
    GameData* data = GameData::getInstance();
    if (!scene || !data->getButtonTouch()) return;
    Node* main = scene->getMainLayer();
    if (!main || main->getPosition() != perVec2(-2.f, 0.f)) return;
    const int clean = data->getNumberClean1();
    const int body = data->getNumberRepairCar1();
    const int fuel = data->getNumberGasolineCar1();
    if (clean != 0 && body != 0 && fuel != 0) {
        destinations::replaceWith(destinations::levelSelection(), "level selection");
        return;
    }
    data->setButtonTouch(false);
    LayerColor* notice = blockingLayer(kDarkAlpha);
    Sprite* panel = Sprite::createWithSpriteFrameName("tankuang_1_4.png");
    panel->setPosition(perVec2(0.5f, 0.55f, notice));
    notice->addChild(panel);
    const char* message = body == 0 ? "tankuang_2_5_1.png" : clean == 0 ? "tankuang_2_5_2.png" : "tankuang_2_5_3.png";
    Sprite* text = Sprite::createWithSpriteFrameName(message);
    text->setPosition(perVec2(0.5f, 0.5f, panel));
    panel->addChild(text);
    Sprite* ribbon = Sprite::createWithSpriteFrameName("tankuang_1_1.png");
    ribbon->setPosition(perVec2(0.5f, 0.9f, panel));
    panel->addChild(ribbon);
    notice->runAction(Sequence::create(DelayTime::create(kNoticeSeconds), RemoveSelf::create()));
    scene->addChild(notice, kDialogZ);
    if (body == 0) scene->carMove(-90.f, -2, -2.f, 2.f);
    else if (clean == 0) scene->carMove(-90.f, -1, -1.f, 1.f);
    else data->setButtonTouch(true);
}
