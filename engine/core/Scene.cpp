#include "engine/core/Scene.h"

#include "engine/core/Director.h"
#include "engine/core/RenderQueue.h"

namespace engine {

Scene::Scene() {
    m_ignoreAnchor = true;
    m_anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Scene::~Scene() {
    // Children go first, while the scene's systems (the physics world) still exist.
    removeAllChildrenWithCleanup(true);
    m_system.reset();
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Scene::setSystem(std::unique_ptr<SceneSystem> system) { m_system = std::move(system); }

void Scene::updateSystems(float dt) {
    if (m_system) m_system->onSceneUpdate(dt);
}

Layer::Layer() {
    m_ignoreAnchor = true;
    m_anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor::LayerColor() = default;

LayerColor* LayerColor::create() { return createAutoreleased<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
    m_color = m_displayedColor = Color3B(color.r, color.g, color.b);
    m_opacity = m_displayedOpacity = color.a;
    setContentSize(Size(w, h));
    return true;
}

void LayerColor::draw(RenderQueue& queue, const AffineTransform& t) {
    if (m_displayedOpacity == 0) return;
    const float w = m_contentSize.width, h = m_contentSize.height;
    const Vec2 pos[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    queue.addQuad(nullptr, ShaderKind::Solid, BlendFunc::normal(), m_globalZOrder, pos, uv,
                  Color4B(m_displayedColor, m_displayedOpacity));
}

}  // namespace engine
