// HeadlessDriver: runs the director without a window, frame by frame with a fixed dt,
// and injects input at design points. Tests and the desktop runner's automation protocol
// drive scenes through it.
#pragma once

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

    // --- touches, one finger (id 0), in design points
    void press(const Vec2& p);
    void move(const Vec2& p);
    void release(const Vec2& p);
    void cancel();
    /// press, release, with one frame after each.
    void tap(const Vec2& p);
    /// press at a, `frames` moves in equal steps to b (a frame after each), release at b.
    void drag(const Vec2& a, const Vec2& b, int frames);
    bool isPressed() const { return m_pressed; }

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
    /// Taps the centre of a node; false when the node is null.
    bool tapNode(const Node* node);
    /// One line per node of the running scene, indented by depth: the node's C++ class
    /// (the game's own, such as "HomePage"), then its describe() details (name, tag,
    /// position, size, z; a label's text, a progress timer's percentage), then what
    /// describeState() adds.
    static std::string dumpTree();
    /// What differs from a fresh node: " world=(x,y)" (the position in the scene, when it
    /// is not the local one), " opacity=N", " scale=(x,y)", " rotation=R", " color=(r,g,b)".
    static std::string describeState(const Node* node);
    /// Every node of the running scene, front-most first.
    static std::vector<Node*> nodesFrontToBack();
    /// The dynamic C++ class name of a node, without namespaces ("HomePage", "Sprite").
    static std::string className(const Node* node);

private:
    float m_dt;
    Vec2 m_last;
    bool m_pressed = false;
};

}  // namespace engine
