// Scene: the root of a tree that the director runs. Layer: a full-screen node that games
// build their screens on. LayerColor: a layer that fills its rectangle with one colour.
#pragma once

#include <memory>

#include "engine/core/Node.h"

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

    Layer();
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
