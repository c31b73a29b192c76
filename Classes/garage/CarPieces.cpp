/*
 * Builds the sprites of a car from frame names made out of numbers and from the places in
 * car_tables. Each builder returns a new sprite without a parent; once it is added to the car
 * node, the local z set here orders it: ornaments at -1 or 10, layers and bumper at 0, tyres at 3.
 * The animation functions work on an ornament already made and do nothing when given null.
 */
#include "garage/CarPieces.h"

#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Sprite.h"
#include "garage/CarTables.h"

using namespace engine;

namespace car_pieces {

namespace {

// The format must hold exactly one integer conversion; names over 63 characters are cut.
std::string frameName(const char* format, int a) {
    char name[64];
    std::snprintf(name, sizeof name, format, a);
    return name;
}

std::string frameName(const char* format, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

struct TurningPart {
    const char* frame;
    Vec2 offset;  // from the ornament's centre
    float seconds;
};
constexpr TurningPart kTurningParts[4] = {
    {"zhuangshi_2_91.png", {-76, 11}, 2.0f},
    {"zhuangshi_2_92.png", {-31, 49}, 2.2f},
    {"zhuangshi_2_93.png", {76, 14}, 2.1f},
    {"zhuangshi_2_94.png", {54, 95}, 1.8f},
};
// Outside the garage the fourth part sits lower.
constexpr Vec2 kFourthPartForever{54, 59};

}  // namespace

Sprite* ornament(int car, int value) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frameName("zhuangshi_%d_%d.png", car, value));
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    const car_tables::OrnamentPlace place = car_tables::ornamentPlace(car, value);
    // An ornament without a row keeps (0, 0) but still takes the default z of -1.
    if (place.placed) sprite->setPosition(place.position);
    sprite->setLocalZOrder(place.z);
    return sprite;
}

std::array<Sprite*, 4> addTurningParts(Sprite* ornament, bool forever) {
    std::array<Sprite*, 4> parts{};
    if (!ornament) return parts;
    const Size size = ornament->getContentSize();
    // Children are placed from the ornament's lower left corner, so the offsets are added to its
    // centre: in a 200 by 100 ornament the first part stands at (24, 61).
    const Vec2 centre(size.width / 2, size.height / 2);
    for (int i = 0; i < 4; ++i) {
        const TurningPart& turning = kTurningParts[i];
        Sprite* part = Sprite::createWithSpriteFrameName(turning.frame);
        part->setPosition(centre + (forever && i == 3 ? kFourthPartForever : turning.offset));
        ActionInterval* turn = RotateBy::create(turning.seconds, 360.f);
        if (forever) part->runAction(RepeatForever::create(turn));
        else part->runAction(turn);
        ornament->addChild(part);
        parts[size_t(i)] = part;
    }
    // The ornament holds the parts, so these pointers are good while they stay its children.
    return parts;
}

void rock(Sprite* ornament) {
    if (!ornament) return;
    // The position now marks this low pivot instead of the middle, so the picture shifts as well
    // as turning about it.
    ornament->setAnchorPoint(Vec2(0.53f, 0.12f));
    ornament->runAction(RepeatForever::create(Sequence::create(RotateTo::create(1.f, -2.f), RotateTo::create(1.f, 2.f))));
}

void addLightBar(Sprite* ornament, int value) {
    if (!ornament) return;
    const Size size = ornament->getContentSize();
    const Vec2 at(size.width / 2 - (value == 9 ? 180.f : 170.f), size.height / 2);
    Sprite* first = Sprite::createWithSpriteFrameName("zhuangshi_3_911.png");
    first->setPosition(at);
    first->runAction(RepeatForever::create(Sequence::create(FadeOut::create(1.f), FadeIn::create(1.f))));
    ornament->addChild(first);
    Sprite* second = Sprite::createWithSpriteFrameName("zhuangshi_3_910.png");
    second->setPosition(at);
    // Starting transparent and fading in the opposite order keeps this light in counter-phase with
    // the first, as both cycles last 2 s.
    second->setOpacity(0);
    second->runAction(RepeatForever::create(Sequence::create(FadeIn::create(1.f), FadeOut::create(1.f))));
    ornament->addChild(second);
}

Sprite* layer(const char* format, int car) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frameName(format, car));
    sprite->setLocalZOrder(0);
    return sprite;
}

Sprite* tyre(int car, int tyre, bool left) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frameName("tire_1_%d.png", tyre));
    if (const car_tables::CarLayout* layout = car_tables::carLayout(car))
        sprite->setPosition(left ? layout->tyreLeft : layout->tyreRight);
    sprite->setLocalZOrder(3);
    return sprite;
}

Sprite* bumper(int car, int ornament) {
    const car_tables::CarLayout* layout = car_tables::carLayout(car);
    if (!layout || !layout->bumperFrame) return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrameName(layout->bumperFrame);
    sprite->setPosition(layout->bumperPosition);
    sprite->setLocalZOrder(0);
    // A hidden bumper is still a sprite, so null means only that the car has none.
    if (car_tables::bumperHidden(car, ornament)) sprite->setOpacity(0);
    return sprite;
}

}  // namespace car_pieces
