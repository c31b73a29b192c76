// Where a sprite's pixels show on the screen, for layout tests over the baked set: the
// sheets are packed with their clear borders trimmed off, so a frame's trimmed rectangle
// is the box of its visible pixels. It is taken into world space through the sprite's
// transform (scale, rotation and position of every parent); a turned sprite gives the box
// around its turned rectangle.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Node.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/testing/HeadlessDriver.h"

namespace inkbox {

/// The world box of the visible pixels of `s` (its whole content box without a frame).
inline engine::Rect of(const engine::Sprite* s) {
    const engine::Size content = s->getContentSize();
    engine::Rect local(0.f, 0.f, content.width, content.height);
    if (const engine::SpriteFrame* f = s->getSpriteFrame()) {
        const engine::Size trimmed = f->getRect().size;
        const engine::Size original = f->getOriginalSize();
        const engine::Vec2 offset = f->getOffset();
        // The trimmed rectangle's centre lies `offset` (y up) from the original's centre.
        local = engine::Rect((original.width - trimmed.width) / 2.f + offset.x,
                             (original.height - trimmed.height) / 2.f + offset.y, trimmed.width, trimmed.height);
    }
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    bool first = true;
    for (float x : {local.getMinX(), local.getMaxX()})
        for (float y : {local.getMinY(), local.getMaxY()}) {
            const engine::Vec2 p = s->convertToWorldSpace(engine::Vec2(x, y));
            minX = first ? p.x : std::min(minX, p.x);
            maxX = first ? p.x : std::max(maxX, p.x);
            minY = first ? p.y : std::min(minY, p.y);
            maxY = first ? p.y : std::max(maxY, p.y);
            first = false;
        }
    return engine::Rect(minX, minY, maxX - minX, maxY - minY);
}

/// Whether two boxes share more than a line.
inline bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

/// The sprites of the running scene that show the picture `name`, front-most first.
inline std::vector<engine::Sprite*> showing(const std::string& name) {
    std::vector<engine::Sprite*> out;
    for (engine::Node* n : engine::HeadlessDriver::nodesFrontToBack())
        if (auto* s = dynamic_cast<engine::Sprite*>(n))
            if (s->getResourceName() == name && s->isVisible()) out.push_back(s);
    return out;
}

}  // namespace inkbox
