/*
 * Builds the body pattern as a clipping node: the pattern picture is the content, the car's body
 * frame is the stencil, and both share one anchor and foot point so that they line up. The node
 * comes back without a parent, already shifted by the offset for the car.
 */
#include "minigames/PatternDecal.h"

#include <string>

#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"
#include "gui/Common.h"
#include "record/GameData.h"

using namespace engine;

namespace {
constexpr Vec2 kOffsets[] = {{-352.f, -121.f}, {-333.f, -180.f}, {-350.f, -180.f}, {-393.f, -108.f}};
constexpr float kAlphaThreshold = 0.05f;
}  // namespace

Vec2 patternDecalOffset(int car) {
    if (car < 1 || car > 4) return Vec2::ZERO;
    // Cars count from 1 and the table from 0, so car 4 reads entry 3, (-393, -108).
    return kOffsets[car - 1];
}

ClippingNode* makePatternDecal(const Node* body) {
    GameData* data = GameData::getInstance();
    const int pattern = data->getHuaWen();
    if (pattern == 0 || !body) return nullptr;
    const int car = data->getCarNum();
    const Vec2 foot = perVec2(0.5f, -0.05f, body);

    Sprite* stencil = Sprite::createWithSpriteFrameName(std::to_string(car) + "bisai_1_1.png");
    stencil->setAnchorPoint(Vec2(0.5f, 0.f));
    stencil->setPosition(foot);

    Sprite* picture = Sprite::createWithSpriteFrameName("huawen_an_" + std::to_string(pattern) + "_1.png");
    picture->setAnchorPoint(Vec2(0.5f, 0.f));
    picture->setPosition(foot);

    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(kAlphaThreshold);
    clip->setInverted(false);
    clip->addChild(picture);
    clip->setPosition(patternDecalOffset(car));
    return clip;
}
