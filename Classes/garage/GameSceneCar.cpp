// The garage's car: its pieces built from the record and kept, so that the catalog and the
// services can change them in place; and the drive from one station to the next.
#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "garage/CarPieces.h"
#include "garage/CarTables.h"
#include "garage/GameScene.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"
#include "record/GameData.h"

using namespace engine;

namespace {

// Local z on the car node: the dirt at 1 lies over the pattern clip at 0, and the cracks at 2 lie
// over the dirt.
constexpr int kDirtZ = 1;
constexpr int kCrackZ = 2;
constexpr int kSmokeZ = -1;
// Tags of the marker fades, so that starting one can end the other.
constexpr int kFadeUpTag = 0x6d01;
constexpr int kFadeDownTag = 0x6d02;
constexpr float kFadeTick = 0.01f;

// The station's index on the strip: 0, 1, 2 for stations 2, 3, 4; -1 for any other.
int stripIndex(int station) { return station >= 2 && station <= 4 ? station - 2 : -1; }

}  // namespace

// Swaps the piece in a slot: the old one leaves the car and the new one becomes a child of the car
// node. m_carNode must already be the car being built, since it decides both what is removed and
// where the piece goes. A null piece just empties the slot.
template <typename T>
T* GameScene::fitPiece(WeakHandle<T>& slot, T* piece) {
    // Only a piece of this car node is replaced; an earlier car node keeps its own.
    if (T* old = slot.get()) {
        if (old->getParent() && old->getParent() == m_carNode.get()) old->removeFromParentAndCleanup(true);
    }
    slot = piece;
    if (piece) {
        if (Node* car = m_carNode.get()) car->addChild(piece);
    }
    return piece;
}

Node* GameScene::addCar() {
    GameData* data = GameData::getInstance();
    // 1, 2
    Node* car = Node::create();
    // Set before the first piece is built, because fitPiece looks the parent up here. From now on
    // the pieces of an earlier car no longer match and stay with it.
    m_carNode = car;
    const int k = stripIndex(data->getHomePageNum());
    // Stations lie one unit apart: station 2 gives k = 0 and no shift in x, station 4 gives k = 2.
    // Outside 2 to 4 the node keeps the position it was created with.
    if (k >= 0) car->setPosition(setPositionCar(1) + perVec2(float(k), 0.05f));
    // 3 to 7
    carzhuangShi();
    addCarBodyTire();
    // The body comes before the pattern, dirt and cracks, which need it: addHuaWenCar reads
    // m_carBody, and the two helpers below take the sprite itself.
    Sprite* body = addCarBody();
    addCarBodyLight();
    addHuaWenCar();
    // 8
    ClippingNode* dirt = wexUISp::addZangDongXiCar(body);
    m_zangDongXi = dirt;
    car->addChild(dirt, kDirtZ);
    ClippingNode* cracks = wexUISp::addLieWenCar(body);
    m_lieWen = cracks;
    car->addChild(cracks, kCrackZ);
    // 9
    addCarBodyMirror();
    // 10
    fitPiece(m_bumper, car_pieces::bumper(getCarNumber, data->getZhuangShi()));
    // 11
    addCarTireLeft()->stopAllActions();
    addCarTireRight()->stopAllActions();
    return car;
}

void GameScene::removeOrnamentParts() {
    Sprite* ornament = m_zhuangShi.get();
    // While a new car is being built the slot still holds the ornament of the earlier one. The
    // parts then stay with that car and only the handles are cleared.
    const bool onThisCar = ornament && ornament->getParent() && ornament->getParent() == m_carNode.get();
    for (auto& part : m_zhuangShiParts) {
        if (Sprite* p = part.get(); p && onThisCar) p->removeFromParentAndCleanup(true);
        part = nullptr;
    }
}

// Car 2 has two moving ornaments: value 9 gets turning parts, value 10 rocks. The old parts are
// dropped before fitPiece runs, because removeOrnamentParts judges by the outgoing ornament still
// in m_zhuangShi.
Sprite* GameScene::carzhuangShi() {
    const int value = GameData::getInstance()->getZhuangShi();
    Sprite* ornament = car_pieces::ornament(getCarNumber, value);
    if (getCarNumber == 2) {
        if (value == 9) {
            removeOrnamentParts();
            const auto parts = car_pieces::addTurningParts(ornament, false);
            for (size_t i = 0; i < parts.size(); ++i) m_zhuangShiParts[i] = parts[i];
        } else {
            if (value == 10) car_pieces::rock(ornament);
            else ornament->stopAllActions();
            removeOrnamentParts();
        }
    }
    return fitPiece(m_zhuangShi, ornament);
}

Sprite* GameScene::addCarBodyTire() { return fitPiece(m_carBodyTire, car_pieces::layer("bisai_%d_4.png", getCarNumber)); }

Sprite* GameScene::addCarBody() {
    Sprite* body = fitPiece(m_carBody, car_pieces::layer("%dbisai_1_1.png", getCarNumber));
    Sprite* smoke = wexUISp::addCarYanWu(body);
    body->addChild(smoke, kSmokeZ);
    // Kept so that updatestarSpriteNode can make the smoke invisible.
    m_carYanWu = smoke;
    wexUISp::setImageColor(false, wexUISp::setCarColorScence(), body);
    return body;
}

Sprite* GameScene::addCarBodyLight() {
    Sprite* light = car_pieces::layer("bisai_%d_2.png", getCarNumber);
    light->setBlendFunc(BlendFunc::additive());
    return fitPiece(m_carBodyLight, light);
}

Sprite* GameScene::addHuaWenCar() {
    char frame[48];
    std::snprintf(frame, sizeof frame, "huawen_an_%d_1.png", GameData::getInstance()->getHuaWen());
    Sprite* pattern = Sprite::createWithSpriteFrameName(frame);
    pattern->setOpacity(255);
    ClippingNode* clip = wexUISp::clipToBody(pattern, m_carBody.get(), getCarNumber);
    clip->setLocalZOrder(0);
    fitPiece(m_huaWenClip, clip);
    // The car holds the clip, while this handle points to the sprite inside it, so a refit can
    // swap the frame and leave the clipping as it is.
    m_huaWen = pattern;
    return pattern;
}

Sprite* GameScene::addCarBodyMirror() { return fitPiece(m_carBodyMirror, car_pieces::layer("bisai_%d_3.png", getCarNumber)); }

Sprite* GameScene::addCarTireLeft() {
    return fitPiece(m_tireLeft, car_pieces::tyre(getCarNumber, GameData::getInstance()->getTire(), true));
}

Sprite* GameScene::addCarTireRight() {
    return fitPiece(m_tireRight, car_pieces::tyre(getCarNumber, GameData::getInstance()->getTire(), false));
}

Vec2 GameScene::setPositionCar(int mode) {
    if (mode == wexUISp::kComputerCar) return perVec2(car_tables::kDefaultRest.x, car_tables::kDefaultRest.y);
    const car_tables::CarLayout* layout = car_tables::carLayout(getCarNumber);
    const Vec2 rest = layout ? layout->rest : car_tables::kDefaultRest;
    return perVec2(rest.x, rest.y);
}

Sprite* GameScene::getOrnamentPart(int index) const {
    return index >= 0 && index < 4 ? m_zhuangShiParts[size_t(index)].get() : nullptr;
}

// --- driving

Sprite* GameScene::currentMarker() const {
    // Once carMove has changed the station number, this is the marker of the station being driven
    // to.
    const int k = stripIndex(GameData::getInstance()->getHomePageNum());
    return k >= 0 ? m_markers[size_t(k)].get() : nullptr;
}

// Drives the car by step stations. From station 2 to 4 the tab passes 90, 2, 2 and -2: the car
// goes right while the main layer goes left, both for 1.5 seconds. The touch gate closes here, and
// the sequence on the main layer opens it again.
void GameScene::carMove(float angle, int step, float carShift, float layerShift) {
    GameData* data = GameData::getInstance();
    // 1
    data->setButtonTouch(false);
    // 2
    const float turn = float(int(angle));
    // An angle of 90 per quarter second is one full turn a second; a negative one turns the other
    // way. The loop has no end of its own: stopRotaAndConversionCol stops it.
    for (Sprite* tyre : {m_tireLeft.get(), m_tireRight.get()})
        if (tyre) tyre->runAction(RepeatForever::create(RotateBy::create(0.25f, turn)));
    // 3
    for (auto& marker : m_markers)
        if (Sprite* m = marker.get()) setCol50(m);
    // 4
    data->setHomePageNum(data->getHomePageNum() + step);
    // Comes after the number has changed, so that the rebuilt panel shows the new station's tab as
    // active.
    updatestarSpriteNode(false);
    // 5, 6
    const float seconds = (carShift == 2.f || carShift == -2.f) ? 1.5f : 0.75f;
    if (Node* car = m_carNode.get()) car->runAction(MoveBy::create(seconds, perVec2(carShift, 0.f)));
    if (Node* main = m_mainLayer.get()) {
        main->runAction(Sequence::create(MoveBy::create(seconds, perVec2(layerShift, 0.f)),
                                         CallFunc::create([] { GameData::getInstance()->setButtonTouch(true); }),
                                         CallFunc::create([this] { stopRotaAndConversionCol(); })));
    }
}

void GameScene::stopRotaAndConversionCol() {
    if (Sprite* tyre = m_tireLeft.get()) tyre->stopAllActions();
    if (Sprite* tyre = m_tireRight.get()) tyre->stopAllActions();
    if (Sprite* marker = currentMarker()) setCol255(marker);
}

void GameScene::setCol255(Node* node) {
    if (!node) return;
    // A fade that has not finished would pull the other way for ever.
    node->stopAllActionsByTag(kFadeDownTag);
    // A running fade of the same direction ends too, or two loops would step the node at double
    // speed.
    node->stopAllActionsByTag(kFadeUpTag);
    // The loop holds a weak handle, so a tick that finds the node gone does nothing.
    WeakHandle<Node> target(node);
    Action* fade = RepeatForever::create(Sequence::create(DelayTime::create(kFadeTick), CallFunc::create([this, target] {
        if (Node* n = target.get()) set255(n);
    })));
    fade->setTag(kFadeUpTag);
    node->runAction(fade);
}

void GameScene::setCol50(Node* node) {
    if (!node) return;
    node->stopAllActionsByTag(kFadeUpTag);
    node->stopAllActionsByTag(kFadeDownTag);
    WeakHandle<Node> target(node);
    Action* fade = RepeatForever::create(Sequence::create(DelayTime::create(kFadeTick), CallFunc::create([this, target] {
        if (Node* n = target.get()) set50(n);
    })));
    fade->setTag(kFadeDownTag);
    node->runAction(fade);
}

// One step up. 252 becomes 254 and the next call stops there, so the byte cannot wrap past 255.
// From 50 this takes 102 steps. Stopping ends all actions on the node, not just the fade.
void GameScene::set255(Node* node) {
    if (!node) return;
    if (node->getOpacity() > 252) node->stopAllActions();
    else node->setOpacity(uint8_t(node->getOpacity() + 2));
}

// One step down: 52 becomes 50, 51 becomes 49, and the call after that stops the node's actions.
void GameScene::set50(Node* node) {
    if (!node) return;
    if (node->getOpacity() < 51) node->stopAllActions();
    else node->setOpacity(uint8_t(node->getOpacity() - 2));
}
