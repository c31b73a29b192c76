/*
 * Draws a picture resized to the node's content size while its borders keep their thickness, by
 * cutting it into a 3×3 grid around a centre rectangle, the cap insets. The file, frame-name and
 * frame variants all end in initWithSpriteFrame, which resets the node and hands over to
 * setSpriteFrame. That stores the frame first, then the insets measured against it, and takes the
 * picture's size unless one was set explicitly. draw derives the grid afresh from this state on
 * each call. Without a frame the node is still valid but draws nothing.
 */
#include "engine/gfx/Scale9Sprite.h"

#include <algorithm>

#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

namespace {
// The result of `init` is not checked: the initialisers passed here return true even without a
// picture, so callers get an empty sprite rather than null. The object is autoreleased, so a
// caller that keeps it must retain it or add it to a parent.
template <typename Init>
Scale9Sprite* makeScale9(Init init) {
    auto* s = new Scale9Sprite();
    init(s);
    s->autorelease();
    return s;
}
}  // namespace

Scale9Sprite* Scale9Sprite::create() { return createAutoreleased<Scale9Sprite>(); }

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect::ZERO); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    return makeScale9([&](Scale9Sprite* s) { s->initWithFile(file, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return makeScale9([&](Scale9Sprite* s) { s->initWithSpriteFrameName(name, capInsets); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return makeScale9([&](Scale9Sprite* s) { s->initWithSpriteFrame(frame, capInsets); });
}

// Starts without a picture and with zero size; a frame set later supplies the size unless
// setContentSize was called before.
bool Scale9Sprite::init() { return initWithSpriteFrame(nullptr, Rect::ZERO); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& capInsets) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    SpriteFrame* frame =
        texture ? SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())) : nullptr;
    initWithSpriteFrame(frame, capInsets);
    // Assigned after initWithSpriteFrame because setSpriteFrame may write the frame's own name
    // here. The requested file name is kept even when loading failed.
    m_resourceName = file;
    return true;
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    initWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name, "Scale9Sprite"), capInsets);
    m_resourceName = name;
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    Node::init();
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Has to be cleared before setSpriteFrame, so that initialising again adopts the new picture's
    // size instead of keeping an earlier explicit one.
    m_sizeSet = false;
    setSpriteFrame(frame, capInsets);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // The frame must be stored before setCapInsets, which measures the insets against
    // getOriginalSize.
    m_frame = frame;
    if (frame && !frame->getName().empty()) m_resourceName = frame->getName();
    setCapInsets(capInsets);
    if (!m_sizeSet) {
        // Calls the base class directly: the override below would set m_sizeSet, and later frames
        // could no longer bring their own size.
        Node::setContentSize(getOriginalSize());
    }
}

Size Scale9Sprite::getOriginalSize() const { return m_frame ? m_frame->getRect().size : Size::ZERO; }

void Scale9Sprite::setContentSize(const Size& size) {
    // From here on, changing the frame leaves the content size alone.
    m_sizeSet = true;
    Node::setContentSize(size);
}

// `capInsets` is the stretchable centre in picture pixels from the top-left, not a set of border
// widths. An empty size selects equal thirds: a 90×60 picture gets the centre (30, 20, 30, 20).
void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    Size o = getOriginalSize();
    if (capInsets.size.isEmpty()) {
        m_capInsets = Rect(o.width / 3.f, o.height / 3.f, o.width / 3.f, o.height / 3.f);
        return;
    }
    // Keep the centre inside the picture.
    float x = clampValue(capInsets.origin.x, 0.f, o.width);
    float y = clampValue(capInsets.origin.y, 0.f, o.height);
    // The origin is clamped first so that the remaining extent cannot be negative. In a picture 30
    // wide, x = 20 with width 20 is cut to width 10.
    float w = clampValue(capInsets.size.width, 0.f, o.width - x);
    float h = clampValue(capInsets.size.height, 0.f, o.height - y);
    m_capInsets = Rect(x, y, w, h);
}

// Turns upright picture pixels into texture coordinates; m_frame must not be null, which draw
// checks beforehand. For a rotated frame of upright size 40×20, the upright corner (0, 0) is read
// from (20, 0) within the stored area.
Vec2 Scale9Sprite::texCoord(float x, float y) const {
    Texture2D* tex = m_frame->getTexture();
    const Rect& r = m_frame->getRect();
    float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    if (!m_frame->isRotated()) return Vec2((r.origin.x + x) / tw, (r.origin.y + y) / th);
    // Stored turned 90° clockwise: upright (x, y) sits at stored (height - y, x).
    return Vec2((r.origin.x + r.size.height - y) / tw, (r.origin.y + x) / th);
}

void Scale9Sprite::draw(RenderQueue& queue, const AffineTransform& t) {
    if (!m_frame || m_displayedOpacity == 0 || m_contentSize.isEmpty()) return;
    const Size o = getOriginalSize();
    if (o.isEmpty()) return;

    // Picture columns/rows (pixels from top-left) and where they land (points from bottom-left).
    const float left = m_capInsets.getMinX(), right = o.width - m_capInsets.getMaxX();
    const float top = m_capInsets.getMinY(), bottom = o.height - m_capInsets.getMaxY();
    const float W = m_contentSize.width, H = m_contentSize.height;
    // When the borders do not fit, they shrink in proportion and the middle vanishes: borders of
    // 20 + 20 in a width of 30 give a factor of 0.75, so each becomes 15. The division is reached
    // only when the sum exceeds a positive size, so it cannot be by zero.
    float sx = (left + right) > W ? W / (left + right) : 1.f;
    float sy = (top + bottom) > H ? H / (top + bottom) : 1.f;
    const float px[4] = {0.f, left, m_capInsets.getMaxX(), o.width};
    const float py[4] = {0.f, top, m_capInsets.getMaxY(), o.height};
    // The right border is placed back from the far edge, so the middle column absorbs the whole
    // change in width. Rows work alike, but qy falls from H to 0 while py grows, since the node's
    // y axis points up and the picture's points down.
    const float qx[4] = {0.f, left * sx, W - right * sx, W};
    const float qy[4] = {H, H - top * sy, bottom * sy, 0.f};  // rows top to bottom

    const Color4B color(m_displayedColor, m_displayedOpacity);
    Texture2D* tex = m_frame->getTexture();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Cells with no area on screen are skipped, and the next line does the same for cells
            // with no picture area, as happens with an inset of 0.
            if (qx[col + 1] - qx[col] <= 0.f || qy[row] - qy[row + 1] <= 0.f) continue;
            if (px[col + 1] - px[col] <= 0.f || py[row + 1] - py[row] <= 0.f) continue;
            // Corners go bottom-left, bottom-right, top-left, top-right. The uv array below must
            // keep the same order, or the picture would be twisted within the cell.
            const Vec2 pos[4] = {t.apply({qx[col], qy[row + 1]}), t.apply({qx[col + 1], qy[row + 1]}),
                                 t.apply({qx[col], qy[row]}), t.apply({qx[col + 1], qy[row]})};
            const Vec2 uv[4] = {texCoord(px[col], py[row + 1]), texCoord(px[col + 1], py[row + 1]),
                                texCoord(px[col], py[row]), texCoord(px[col + 1], py[row])};
            queue.addQuad(tex, ShaderKind::Textured, m_blend, m_globalZOrder, pos, uv, color);
        }
    }
}

}  // namespace engine
