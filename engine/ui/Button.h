// ui::Button: a push button with a normal, a pressed and a disabled picture (files, or
// sprite-frame names with TextureResType::PLIST). It shows the pressed picture while a
// touch that began on it is over it and the disabled one while it is disabled or not
// bright; a missing pressed or disabled picture falls back to the normal one. Touch is on
// from creation; the hit area is the content rectangle, the normal picture's size.
#pragma once

#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Button : public Widget {
public:
    enum class State { NORMAL, PRESSED, DISABLED };

    static Button* create();
    static Button* create(const std::string& normal, const std::string& selected = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
              TextureResType type);

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled = "",
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);

    /// The picture drawn now.
    State getDisplayedState() const;
    /// The sprite drawing a state's picture (null when that state has none of its own).
    Sprite* getRenderer(State state) const;

    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "Button"; }
    std::string describe() const override;

    Button() = default;

private:
    static RefPtr<Sprite> load(const std::string& name, TextureResType type);

    RefPtr<Sprite> m_normal, m_pressed, m_disabled;
};

}  // namespace engine::ui
