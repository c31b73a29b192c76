// The lane run's car: the holder that carries it between the lanes, the car drawn from the
// record, its body and its turning tyres.
#include <cstdio>
#include <string>

#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/physics/PhysicsBody.h"
#include "garage/wexUISp.h"
#include "minigames/GameTwo.h"
#include "minigames/PatternDecal.h"
#include "record/GameData.h"

using namespace engine;

namespace {
constexpr float kHolderScale = 0.25f;
// Half a turn in 0.125 s, repeated without end, makes four full turns a second.
constexpr float kTyreTurnSeconds = 0.125f;
constexpr float kTyreTurnDegrees = 180.f;

// The pattern must hold exactly one %d, which takes the car number: "%dbisai_1_1.png" with car 3
// gives "3bisai_1_1.png". A longer result is cut to the 63 characters that fit.
std::string carFrame(const char* pattern, int car) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, car);
    return name;
}
}  // namespace

// Only puts the pieces together: buildCarHolder() adds the tag, the physics body and the tyres,
// and hangs the node under the holder.
Node* GameTwo::addCar() {
    // As the road race draws it: the garage's pieces of the record's car, back to front.
    Node* node = Node::create();
    node->setPosition(wexUISp::setPositionCar(1));
    node->addChild(wexUISp::carzhuangShi(1));
    node->addChild(wexUISp::addCarBodyTire(1));
    Sprite* body = wexUISp::addCarBody(1);
    wexUISp::setImageColor(false, wexUISp::setCarColorScence(), body);
    node->addChild(body);
    // A child of the body with a negative order, so it moves with the body but is drawn behind it.
    body->addChild(wexUISp::addCarYanWu(body), -1);
    addHuaWenCar(body, node);
    if (Sprite* bumper = wexUISp::addCarBumper(1)) node->addChild(bumper);
    // Order 2 against 1 keeps this piece above the one added next.
    node->addChild(wexUISp::addLieWenCar(body), 2);
    node->addChild(wexUISp::addZangDongXiCar(body), 1);
    node->addChild(wexUISp::addCarBodyMirror(1));
    return node;
}

// The decal is made from the body but hung on the car node, as a sibling of the body. With no
// decal the car is left as it is.
void GameTwo::addHuaWenCar(Node* body, Node* car) {
    if (!car) return;
    if (ClippingNode* decal = makePatternDecal(body)) car->addChild(decal);
}

// Two nested nodes share the work: updown() moves the holder from lane to lane, while the car
// inside it takes the contacts and drifts sideways in removeEnemy(). onClickTest() has the pair
// built again at the saved position, so both handles must be set here each time.
void GameTwo::buildCarHolder(const Vec2& position) {
    Sprite* field = m_field.get();
    if (!field) return;

    Node* holder = Node::create();
    holder->setScale(kHolderScale);
    holder->setPosition(position);
    const Size scaled(holder->getContentSize().width * kHolderScale, holder->getContentSize().height * kHolderScale);
    PhysicsBody* holderBody = PhysicsBody::createBox(scaled, PhysicsMaterial(0.5f, 0.f, 0.f));
    // Without turning and gravity the holder stays level and in its lane, however strong upTime()
    // makes the world's gravity.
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
    // onContactBegin() knows the car by tag -1 together with the m_car handle.
    car->setTag(-1);
    Size bodySize;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(
            carFrame("%dbisai_1_1.png", GameData::getInstance()->getCarNum())))
        bodySize = f->getOriginalSize();
    // The box is 100 units narrower than the picture: a frame 500 wide gives a box 400 wide.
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

    Sprite* left = wexUISp::addCarTireLeft(1);
    Sprite* right = wexUISp::addCarTireRight(1);
    for (Sprite* t : {left, right}) {
        // The turn goes round the anchor point, so it must be the middle or the tyre would wobble.
        t->setAnchorPoint(Vec2(0.5f, 0.5f));
        car->addChild(t);
        t->runAction(RepeatForever::create(RotateBy::create(kTyreTurnSeconds, kTyreTurnDegrees)));
    }
    // gameOverTwo() stops the turning through these two handles.
    m_tyreLeft = left;
    m_tyreRight = right;
    // A car rebuilt after the run has ended stands still.
    if (m_over)
        for (Sprite* t : {left, right}) t->stopAllActions();
}
