/*
 * Keeps the root node of a running tree, a layer that takes touches and a layer of one colour. A
 * scene owns at most one system, which updateSystems steps and the destructor drops after the
 * children. A layer's wish for touches lives in m_touchEnabled, apart from the listener itself, so
 * onEnter can register again when a clean-up has taken the listener away. The init variants of
 * LayerColor end in one initWithColor that sets colour and size, and draw turns the displayed
 * values into one quad.
 */
#include "engine/core/Scene.h"

#include <atomic>

#include "engine/core/Director.h"
#include "engine/core/RenderQueue.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {
std::atomic<long> g_liveScenes{0};
}  // namespace

long Scene::liveScenes() { return g_liveScenes.load(std::memory_order_relaxed); }

Scene::Scene() {
    g_liveScenes.fetch_add(1, std::memory_order_relaxed);
    // Set in the constructor rather than in init, so a subclass whose init skips Scene::init still
    // has both values.
    m_ignoreAnchor = true;
    m_anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Scene::~Scene() {
    // Children go first, while the scene's systems (the physics world) still exist.
    removeAllChildrenWithCleanup(true);
    m_system.reset();
    g_liveScenes.fetch_sub(1, std::memory_order_relaxed);
}

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// The scene takes ownership and the former system is destroyed at once; null leaves the scene
// without one.
void Scene::setSystem(std::unique_ptr<SceneSystem> system) { m_system = std::move(system); }

void Scene::updateSystems(float dt) {
    if (m_system) m_system->onSceneUpdate(dt);
}

Layer::Layer() {
    m_ignoreAnchor = true;
    m_anchorPoint = Vec2::ANCHOR_MIDDLE;
}

Layer::~Layer() = default;

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (enabled) registerTouchListener();
    else unregisterTouchListener();
}

// A live listener is changed in place; without one the value waits in the member until
// registerTouchListener copies it.
void Layer::setSwallowsTouches(bool swallow) {
    m_swallowsTouches = swallow;
    if (m_touchListener) m_touchListener->setSwallowTouches(swallow);
}

// Drops the old listener first, so the layer holds one at most. The callbacks capture a plain
// this, because a retained pointer would form a cycle with m_touchListener and keep the layer
// alive.
void Layer::registerTouchListener() {
    unregisterTouchListener();
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(m_swallowsTouches);
    listener->onTouchBegan = [this](Touch* t, Event* e) {
        // One touch at a time: a finger that comes down while another is claimed is not ours.
        if (m_touchListener && m_touchListener->getClaimedTouchCount() > 0) return false;
        RefPtr<Layer> self(this);  // the handler may remove the layer
        return onTouchBegan(t, e);
    };
    listener->onTouchMoved = [this](Touch* t, Event* e) {
        RefPtr<Layer> self(this);
        onTouchMoved(t, e);
    };
    listener->onTouchEnded = [this](Touch* t, Event* e) {
        RefPtr<Layer> self(this);
        onTouchEnded(t, e);
    };
    listener->onTouchCancelled = [this](Touch* t, Event* e) {
        RefPtr<Layer> self(this);
        onTouchCancelled(t, e);
    };
    m_touchListener = listener;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Layer::unregisterTouchListener() {
    if (!m_touchListener) return;
    // Called while m_touchListener still holds its reference, so the pointer stays valid during
    // the removal.
    Director::getInstance()->getEventDispatcher()->removeEventListener(m_touchListener.get());
    m_touchListener = nullptr;
}

void Layer::onEnter() {
    Node::onEnter();
    // A clean-up drops the node's listeners; a layer that still wants touches takes them again.
    if (m_touchEnabled && (!m_touchListener || !m_touchListener->isRegistered())) registerTouchListener();
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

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

// Black with alpha 0, so draw adds nothing until the opacity is raised.
bool LayerColor::init() {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
    // draw reads the displayed values, so they are set together with the layer's own.
    m_color = m_displayedColor = Color3B(color.r, color.g, color.b);
    m_opacity = m_displayedOpacity = color.a;
    setContentSize(Size(w, h));
    return true;
}

void LayerColor::draw(RenderQueue& queue, const AffineTransform& t) {
    if (m_displayedOpacity == 0) return;
    const float w = m_contentSize.width, h = m_contentSize.height;
    // Corner order is bl, br, tl, tr, as addQuad expects. A 100 by 50 layer moved by (10, 20)
    // gives (10, 20), (110, 20), (10, 70), (110, 70).
    const Vec2 pos[4] = {t.apply({0, 0}), t.apply({w, 0}), t.apply({0, h}), t.apply({w, h})};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    queue.addQuad(nullptr, ShaderKind::Solid, BlendFunc::normal(), m_globalZOrder, pos, uv,
                  Color4B(m_displayedColor, m_displayedOpacity));
}

}  // namespace engine
