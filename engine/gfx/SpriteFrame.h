// A named piece of a texture: the rectangle it occupies (pixels from the texture's top-left
// corner; width and height of the upright frame), whether it is stored turned 90° clockwise
// (then it covers height x width pixels), and the trim: the offset of the trimmed rectangle's
// centre from the original's centre (points, y up) and the original, untrimmed size. A frame
// also carries the name of the picture it shows: the sheet's frame name, or the file it was
// cut from ("" for a frame made from a bare texture), so a sprite made from it knows it.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    /// Autoreleased frame; retains `texture`. nullptr without a texture.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    /// A frame with no trim: the original size is the rect's size.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);

    Texture2D* getTexture() const { return m_texture.get(); }
    const Rect& getRect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& getOffset() const { return m_offset; }
    const Size& getOriginalSize() const { return m_originalSize; }
    /// The pixels the frame covers in the texture: the rect, with w and h swapped if rotated.
    Rect getTextureRect() const;
    /// The frame or file name of the picture ("" when it has none).
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rotated = false;
    Vec2 m_offset;
    Size m_originalSize;
    std::string m_name;
};

}  // namespace engine
