/*
 * Turns a texture, a picture file or a sprite frame into one textured quad. The init methods all
 * end in initWithTexture, and rect changes go through the three-argument setTextureRect, which
 * sets the content size and clears the trim; setSpriteFrame must therefore add a frame's trim
 * afterwards. For drawing, getQuad pairs the corners in node space with their texture coordinates,
 * and draw transforms the corners and queues them with shader, blend and tint. Without a texture
 * the sprite stays a usable node that queues nothing.
 */
#include "engine/gfx/Sprite.h"

#include <cstdio>
#include <utility>

#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

// The init result needs no check, because a failed load still leaves a valid empty sprite.
// autorelease gives the reference from new to the pool, so a caller that keeps the sprite must
// retain it or add it to a parent.
Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    s->initWithFile(file);
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = new Sprite();
    s->initWithFile(file, rect);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    s->initWithSpriteFrame(frame);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    s->initWithSpriteFrameName(name);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* s = new Sprite();
    s->initWithTexture(texture, rect, rotated);
    s->autorelease();
    return s;
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    Node::init();
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    m_texture = texture;
    Rect r = rect;
    // An empty rect selects the whole texture: for a 256x128 picture it becomes (0, 0, 256, 128),
    // and the content size follows.
    if (texture && r.size.isEmpty()) r = Rect(Vec2::ZERO, texture->getContentSize());
    if (!texture) r = Rect::ZERO;
    setTextureRect(r, rotated, r.size);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    initWithTexture(texture, Rect::ZERO, false);
    // The name is kept even when the load failed, so describe can still show which file was asked
    // for.
    m_resourceName = file;
    return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    initWithTexture(texture, rect, false);
    m_resourceName = file;
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // Starts from the empty state, because setSpriteFrame ignores a null frame and would otherwise
    // leave the node without its anchor and rect set up.
    initWithTexture(nullptr, Rect::ZERO, false);
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name, "Sprite");
    initWithSpriteFrame(frame);
    m_resourceName = name;
    return true;
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    // Assigned directly instead of through the pointer overload, which would keep the old rect; a
    // new file is shown whole.
    m_texture = texture;
    Rect r = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    setTextureRect(r, false, r.size);
    m_resourceName = file;
}

void Sprite::setTexture(Texture2D* texture) {
    // A null texture gets past this test and clears the picture, but the rect and content size
    // stay, so a texture set later is drawn with the same rect.
    if (texture == m_texture.get()) return;
    m_texture = texture;
    if (texture && m_rect.size.isEmpty()) {
        Rect r(Vec2::ZERO, texture->getContentSize());
        setTextureRect(r, false, r.size);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    m_unflippedOffset = Vec2::ZERO;
    setContentSize(untrimmedSize);
    updateOffset();
}

void Sprite::updateOffset() {
    // Bottom-left of the drawn rect inside the untrimmed area; mirroring top to bottom
    // mirrors the trim offset with it.
    float dy = m_flippedY ? -m_unflippedOffset.y : m_unflippedOffset.y;
    // Centres the rect in the content size, then shifts it by the trim. A 60x40 rect in a 100x80
    // size with trim (5, 10) starts at (25, 30); flipped top to bottom it starts at (25, 10).
    m_offsetPosition = Vec2((m_contentSize.width - m_rect.size.width) * 0.5f + m_unflippedOffset.x,
                            (m_contentSize.height - m_rect.size.height) * 0.5f + dy);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Keeps the frame alive to the end of the call, since its fields are still read after the
    // sprite has begun to change.
    RefPtr<SpriteFrame> hold(frame);
    m_texture = frame->getTexture();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    // Must follow setTextureRect, which zeroes the trim; the offset is then worked out a second
    // time with the real value.
    m_unflippedOffset = frame->getOffset();
    updateOffset();
    // A frame of a bare texture (a recoloured picture) keeps the name the sprite had.
    if (!frame->getName().empty()) m_resourceName = frame->getName();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName, "Sprite");
    if (!frame) return;
    setSpriteFrame(frame);
    // Written last because an alias shares its frame with the main name, and the call above has
    // just stored the frame's own name.
    m_resourceName = frameName;
}

// Builds a new frame on each call, with the content size as the original size, so the result is
// never the same object as the frame that was set.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (!m_texture) return nullptr;
    SpriteFrame* frame = SpriteFrame::create(m_texture.get(), m_rect, m_rectRotated, m_unflippedOffset, m_contentSize);
    if (frame) frame->setName(m_resourceName);
    return frame;
}

// Compares texture, rect, rotation and trim by value, so two separate frame objects over the same
// pixels match. Name and original size are not compared.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    return frame->getTexture() == m_texture.get() && frame->getRect() == m_rect &&
           frame->isRotated() == m_rectRotated && frame->getOffset() == m_unflippedOffset;
}

void Sprite::setFlippedY(bool flipped) {
    if (m_flippedY == flipped) return;
    m_flippedY = flipped;
    updateOffset();
}

void Sprite::getQuad(Vec2 pos[4], Vec2 uv[4]) const {
    const float x0 = m_offsetPosition.x, y0 = m_offsetPosition.y;
    const float x1 = x0 + m_rect.size.width, y1 = y0 + m_rect.size.height;
    pos[0] = {x0, y0};
    pos[1] = {x1, y0};
    pos[2] = {x0, y1};
    pos[3] = {x1, y1};

    const float tw = m_texture ? float(m_texture->getPixelsWide()) : 1.f;
    const float th = m_texture ? float(m_texture->getPixelsHigh()) : 1.f;
    const float rx = m_rect.origin.x, ry = m_rect.origin.y;
    if (!m_rectRotated) {
        const float u0 = rx / tw, u1 = (rx + m_rect.size.width) / tw;
        // Texture rows count downwards while node y points up, so the top edge has the smaller v.
        // A rect at y 32, 64 high, in a 128 high texture gives vTop 0.25 and vBottom 0.75.
        const float vTop = ry / th, vBottom = (ry + m_rect.size.height) / th;
        uv[0] = {u0, vBottom};
        uv[1] = {u1, vBottom};
        uv[2] = {u0, vTop};
        uv[3] = {u1, vTop};
    } else {
        // Stored turned 90° clockwise: the upright top edge is the stored right edge and the
        // upright left edge the stored top edge. The stored rect is height x width pixels.
        const float u0 = rx / tw, u1 = (rx + m_rect.size.height) / tw;
        // Width and height trade places here: an upright 30x10 rect stored at (100, 50) covers x
        // 100 to 110 and y 50 to 80 of the texture.
        const float v0 = ry / th, v1 = (ry + m_rect.size.width) / th;
        uv[0] = {u0, v0};  // upright bottom-left: stored top-left
        uv[1] = {u0, v1};  // upright bottom-right: stored bottom-left
        uv[2] = {u1, v0};  // upright top-left: stored top-right
        uv[3] = {u1, v1};  // upright top-right: stored bottom-right
    }
    // Only the texture coordinates trade places, bottom with top; the corner positions stay in
    // order. As the array is indexed by upright corner, this works for both storage directions.
    if (m_flippedY) {
        std::swap(uv[0], uv[2]);
        std::swap(uv[1], uv[3]);
    }
}

void Sprite::draw(RenderQueue& queue, const AffineTransform& t) {
    if (!m_texture || m_rect.size.isEmpty() || m_displayedOpacity == 0) return;
    Vec2 local[4], uv[4];
    getQuad(local, uv);
    const Vec2 pos[4] = {t.apply(local[0]), t.apply(local[1]), t.apply(local[2]), t.apply(local[3])};
    queue.addQuad(m_texture.get(), m_greyscale ? ShaderKind::Greyscale : ShaderKind::Textured, m_blend,
                  m_globalZOrder, pos, uv, Color4B(m_displayedColor, m_displayedOpacity));
}

std::string Sprite::describe() const {
    std::string s = Node::describe();
    if (!m_resourceName.empty()) s += " res=\"" + m_resourceName + "\"";
    if (!m_texture) s += " empty";
    return s;
}

}  // namespace engine
