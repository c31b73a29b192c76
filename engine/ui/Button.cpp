/*
 * Holds up to three sprites as sources of pictures and draws one of them itself, as a single quad
 * in the button's own space. The sprites are not added as children, so the button's transform,
 * colour and opacity apply rather than theirs. The normal picture also sets the content size; the
 * other two leave it alone. The state is worked out at each draw from the Widget flags, so nothing
 * has to be swapped when a touch begins or ends.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& selected, const std::string& disabled,
                       TextureResType type) {
    return createAutoreleased<Button>(normal, selected, disabled, type);
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                  TextureResType type) {
    // Runs the init() without arguments first, so touch is enabled on this path as well.
    if (!init()) return false;
    loadTextures(normal, selected, disabled, type);
    return true;
}

RefPtr<Sprite> Button::load(const std::string& name, TextureResType type) {
    // An empty name gives null, so loading one clears that state's picture.
    if (name.empty()) return nullptr;
    return type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(selected, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    m_normal = load(name, type);
    // Loading a normal picture overwrites any size set before, so a custom size must be set
    // afterwards. Without a picture the button shrinks to zero.
    setContentSize(m_normal ? m_normal->getContentSize() : Size::ZERO);
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) { m_pressed = load(name, type); }

void Button::loadTextureDisabled(const std::string& name, TextureResType type) { m_disabled = load(name, type); }

Button::State Button::getDisplayedState() const {
    // Disabled is tested first and wins over a highlight that is still set.
    if (!m_enabled || !m_bright) return State::DISABLED;
    return m_highlighted ? State::PRESSED : State::NORMAL;
}

Sprite* Button::getRenderer(State state) const {
    switch (state) {
        case State::PRESSED: return m_pressed.get();
        case State::DISABLED: return m_disabled.get();
        default: return m_normal.get();
    }
}

void Button::draw(RenderQueue& queue, const AffineTransform& t) {
    Sprite* s = getRenderer(getDisplayedState());
    // A state without a usable picture is drawn with the normal one; if that has no texture
    // either, nothing is drawn.
    if (!s || !s->getTexture()) s = m_normal.get();
    if (!s || !s->getTexture() || m_displayedOpacity == 0) return;
    Vec2 local[4], uv[4];
    s->getQuad(local, uv);
    // A state picture of another size is centred on the button.
    const Size& size = s->getContentSize();
    // A 120 by 50 picture on a 100 by 40 button is shifted by (-10, -5) and sticks out equally on
    // opposite sides. The content size stays as it was.
    const Vec2 shift((m_contentSize.width - size.width) * 0.5f, (m_contentSize.height - size.height) * 0.5f);
    const Vec2 pos[4] = {t.apply(local[0] + shift), t.apply(local[1] + shift), t.apply(local[2] + shift),
                         t.apply(local[3] + shift)};
    // Texture and blending come from the sprite, order and tint from the button.
    queue.addQuad(s->getTexture(), ShaderKind::Textured, s->getBlendFunc(), m_globalZOrder, pos, uv,
                  Color4B(m_displayedColor, m_displayedOpacity));
}

std::string Button::describe() const {
    std::string s = Node::describe();
    if (m_normal && !m_normal->getResourceName().empty()) s += " res=\"" + m_normal->getResourceName() + "\"";
    if (!m_enabled) s += " disabled";
    return s;
}

}  // namespace engine::ui
