// The car's pieces, read from the player record.
#include "garage/wexUISp.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Action.h"
#include "engine/gfx/Animation.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "garage/CarPieces.h"
#include "garage/CarTables.h"
#include "gui/Common.h"
#include "record/GameData.h"

using namespace engine;

namespace {

// The computer car of the road race.
constexpr int kComputerCarNumber = 1;
constexpr int kComputerOrnament = 1;
constexpr int kComputerTyre = 1;

// The stencil test works on alpha as a fraction of full opacity: 0.05 x 255 is 12.75, so a body
// pixel of alpha 13 lets the overlay through and one of alpha 12 hides it.
constexpr float kOverlayAlphaThreshold = 0.05f;

// Maps a mode to a car number, so the piece functions taking a mode share one rule: mode 2 gives
// car 1 without reading the record, any other value the record's car.
int carFor(int mode) { return mode == wexUISp::kComputerCar ? kComputerCarNumber : GameData::getInstance()->getCarNum(); }

}  // namespace

Sprite* wexUISp::carzhuangShi(int mode) {
    // Returns before the record is read, so the player's ornament number can't reach the computer
    // car or start one of the animations below.
    if (mode == kComputerCar) return car_pieces::ornament(kComputerCarNumber, kComputerOrnament);
    GameData* data = GameData::getInstance();
    const int car = data->getCarNum();
    const int value = data->getZhuangShi();
    Sprite* ornament = car_pieces::ornament(car, value);
    if (car == 2) {
        if (value == 9) car_pieces::addTurningParts(ornament, true);
        else if (value == 10) car_pieces::rock(ornament);
    } else if (car == 3 && (value == 9 || value == 10)) {
        // The number is passed on because ornaments 9 and 10 share this branch; car 2's two
        // ornaments call different helpers instead.
        car_pieces::addLightBar(ornament, value);
    }
    return ornament;
}

Sprite* wexUISp::addCarBodyTire(int mode) { return car_pieces::layer("bisai_%d_4.png", carFor(mode)); }

Sprite* wexUISp::addCarBody(int mode) { return car_pieces::layer("%dbisai_1_1.png", carFor(mode)); }

Sprite* wexUISp::addCarBodyMirror(int mode) { return car_pieces::layer("bisai_%d_3.png", carFor(mode)); }

Sprite* wexUISp::addCarBodyLight() {
    Sprite* light = car_pieces::layer("bisai_%d_2.png", GameData::getInstance()->getCarNum());
    // Additive blending adds the picture's light to what is already drawn, so its black areas
    // leave the car unchanged and only bright ones show. The piece must therefore be drawn after
    // the body it brightens.
    light->setBlendFunc(BlendFunc::additive());
    return light;
}

Sprite* wexUISp::addCarTireLeft(int mode) {
    // The last argument picks the side: true here, false in addCarTireRight. Both read the same
    // tyre number, so the two wheels always match.
    return car_pieces::tyre(carFor(mode), mode == kComputerCar ? kComputerTyre : GameData::getInstance()->getTire(), true);
}

Sprite* wexUISp::addCarTireRight(int mode) {
    return car_pieces::tyre(carFor(mode), mode == kComputerCar ? kComputerTyre : GameData::getInstance()->getTire(), false);
}

Sprite* wexUISp::addCarBumper(int mode) {
    if (mode == kComputerCar) return car_pieces::bumper(kComputerCarNumber, kComputerOrnament);
    GameData* data = GameData::getInstance();
    return car_pieces::bumper(data->getCarNum(), data->getZhuangShi());
}

// State 0 gives 250, state 3 gives 100 and state 5 gives 0, which hides the overlay. Outside that
// range the result wraps: state 6 gives -50, shown as 206, and state -1 gives 300, shown as 44.
uint8_t wexUISp::stateOpacity(int state) {
    // In unsigned arithmetic, which wraps instead of overflowing: any state a damaged record
    // holds gives 250 - 50 x state modulo 256.
    return static_cast<uint8_t>(250u - 50u * static_cast<uint32_t>(state));
}

ClippingNode* wexUISp::clipToBody(Sprite* overlay, Sprite* body, int car) {
    const Size size = body ? body->getContentSize() : Size::ZERO;
    // The point lies 5% of the body's height below its lower edge: a 400 by 200 body gives (200,
    // -10). Overlay and stencil both stand on it by their bottom centre, so they must be moved
    // together or the outline no longer fits the overlay.
    const Vec2 foot(0.5f * size.width, -0.05f * size.height);
    overlay->setAnchorPoint(Vec2(0.5f, 0.f));
    overlay->setPosition(foot);
    // The stencil is the body's own picture, so the overlay shows only where it is opaque.
    Sprite* stencil = body ? Sprite::createWithSpriteFrame(body->getSpriteFrame()) : Sprite::create();
    stencil->setAnchorPoint(Vec2(0.5f, 0.f));
    stencil->setPosition(foot);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(kOverlayAlphaThreshold);
    clip->setInverted(false);
    clip->addChild(overlay);
    // The offset moves the clipping node, which carries stencil and overlay along together, so it
    // can be tuned for each car without disturbing their alignment.
    if (const car_tables::CarLayout* layout = car_tables::carLayout(car)) clip->setPosition(layout->overlayClip);
    return clip;
}

ClippingNode* wexUISp::addZangDongXiCar(Sprite* body) {
    Sprite* dirt = Sprite::createWithSpriteFrameName("zangdongxi.png");
    dirt->setOpacity(stateOpacity(GameData::getInstance()->getNumberClean1()));
    // The offset comes from the record's car, so `body` has to be that car's body; with the
    // computer car's body the overlay would take another car's offset.
    return clipToBody(dirt, body, GameData::getInstance()->getCarNum());
}

ClippingNode* wexUISp::addLieWenCar(Sprite* body) {
    Sprite* cracks = Sprite::createWithSpriteFrameName("liewen.png");
    // The smoke in addCarYanWu reads the same record value, so cracks and smoke fade together as
    // the car is repaired.
    cracks->setOpacity(stateOpacity(GameData::getInstance()->getNumberRepairCar1()));
    return clipToBody(cracks, body, GameData::getInstance()->getCarNum());
}

Sprite* wexUISp::addCarYanWu(Sprite* body) {
    Sprite* smoke = Sprite::createWithSpriteFrameName("yanwu_1.png");
    if (body) smoke->setPosition(perVec2(0.95f, 0.8f, body));
    smoke->setOpacity(stateOpacity(GameData::getInstance()->getNumberRepairCar1()));
    auto* animation = Animation::create();
    // A frame that isn't in the cache is skipped, which shortens the loop instead of failing. With
    // all six frames a round lasts 6 x 0.1 = 0.6 seconds.
    for (int i = 1; i <= 6; ++i)
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(
                "yanwu_" + std::to_string(i) + ".png", "wexUISp"))
            animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(0.1f);
    // Each round ends back on the first frame.
    animation->setRestoreOriginalFrame(true);
    smoke->runAction(RepeatForever::create(Animate::create(animation)));
    // The negative z draws the smoke before its parent, so it appears behind the body it is added
    // to.
    smoke->setLocalZOrder(-1);
    return smoke;
}

Vec2 wexUISp::setPositionCar(int mode) {
    if (mode == kComputerCar) return perVec2(car_tables::kDefaultRest.x, car_tables::kDefaultRest.y);
    const car_tables::CarLayout* layout = car_tables::carLayout(GameData::getInstance()->getCarNum());
    // The rest position is a pair of fractions of the visible size, which perVec2 turns into
    // points. A car without a layout row rests where the computer car does.
    const Vec2 rest = layout ? layout->rest : car_tables::kDefaultRest;
    return perVec2(rest.x, rest.y);
}

Rect wexUISp::getBoundingBoxRecursive(Node* node) {
    assert(node && "node can't be null");
    // With assertions compiled out, null gives an empty rectangle here instead of a crash.
    if (!node) return Rect::ZERO;
    Rect box = node->getBoundingBox();
    box.origin = node->convertToWorldSpace(Vec2::ZERO);
    for (Node* child : node->getChildren()) {
        const Rect r = getBoundingBoxRecursive(child);
        const float minX = std::min(box.getMinX(), r.getMinX()), minY = std::min(box.getMinY(), r.getMinY());
        const float maxX = std::max(box.getMaxX(), r.getMaxX()), maxY = std::max(box.getMaxY(), r.getMaxY());
        // Keeps the smallest rectangle around both: (0, 0, 100, 50) merged with a child's (80,
        // -10, 40, 30) becomes (0, -10, 120, 60). A child of zero size still counts, stretching
        // the box to its origin.
        box = Rect(minX, minY, maxX - minX, maxY - minY);
    }
    return box;
}

Rect wexUISp::getBoundingBoxNode(Node* node, float sx, float sy) {
    Rect box = getBoundingBoxRecursive(node);
    if (!node) return box;
    // Only the size changes, so the box shrinks or grows from its lower left corner. A merged
    // width of 200 with node scale 0.5 and `sx` 0.8 becomes 80.
    box.size.width *= node->getScaleX() * sx;
    box.size.height *= node->getScaleY() * sy;
    return box;
}

Size wexUISp::getContentSizeRecursive(Node* node) { return getBoundingBoxRecursive(node).size; }
