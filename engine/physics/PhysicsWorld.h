// PhysicsWorld: the rigid-body simulation of one scene (Scene::createWithPhysics), over
// Chipmunk2D. Bodies join it through their nodes (see PhysicsBody.h for how node and body
// stay in step and how nested bodies relate); contacts reach EventListenerPhysicsContact
// listeners (see PhysicsContact.h).
//
// Stepping: by default the world steps itself once per frame by the frame's time (in steps
// of at most 1/60 s) after the scheduler. With setAutoStep(false) it moves only when step(dt)
// is called, as the mini-games do with a fixed 1/60 s per frame.
//
// One step: bodies that joined or left take effect; every body is placed from its node
// (non-dynamic and carried bodies, moved nodes); Chipmunk steps; dynamic bodies write their
// positions back to their nodes.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/Scene.h"

struct cpSpace;
struct cpArbiter;

namespace engine {

class PhysicsBody;
class PhysicsShape;

class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Points per second squared; (0, -98) by default.
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return m_gravity; }

    void setAutoStep(bool autoStep) { m_autoStep = autoStep; }
    bool isAutoStep() const { return m_autoStep; }
    /// Advances the simulation by dt seconds. Ignored for a dt that is not positive and
    /// finite, and when called from inside a step (from a contact listener).
    void step(float dt);
    /// True while Chipmunk steps (contact listeners run then).
    bool isStepping() const { return m_locked; }

    /// The bodies in the world, in the order they joined.
    std::vector<PhysicsBody*> getAllBodies() const;
    Scene* getScene() const { return m_scene; }

    void onSceneUpdate(float dt) override;

private:
    friend class PhysicsBody;
    struct Callbacks;  // Chipmunk collision hooks (PhysicsWorld.cpp)

    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    void flush();
    void markCarriers();
    bool beginContact(cpArbiter* arb, PhysicsShape* a, PhysicsShape* b);
    void endContact(cpArbiter* arb, PhysicsShape* a, PhysicsShape* b);
    bool decideContact(PhysicsShape* a, PhysicsShape* b);

    Scene* m_scene;
    cpSpace* m_space;
    Vec2 m_gravity{0.f, -98.f};
    bool m_autoStep = true;
    bool m_locked = false;
    std::vector<RefPtr<PhysicsBody>> m_bodies;
    std::vector<RefPtr<PhysicsBody>> m_leaving;  // left while stepping; still in the space
    // Engine shapes can be several Chipmunk shapes (an edge box is four segments): a pair of
    // engine shapes is decided and reported once while any of their pieces touch.
    struct Touching {
        int pieces = 0;
        bool collide = false;
    };
    std::map<std::pair<uint64_t, uint64_t>, Touching> m_touching;
};

}  // namespace engine
