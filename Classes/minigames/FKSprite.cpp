/*
 * Creates the games' road sprites from cached frames, giving null instead of a half-built sprite,
 * and stops their actions and callbacks on destruction.
 */
#include "minigames/FKSprite.h"

#include "engine/gfx/SpriteFrameCache.h"

using namespace engine;

FKSprite* FKSprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name, "FKSprite");
    if (!frame) return nullptr;
    auto* sprite = new FKSprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        // The reference from `new` is still held here, so it is dropped by hand; on success the
        // autorelease pool takes it over.
        sprite->release();
        return nullptr;
    }
    sprite->setResourceName(name);
    sprite->autorelease();
    return sprite;
}

FKSprite::~FKSprite() {
    stopAllActions();
    unscheduleAllCallbacks();
}
