#include "desktop/Automation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/io/MissingResources.h"
#include "engine/testing/HeadlessDriver.h"
#include "gui/wexUIHelpers.h"

namespace garage_desktop {

using namespace engine;

namespace {

bool nodeMatches(const Node* n, const std::string& name) {
    if (n->getName() == name) return true;
    if (auto* s = dynamic_cast<const Sprite*>(n)) return !s->getResourceName().empty() && s->getResourceName() == name;
    return false;
}

std::vector<Node*> matches(const std::string& name, bool visibleOnly) {
    std::vector<Node*> out;
    for (Node* n : HeadlessDriver::nodesFrontToBack())
        if (nodeMatches(n, name) && (!visibleOnly || isVisibleInScene(n))) out.push_back(n);
    return out;
}

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

std::string formatPoint(const Vec2& p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f,%.1f", p.x, p.y);
    return buf;
}

std::string restOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

}  // namespace

std::string runningSceneName() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "none";
    if (s->getChildren().empty()) return HeadlessDriver::className(s);
    return HeadlessDriver::className(s->getChildren().front());
}

Automation::Automation(AutomationHooks hooks) : m_hooks(std::move(hooks)) {}

std::optional<std::string> Automation::begin(const std::string& line) {
    m_steps.clear();
    m_waitUntil = -1.0;
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty()) return std::string("error empty command");
    m_answer = run(verb, in);
    if (m_answer.rfind("error", 0) == 0) {
        m_steps.clear();
        m_waitUntil = -1.0;
        return m_answer;
    }
    return advance();
}

std::optional<std::string> Automation::afterFrame() {
    if (m_waitUntil >= 0.0) {
        if (Director::getInstance()->getTotalTime() + 1e-6 < m_waitUntil) return std::nullopt;
        m_waitUntil = -1.0;
    }
    return advance();
}

std::optional<std::string> Automation::advance() {
    while (!m_steps.empty()) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (step.action) step.action();
        if (step.frameAfter) return std::nullopt;
    }
    if (m_waitUntil >= 0.0) return std::nullopt;
    return m_answer;
}

std::string Automation::run(const std::string& verb, std::istringstream& in) {
    auto frameStep = [this](std::function<void()> action, bool frame = true) {
        m_steps.push_back(Step{std::move(action), frame});
    };
    auto readPoint = [&](Vec2& p) { return static_cast<bool>(in >> p.x >> p.y); };

    if (verb == "frames") {
        int n = 0;
        if (!(in >> n) || n < 0) return "error frames needs a count";
        for (int i = 0; i < n; ++i) frameStep(nullptr);
        return "ok frames " + std::to_string(n);
    }
    if (verb == "wait") {
        double s = 0;
        if (!(in >> s) || s < 0) return "error wait needs seconds";
        m_waitUntil = Director::getInstance()->getTotalTime() + s;
        if (s > 0) frameStep(nullptr);
        char buf[48];
        std::snprintf(buf, sizeof buf, "ok wait %g", s);
        return buf;
    }
    if (verb == "tap" || verb == "press" || verb == "move" || verb == "release") {
        Vec2 p;
        if (!readPoint(p)) return "error " + verb + " needs X Y";
        if (verb == "tap") {
            frameStep([p] { dispatcher()->handleTouchesBegin({0}, {p}); });
            frameStep([p] { dispatcher()->handleTouchesEnd({0}, {p}); });
        } else if (verb == "press") {
            frameStep([p] { dispatcher()->handleTouchesBegin({0}, {p}); }, false);
        } else if (verb == "move") {
            frameStep([p] { dispatcher()->handleTouchesMove({0}, {p}); }, false);
        } else {
            frameStep([p] { dispatcher()->handleTouchesEnd({0}, {p}); }, false);
        }
        return "ok " + verb + " " + formatPoint(p);
    }
    if (verb == "drag") {
        Vec2 a, b;
        int frames = 0;
        if (!readPoint(a) || !readPoint(b) || !(in >> frames) || frames < 1)
            return "error drag needs X1 Y1 X2 Y2 FRAMES";
        frameStep([a] { dispatcher()->handleTouchesBegin({0}, {a}); });
        for (int i = 1; i <= frames; ++i) {
            Vec2 p = a + (b - a) * (static_cast<float>(i) / frames);
            frameStep([p] { dispatcher()->handleTouchesMove({0}, {p}); });
        }
        frameStep([b] { dispatcher()->handleTouchesEnd({0}, {b}); });
        return "ok drag";
    }
    if (verb == "tap-node") {
        std::string name = restOfLine(in);
        auto found = matches(name, true);
        if (found.empty()) return "error no visible node named " + name;
        Vec2 p = HeadlessDriver::centerOf(found.front());
        frameStep([p] { dispatcher()->handleTouchesBegin({0}, {p}); });
        frameStep([p] { dispatcher()->handleTouchesEnd({0}, {p}); });
        return "ok tap-node " + formatPoint(p);
    }
    if (verb == "key") {
        std::string key;
        in >> key;
        if (key != "back") return "error unknown key " + key;
        frameStep([] {
            EventKeyboard down(EventKeyboard::KeyCode::KEY_BACK, true);
            dispatcher()->dispatchEvent(&down);
            EventKeyboard up(EventKeyboard::KeyCode::KEY_BACK, false);
            dispatcher()->dispatchEvent(&up);
        });
        return "ok key back";
    }
    if (verb == "scene") {
        if (!Director::getInstance()->getRunningScene()) return "error no running scene";
        return "ok " + runningSceneName();
    }
    if (verb == "find") {
        std::string name = restOfLine(in);
        auto found = matches(name, false);
        std::ostringstream out;
        out << "ok " << found.size();
        for (Node* n : found) {
            Vec2 c = HeadlessDriver::centerOf(n);
            Size sz = n->getContentSize();
            out << " | pos=" << formatPoint(c) << " size=" << sz.width << "x" << sz.height
                << " visible=" << (isVisibleInScene(n) ? 1 : 0) << " opacity=" << int(n->getDisplayedOpacity());
        }
        return out.str();
    }
    if (verb == "tree") {
        std::string tree = HeadlessDriver::dumpTree();
        size_t lines = static_cast<size_t>(std::count(tree.begin(), tree.end(), '\n'));
        if (!tree.empty() && tree.back() == '\n') tree.pop_back();
        return "ok " + std::to_string(lines) + (lines ? "\n" + tree : "");
    }
    if (verb == "screenshot") {
        std::string file = restOfLine(in);
        if (file.empty()) return "error screenshot needs a file";
        if (!m_hooks.screenshot || !m_hooks.screenshot(file)) return "error screenshot failed (no surface, or no frame drawn yet)";
        return "ok screenshot " + file;
    }
    if (verb == "missing") {
        std::ostringstream out;
        auto list = missingResources();
        out << "ok " << list.size();
        for (auto& m : list) out << " " << m;
        return out.str();
    }
    if (verb == "log") {
        int n = 20;
        in >> n;
        auto lines = logging::recent(static_cast<size_t>(n < 0 ? 0 : n));
        std::ostringstream out;
        out << "ok " << lines.size();
        for (auto& l : lines) out << "\n" << l.text();
        return out.str();
    }
    if (verb == "get") {
        std::string key;
        in >> key;
        if (key.empty()) return "error get needs a key";
        if (!m_hooks.get) return "error no store";
        auto v = m_hooks.get(key);
        if (!v) return "error no value for " + key;
        return "ok " + *v + (m_hooks.storeNote ? m_hooks.storeNote() : "");
    }
    if (verb == "set") {
        std::string key;
        in >> key;
        std::string value = restOfLine(in);
        if (key.empty()) return "error set needs KEY VALUE";
        if (!m_hooks.set) return "error no store";
        std::string err = m_hooks.set(key, value);
        if (!err.empty()) return "error " + err;
        return "ok set " + key + (m_hooks.storeNote ? m_hooks.storeNote() : "");
    }
    if (verb == "background" || verb == "foreground") {
        auto& hook = verb == "background" ? m_hooks.background : m_hooks.foreground;
        if (!hook) return "error no application";
        frameStep(hook);
        return "ok " + verb;
    }
    if (verb == "ads") {
        std::string what;
        in >> what;
        if (what == "report") {
            std::string kind;
            in >> kind;
            if (kind != "viewed" && kind != "clicked" && kind != "canceled" && kind != "closed" && kind != "banner")
                return "error unknown report " + kind;
            if (!m_hooks.adsReport) return "error no shell";
            std::string err = m_hooks.adsReport(kind);
            return err.empty() ? "ok ads report " + kind : "error " + err;
        }
        if (what.empty()) return "error ads needs a profile";
        if (!m_hooks.adsProfile) return "error no shell";
        std::string err = m_hooks.adsProfile(what);
        return err.empty() ? "ok ads " + what : "error " + err;
    }
    if (verb == "quit") {
        m_quit = true;
        if (m_hooks.quit) m_hooks.quit();
        return "ok quit";
    }
    return "error unknown command " + verb;
}

}  // namespace garage_desktop
