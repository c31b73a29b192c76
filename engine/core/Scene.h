// Scene: the root of a tree that the director runs. Layer: a full-screen node that games
// build their screens on, with a switch for touch handling of its own. LayerColor: a layer
// that fills its rectangle with one colour.
#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {

class PhysicsWorld;

/// Something a scene steps once per frame after the scheduler (the physics world).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void onSceneUpdate(float dt) = 0;
};

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* getClassName() const override { return "Scene"; }

    // Defined by the physics module.
    static Scene* createWithPhysics();
    bool initWithPhysics();
    PhysicsWorld* getPhysicsWorld() const;

    void setSystem(std::unique_ptr<SceneSystem> system);
    SceneSystem* getSystem() const { return m_system.get(); }
    /// Called by the director once per frame.
    void updateSystems(float dt);

    /// Number of scenes alive (the runner's soak checks that old scenes go).
    static long liveScenes();

    Scene();

protected:
    ~Scene() override;
    std::unique_ptr<SceneSystem> m_system;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* getClassName() const override { return "Layer"; }

    /// On: the layer gets touches through its own single-touch listener at scene-graph
    /// priority, one touch at a time: while it holds a claimed touch, other fingers are
    /// not offered to it. A touch is claimed when onTouchBegan answers true. Off removes
    /// the listener (a touch it held is forgotten, without a cancel). Off by default.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    /// Whether a claimed touch is hidden from the listeners behind the layer (default on).
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return m_swallowsTouches; }

    /// Touch handlers for subclasses; the defaults claim nothing and do nothing.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void onEnter() override;

    Layer();

protected:
    ~Layer() override;

private:
    void registerTouchListener();
    void unregisterTouchListener();

    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    bool m_touchEnabled = false;
    bool m_swallowsTouches = true;
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);
    void draw(RenderQueue& queue, const AffineTransform& transform) override;
    const char* getClassName() const override { return "LayerColor"; }

    LayerColor();
};

}  // namespace engine
