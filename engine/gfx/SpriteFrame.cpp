/*
 * Holds the plain data of one sprite frame, filled in once by init and then read through getters.
 */
#include "engine/gfx/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return createAutoreleased<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    // A frame without a texture is refused, so code holding an initialised frame can use its
    // texture unchecked.
    if (!texture) return false;
    m_texture = texture;
    m_rect = rect;
    m_rotated = rotated;
    m_offset = offset;
    m_originalSize = originalSize;
    return true;
}

Rect SpriteFrame::getTextureRect() const {
    // A 30x40 frame at (10, 20) stored turned covers (10, 20, 40x30).
    if (!m_rotated) return m_rect;
    return Rect(m_rect.origin.x, m_rect.origin.y, m_rect.size.height, m_rect.size.width);
}

}  // namespace engine
