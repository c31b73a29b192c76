// HeadlessDriver: runs the director without a window, frame by frame with a fixed dt,
// and injects input at design points. Tests and the desktop runner's automation protocol
// drive scenes through it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/input/Event.h"

namespace engine {

class GLView;
class Node;

class HeadlessDriver {
public:
    /// Uses `view` when given (a headless GL surface draws); otherwise a view without a
    /// surface of 1280 by 720 with the same design resolution, unless the director
    /// already has a view.
    explicit HeadlessDriver(float dt = 1.f / 60.f, GLView* view = nullptr);
    /// Destroys the director (and with it the running scene).
    ~HeadlessDriver();

    float dt() const { return m_dt; }
    void step(int frames = 1);
    /// Runs whole frames until at least `seconds` of scene time have passed.
    void advance(float seconds);

    // --- touches in design points. Each finger has an id; the one-finger calls use id 0.
    // A finger that presses while it is down is released first where it was; a move or a
    // release of a finger that is not down does nothing.
    void press(const Vec2& p) { press(0, p); }
    void move(const Vec2& p) { move(0, p); }
    void release(const Vec2& p) { release(0, p); }
    void cancel() { cancel(0); }
    void press(int id, const Vec2& p);
    void move(int id, const Vec2& p);
    void release(int id, const Vec2& p);
    void cancel(int id);
    /// press, release, with one frame after each.
    void tap(const Vec2& p);
    /// press at a, `frames` moves in equal steps to b (a frame after each), release at b.
    void drag(const Vec2& a, const Vec2& b, int frames);
    bool isPressed(int id = 0) const { return m_down.count(id) > 0; }

    void keyPress(EventKeyboard::KeyCode key);
    void keyRelease(EventKeyboard::KeyCode key);

    // --- looking
    /// The first node named `name` in drawing order, front-most first, or null.
    Node* find(const std::string& name) const;
    Node* findByTag(int tag) const;
    /// A path of names from the running scene down ("layer/menu/ok"); "*" matches any one name.
    Node* findPath(const std::string& path) const;
    std::vector<Node*> findAll(const std::string& name) const;
    /// The centre of a node's content rectangle in design points.
    static Vec2 centerOf(const Node* node);

    /// What of a node the player can see: its bounding box in the scene, cut by every
    /// ancestor that clips (a scroll view with clipping on, a clipping node's stencil; an
    /// inverted stencil is not followed) and then by the screen (the visible design area).
    /// Whether the node and its ancestors are visible at all is not looked at here.
    struct Sight {
        enum class Hidden { NONE, CLIPPED, OFFSCREEN };
        Hidden hidden = Hidden::NONE;
        Rect area;   ///< the part that can be seen (empty when hidden)
        Vec2 point;  ///< where a finger hits it: its centre when that can be seen, else the
                     ///< centre of the part that can
    };
    static Sight sightOf(const Node* node);
    /// "clipped" or "offscreen" ("" when nothing hides it).
    static const char* hiddenName(Sight::Hidden hidden);
    /// The visible design area: what a finger can touch.
    static Rect screen();
    /// Taps the centre of a node; false when the node is null.
    bool tapNode(const Node* node);
    /// One line per node of the running scene, indented by depth: the node's C++ class
    /// (the game's own, such as "HomePage"), then its describe() details (name, tag,
    /// position, size, z; a label's text, a progress timer's percentage, a particle
    /// system's file, a touch sprite's enabled flag), then what describeState() adds.
    static std::string dumpTree();
    /// What differs from a fresh node: " world=(x,y)" (the position in the scene, when it
    /// is not the local one), " anchor=(x,y)" (when it is not the one its class gives: the
    /// middle for pictures, labels, progress timers, widgets, layers and scenes, the bottom-left
    /// corner for other nodes), " opacity=N", " scale=(x,y)", " rotation=R",
    /// " color=(r,g,b)"; for a widget " enabled=0|1" (and " touch=0" when it takes no
    /// touches at all).
    static std::string describeState(const Node* node);
    /// Every node of the running scene, front-most first.
    static std::vector<Node*> nodesFrontToBack();
    /// The dynamic C++ class name of a node, without namespaces ("HomePage", "Sprite").
    static std::string className(const Node* node);

private:
    float m_dt;
    std::map<int, Vec2> m_down;  // the fingers that are down, where they last were
};

}  // namespace engine
