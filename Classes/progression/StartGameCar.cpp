// The showroom's drawing of an owned car: the garage car's pieces, from the record, built
// by wexUISp's functions in the garage's order.
#include <cstdio>

#include "progression/StartGame.h"
#include "record/GameData.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"

#include "garage/wexUISp.h"

using namespace engine;

// Composes an owned car from the pieces wexUISp makes and gives the point where the garage stands
// it. Children of equal depth are drawn in the order they are added, so that order settles which
// piece covers which. The body has to be in the car before the pattern is added, because
// addHuaWenCar finds the car through the body's parent. The tyres' actions are stopped so that the
// wheels stand still on the card.
Node* StartGame::addCar() {
    GameData* data = GameData::getInstance();
    Node* car = Node::create();
    car->setName("carDrawing");
    car->addChild(wexUISp::carzhuangShi(1));
    car->addChild(wexUISp::addCarBodyTire(1));
    Sprite* body = wexUISp::addCarBody(1);
    car->addChild(body);
    body->addChild(wexUISp::addCarYanWu(body), -1);
    wexUISp::setImageColor(false, wexUISp::setCarColorScence(), body);
    car->addChild(wexUISp::addCarBodyLight());
    addHuaWenCar(body, data->getHuaWen());
    car->addChild(wexUISp::addZangDongXiCar(body), 1);
    car->addChild(wexUISp::addLieWenCar(body), 2);
    car->addChild(wexUISp::addCarBodyMirror(1));
    if (Sprite* bumper = wexUISp::addCarBumper(1)) car->addChild(bumper);
    Sprite* left = wexUISp::addCarTireLeft(1);
    Sprite* right = wexUISp::addCarTireRight(1);
    car->addChild(left);
    car->addChild(right);
    left->stopAllActions();
    right->stopAllActions();
    return car;
}

Vec2 StartGame::carRestPoint() { return wexUISp::setPositionCar(1); }

void StartGame::addHuaWenCar(Sprite* body, int pattern) {
    // A body that is null or not yet in a car gets no pattern.
    Node* car = body ? body->getParent() : nullptr;
    if (!car) return;
    char frame[48];
    std::snprintf(frame, sizeof frame, "huawen_an_%d_1.png", pattern);
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    sprite->setOpacity(255);
    ClippingNode* clip = wexUISp::clipToBody(sprite, body, GameData::getInstance()->getCarNum());
    car->addChild(clip, 0);
}
