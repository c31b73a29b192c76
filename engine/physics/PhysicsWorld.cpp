/*
 * Runs one scene's Chipmunk space and turns its collision callbacks into engine decisions. Bodies
 * enter and leave through addBody and removeBody, which defer the change while m_locked is set;
 * flush applies it outside the step. Chipmunk's begin and separate hooks lead to beginContact and
 * endContact, which count touching pieces per pair of engine shapes in m_touching, so
 * decideContact judges a pair, and tells the listeners, once per touch. The file also holds the
 * Scene methods that create and find the world.
 */
#include "engine/physics/PhysicsWorld.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/input/Event.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"

namespace engine {

// --- the scene's side

Scene* Scene::createWithPhysics() {
    // The creating reference goes to the autorelease pool on success and is dropped here when
    // initialisation fails.
    auto* scene = new Scene();
    if (scene->initWithPhysics()) {
        scene->autorelease();
        return scene;
    }
    scene->release();
    return nullptr;
}

bool Scene::initWithPhysics() {
    if (!init()) return false;
    setSystem(std::make_unique<PhysicsWorld>(this));
    return true;
}

// Gives null when the scene has no system or one of another kind.
PhysicsWorld* Scene::getPhysicsWorld() const { return dynamic_cast<PhysicsWorld*>(m_system.get()); }

// --- Chipmunk hooks

struct PhysicsWorld::Callbacks {
    // Chipmunk takes the returned value as the verdict for this pair of pieces: false makes it
    // ignore the collision until they separate. `data` is the world, set as the handler's userData
    // in the constructor.
    static cpBool begin(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        CP_ARBITER_GET_SHAPES(arb, a, b);
        auto* sa = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
        auto* sb = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
        return static_cast<PhysicsWorld*>(data)->beginContact(arb, sa, sb);
    }
    // Also runs when a touching shape is taken out of the space, not just when two shapes move
    // apart.
    static void separate(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        CP_ARBITER_GET_SHAPES(arb, a, b);
        auto* sa = static_cast<PhysicsShape*>(cpShapeGetUserData(a));
        auto* sb = static_cast<PhysicsShape*>(cpShapeGetUserData(b));
        static_cast<PhysicsWorld*>(data)->endContact(arb, sa, sb);
    }
};

namespace {

bool isAncestor(const Node* maybeAncestor, const Node* n) {
    for (const Node* p = n ? n->getParent() : nullptr; p; p = p->getParent())
        if (p == maybeAncestor) return true;
    return false;
}

// Group comes first: 2 and 2 collide, -2 and -2 do not, while 1 and 2 differ and fall through to
// the masks. Both mask directions must match, so one shape can refuse a collision alone.
bool pairCollides(const PhysicsShape* a, const PhysicsShape* b) {
    if (a->getGroup() != 0 && a->getGroup() == b->getGroup()) return a->getGroup() > 0;
    return (a->getCategoryBitmask() & b->getCollisionBitmask()) != 0 &&
           (b->getCategoryBitmask() & a->getCollisionBitmask()) != 0;
}

bool pairReported(const PhysicsShape* a, const PhysicsShape* b) {
    return (a->getCategoryBitmask() & b->getContactTestBitmask()) != 0 &&
           (b->getCategoryBitmask() & a->getContactTestBitmask()) != 0;
}

}  // namespace

// --- the world

PhysicsWorld::PhysicsWorld(Scene* scene) : m_scene(scene), m_space(cpSpaceNew()) {
    cpSpaceSetGravity(m_space, cpv(m_gravity.x, m_gravity.y));
    cpSpaceSetIterations(m_space, 10);
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(m_space);
    handler->beginFunc = &Callbacks::begin;
    handler->separateFunc = &Callbacks::separate;
    handler->userData = this;
}

// Bodies can outlive the world through other references, so each is detached and loses its m_world
// before the space is freed. Detaching may still fire the separate hook, which needs m_touching
// alive.
PhysicsWorld::~PhysicsWorld() {
    for (auto& b : m_bodies) {
        b->detachFromSpace();
        b->m_world = nullptr;
    }
    for (auto& b : m_leaving) b->detachFromSpace();
    m_bodies.clear();
    m_leaving.clear();
    cpSpaceFree(m_space);
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) return;
    m_gravity = gravity;
    cpSpaceSetGravity(m_space, cpv(gravity.x, gravity.y));
}

std::vector<PhysicsBody*> PhysicsWorld::getAllBodies() const {
    std::vector<PhysicsBody*> out;
    for (auto& b : m_bodies) out.push_back(b.get());
    return out;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (body->m_world == this) return;
    if (body->m_world) body->m_world->removeBody(body);
    m_bodies.emplace_back(body);
    body->m_world = this;
    if (!m_locked) flush();
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (body->m_world != this) return;
    // Erasing from m_bodies may drop the last reference; this one keeps the body alive until it is
    // detached or queued.
    RefPtr<PhysicsBody> keep(body);
    m_bodies.erase(std::find(m_bodies.begin(), m_bodies.end(), keep));
    body->m_world = nullptr;
    // A body that joined during the current step is not in the space yet, so there is nothing to
    // detach.
    if (body->m_space != m_space) return;
    if (m_locked)
        m_leaving.push_back(keep);  // Chipmunk is using it; out after the step
    else
        body->detachFromSpace();
}

void PhysicsWorld::flush() {
    // A body that left and rejoined within one step has m_world == this again and simply stays in
    // the space.
    for (auto& b : m_leaving)
        if (b->m_world != this && b->m_space == m_space) b->detachFromSpace();
    m_leaving.clear();
    for (auto& b : m_bodies)
        if (!b->m_space) b->attachToSpace(m_space);
}

void PhysicsWorld::markCarriers() {
    // Flags are cleared in a pass of their own, since marking reaches bodies anywhere in the list.
    // With bodies on nested nodes A > B > C, A and B end up as carriers and C does not.
    for (auto& b : m_bodies) b->m_carrier = false;
    for (auto& b : m_bodies) {
        if (!b->m_node) continue;
        for (Node* p = b->m_node->getParent(); p; p = p->getParent()) {
            PhysicsBody* outer = p->getPhysicsBody();
            if (outer && outer->m_world == this) outer->m_carrier = true;
        }
    }
}

void PhysicsWorld::step(float dt) {
    // `!(dt > 0.f)` also rejects NaN, which `dt <= 0.f` would let through.
    if (m_locked || !(dt > 0.f) || !std::isfinite(dt)) return;
    flush();
    markCarriers();
    // Copy: syncing never adds or removes bodies, but keep the loop independent of that.
    std::vector<RefPtr<PhysicsBody>> bodies = m_bodies;
    for (auto& b : bodies)
        if (b->m_space == m_space) b->syncFromNode(dt);
    m_locked = true;
    cpSpaceStep(m_space, dt);
    m_locked = false;
    flush();
    // Listeners may have added or removed bodies during the step, so the list is copied afresh.
    bodies = m_bodies;
    for (auto& b : bodies)
        if (b->m_space == m_space) b->syncToNode();
}

void PhysicsWorld::onSceneUpdate(float dt) {
    if (!m_autoStep || !(dt > 0.f) || !std::isfinite(dt)) return;
    // A frame of 0.05 s gives ceil(2.999) = 3 steps; the small subtraction keeps rounding noise
    // from adding a fourth. Beyond 8/60 s the count stays at 8 and the steps grow longer: 0.5 s
    // becomes 8 steps of 0.0625 s.
    int steps = std::clamp(int(std::ceil(dt * 60.f - 1e-3f)), 1, 8);
    for (int i = 0; i < steps; ++i) step(dt / float(steps));
}

namespace {
// Marks an arbiter whose begin was counted in the table of touching pairs.
char g_counted;

// Ordering the serials gives (a, b) and (b, a) the same table entry.
std::pair<uint64_t, uint64_t> pairKey(uint64_t sa, uint64_t sb) {
    return sa < sb ? std::make_pair(sa, sb) : std::make_pair(sb, sa);
}
}  // namespace

void PhysicsWorld::endContact(cpArbiter* arb, PhysicsShape* a, PhysicsShape* b) {
    // Begins that beginContact refused before counting carry no mark, so their separation must not
    // lower the count.
    if (cpArbiterGetUserData(arb) != &g_counted || !a || !b) return;
    cpArbiterSetUserData(arb, nullptr);
    auto it = m_touching.find(pairKey(a->m_serial, b->m_serial));
    if (it != m_touching.end() && --it->second.pieces <= 0) m_touching.erase(it);
}

bool PhysicsWorld::beginContact(cpArbiter* arb, PhysicsShape* a, PhysicsShape* b) {
    if (!a || !b) return false;
    {
        // Pieces left over from a body the shape no longer belongs to take no part.
        CP_ARBITER_GET_BODIES(arb, pa, pb);
        if (!a->getBody() || !b->getBody() || a->getBody()->m_body != pa || b->getBody()->m_body != pb) return false;
    }
    auto key = pairKey(a->m_serial, b->m_serial);
    auto it = m_touching.find(key);
    // When a second edge of an edge box touches the same shape, pieces goes from 1 to 2 and the
    // stored verdict is reused without a new event.
    if (it != m_touching.end()) {
        ++it->second.pieces;
        cpArbiterSetUserData(arb, &g_counted);
        return it->second.collide;
    }
    bool collide = decideContact(a, b);
    m_touching[key] = Touching{1, collide};
    cpArbiterSetUserData(arb, &g_counted);
    return collide;
}

bool PhysicsWorld::decideContact(PhysicsShape* a, PhysicsShape* b) {
    PhysicsBody* ba = a->getBody();
    PhysicsBody* bb = b->getBody();
    // Shapes or bodies that left during this step take no further part in it.
    if (!ba || !bb || ba->m_world != this || bb->m_world != this) return false;
    Node* na = ba->getNode();
    Node* nb = bb->getNode();
    if (na && nb && (isAncestor(na, nb) || isAncestor(nb, na))) return false;

    // Two non-dynamic bodies never collide, yet their contact can still be reported below.
    bool collide = pairCollides(a, b) && (ba->effectivelyDynamic() || bb->effectivelyDynamic());
    if (pairReported(a, b) && Director::hasInstance()) {
        // The contact lives on the stack, so listeners must not keep its pointer after dispatch.
        PhysicsContact contact(a, b, this);
        RefPtr<PhysicsShape> keepA(a), keepB(b);
        RefPtr<PhysicsBody> keepBodyA(ba), keepBodyB(bb);
        EventCustom event(PhysicsContact::EVENT_NAME);
        event.setUserData(&contact);
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        // A listener can only cancel a collision; it cannot make a filtered pair collide.
        if (!contact.m_proceed) collide = false;
        // A listener may have taken either body out of the world.
        if (a->getBody() != ba || b->getBody() != bb || ba->m_world != this || bb->m_world != this) collide = false;
    }
    return collide;
}

}  // namespace engine
