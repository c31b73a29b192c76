// Scale9Sprite: a nine-slice picture. The picture is cut by the cap insets into corners,
// edges and a centre; drawn at its preferred size (the content size), the corners keep
// their size, the edges stretch along their length and the centre both ways. When the size
// is smaller than the corners, the corners shrink in proportion. A missing picture or frame
// gives an empty node that draws nothing (reported once, like Sprite).
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/SpriteFrame.h"

namespace engine {

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    /// `capInsets`: the centre rectangle in the picture's pixels from its top-left corner;
    /// Rect::ZERO means the middle third each way.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    bool initWithFile(const std::string& file, const Rect& capInsets);
    bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);

    /// Shows another frame, keeping the preferred size when one was set.
    void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getSpriteFrame() const { return m_frame.get(); }
    Texture2D* getTexture() const { return m_frame ? m_frame->getTexture() : nullptr; }
    /// False for an empty node (missing picture).
    bool hasPicture() const { return m_frame.get() != nullptr; }

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return m_contentSize; }
    void setContentSize(const Size& size) override;
    /// Size of the picture itself.
    Size getOriginalSize() const;
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return m_capInsets; }

    void setBlendFunc(const BlendFunc& blend) { m_blend = blend; }
    const BlendFunc& getBlendFunc() const { return m_blend; }

    const std::string& getResourceName() const { return m_resourceName; }

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "Scale9Sprite"; }

    Scale9Sprite() = default;

private:
    /// Texture coordinates of a point of the upright picture (pixels from its top-left).
    Vec2 texCoord(float x, float y) const;

    RefPtr<SpriteFrame> m_frame;
    Rect m_capInsets;
    bool m_sizeSet = false;
    BlendFunc m_blend = BlendFunc::normal();
    std::string m_resourceName;
};

}  // namespace engine
