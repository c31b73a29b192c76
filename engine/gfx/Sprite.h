// Sprite: a node that draws a rectangle of a texture as one quad, tinted by the node's
// displayed colour and opacity. It is made from a picture file, a named sprite frame or a
// texture; a missing picture or frame gives an empty sprite of zero size (never null) that
// draws nothing, and the missing name is reported once (engine/io/MissingResources.h).
//
// Trimmed frames: the content size is the original (untrimmed) size and the quad sits at the
// trim offset inside it. Rotated frames (stored turned 90° clockwise) are sampled turned back.
// Mirroring: setFlippedX (from Node) mirrors the node and its children; setFlippedY mirrors
// only this sprite's picture top to bottom.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/core/Node.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

class Sprite : public Node {
public:
    /// An empty sprite (no texture, zero size).
    static Sprite* create();
    /// The whole picture; an empty sprite when the file is missing or undecodable.
    static Sprite* create(const std::string& file);
    /// A rectangle of the picture (pixels from its top-left corner).
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// The frame from SpriteFrameCache; an empty sprite when no loaded sheet has it.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    /// Rect::ZERO means the whole texture.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect = Rect::ZERO, bool rotated = false);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& name);
    bool initWithTexture(Texture2D* texture, const Rect& rect = Rect::ZERO, bool rotated = false);

    // --- picture
    /// Shows the whole picture of `file`; a missing file leaves the sprite empty.
    void setTexture(const std::string& file);
    /// Changes the texture, keeping the texture rect (the whole texture if the rect is empty).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }
    /// An untrimmed, upright rectangle; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    /// `rect` in texture pixels (width and height of the upright picture), stored turned
    /// 90° clockwise when `rotated`; the content size becomes `untrimmedSize`.
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }

    /// Shows a frame (its texture, rect, rotation and trim). Null leaves the sprite as it is.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows a cached frame; a missing name is reported and leaves the sprite as it is.
    void setSpriteFrame(const std::string& frameName);
    /// A frame describing what the sprite shows now (null while it has no texture).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // --- look
    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }
    /// Draws grey = 0.299 r + 0.587 g + 0.114 b of the picture, with its own alpha.
    void setGreyscale(bool on) { m_greyscale = on; }
    bool isGreyscale() const { return m_greyscale; }
    /// Mirrors the picture top to bottom (children are not affected).
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return m_flippedY; }

    /// The file or frame name of the picture the sprite shows, however it was made (from a
    /// file, a frame name, or a frame object that carries its name); "" for none.
    const std::string& getResourceName() const { return m_resourceName; }
    void setResourceName(const std::string& name) { m_resourceName = name; }

    /// The quad in node space: corners bl, br, tl, tr and their texture coordinates
    /// ((0, 0) is the texture's top-left). For nodes that draw parts of a sprite.
    void getQuad(Vec2 pos[4], Vec2 uv[4]) const;
    /// The quad's bottom-left corner in node space (the trim offset).
    const Vec2& getOffsetPosition() const { return m_offsetPosition; }

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "Sprite"; }
    std::string describe() const override;

    Sprite() = default;

protected:
    void updateOffset();

    RefPtr<Texture2D> m_texture;
    Rect m_rect;
    bool m_rectRotated = false;
    /// Trim: centre of the drawn rect relative to the centre of the untrimmed size (y up).
    Vec2 m_unflippedOffset;
    Vec2 m_offsetPosition;
    BlendFunc m_blend = BlendFunc::normal();
    bool m_greyscale = false;
    bool m_flippedY = false;
    std::string m_resourceName;
};

}  // namespace engine
