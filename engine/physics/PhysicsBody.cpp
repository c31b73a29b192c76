/*
 * Ties a scene node to a Chipmunk body and keeps the two in step. Before a step, syncFromNode
 * carries the node's place, scale and body type into Chipmunk; the step runs the velocity and
 * position callbacks, which find their PhysicsBody through the body's user data; afterwards
 * syncToNode writes a dynamic body's result back to the node. The last world position and
 * rotation, with the moved flag, keep a node moved by the simulation from being taken for one
 * moved by the game. Shape changes made while the space is locked are noted and carried out later.
 */
#include "engine/physics/PhysicsBody.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Only the physics body uses the node's attachment slot.
void Node::setPhysicsBody(PhysicsBody* body) { setAttachment(body); }
PhysicsBody* Node::getPhysicsBody() const { return static_cast<PhysicsBody*>(getAttachment()); }

namespace {

bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

constexpr double kPi = 3.14159265358979323846;

// Node rotation is in degrees, clockwise; Chipmunk angles are radians, counter-clockwise.
double toAngle(float degrees) { return -double(degrees) * kPi / 180.0; }
float toDegrees(double angle) { return float(-angle * 180.0 / kPi); }

float worldRotation(const Node* n) {
    float r = 0.f;
    for (; n; n = n->getParent()) r += n->getRotation();
    return r;
}

// Multiplies the scales up the parent chain, axis by axis, leaving rotation out. A flipped node of
// scale 2 under a parent of scale 3 gives x = -6.
Vec2 worldScale(const Node* n) {
    Vec2 s(1.f, 1.f);
    for (; n; n = n->getParent()) {
        s.x *= n->isFlippedX() ? -n->getScaleX() : n->getScaleX();
        s.y *= n->getScaleY();
    }
    return s;
}

Vec2 worldAnchor(const Node* n) { return n->convertToWorldSpace(n->getAnchorPointInPoints()); }

// A negative, infinite or NaN limit means no limit; 0 is a real limit and holds the body still.
bool limited(float limit) { return std::isfinite(limit) && limit >= 0.f; }

}  // namespace

struct PhysicsBody::Callbacks {
    // Non-dynamic bodies keep the velocity their node's motion gave them.
    static void velocity(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
        if (cpBodyGetType(b) != CP_BODY_TYPE_DYNAMIC) return;
        auto* self = static_cast<PhysicsBody*>(cpBodyGetUserData(b));
        // With gravity off, Chipmunk's own update still runs, so forces and the space's damping
        // keep working.
        cpBodyUpdateVelocity(b, self->m_gravityEnabled ? gravity : cpvzero, damping, dt);
        cpVect v = cpBodyGetVelocity(b);
        cpFloat w = cpBodyGetAngularVelocity(b);
        // Dividing by 1 + dt·damping can slow the body but never reverse it, however long the
        // step: damping 4 and dt 0.5 leave a third of the speed, where multiplying by 1 -
        // dt·damping would flip its sign.
        if (std::isfinite(self->m_linearDamping) && self->m_linearDamping > 0.f)
            v = cpvmult(v, 1.0 / (1.0 + dt * self->m_linearDamping));
        if (std::isfinite(self->m_angularDamping) && self->m_angularDamping > 0.f)
            w /= 1.0 + dt * self->m_angularDamping;
        // The limits come after gravity and damping, so the velocity stored at the end is within
        // them.
        if (limited(self->m_velocityLimit)) v = cpvclamp(v, self->m_velocityLimit);
        if (limited(self->m_angularVelocityLimit))
            w = std::clamp<cpFloat>(w, -self->m_angularVelocityLimit, self->m_angularVelocityLimit);
        cpBodySetVelocity(b, v);
        cpBodySetAngularVelocity(b, w);
    }

    // Chipmunk moves a body by v·dt and adds g·dt to v afterwards; in free flight the extra
    // g·dt²/2 makes each step the exact constant-acceleration path. Bodies that touched
    // something in the last step move as Chipmunk has it, so resting contacts stay tight.
    static void position(cpBody* b, cpFloat dt) {
        auto* self = static_cast<PhysicsBody*>(cpBodyGetUserData(b));
        if (cpBodyGetType(b) != CP_BODY_TYPE_DYNAMIC || self->m_touching || !self->m_gravityEnabled ||
            !cpBodyGetSpace(b)) {
            cpBodyUpdatePosition(b, dt);
            return;
        }
        cpVect v = cpBodyGetVelocity(b);
        cpVect g = cpSpaceGetGravity(cpBodyGetSpace(b));
        // From rest with g = -10 and dt = 0.1, the body moves at -0.5 for this step and falls
        // 0.05, which is g·dt²/2.
        cpBodySetVelocity(b, cpvadd(v, cpvmult(g, dt / 2)));
        cpBodyUpdatePosition(b, dt);
        // The half step must not stay in the velocity: the velocity callback adds the full g·dt
        // itself.
        cpBodySetVelocity(b, v);
    }

    static void countArbiter(cpBody*, cpArbiter* arb, void* data) {
        // An arbiter without contact points does not count as touching.
        if (cpArbiterGetCount(arb) > 0) ++*static_cast<int*>(data);
    }
};

PhysicsBody::PhysicsBody() {
    m_body = cpBodyNew(DEFAULT_MASS, DEFAULT_MOMENT);
    cpBodySetUserData(m_body, this);
    cpBodySetVelocityUpdateFunc(m_body, &Callbacks::velocity);
    cpBodySetPositionUpdateFunc(m_body, &Callbacks::position);
}

PhysicsBody::~PhysicsBody() {
    detachFromSpace();
    // Shapes can outlive the body through references held elsewhere, so their back pointers must
    // not dangle.
    for (auto& s : m_shapes) s->m_body = nullptr;
    cpBodyFree(m_body);
}

PhysicsBody* PhysicsBody::create() {
    auto* b = new PhysicsBody();
    b->autorelease();
    return b;
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    PhysicsBody* b = create();
    b->addShape(PhysicsShapeBox::create(size, material, offset));
    return b;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material, const Vec2& offset) {
    PhysicsBody* b = create();
    b->addShape(PhysicsShapeCircle::create(radius, material, offset));
    return b;
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& material,
                                        const Vec2& offset) {
    PhysicsBody* b = create();
    b->addShape(PhysicsShapePolygon::create(points, count, material, offset));
    return b;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    PhysicsBody* b = create();
    // Edges are walls, so syncFromNode makes this body kinematic.
    b->setDynamic(false);
    b->addShape(PhysicsShapeEdgeBox::create(size, material, border, offset));
    return b;
}

// --- shapes

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (!shape) return nullptr;
    // Removing the shape from its former body may drop the last reference to it.
    RefPtr<PhysicsShape> keep(shape);
    if (shape->m_body == this) return shape;
    if (shape->m_body) shape->m_body->removeShape(shape);
    shape->m_body = this;
    shape->m_addsMass = addMassAndMoment;
    m_shapes.push_back(shape);
    // Chipmunk forbids adding shapes while the space is locked, as it is during a step. The shape
    // is then only marked, and the next syncFromNode builds it.
    if (m_space && !cpSpaceIsLocked(m_space)) {
        std::vector<cpShape*> built;
        shape->build(m_body, m_builtScale, built);
        for (cpShape* s : built) cpSpaceAddShape(m_space, s);
    } else if (m_space) {
        m_shapesDirty = true;
    } else {
        shape->updateGeometry(m_builtScale);
    }
    updateMass();
    return shape;
}

void PhysicsBody::removeShape(PhysicsShape* shape) {
    auto it = std::find_if(m_shapes.begin(), m_shapes.end(), [&](const RefPtr<PhysicsShape>& s) { return s == shape; });
    if (it == m_shapes.end()) return;
    RefPtr<PhysicsShape> keep(shape);
    m_shapes.erase(it);
    shape->m_body = nullptr;
    // The list holds a reference until the pieces can be freed, in the next rebuild or when the
    // body leaves the space.
    if (m_space && cpSpaceIsLocked(m_space) && !shape->m_built.empty())
        m_shapesToUnbuild.push_back(shape);  // Chipmunk may still be touching it
    else
        shape->unbuild();
    updateMass();
}

void PhysicsBody::removeAllShapes() {
    while (!m_shapes.empty()) removeShape(m_shapes.back().get());
}

PhysicsShape* PhysicsBody::getShape(int tag) const {
    for (auto& s : m_shapes)
        if (s->getTag() == tag) return s.get();
    return nullptr;
}

// Reaches only the shapes present now; one added later keeps its own bits. The other mask setters
// and setGroup work the same way.
void PhysicsBody::setCategoryBitmask(uint32_t bits) {
    for (auto& s : m_shapes) s->setCategoryBitmask(bits);
}
void PhysicsBody::setCollisionBitmask(uint32_t bits) {
    for (auto& s : m_shapes) s->setCollisionBitmask(bits);
}
void PhysicsBody::setContactTestBitmask(uint32_t bits) {
    for (auto& s : m_shapes) s->setContactTestBitmask(bits);
}
void PhysicsBody::setGroup(int group) {
    for (auto& s : m_shapes) s->setGroup(group);
}
// The first shape answers for the whole body, even if the others differ; with no shapes a default
// is returned.
uint32_t PhysicsBody::getCategoryBitmask() const {
    return m_shapes.empty() ? 0xFFFFFFFFu : m_shapes.front()->getCategoryBitmask();
}
uint32_t PhysicsBody::getCollisionBitmask() const {
    return m_shapes.empty() ? 0xFFFFFFFFu : m_shapes.front()->getCollisionBitmask();
}
uint32_t PhysicsBody::getContactTestBitmask() const {
    return m_shapes.empty() ? 0u : m_shapes.front()->getContactTestBitmask();
}
int PhysicsBody::getGroup() const { return m_shapes.empty() ? 0 : m_shapes.front()->getGroup(); }

// --- mass and motion

void PhysicsBody::updateMass() {
    // Sums only the shapes added with addMassAndMoment: with masses 2 and 3, the second added
    // without it, the body weighs 2. A sum that is zero, negative, not finite or 1e30 and above
    // falls back to the default, because Chipmunk needs a usable mass for a dynamic body.
    double mass = 0, moment = 0;
    for (auto& s : m_shapes) {
        if (!s->m_addsMass) continue;
        mass += s->getMass();
        moment += s->getMoment();
    }
    m_mass = (std::isfinite(mass) && mass > 0 && mass < 1e30) ? float(mass) : DEFAULT_MASS;
    if (!m_rotationEnabled)
        m_moment = INFINITY;
    else
        m_moment = (std::isfinite(moment) && moment > 0 && moment < 1e30) ? float(moment) : DEFAULT_MOMENT;
    applyMassToChipmunk();
}

void PhysicsBody::applyMassToChipmunk() {
    // Chipmunk refuses mass on kinematic bodies. The values wait in the members until syncFromNode
    // makes the body dynamic.
    if (cpBodyGetType(m_body) != CP_BODY_TYPE_DYNAMIC) return;
    cpBodySetMass(m_body, m_mass);
    cpBodySetMoment(m_body, m_moment);
}

// Only notes the wish; the Chipmunk type changes in syncFromNode.
void PhysicsBody::setDynamic(bool dynamic) { m_dynamic = dynamic; }

void PhysicsBody::setRotationEnable(bool enable) {
    m_rotationEnabled = enable;
    updateMass();
    // The infinite moment stops new spin but would let the present one go on.
    if (!enable) cpBodySetAngularVelocity(m_body, 0);
}

void PhysicsBody::setVelocity(const Vec2& v) {
    if (!finite(v)) return;
    cpBodySetVelocity(m_body, cpv(v.x, v.y));
}

Vec2 PhysicsBody::getVelocity() const {
    cpVect v = cpBodyGetVelocity(m_body);
    return Vec2(float(v.x), float(v.y));
}

// Radians per second, counter-clockwise, handed to Chipmunk as it is, unlike getRotation(), which
// is in clockwise degrees.
void PhysicsBody::setAngularVelocity(float omega) {
    if (!std::isfinite(omega)) return;
    cpBodySetAngularVelocity(m_body, omega);
}

float PhysicsBody::getAngularVelocity() const { return float(cpBodyGetAngularVelocity(m_body)); }

Vec2 PhysicsBody::getPosition() const {
    // The node's place wins, so a node just moved reports its new position before the next sync.
    if (m_node) return worldAnchor(m_node);
    cpVect p = cpBodyGetPosition(m_body);
    return Vec2(float(p.x), float(p.y));
}

float PhysicsBody::getRotation() const {
    if (m_node) return worldRotation(m_node);
    return toDegrees(cpBodyGetAngle(m_body));
}

// --- node attachment

void PhysicsBody::onAttach(Node* node) {
    if (m_node && m_node != node) {
        Node* old = m_node;
        // The old node may hold the last reference. The detach also clears m_node, so the new node
        // is stored after it.
        RefPtr<PhysicsBody> keep(this);
        old->setAttachment(nullptr);  // calls onDetach
    }
    m_node = node;
    // The next sync then places the body outright instead of reading the jump as a velocity.
    m_synced = false;
}

void PhysicsBody::onDetach() {
    if (m_world) m_world->removeBody(this);
    m_node = nullptr;
}

void PhysicsBody::onNodeEnter() {
    if (!m_node) return;
    Scene* scene = m_node->getScene();
    PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr;
    if (world) world->addBody(this);
}

void PhysicsBody::onNodeExit() {
    if (m_world) m_world->removeBody(this);
}

void PhysicsBody::onNodeTransformSet() { m_nodeMoved = true; }

// --- world interplay

void PhysicsBody::attachToSpace(cpSpace* space) {
    // Set before rebuildShapes, which adds the new pieces to the space only when m_space is known.
    m_space = space;
    m_synced = false;
    m_touching = false;
    cpSpaceAddBody(space, m_body);
    m_builtScale = m_node ? worldScale(m_node) : Vec2(1.f, 1.f);
    rebuildShapes(m_builtScale);
}

void PhysicsBody::unbuildRemovedShapes() {
    // A removed shape may already be on another body that rebuilt it: free only pieces
    // that still hang on this body.
    for (auto& s : m_shapesToUnbuild)
        if (!s->m_built.empty() && cpShapeGetBody(s->m_built.front()) == m_body) s->unbuild();
    m_shapesToUnbuild.clear();
}

void PhysicsBody::detachFromSpace() {
    // The pieces leave before their body does, and m_space is cleared last because the removal
    // needs it.
    for (auto& s : m_shapes) s->unbuild();
    unbuildRemovedShapes();
    if (m_space) cpSpaceRemoveBody(m_space, m_body);
    m_space = nullptr;
    m_carrier = false;
}

void PhysicsBody::rebuildShapes(const Vec2& scale) {
    unbuildRemovedShapes();
    m_builtScale = scale;
    std::vector<cpShape*> built;
    for (auto& s : m_shapes) s->build(m_body, scale, built);
    if (m_space)
        for (cpShape* s : built) cpSpaceAddShape(m_space, s);
    m_shapesDirty = false;
    updateMass();
}

void PhysicsBody::syncFromNode(float dt) {
    if (!m_node) return;
    Vec2 scale = worldScale(m_node);
    // A scale that is not finite keeps the shapes at the last good one.
    if (finite(scale) && (scale != m_builtScale || m_shapesDirty))
        rebuildShapes(scale);
    else if (!m_shapesToUnbuild.empty())
        rebuildShapes(m_builtScale);

    bool dynamic = effectivelyDynamic();
    cpBodyType want = dynamic ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC;
    if (cpBodyGetType(m_body) != want) {
        cpBodySetType(m_body, want);
        // Chipmunk resets mass and moment when a body becomes dynamic, so they are set again here.
        applyMassToChipmunk();
        if (!dynamic) {
            // The velocity callback leaves kinematic bodies alone, so the old speed would carry on
            // for good.
            cpBodySetVelocity(m_body, cpvzero);
            cpBodySetAngularVelocity(m_body, 0);
        }
    }

    Vec2 pos = worldAnchor(m_node);
    float rot = worldRotation(m_node);
    if (!finite(pos) || !std::isfinite(rot)) return;  // keep the last good place
    cpVect target = cpv(pos.x, pos.y);
    double angle = toAngle(rot);
    if (!dynamic && m_synced && dt > 0.f) {
        // Arrive at the node's place by the end of the step, with a velocity others feel.
        cpVect here = cpBodyGetPosition(m_body);
        // A body at x = 100 whose node is now at 106 gets velocity 300 for dt = 0.02, and the step
        // brings it to 106. A node that stays put gives 0.
        cpBodySetVelocity(m_body, cpvmult(cpvsub(target, here), 1.0 / dt));
        cpBodySetAngularVelocity(m_body, (angle - cpBodyGetAngle(m_body)) / dt);
    } else if (!dynamic || !m_synced || m_nodeMoved || pos != m_lastWorldPosition || rot != m_lastWorldRotation) {
        // A dynamic body is moved only when its node was, and keeps its velocity. The comparison
        // also catches a moved parent, which changes the world place without this node being set.
        cpBodySetPosition(m_body, target);
        cpBodySetAngle(m_body, angle);
    }
    m_synced = true;
    m_nodeMoved = false;
    m_lastWorldPosition = pos;
    m_lastWorldRotation = rot;
}

void PhysicsBody::syncToNode() {
    int contacts = 0;
    cpBodyEachArbiter(m_body, &Callbacks::countArbiter, &contacts);
    // Updated for every body type, before the early return; the position callback reads it in the
    // next step.
    m_touching = contacts > 0;
    if (!m_node || !effectivelyDynamic()) return;
    cpVect p = cpBodyGetPosition(m_body);
    Vec2 world(float(p.x), float(p.y));
    if (!finite(world)) return;
    Node* parent = m_node->getParent();
    Vec2 local = parent ? parent->convertToNodeSpace(world) : world;
    // The body follows the anchor point, but such a node's position leaves the anchor out: an
    // anchor at (20, 10) and a place of (100, 50) give (80, 40).
    if (m_node->isIgnoreAnchorPointForPosition()) local -= m_node->getAnchorPointInPoints();
    float rotation = m_node->getRotation();
    if (m_rotationEnabled) {
        // Takes the parents' rotation off: a body at 90 degrees under a parent at 30 gives the
        // node 60.
        float r = toDegrees(cpBodyGetAngle(m_body)) - (parent ? worldRotation(parent) : 0.f);
        if (std::isfinite(r)) rotation = r;
    }
    m_node->setPositionAndRotationFromAttachment(local, rotation);
    // Read back from the node, not taken from the body, so float rounding does not look like a
    // move in the next syncFromNode and pull the body to the rounded place.
    m_lastWorldPosition = worldAnchor(m_node);
    m_lastWorldRotation = worldRotation(m_node);
    m_nodeMoved = false;
}

}  // namespace engine
