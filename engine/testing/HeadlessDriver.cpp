/*
 * Runs the Director without a desktop window: it advances frames by a fixed time step, injects
 * touches and keys into the event dispatcher, and looks up, measures and prints the nodes of the
 * running scene. Input is dispatched at once, while scene time passes only in step(), which the
 * compound gestures call between their touches. A map of held fingers with their last points
 * decides which moves, releases and cancels are passed on. The Director is a shared singleton that
 * the constructor sets up and the destructor destroys, so a driver's life bounds that of the scene
 * it drives.
 */
#include "engine/testing/HeadlessDriver.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <functional>
#include <sstream>

#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

// `box` cut by `by`; false when nothing is left. A box without width (or height) is a line
// (or a point), kept when it lies within `by`; a box with width keeps only a part with width.
bool cut(Rect& box, const Rect& by) {
    // The overlap runs from the larger minimum to the smaller maximum: a box from 0 to 100 cut by
    // 60 to 200 leaves 60 to 100.
    const float x0 = std::max(box.getMinX(), by.getMinX()), x1 = std::min(box.getMaxX(), by.getMaxX());
    const float y0 = std::max(box.getMinY(), by.getMinY()), y1 = std::min(box.getMaxY(), by.getMaxY());
    const bool wide = box.size.width > 0.f, high = box.size.height > 0.f;
    // A box from 0 to 100 that only touches an area starting at 100 is gone, but a zero-width box
    // at 100 stays. On failure the box is left as it was.
    if (wide ? x1 <= x0 : x1 < x0) return false;
    if (high ? y1 <= y0 : y1 < y0) return false;
    box = Rect(x0, y0, x1 - x0, y1 - y0);
    return true;
}

// The area an ancestor lets its descendants be seen in, when it clips.
bool clipArea(const Node* ancestor, Rect& area) {
    if (auto* view = dynamic_cast<const ui::ScrollView*>(ancestor)) {
        // False means that this ancestor sets no limit, not that nothing can be seen.
        if (!view->isClippingEnabled()) return false;
        area = view->getNodeToWorldTransform().boundsOf(view->getContentSize());
        return true;
    }
    if (auto* clip = dynamic_cast<const ClippingNode*>(ancestor)) {
        const Node* stencil = clip->getStencil();
        // Without a stencil, or with an inverted one, no single rectangle bounds what shows, so
        // the node is treated as not clipping.
        if (!stencil || clip->isInverted()) return false;
        // The stencil is drawn with the clipping node's transform.
        area = clip->getNodeToWorldTransform().concat(stencil->getNodeToParentTransform()).boundsOf(
            stencil->getContentSize());
        return true;
    }
    return false;
}

// The anchor a node of this class starts with.
Vec2 classAnchor(const Node* n) {
    // describeState() compares with this to print only anchors that differ from the starting one.
    if (dynamic_cast<const Sprite*>(n) || dynamic_cast<const Scale9Sprite*>(n) || dynamic_cast<const Label*>(n) ||
        dynamic_cast<const LabelAtlas*>(n) || dynamic_cast<const ProgressTimer*>(n) ||
        dynamic_cast<const ui::Widget*>(n) || dynamic_cast<const Scene*>(n) || dynamic_cast<const Layer*>(n))
        return Vec2::ANCHOR_MIDDLE;
    return Vec2::ANCHOR_BOTTOM_LEFT;
}

}  // namespace

// A view passed in replaces the Director's; otherwise one already set is kept, and only when there
// is none is a 1280 by 720 view made.
HeadlessDriver::HeadlessDriver(float dt, GLView* view) : m_dt(dt) {
    Director* d = Director::getInstance();
    if (view) {
        d->setOpenGLView(view);
    } else if (!d->getOpenGLView()) {
        GLView* v = GLView::createWithRect("headless", Rect(0, 0, 1280, 720));
        v->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
        d->setOpenGLView(v);
    }
    d->startAnimation();
}

// The pool is drained last, so that objects autoreleased while the Director goes and the queue is
// cleared are released as well.
HeadlessDriver::~HeadlessDriver() {
    Director::destroyInstance();
    MainThreadQueue::instance().clear();
    AutoreleasePool::current().drain();
}

void HeadlessDriver::step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->drawScene(m_dt);
}

void HeadlessDriver::advance(float seconds) {
    // The small subtraction absorbs float error: a quotient of 3.00001 gives 3 frames and not 4,
    // while 2.5 still rounds up to 3. Zero or negative time runs one frame.
    int frames = static_cast<int>(std::ceil(seconds / m_dt - 1e-4));
    step(frames < 1 ? 1 : frames);
}

void HeadlessDriver::press(int id, const Vec2& p) {
    if (isPressed(id)) release(id, m_down[id]);
    // Stored before the dispatch, so isPressed() already holds for code the touch sets off, and
    // cancel() has a point to send.
    m_down[id] = p;
    Director::getInstance()->getEventDispatcher()->handleTouchesBegin({id}, {p});
}

void HeadlessDriver::move(int id, const Vec2& p) {
    // Moves of a finger that is not down are dropped, so the dispatcher gets none without a begin
    // before it.
    if (!isPressed(id)) return;
    m_down[id] = p;
    Director::getInstance()->getEventDispatcher()->handleTouchesMove({id}, {p});
}

void HeadlessDriver::release(int id, const Vec2& p) {
    if (!isPressed(id)) return;
    m_down.erase(id);
    Director::getInstance()->getEventDispatcher()->handleTouchesEnd({id}, {p});
}

void HeadlessDriver::cancel(int id) {
    auto it = m_down.find(id);
    if (it == m_down.end()) return;
    // Copied, because the erase below destroys the entry it comes from.
    const Vec2 at = it->second;
    m_down.erase(it);
    Director::getInstance()->getEventDispatcher()->handleTouchesCancel({id}, {at});
}

// A frame runs between press and release and another after it, so the scene can update on each.
void HeadlessDriver::tap(const Vec2& p) {
    press(p);
    step();
    release(p);
    step();
}

void HeadlessDriver::drag(const Vec2& a, const Vec2& b, int frames) {
    press(a);
    step();
    int n = frames < 1 ? 1 : frames;
    for (int i = 1; i <= n; ++i) {
        // The last step has a fraction of 1 and lands on b. From (0, 0) to (100, 0) in 4 frames
        // the moves go to x = 25, 50, 75 and 100, and with the frames after press and release 6
        // frames run in all.
        move(a + (b - a) * (static_cast<float>(i) / n));
        step();
    }
    release(b);
    step();
}

void HeadlessDriver::keyPress(EventKeyboard::KeyCode key) {
    EventKeyboard e(key, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&e);
}

void HeadlessDriver::keyRelease(EventKeyboard::KeyCode key) {
    EventKeyboard e(key, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&e);
}

std::vector<Node*> HeadlessDriver::nodesFrontToBack() {
    std::vector<Node*> all;
    if (Scene* s = Director::getInstance()->getRunningScene()) Node::collectInDrawingOrder(s, all);
    // Drawing order runs from back to front, so reversing it puts the topmost node first; find()
    // and findByTag() therefore return the frontmost match.
    return std::vector<Node*>(all.rbegin(), all.rend());
}

std::string HeadlessDriver::className(const Node* n) {
    if (!n) return "";
    int status = 0;
    const char* mangled = typeid(*n).name();
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // If demangling fails, the raw type name is used instead. Otherwise a name such as
    // engine::ui::Widget is cut below to Widget.
    std::string name = status == 0 && out ? out.get() : mangled;
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Node* HeadlessDriver::find(const std::string& name) const {
    for (Node* n : nodesFrontToBack())
        if (n->getName() == name) return n;
    return nullptr;
}

Node* HeadlessDriver::findByTag(int tag) const {
    for (Node* n : nodesFrontToBack())
        if (n->getTag() == tag) return n;
    return nullptr;
}

std::vector<Node*> HeadlessDriver::findAll(const std::string& name) const {
    std::vector<Node*> out;
    for (Node* n : nodesFrontToBack())
        if (n->getName() == name) out.push_back(n);
    return out;
}

// Walks down from the running scene, one child name per part. The scene itself is not named in the
// path, and an empty path returns it.
Node* HeadlessDriver::findPath(const std::string& path) const {
    Node* cur = Director::getInstance()->getRunningScene();
    std::stringstream ss(path);
    std::string part;
    while (cur && std::getline(ss, part, '/')) {
        // Skipping empty parts makes "/a//b/" the same as "a/b".
        if (part.empty()) continue;
        Node* next = nullptr;
        for (Node* c : cur->getChildren())
            if (part == "*" || c->getName() == part) {
                next = c;
                break;
            }
        cur = next;
    }
    return cur;
}

Vec2 HeadlessDriver::centerOf(const Node* node) {
    if (!node) return Vec2::ZERO;
    Size s = node->getContentSize();
    // Taken through the node's own transform, so its scale and rotation, and those of its
    // ancestors, count.
    return node->convertToWorldSpace(Vec2(s.width * 0.5f, s.height * 0.5f));
}

Rect HeadlessDriver::screen() {
    Director* d = Director::getInstance();
    return Rect(d->getVisibleOrigin(), d->getVisibleSize());
}

// Starts from the node's box in world coordinates and narrows it by each clipping ancestor, then
// by the screen. The first cut that leaves nothing names the reason; opacity, visibility flags and
// nodes in front are not looked at.
HeadlessDriver::Sight HeadlessDriver::sightOf(const Node* node) {
    Sight sight;
    if (!node) {
        sight.hidden = Sight::Hidden::OFFSCREEN;
        return sight;
    }
    Rect area = node->getNodeToWorldTransform().boundsOf(node->getContentSize());
    for (const Node* up = node->getParent(); up; up = up->getParent()) {
        Rect clip;
        if (clipArea(up, clip) && !cut(area, clip)) {
            sight.hidden = Sight::Hidden::CLIPPED;
            return sight;
        }
    }
    if (!cut(area, screen())) {
        sight.hidden = Sight::Hidden::OFFSCREEN;
        return sight;
    }
    sight.area = area;
    const Vec2 centre = centerOf(node);
    // The node's centre is kept if it is still in sight, else the middle of what remains: a node
    // from 0 to 100 cut to 60 to 100 gets x = 80, not 50.
    sight.point = area.containsPoint(centre) ? centre : Vec2(area.getMidX(), area.getMidY());
    return sight;
}

const char* HeadlessDriver::hiddenName(Sight::Hidden hidden) {
    switch (hidden) {
        case Sight::Hidden::CLIPPED: return "clipped";
        case Sight::Hidden::OFFSCREEN: return "offscreen";
        default: return "";
    }
}

bool HeadlessDriver::tapNode(const Node* node) {
    if (!node) return false;
    // Taps the centre without asking sightOf(), so a clipped or offscreen node is tapped at its
    // centre too.
    tap(centerOf(node));
    return true;
}

// Prints mostly what departs from the defaults, which keeps a dump short; n must not be null.
std::string HeadlessDriver::describeState(const Node* n) {
    char buf[160];
    std::string out;
    const Vec2 local = n->getPosition();
    const Node* parent = n->getParent();
    const Vec2 world = parent ? parent->convertToWorldSpace(local) : local;
    // 0.05 is half of the last decimal printed, so smaller differences are left out.
    if (std::fabs(world.x - local.x) >= 0.05f || std::fabs(world.y - local.y) >= 0.05f) {
        std::snprintf(buf, sizeof buf, " world=(%.1f,%.1f)", world.x, world.y);
        out += buf;
    }
    const Vec2& anchor = n->getAnchorPoint();
    if (anchor != classAnchor(n)) {
        std::snprintf(buf, sizeof buf, " anchor=(%g,%g)", anchor.x, anchor.y);
        out += buf;
    }
    if (n->getOpacity() != 255) out += " opacity=" + std::to_string(n->getOpacity());
    if (n->getScaleX() != 1.f || n->getScaleY() != 1.f) {
        std::snprintf(buf, sizeof buf, " scale=(%g,%g)", n->getScaleX(), n->getScaleY());
        out += buf;
    }
    if (n->getRotation() != 0.f) {
        std::snprintf(buf, sizeof buf, " rotation=%g", n->getRotation());
        out += buf;
    }
    const Color3B& c = n->getColor();
    if (c.r != 255 || c.g != 255 || c.b != 255) {
        std::snprintf(buf, sizeof buf, " color=(%d,%d,%d)", c.r, c.g, c.b);
        out += buf;
    }
    // Widgets state their enabled flag either way, but touch only when it is off.
    if (auto* widget = dynamic_cast<const ui::Widget*>(n)) {
        out += widget->isEnabled() ? " enabled=1" : " enabled=0";
        if (!widget->isTouchEnabled()) out += " touch=0";
    }
    return out;
}

std::string HeadlessDriver::dumpTree() {
    std::ostringstream out;
    // Held in a std::function captured by reference, so that the lambda can call itself for the
    // children.
    std::function<void(Node*, int)> dump = [&](Node* n, int depth) {
        // describe() starts with the engine class; show the node's own class instead.
        std::string line = n->describe();
        auto space = line.find(' ');
        // Everything before the first space of describe() is dropped; without a space, only the
        // class name and the state are printed.
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << className(n)
            << (space == std::string::npos ? "" : line.substr(space)) << describeState(n) << '\n';
        // Sorting before the loop makes the children print in their sorted order even if no frame
        // has run since they changed.
        n->sortAllChildren();
        for (Node* c : n->getChildren()) dump(c, depth + 1);
    };
    if (Scene* s = Director::getInstance()->getRunningScene()) dump(s, 0);
    return out.str();
}

}  // namespace engine
