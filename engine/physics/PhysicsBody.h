// PhysicsBody: a rigid body attached to a node (one body per node; attaching another
// replaces it). It joins the physics world of the node's scene when the node enters the
// stage and leaves it when the node exits or the body is detached.
//
// Node and body stay in step:
// - The body sits at the node's anchor point in world space (design points) with the node's
//   world rotation, and its shapes take the node's world scale.
// - A dynamic body moves its node: after each world step the node's position (and rotation,
//   when rotation is enabled) is written back through the parent's node space.
// - A non-dynamic body is moved by its node only: before each step it goes where its node now
//   is (moved by code, by actions, or by any ancestor moving), with the velocity that takes
//   it there in that step, so that dynamic bodies it pushes react. Its own velocity setting
//   is ignored.
// - A dynamic body whose node was moved from outside since the last step (by code, an action,
//   or an ancestor moving) is placed there again before the step, keeping its velocity.
//
// Nested bodies (a body on a node below another node that has a body):
// - Each body is simulated on its own, in world space; moving an outer node carries the
//   bodies below it along (the rule above).
// - The outer body is a carrier while any body below it is in the world: it is treated as
//   non-dynamic whatever isDynamic() says — it follows its node, gravity, velocity and
//   contacts do not move it — so the bodies inside never drag their carrier. Its shapes
//   still collide with dynamic bodies and report contacts.
// - Bodies in one such line (ancestor and descendant) never collide or report contacts
//   with each other.
// So a car node with its own body inside a holder node with a box body jumps and lands under
// gravity while the holder stays where its node puts it, and moving the holder (lane
// changes) moves the car with it.
//
// Mass: a body starts with DEFAULT_MASS and DEFAULT_MOMENT. Shapes added with their mass
// replace the defaults by the sum of their masses and moments (while that sum is positive
// and finite). With rotation disabled the moment is infinite: contacts never turn the body.
//
// Motion: free flight under gravity is integrated exactly for a constant acceleration, so a
// jump of speed v under gravity g peaks at v²/2g above its start. Linear damping d scales the
// velocity by 1/(1 + d·dt) each step (angular damping likewise); the velocity limits clamp
// the speed (points per second) and the angular speed (radians per second) after that.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "engine/physics/PhysicsShape.h"

struct cpBody;
struct cpSpace;

namespace engine {

class PhysicsWorld;

class PhysicsBody : public NodeAttachment {
public:
    static constexpr float DEFAULT_MASS = 1.f;
    static constexpr float DEFAULT_MOMENT = 200.f;

    /// A dynamic body with no shapes, default mass and moment, gravity and rotation on.
    static PhysicsBody* create();
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    /// A non-dynamic body with one edge-box shape (see PhysicsShapeEdgeBox).
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      float border = 1.f, const Vec2& offset = Vec2::ZERO);

    // --- shapes
    /// Adds a shape (a shape belongs to one body; it is taken from a previous one). With
    /// addMassAndMoment its mass and moment count towards the body's. Returns the shape.
    PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape);
    void removeAllShapes();
    const std::vector<RefPtr<PhysicsShape>>& getShapes() const { return m_shapes; }
    /// The first shape added, or null.
    PhysicsShape* getFirstShape() const { return m_shapes.empty() ? nullptr : m_shapes.front().get(); }
    /// The first shape with this tag, or null.
    PhysicsShape* getShape(int tag) const;

    /// Filtering for every shape the body has now.
    void setCategoryBitmask(uint32_t bits);
    void setCollisionBitmask(uint32_t bits);
    void setContactTestBitmask(uint32_t bits);
    void setGroup(int group);
    /// The first shape's values (the shape defaults when there is none).
    uint32_t getCategoryBitmask() const;
    uint32_t getCollisionBitmask() const;
    uint32_t getContactTestBitmask() const;
    int getGroup() const;

    // --- motion settings
    void setDynamic(bool dynamic);
    bool isDynamic() const { return m_dynamic; }
    void setGravityEnable(bool enable) { m_gravityEnabled = enable; }
    bool isGravityEnabled() const { return m_gravityEnabled; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return m_rotationEnabled; }
    void setLinearDamping(float damping) { m_linearDamping = damping; }
    float getLinearDamping() const { return m_linearDamping; }
    void setAngularDamping(float damping) { m_angularDamping = damping; }
    float getAngularDamping() const { return m_angularDamping; }
    /// Points per second; infinite by default. Negative or NaN means no limit.
    void setVelocityLimit(float limit) { m_velocityLimit = limit; }
    float getVelocityLimit() const { return m_velocityLimit; }
    /// Radians per second; infinite by default. Negative or NaN means no limit.
    void setAngularVelocityLimit(float limit) { m_angularVelocityLimit = limit; }
    float getAngularVelocityLimit() const { return m_angularVelocityLimit; }

    // --- state
    /// World space, points per second. Non-finite values are ignored.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    /// Radians per second, counter-clockwise.
    void setAngularVelocity(float omega);
    float getAngularVelocity() const;
    float getMass() const { return m_mass; }
    float getMoment() const { return m_moment; }
    /// World position of the body (its node's anchor point in world space).
    Vec2 getPosition() const;
    /// World rotation in degrees, clockwise like node rotation.
    float getRotation() const;

    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    Node* getNode() const { return m_node; }
    /// The world the body is in, or null.
    PhysicsWorld* getWorld() const { return m_world; }
    /// True while bodies on nodes below this one are in the same world (see the top).
    bool isCarrier() const { return m_carrier; }

    // --- NodeAttachment
    void onAttach(Node* node) override;
    void onDetach() override;
    void onNodeEnter() override;
    void onNodeExit() override;
    void onNodeTransformSet() override;

    PhysicsBody();

protected:
    ~PhysicsBody() override;

private:
    friend class PhysicsShape;
    friend class PhysicsWorld;

    void updateMass();
    void applyMassToChipmunk();
    bool effectivelyDynamic() const { return m_dynamic && !m_carrier; }
    // World interplay (PhysicsWorld calls these with its space unlocked).
    void attachToSpace(cpSpace* space);
    void detachFromSpace();
    void rebuildShapes(const Vec2& scale);
    void unbuildRemovedShapes();
    void syncFromNode(float dt);
    void syncToNode();

    struct Callbacks;  // the Chipmunk integration hooks (PhysicsBody.cpp)

    cpBody* m_body = nullptr;
    cpSpace* m_space = nullptr;
    PhysicsWorld* m_world = nullptr;
    Node* m_node = nullptr;

    std::vector<RefPtr<PhysicsShape>> m_shapes;
    std::vector<RefPtr<PhysicsShape>> m_shapesToUnbuild;  // removed while the world stepped
    bool m_shapesDirty = false;
    Vec2 m_builtScale{1.f, 1.f};

    bool m_dynamic = true;
    bool m_gravityEnabled = true;
    bool m_rotationEnabled = true;
    bool m_carrier = false;
    float m_linearDamping = 0.f;
    float m_angularDamping = 0.f;
    float m_velocityLimit = INFINITY;
    float m_angularVelocityLimit = INFINITY;
    float m_mass = DEFAULT_MASS;
    float m_moment = DEFAULT_MOMENT;
    int m_tag = 0;

    bool m_synced = false;       // placed from its node since it joined the world
    bool m_nodeMoved = false;    // the node's transform was set by code since the last step
    bool m_touching = false;     // had a colliding contact in the last step
    Vec2 m_lastWorldPosition;
    float m_lastWorldRotation = 0.f;
};

}  // namespace engine
