// The lane run's car: the holder that carries it between the lanes, the car drawn from the
// record, its body and its turning tyres.
#include <cstdio>
#include <string>

#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/physics/PhysicsBody.h"
#include "gui/Common.h"
#include "minigames/GameTwo.h"
#include "minigames/PatternDecal.h"
#include "record/GameData.h"

using namespace engine;

namespace {
constexpr float kHolderScale = 0.25f;
constexpr float kTyreTurnSeconds = 0.125f;
constexpr float kTyreTurnDegrees = 180.f;

// The car's pieces by garage car: resting point (fractions of the design size) and the
// tyres' places on the car node.
struct CarLayout {
    Vec2 rest;
    Vec2 tyreLeft;
    Vec2 tyreRight;
};
constexpr CarLayout kLayouts[4] = {
    {{0.5f, 0.33f}, {-213.f, -95.f}, {195.f, -95.f}},
    {{0.5f, 0.44f}, {-200.f, -170.f}, {210.f, -170.f}},
    {{0.5f, 0.46f}, {-210.f, -185.f}, {200.f, -185.f}},
    {{0.5f, 0.3f}, {-190.f, -75.f}, {215.f, -75.f}},
};
const CarLayout* layoutOf(int car) { return car >= 1 && car <= 4 ? &kLayouts[car - 1] : nullptr; }

// The front bumper piece of cars 1 to 3, hidden by the front ornaments.
struct Bumper {
    const char* frame;
    Vec2 position;
    int hiddenUpTo;  // ornaments 1 to this number hide it
};
constexpr Bumper kBumpers[3] = {
    {"zhuangshi_1_1_1.png", {270.f, -31.f}, 5},
    {"zhuangshi_2_1_1.png", {300.f, -65.f}, 4},
    {"zhuangshi_3_1_1.png", {330.f, 23.f}, 2},
};

std::string carFrame(const char* pattern, int car) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, car);
    return name;
}

Sprite* tyre(bool left) {
    GameData* data = GameData::getInstance();
    Sprite* s = Sprite::createWithSpriteFrameName("tire_1_" + std::to_string(data->getTire()) + ".png");
    if (const CarLayout* l = layoutOf(data->getCarNum())) s->setPosition(left ? l->tyreLeft : l->tyreRight);
    return s;
}
}  // namespace

Node* GameTwo::addCar() {
    // The car's main pieces, drawn here from the record's car, parts and pattern.
    GameData* data = GameData::getInstance();
    const int car = data->getCarNum();
    Node* node = Node::create();
    if (const CarLayout* l = layoutOf(car)) node->setPosition(perVec2(l->rest.x, l->rest.y, Size(1280.f, 720.f)));
    else node->setPosition(perVec2(0.5f, 0.33f, Size(1280.f, 720.f)));

    node->addChild(Sprite::createWithSpriteFrameName(carFrame("bisai_%d_4.png", car)));
    Sprite* body = Sprite::createWithSpriteFrameName(carFrame("%dbisai_1_1.png", car));
    node->addChild(body);
    addHuaWenCar(body, node);
    if (car >= 1 && car <= 3) {
        const Bumper& b = kBumpers[car - 1];
        Sprite* bumper = Sprite::createWithSpriteFrameName(b.frame);
        bumper->setPosition(b.position);
        const int ornament = data->getZhuangShi();
        if (ornament >= 1 && ornament <= b.hiddenUpTo) bumper->setOpacity(0);
        node->addChild(bumper);
    }
    node->addChild(Sprite::createWithSpriteFrameName(carFrame("bisai_%d_3.png", car)));
    return node;
}

void GameTwo::addHuaWenCar(Node* body, Node* car) {
    if (!car) return;
    if (ClippingNode* decal = makePatternDecal(body)) car->addChild(decal);
}

void GameTwo::buildCarHolder(const Vec2& position) {
    Sprite* field = m_field.get();
    if (!field) return;

    Node* holder = Node::create();
    holder->setScale(kHolderScale);
    holder->setPosition(position);
    const Size scaled(holder->getContentSize().width * kHolderScale, holder->getContentSize().height * kHolderScale);
    PhysicsBody* holderBody = PhysicsBody::createBox(scaled, PhysicsMaterial(0.5f, 0.f, 0.f));
    holderBody->setRotationEnable(false);
    holderBody->setGravityEnable(false);
    if (PhysicsShape* shape = holderBody->getFirstShape()) {
        shape->setMoment(0.f);
        shape->setFriction(0.f);
    }
    holder->setPhysicsBody(holderBody);
    field->addChild(holder, 10);
    m_carHolder = holder;

    Node* car = addCar();
    car->setTag(-1);
    Size bodySize;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(
            carFrame("%dbisai_1_1.png", GameData::getInstance()->getCarNum())))
        bodySize = f->getOriginalSize();
    PhysicsBody* carBody = PhysicsBody::createBox(Size(bodySize.width - 100.f, bodySize.height));
    carBody->setGravityEnable(false);
    carBody->setRotationEnable(false);
    if (PhysicsShape* shape = carBody->getFirstShape()) {
        shape->setMoment(0.f);
        shape->setFriction(0.f);
    }
    carBody->setCategoryBitmask(TwoRoadcarwheels_Cat);
    carBody->setCollisionBitmask(TwoRoadcarwheels_Col);
    carBody->setContactTestBitmask(TwoRoadcarwheels_Con);
    car->setPhysicsBody(carBody);
    holder->addChild(car);
    m_car = car;

    Sprite* left = tyre(true);
    Sprite* right = tyre(false);
    for (Sprite* t : {left, right}) {
        t->setAnchorPoint(Vec2(0.5f, 0.5f));
        car->addChild(t, 3);
        t->runAction(RepeatForever::create(RotateBy::create(kTyreTurnSeconds, kTyreTurnDegrees)));
    }
    m_tyreLeft = left;
    m_tyreRight = right;
    // A car rebuilt after the run has ended stands still.
    if (m_over)
        for (Sprite* t : {left, right}) t->stopAllActions();
}
