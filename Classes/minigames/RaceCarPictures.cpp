/*
 * Assembles the race's car pictures as node trees: the player's car from the garage record, the
 * computer's car from fixed frames of car 1. Among children of equal order, the one added later
 * covers the earlier, so the sequence of addChild calls is the layering. Wear is shown through
 * opacity: the repair count drives cracks and smoke, the clean count drives dirt. Tyres are not
 * part of addCar; addCarTire returns them for the caller to add.
 */
#include "minigames/RaceCarPictures.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/Common.h"
#include "minigames/MiniGameShared.h"
#include "record/GameData.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Animation.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"

using namespace engine;

namespace racecar {

namespace {

// The format must take exactly one int. Names are cut at 63 characters, the buffer less its
// terminator.
std::string frameName(const char* format, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

std::string frameName(const char* format, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// Mode 2 is the computer's car, which is car 1 whatever the record holds; other modes use the
// player's car.
int carOf(int mode) { return mode == 2 ? 1 : GameData::getInstance()->getCarNum(); }

// Tyre places in the car node, cars 1 to 4.
constexpr Vec2 kLeftTyre[4] = {{-213.f, -95.f}, {-200.f, -170.f}, {-210.f, -185.f}, {-190.f, -75.f}};
constexpr Vec2 kRightTyre[4] = {{195.f, -95.f}, {210.f, -170.f}, {200.f, -185.f}, {215.f, -75.f}};
// Where the clipped overlays go, cars 1 to 4.
constexpr Vec2 kOverlayOffsets[4] = {{-352.f, -121.f}, {-333.f, -180.f}, {-350.f, -180.f}, {-393.f, -108.f}};

// State 0 gives 250, state 3 gives 100 and state 5 gives 0, fully transparent. The fade holds for
// 0 to 5 only: state 6 gives -50, which the cast turns into 206.
uint8_t stateOpacity(int state) { return static_cast<uint8_t>((250 - 50 * state) % 256); }

// An overlay picture shown only where the body is opaque.
Node* clippedOverlay(Node* body, const std::string& overlayFrame, uint8_t opacity) {
    // The stencil follows the record's car number, so this suits the player's body only.
    const int car = GameData::getInstance()->getCarNum();
    Sprite* overlay = Sprite::createWithSpriteFrameName(overlayFrame);
    Sprite* stencil = Sprite::createWithSpriteFrameName(frameName("%dbisai_1_1.png", car));
    const Vec2 at = perVec2(0.5f, -0.05f, body);
    // Both sprites need the same anchor and position, or the outline would cut the overlay in the
    // wrong place.
    for (Sprite* s : {overlay, stencil}) {
        s->setAnchorPoint(Vec2(0.5f, 0.f));
        s->setPosition(at);
    }
    overlay->setOpacity(opacity);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.05f);
    clip->addChild(overlay);
    if (car >= 1 && car <= 4) clip->setPosition(kOverlayOffsets[car - 1]);
    return clip;
}

Sprite* addCarYanWu(Node* body) {
    Sprite* smoke = Sprite::createWithSpriteFrameName("yanwu_1.png");
    smoke->setPosition(perVec2(0.95f, 0.8f, body));
    smoke->setOpacity(stateOpacity(GameData::getInstance()->getNumberRepairCar1()));
    std::vector<SpriteFrame*> frames;
    // Frames that are not in the cache are left out, and with none at all the smoke stays a still
    // picture. All six at 0.1 s make a loop of 0.6 s.
    for (int i = 1; i <= 6; ++i)
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName("yanwu_%d.png", i)))
            frames.push_back(f);
    if (!frames.empty()) {
        Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
        animation->setRestoreOriginalFrame(true);
        smoke->runAction(RepeatForever::create(Animate::create(animation)));
    }
    // Order -1 draws the smoke behind the body sprite, and as its child it moves along with the
    // body.
    body->addChild(smoke, -1);
    return smoke;
}

}  // namespace

Vec2 setPositionCar(int mode) {
    const Size design(1280.f, 720.f);
    // Returns before the record is read, so the computer's place never depends on the player's
    // car. The default below gives car 1 and unexpected numbers the same place.
    if (mode == 2) return perVec2(0.5f, 0.33f, design);
    switch (GameData::getInstance()->getCarNum()) {
        case 2: return perVec2(0.5f, 0.44f, design);
        case 3: return perVec2(0.5f, 0.46f, design);
        case 4: return perVec2(0.5f, 0.3f, design);
        default: return perVec2(0.5f, 0.33f, design);
    }
}

Sprite* addCarTire(int mode, bool left) {
    const int car = carOf(mode);
    const int tyre = mode == 2 ? 1 : GameData::getInstance()->getTire();
    Sprite* sprite = Sprite::createWithSpriteFrameName(frameName("tire_%d_%d.png", 1, tyre));
    if (car >= 1 && car <= 4) sprite->setPosition(left ? kLeftTyre[car - 1] : kRightTyre[car - 1]);
    // Puts the tyre above the car's other pictures, which addCar adds at the default order 0.
    sprite->setLocalZOrder(3);
    return sprite;
}

Node* addLieWenCar(Node* body) {
    return clippedOverlay(body, "liewen.png", stateOpacity(GameData::getInstance()->getNumberRepairCar1()));
}

PlayerCar addCar() {
    GameData* data = GameData::getInstance();
    const int car = data->getCarNum();
    PlayerCar out;
    out.car = Node::create();
    out.car->setPosition(setPositionCar(1));
    out.car->addChild(Sprite::createWithSpriteFrameName(frameName("bisai_%d_4.png", car)));
    out.body = Sprite::createWithSpriteFrameName(frameName("%dbisai_1_1.png", car));
    out.car->addChild(out.body);
    out.smoke = addCarYanWu(out.body);
    // Added after the body and before the cracks and dirt, so wear lies over the pattern. The
    // result can be ignored, since nothing is added when there is no pattern.
    minigame::addHuaWenCar(out.body, out.car);

    // The stock bumper shows while no front ornament covers it.
    const int ornament = data->getZhuangShi();
    struct Sticker {
        const char* frame;
        Vec2 at;
        int coveredUpTo;
    };
    static const Sticker kStickers[3] = {{"zhuangshi_1_1_1.png", {270.f, -31.f}, 5},
                                         {"zhuangshi_2_1_1.png", {300.f, -65.f}, 4},
                                         {"zhuangshi_3_1_1.png", {330.f, 23.f}, 2}};
    // The table has no entry for car 4, which gets no sticker.
    if (car >= 1 && car <= 3) {
        const Sticker& s = kStickers[car - 1];
        Sprite* sticker = Sprite::createWithSpriteFrameName(s.frame);
        sticker->setPosition(s.at);
        // For car 2, ornaments 1 to 4 hide the sticker, while 0 or 5 leaves it visible.
        if (ornament >= 1 && ornament <= s.coveredUpTo) sticker->setOpacity(0);
        out.car->addChild(sticker);
    }
    out.cracks = addLieWenCar(out.body);
    out.car->addChild(out.cracks);
    out.dirt = clippedOverlay(out.body, "zangdongxi.png", stateOpacity(data->getNumberClean1()));
    out.car->addChild(out.dirt);
    out.car->addChild(Sprite::createWithSpriteFrameName(frameName("bisai_%d_3.png", car)));
    return out;
}

// Repeats addCar's layer order with car 1's frames, but without smoke, pattern, cracks or dirt.
Node* addCarComputer() {
    Node* car = Node::create();
    car->setPosition(setPositionCar(2));
    car->addChild(Sprite::createWithSpriteFrameName("bisai_1_4.png"));
    car->addChild(Sprite::createWithSpriteFrameName("1bisai_1_1.png"));
    Sprite* ornament = Sprite::createWithSpriteFrameName("zhuangshi_1_1.png");
    ornament->setPosition(Vec2(270.f, -31.f));
    car->addChild(ornament);
    car->addChild(Sprite::createWithSpriteFrameName("bisai_1_3.png"));
    return car;
}

namespace {
Rect boundingBoxRecursive(const Node* node) {
    Rect box = node->getBoundingBox();
    // Moves the origin to world space so that boxes from different depths of the tree can be
    // joined. A node without size still counts as a point there.
    box.origin = node->convertToWorldSpace(Vec2::ZERO);
    for (const Node* child : node->getChildren()) {
        const Rect c = boundingBoxRecursive(child);
        // The union takes the smallest minimum and the largest maximum: 0 to 100 joined with 80 to
        // 150 gives 0 to 150.
        const float minX = std::min(box.getMinX(), c.getMinX()), minY = std::min(box.getMinY(), c.getMinY());
        const float maxX = std::max(box.getMaxX(), c.getMaxX()), maxY = std::max(box.getMaxY(), c.getMaxY());
        box = Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return box;
}
}  // namespace

Rect getBoundingBoxNode(const Node* node, float sx, float sy) {
    if (!node) return Rect::ZERO;
    Rect box = boundingBoxRecursive(node);
    // Only the size changes, so factors below 1 shrink the box towards its origin corner, not its
    // centre.
    box.size.width *= node->getScaleX() * sx;
    box.size.height *= node->getScaleY() * sy;
    return box;
}

}  // namespace racecar
