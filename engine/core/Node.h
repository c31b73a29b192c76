// Node: the element of the scene graph. A node has a transform (position, anchor point,
// content size, scale, rotation, mirroring), visibility, opacity and colour (optionally
// cascading to children), a name and a tag, and children kept in drawing order
// (local z-order, then order of arrival). Nodes run actions and scheduled callbacks while
// they are on the stage (between onEnter and onExit) and not paused.
//
// Lifetime: a parent retains its children. removeChild(child, true) also stops the child's
// actions, callbacks and event listeners ("clean-up"); without clean-up they pause and
// resume when the child returns to the stage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class Scene;
class RenderQueue;
class PhysicsBody;

/// Something attached to a node that follows its life on the stage and its transform
/// (the physics body derives from it).
class NodeAttachment : public Ref {
public:
    virtual void onAttach(class Node* node) = 0;
    virtual void onDetach() = 0;
    virtual void onNodeEnter() {}
    virtual void onNodeExit() {}
    /// The node's position or rotation was set by code (not by the attachment itself).
    virtual void onNodeTransformSet() {}
};

class Node : public Ref {
public:
    static Node* create();
    virtual bool init();

    // --- transform
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    /// Anchor in points: anchor point × content size.
    Vec2 getAnchorPointInPoints() const;
    /// When set (layers, scenes), the node is positioned by its bottom-left corner
    /// whatever its anchor point.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }

    virtual void setScale(float scale);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    /// The x scale; asserts-free: with different x and y scales it returns x.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }

    /// Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }

    /// Mirrors the node (and its children) about the vertical axis through its anchor,
    /// as a turn of 180 degrees about the y axis would.
    virtual void setFlippedX(bool flipped);
    bool isFlippedX() const { return m_flippedX; }

    // --- visibility, colour, opacity
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    uint8_t getDisplayedOpacity() const { return m_displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    const Color3B& getDisplayedColor() const { return m_displayedColor; }
    /// When on, this node's displayed opacity / colour multiplies into its children's.
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // --- identity
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    static constexpr int INVALID_TAG = -1;

    // --- children
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    /// The first child with that tag / name (containers may also search their content).
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    /// Children in drawing order (sorted lazily; call sortAllChildren() first if you need
    /// the order right after changing z-orders).
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return m_localZOrder; }
    /// Nodes with a higher global z-order draw after all nodes with a lower one.
    void setGlobalZOrder(float z) { m_globalZOrder = z; }
    float getGlobalZOrder() const { return m_globalZOrder; }
    unsigned getOrderOfArrival() const { return m_orderOfArrival; }
    void reorderChild(Node* child, int localZOrder);
    void sortAllChildren();

    // --- stage
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    /// Stops actions, scheduled callbacks and event listeners, recursively.
    virtual void cleanup();
    bool isRunning() const { return m_running; }
    /// The scene at the root of this node's tree, or null.
    Scene* getScene() const;

    // --- spaces
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// The content rectangle transformed into the parent's space.
    Rect getBoundingBox() const;

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling (callbacks run only while the node is on the stage and not paused)
    /// update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    /// fn(dt) every `interval` seconds (0: every frame), `repeat` more times after the
    /// first (REPEAT_FOREVER for no end), first call after `delay`. A callback with the
    /// same key on this node is replaced.
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void schedule(std::function<void(float)> fn, const std::string& key);
    /// fn(dt) once after `delay`; replaces a callback with the same key on this node.
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    /// Pauses / resumes this node's actions, scheduled callbacks and event listeners.
    virtual void pause();
    virtual void resume();
    /// pause() / resume() on this node and every node below it. Nodes off the stage are
    /// left paused by resumeSubtree: they resume when they enter.
    void pauseSubtree();
    void resumeSubtree();

    // --- drawing
    /// Appends this node's and its children's draw commands in drawing order.
    virtual void visit(RenderQueue& queue, const AffineTransform& parentTransform, bool parentDirty);
    /// Appends this node's own draw commands; `transform` is node-to-world.
    virtual void draw(RenderQueue& queue, const AffineTransform& transform);
    /// Appends `root` and every node below it in the order visit() draws them, back to
    /// front (children with z < 0, the node, the other children), hidden ones included.
    static void collectInDrawingOrder(Node* root, std::vector<Node*>& out);

    // --- physics
    /// Defined by the physics module; one body per node, a new one replaces the old.
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const;
    void setAttachment(NodeAttachment* attachment);
    NodeAttachment* getAttachment() const { return m_attachment.get(); }
    /// Used by the attachment to move the node without notifying itself back.
    void setPositionAndRotationFromAttachment(const Vec2& position, float rotation);

    // --- misc
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    /// A one-line description for tree dumps: class, name, tag, position, size, visibility.
    virtual std::string describe() const;
    virtual const char* getClassName() const { return "Node"; }

    /// Number of nodes alive (tests).
    static long liveNodes();

    Node();

protected:
    ~Node() override;

    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    /// Called when displayed colour or opacity changed, for nodes that cache vertex colours.
    virtual void onDisplayedColorChanged() {}
    void markTransformDirty() { m_transformDirty = true; }
    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);

    Vec2 m_position;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1.f;
    float m_scaleY = 1.f;
    float m_rotation = 0.f;
    bool m_flippedX = false;
    bool m_ignoreAnchor = false;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    uint8_t m_displayedOpacity = 255;
    Color3B m_color;
    Color3B m_displayedColor;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

    std::string m_name;
    int m_tag = INVALID_TAG;
    int m_localZOrder = 0;
    float m_globalZOrder = 0.f;
    unsigned m_orderOfArrival = 0;
    bool m_reorderDirty = false;

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    bool m_running = false;

    mutable AffineTransform m_transform;
    mutable bool m_transformDirty = true;

    RefPtr<NodeAttachment> m_attachment;
    void* m_userData = nullptr;
};

}  // namespace engine
