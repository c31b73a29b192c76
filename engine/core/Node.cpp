/*
 * Keeps a tree of nodes and passes transform, displayed colour and stage state down it. Setters
 * only mark the local matrix dirty; it is rebuilt on the next request, and visit() multiplies it
 * into the parent's world matrix on the way down. Displayed opacity and colour work the other way:
 * they are pushed to the children as soon as something changes. Adding a child to a running node
 * brings it on stage at once, otherwise it waits for the parent's onEnter. Actions, callbacks and
 * event listeners live in the director's managers, filed under the node's address, so a node has
 * to be removed from them before it dies.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {
// Relaxed ordering is enough because the number is only a count; no other data is published
// through it.
std::atomic<long> g_liveNodes{0};
// Shared by the whole program and raised on each insert or reorder, so that siblings with equal z
// keep a definite order: the later arrival draws in front.
unsigned g_orderOfArrival = 0;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
}  // namespace

Node::Node() { g_liveNodes.fetch_add(1, std::memory_order_relaxed); }

// A child may outlive this node if someone else retains it, so its parent pointer is cleared
// before the release. The attachment is told to let go while the node's members still exist.
Node::~Node() {
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (m_attachment) m_attachment->onDetach();
    // Without a director there are no managers to unregister from. With one, the entries must go
    // now: the callback made by scheduleUpdate() holds a bare pointer to this node.
    if (Director::hasInstance()) {
        actionManager()->removeAllActionsFromTarget(this);
        scheduler()->unscheduleAllForTarget(this);
        Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    }
    g_liveNodes.fetch_sub(1, std::memory_order_relaxed);
}

long Node::liveNodes() { return g_liveNodes.load(std::memory_order_relaxed); }

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

// --- transform

void Node::setPosition(const Vec2& p) {
    // Setting the same position again is no change: the cached matrix stays valid and the
    // attachment is not notified.
    if (m_position == p) return;
    m_position = p;
    m_transformDirty = true;
    if (m_attachment) m_attachment->onNodeTransformSet();
}

// Leaves out the onNodeTransformSet() call that setPosition() and setRotation() make; with it, the
// attachment would be told of its own movement.
void Node::setPositionAndRotationFromAttachment(const Vec2& p, float rotation) {
    m_position = p;
    m_rotation = rotation;
    m_transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& a) {
    m_anchorPoint = a;
    m_transformDirty = true;
}

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    m_transformDirty = true;
}

// The size enters the matrix through the anchor: with anchor 0.5, a width going from 100 to 200
// moves the anchor from 50 to 100 points, which shifts the node's corner.
void Node::setContentSize(const Size& s) {
    m_contentSize = s;
    m_transformDirty = true;
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    m_scaleX = sx;
    m_scaleY = sy;
    m_transformDirty = true;
}

void Node::setScaleX(float sx) { setScale(sx, m_scaleY); }
void Node::setScaleY(float sy) { setScale(m_scaleX, sy); }

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    m_transformDirty = true;
    if (m_attachment) m_attachment->onNodeTransformSet();
}

void Node::setFlippedX(bool flipped) {
    m_flippedX = flipped;
    m_transformDirty = true;
}

// Although const, this writes the mutable cache. Code that changes a field used below must set
// m_transformDirty, or the old matrix keeps being returned.
AffineTransform Node::getNodeToParentTransform() const {
    if (!m_transformDirty) return m_transform;
    // parent = T(position) * R(-rotation) * S(scale, mirrored) * T(-anchorInPoints)
    Vec2 anchor = getAnchorPointInPoints();
    // Mirroring is a negative x scale. The translation below is computed from the mirrored matrix,
    // so the anchor stays in place and the content turns over around it.
    float sx = m_flippedX ? -m_scaleX : m_scaleX;
    float sy = m_scaleY;
    // Most nodes never turn: skip the trigonometry for them.
    float c = 1.f, s = 0.f;
    if (m_rotation != 0.f) {
        // Rotation is clockwise in degrees, hence the minus sign. At 90 with scale 1, c is 0 and s
        // is -1, so the x axis (1,0) maps to (0,-1), pointing down.
        const float rad = -degreesToRadians(m_rotation);
        c = std::cos(rad);
        s = std::sin(rad);
    }
    AffineTransform t;
    t.a = c * sx;
    t.b = s * sx;
    t.c = -s * sy;
    t.d = c * sy;
    Vec2 pos = m_position;
    if (m_ignoreAnchor) pos += anchor;  // positioned by the bottom-left corner
    // Chooses the translation that puts the anchor on pos. With position (100,50), anchor (20,10)
    // in points and scale 2, it is (100-40, 50-20) = (60,30). When the anchor is ignored and the
    // scale is 1, pos becomes (120,60) and the translation (100,50), so the corner sits on the
    // position.
    t.tx = pos.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = pos.y - (t.b * anchor.x + t.d * anchor.y);
    m_transform = t;
    m_transformDirty = false;
    return t;
}

// Climbs to the root, putting each ancestor's matrix on the left so that the node's own is applied
// first. The product is not cached; the cost grows with the depth.
AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
// The AR variants measure from the anchor point instead of the content's bottom-left corner.
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - getAnchorPointInPoints(); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const { return getNodeToParentTransform().boundsOf(m_contentSize); }

// --- visibility, colour, opacity

void Node::setVisible(bool v) { m_visible = v; }

// The displayed value depends on the parent, so it is worked out again here. A parent that does
// not cascade counts as 255, which leaves the node's own opacity unchanged.
void Node::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    uint8_t parentOpacity = 255;
    if (m_parent && m_parent->isCascadeOpacityEnabled()) parentOpacity = m_parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so it cannot overflow a byte, and the division rounds down:
    // 128 under 128 gives 16384 / 255 = 64.
    m_displayedOpacity = static_cast<uint8_t>(m_opacity * parentOpacity / 255);
    onDisplayedColorChanged();
    // Without cascading the recursion ends here, and the children keep the values they have.
    if (m_cascadeOpacity)
        for (Node* c : m_children) c->updateDisplayedOpacity(m_displayedOpacity);
}

void Node::setColor(const Color3B& color) {
    m_color = color;
    Color3B parentColor = Color3B::WHITE;
    if (m_parent && m_parent->isCascadeColorEnabled()) parentColor = m_parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& pc) {
    m_displayedColor = Color3B(static_cast<uint8_t>(m_color.r * pc.r / 255), static_cast<uint8_t>(m_color.g * pc.g / 255),
                               static_cast<uint8_t>(m_color.b * pc.b / 255));
    onDisplayedColorChanged();
    if (m_cascadeColor)
        for (Node* c : m_children) c->updateDisplayedColor(m_displayedColor);
}

void Node::setCascadeOpacityEnabled(bool on) {
    m_cascadeOpacity = on;
    // The children are updated directly because updateDisplayedOpacity() would skip them once
    // cascading is off. Passing 255 then gives them back their own opacity.
    for (Node* c : m_children) c->updateDisplayedOpacity(on ? m_displayedOpacity : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    m_cascadeColor = on;
    for (Node* c : m_children) c->updateDisplayedColor(on ? m_displayedColor : Color3B::WHITE);
}

// --- children

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0); }

void Node::addChild(Node* child, int z) {
    assert(child && "addChild: null child");
    assert(child->m_parent == nullptr && "addChild: child already has a parent");
    assert(child != this);
    // With asserts compiled out, a null child or one that already has a parent is ignored without
    // a message.
    if (!child || child->m_parent) return;
    insertChild(child, z);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    // The tag is set before the child is added, so the child's onEnter can already rely on it. The
    // overload with a name does the same.
    child->setTag(tag);
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    child->setName(name);
    addChild(child, z);
}

// The caller must have checked that the child has no parent. The retain here is balanced by the
// release in detachChild(), removeAllChildrenWithCleanup() or the destructor.
void Node::insertChild(Node* child, int z) {
    child->retain();
    child->m_localZOrder = z;
    child->m_orderOfArrival = ++g_orderOfArrival;
    child->m_parent = this;
    m_children.push_back(child);
    m_reorderDirty = true;
    // Parent and displayed values are settled before onEnter runs, so enter hooks see the child
    // fully linked.
    child->updateDisplayedOpacity(m_cascadeOpacity ? m_displayedOpacity : 255);
    child->updateDisplayedColor(m_cascadeColor ? m_displayedColor : Color3B::WHITE);
    if (m_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::detachChild(Node* child, bool doCleanup) {
    if (m_running) {
        // The exit hooks run while the child is still linked, so they can use getParent() and
        // getScene().
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // onExit may have changed the list; look the child up again.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    // If a hook has already removed the child, that removal also released it; going on would
    // release it twice.
    if (it == m_children.end()) return;
    m_children.erase(it);
    // Cleared before the release, since the release may destroy the child.
    child->m_parent = nullptr;
    child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, doCleanup);
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    // Take the list first: exit handlers may look at this node's children.
    std::vector<Node*> children;
    // With the list emptied, an exit handler that removes its own node finds nothing here and
    // returns, so the child is released only once, below. A child added by a handler goes into the
    // new list and stays.
    children.swap(m_children);
    for (Node* child : children) {
        if (m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (doCleanup) child->cleanup();
        child->m_parent = nullptr;
        child->release();
    }
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (m_parent) m_parent->removeChild(this, doCleanup);
}

// Looks at direct children only. If several match, the first in the current list order wins, and
// that order may change when the children are sorted.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : m_children)
        if (c->m_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (m_localZOrder == z) return;
    m_localZOrder = z;
    // Only marks the parent; the sort waits for the next visit. The order of arrival is kept,
    // unlike in reorderChild().
    if (m_parent) m_parent->m_reorderDirty = true;
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->m_parent != this) return;
    // A new arrival number moves the child in front of siblings with the same z, even when z
    // itself does not change.
    child->m_orderOfArrival = ++g_orderOfArrival;
    child->m_localZOrder = z;
    m_reorderDirty = true;
}

void Node::sortAllChildren() {
    if (!m_reorderDirty) return;
    // Sorts by z, then by arrival: (z 0, arrival 5), (z -1, arrival 7), (z 0, arrival 3) become
    // -1/7, 0/3, 0/5.
    std::stable_sort(m_children.begin(), m_children.end(), [](const Node* a, const Node* b) {
        if (a->m_localZOrder != b->m_localZOrder) return a->m_localZOrder < b->m_localZOrder;
        return a->m_orderOfArrival < b->m_orderOfArrival;
    });
    m_reorderDirty = false;
}

// --- stage

void Node::onEnter() {
    // Set before the children enter, so a child added by an enter hook is brought on stage by
    // insertChild(). It is not in the copy below and therefore does not enter twice.
    m_running = true;
    // Copy: an enter hook may add or remove children.
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    // The copy keeps the children alive, and the parent check skips those that an earlier hook has
    // removed.
    for (auto& c : children)
        if (c->m_parent == this) c->onEnter();
    resume();
    if (m_attachment) m_attachment->onNodeEnter();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& c : children)
        if (c->m_parent == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& c : children)
        if (c->m_parent == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by an exit hook is not brought on stage.
    m_running = false;
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& c : children)
        if (c->m_parent == this) c->onExit();
    if (m_attachment) m_attachment->onNodeExit();
}

// Goes down the whole subtree but leaves the links between nodes and the attachments as they are.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& c : children) c->cleanup();
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->m_parent) n = n->m_parent;
    // Gives null when the root is not a scene, as in a tree not yet added to one. A scene without
    // a parent returns itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- actions

Action* Node::runAction(Action* action) {
    assert(action && "runAction: null action");
    if (!action) return nullptr;
    // The last argument adds the action paused while the node is off the stage.
    actionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActionsInTarget(this); }

// --- scheduling

void Node::scheduleUpdate() {
    // The lambda calls the virtual update(), so an override in a derived class is the one that
    // runs. It does not retain the node.
    scheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, !m_running);
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(std::move(fn), this, interval, repeat, delay, !m_running, key);
}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(std::function<void(float)> fn, const std::string& key) { schedule(std::move(fn), 0.f, key); }

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // A repeat count of 0 means no calls after the first, so fn runs once.
    schedule(std::move(fn), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    scheduler()->pauseTarget(this);
    Director::getInstance()->getEventDispatcher()->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    Director::getInstance()->getEventDispatcher()->resumeEventListenersForTarget(this, false);
}

void Node::pauseSubtree() {
    pause();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& c : children)
        if (c->m_parent == this) c->pauseSubtree();
}

void Node::resumeSubtree() {
    if (m_running) resume();
    std::vector<RefPtr<Node>> children(m_children.begin(), m_children.end());
    for (auto& c : children)
        if (c->m_parent == this) c->resumeSubtree();
}

// --- drawing

void Node::visit(RenderQueue& queue, const AffineTransform& parentTransform, bool) {
    // Hiding a node hides its whole subtree, since the children are not visited either.
    if (!m_visible) return;
    // The split below needs the children with negative z at the front of the list, so sorting
    // comes first.
    sortAllChildren();
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    size_t i = 0;
    // Both loops share i. With children at z -2, 0 and 3, the order is -2, this node, 0, 3.
    // Drawing must not add or remove children, because the loops index the live list.
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i)
        m_children[i]->visit(queue, world, true);
    draw(queue, world);
    for (; i < m_children.size(); ++i) m_children[i]->visit(queue, world, true);
}

void Node::draw(RenderQueue&, const AffineTransform&) {}

// Must follow the same order as visit(). It adds to whatever is already in out, and the pointers
// are not retained.
void Node::collectInDrawingOrder(Node* root, std::vector<Node*>& out) {
    root->sortAllChildren();
    const auto& children = root->m_children;
    size_t i = 0;
    for (; i < children.size() && children[i]->m_localZOrder < 0; ++i) collectInDrawingOrder(children[i], out);
    out.push_back(root);
    for (; i < children.size(); ++i) collectInDrawingOrder(children[i], out);
}

// --- physics

void Node::setAttachment(NodeAttachment* attachment) {
    // Setting the same attachment again must not detach and reattach it.
    if (m_attachment.get() == attachment) return;
    if (m_attachment) m_attachment->onDetach();
    m_attachment = attachment;
    if (m_attachment) {
        m_attachment->onAttach(this);
        // A node already on the stage will not get another onEnter for this, so the new attachment
        // is told here.
        if (m_running) m_attachment->onNodeEnter();
    }
}

// --- misc

std::string Node::describe() const {
    char buf[256];
    // Output longer than 255 characters is cut off, so a long name can push out the fields after
    // it.
    std::snprintf(buf, sizeof buf, "%s name=\"%s\" tag=%d pos=(%.1f,%.1f) size=(%.1f,%.1f) z=%d%s", getClassName(),
                  m_name.c_str(), m_tag, m_position.x, m_position.y, m_contentSize.width, m_contentSize.height,
                  m_localZOrder, m_visible ? "" : " hidden");
    return buf;
}

}  // namespace engine
