// FKSprite: the sprite the mini-games put on the road for pickups, barricades and
// scenery. It adds nothing to the engine sprite but its creator and a destructor that
// stops its actions and callbacks first; the games tell the kinds apart by node tag.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"

class FKSprite : public engine::Sprite {
public:
    /// A sprite of a frame of the sprite-frame cache, autoreleased; null when the cache
    /// has no such frame.
    static FKSprite* createWithSpriteFrameName(const std::string& name);

    const char* getClassName() const override { return "FKSprite"; }

    FKSprite() = default;

protected:
    ~FKSprite() override;
};
