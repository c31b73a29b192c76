/*
 * Turns one line of text into an action on the running game and one line of answer. begin() drops
 * whatever was pending and hands the line to run(), which either does its work at once or leaves a
 * plan of steps or a wait. advance() then performs the steps and stops wherever a frame has to
 * pass; afterFrame() picks up from there. The answer is composed before the steps run and is held
 * in m_answer until the plan and the wait are used up. The caller therefore has to run a frame and
 * call afterFrame() after each empty result, because a new begin() discards what is left.
 */
#include "desktop/Automation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "desktop/GameClock.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/io/MissingResources.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Button.h"
#include "gui/wexUIHelpers.h"

namespace garage_desktop {

using namespace engine;

namespace {

// A sprite answers to its picture name as well as to its node name, so find and tap-node accept
// either. The pictures of a button's states are looked into only by showsPicture.
bool nodeMatches(const Node* n, const std::string& name) {
    if (n->getName() == name) return true;
    if (auto* s = dynamic_cast<const Sprite*>(n)) return !s->getResourceName().empty() && s->getResourceName() == name;
    return false;
}

// Seen by the player: it and its ancestors are visible, and clipping and the screen leave
// some of it.
bool seen(const Node* n) { return isVisibleInScene(n) && HeadlessDriver::sightOf(n).hidden == HeadlessDriver::Sight::Hidden::NONE; }

// Keeps the order of nodesFrontToBack(), so front() of the result is the front-most match, which
// tap-node relies on. With seenOnly off, invisible and clipped nodes are included too.
std::vector<Node*> matches(const std::string& name, bool seenOnly) {
    std::vector<Node*> out;
    for (Node* n : HeadlessDriver::nodesFrontToBack())
        if (nodeMatches(n, name) && (!seenOnly || seen(n))) out.push_back(n);
    return out;
}

// The picture a node draws: the sprite frame or file it was made from; for a push button,
// the picture of the state it shows now.
bool showsPicture(const Node* n, const std::string& picture) {
    if (auto* s = dynamic_cast<const Sprite*>(n)) return s->getResourceName() == picture;
    if (auto* s = dynamic_cast<const Scale9Sprite*>(n)) return s->getResourceName() == picture;
    if (auto* b = dynamic_cast<const ui::Button*>(n)) {
        const Sprite* shown = b->getRenderer(b->getDisplayedState());
        // The displayed state may have no renderer of its own; the picture of the normal state is
        // then compared instead. With neither present, the button shows no picture.
        if (!shown) shown = b->getRenderer(ui::Button::State::NORMAL);
        return shown && shown->getResourceName() == picture;
    }
    return false;
}

// The nodes showing `picture` that the player can see, front-most first; `hidden` counts
// those that are visible but clipped or off the screen.
std::vector<Node*> seenWithPicture(const std::string& picture, size_t* hidden = nullptr) {
    // `hidden` is added to and not cleared here, so the caller has to start it at zero.
    std::vector<Node*> out;
    for (Node* n : HeadlessDriver::nodesFrontToBack()) {
        if (!showsPicture(n, picture) || !isVisibleInScene(n)) continue;
        if (seen(n)) out.push_back(n);
        else if (hidden) ++*hidden;
    }
    return out;
}

// Steps call this when they run, not when the command is parsed, so a plan holds no pointer to the
// dispatcher.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

std::string formatPoint(const Vec2& p) {
    char buf[64];
    // One decimal is kept, so 12.34 is answered as 12.3 while the touch itself uses the full
    // value. Two floats near the largest possible would need over 80 characters; snprintf cuts
    // them to the buffer and still ends the string.
    std::snprintf(buf, sizeof buf, "%.1f,%.1f", p.x, p.y);
    return buf;
}

std::string restOfLine(std::istringstream& in) {
    std::string rest;
    // Spaces inside the text stay, so names and values may hold them; only leading and trailing
    // ones go. At the end of the line the read fails and leaves `rest` empty, which callers treat
    // as an argument left out.
    std::getline(in >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    return rest;
}

// A name or word from the input as an answer repeats it: never more than a short start.
std::string shown(const std::string& text) {
    // Counted in bytes: a text of 60 is repeated whole, one of 61 becomes its first 60 and three
    // dots.
    constexpr size_t kLongest = 60;
    return text.size() <= kLongest ? text : text.substr(0, kLongest) + "...";
}

// A whole decimal integer with an optional sign, nothing else.
bool parseInteger(const std::string& text, long long& out) {
    // strtoll would stop at once on an empty text and find the terminator there, so without this
    // test it would pass for 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail the test below.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "20x" stops at the x and is refused, and a value too large
    // for long long is refused through errno. `out` may have been written even then, so callers
    // use it only on true.
    return end && *end == '\0' && errno == 0;
}

// The next word of `in` as a whole decimal integer (a word such as "1e5" is not one).
bool nextInteger(std::istringstream& in, long long& out) {
    std::string word;
    return static_cast<bool>(in >> word) && parseInteger(word, out);
}

// A whole finite decimal number, nothing else.
template <typename Number>
bool parseNumber(const std::string& word, Number& out) {
    // strtod by itself also takes "nan", "inf" and hexadecimal such as "0x10"; limiting the
    // characters keeps those out. A word such as "1-2" gets past this line and is refused below,
    // where strtod stops at the second sign.
    if (word.empty() || word.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // "1e999" is made of allowed characters but overflows to infinity, so the value is tested as
    // well as the end of the word.
    if (!end || *end != '\0' || !std::isfinite(value)) return false;
    out = static_cast<Number>(value);
    // Checked again after the cast because a float holds less than a double: 1e39 is finite as a
    // double but not as a float coordinate.
    return std::isfinite(static_cast<double>(out));
}

// The next word of `in` as a finite decimal number.
template <typename Number>
bool nextNumber(std::istringstream& in, Number& out) {
    std::string word;
    return static_cast<bool>(in >> word) && parseNumber(word, out);
}

// Whether nothing but spaces is left of the line.
bool atEnd(std::istringstream& in) { return restOfLine(in).empty(); }

// The folder part of a path ("." when there is none).
std::string folderOf(const std::string& path) {
    // "shot.png" gives ".", "/shot.png" gives "/", and "out/shot.png" gives "out".
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isFolder(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one. A path that cannot be
    // examined counts as no folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// find passes true for withVisibility because its list includes nodes the player cannot see;
// find-frame passes false, as its list holds only seen ones.
std::string describeFound(const std::vector<Node*>& found, bool withVisibility) {
    std::ostringstream out;
    out << "ok " << found.size();
    for (Node* n : found) {
        Vec2 c = HeadlessDriver::centerOf(n);
        Size sz = n->getContentSize();
        out << " | pos=" << formatPoint(c) << " size=" << sz.width << "x" << sz.height;
        const HeadlessDriver::Sight sight = HeadlessDriver::sightOf(n);
        if (withVisibility) {
            const bool visible = isVisibleInScene(n);
            out << " visible=" << (visible ? 1 : 0);
            // The reason is given only for a node that counts as visible; for an invisible one,
            // visible=0 already says why it cannot be seen.
            if (visible && sight.hidden != HeadlessDriver::Sight::Hidden::NONE)
                out << " hidden=" << HeadlessDriver::hiddenName(sight.hidden);
        }
        // a node partly clipped or off the screen is tapped on the part that shows
        if (sight.hidden == HeadlessDriver::Sight::Hidden::NONE && (sight.point.x != c.x || sight.point.y != c.y))
            out << " tap=" << formatPoint(sight.point);
        out << " opacity=" << int(n->getDisplayedOpacity());
    }
    return out.str();
}

// The most fingers a touch screen tells apart; touch ids run from 0 to one less.
constexpr long long kFingers = 10;

bool onScreen(const Vec2& p) { return HeadlessDriver::screen().containsPoint(p); }

std::string offScreenError(const Vec2& p) {
    const Rect s = HeadlessDriver::screen();
    return "error " + formatPoint(p) + " is off the screen (" + formatPoint(s.origin) + " to " +
           formatPoint(Vec2(s.getMaxX(), s.getMaxY())) + ")";
}

// A touch by finger 0 followed by a frame, so a tap holds the finger down for one frame before the
// release. The point is captured by value because the step runs after run() has returned.
Automation::Step touchStep(bool down, const Vec2& p) {
    return {[down, p] {
                if (down) dispatcher()->handleTouchesBegin({0}, {p});
                else dispatcher()->handleTouchesEnd({0}, {p});
            },
            true};
}

// The keys a desktop player presses, as the window delivers them: Escape and Backspace
// are the desktop's back keys.
struct KeyName {
    const char* name;
    EventKeyboard::KeyCode code;
};
constexpr KeyName kKeys[] = {
    {"back", EventKeyboard::KeyCode::KEY_BACK},
    {"escape", EventKeyboard::KeyCode::KEY_BACK},
    {"backspace", EventKeyboard::KeyCode::KEY_BACK},
};

}  // namespace

// Gives "none" without a running scene, so it can be called at any time. The scene command tests
// for a scene first and answers with an error instead.
std::string runningSceneName() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "none";
    if (s->getChildren().empty()) return HeadlessDriver::className(s);
    return HeadlessDriver::className(s->getChildren().front());
}

Automation::Automation(AutomationHooks hooks) : m_hooks(std::move(hooks)) {}

// Forgets the pending steps, with whatever their functions captured, and the rest of a wait. The
// quit flag and the frame statistics outlive a command and are left alone.
void Automation::clear() {
    m_plan = Plan();
    m_waitLeft = 0.0;
}

// Only stores the steps. Nothing is performed until run() has returned and advance() asks `at` for
// step 0, then 1, up to count - 1.
void Automation::plan(long long count, std::function<Step(long long)> at) {
    m_plan.count = count;
    m_plan.next = 0;
    m_plan.at = std::move(at);
}

std::optional<std::string> Automation::begin(const std::string& line) {
    // Comes before any check, so even a line that is refused cancels the command before it.
    clear();
    // The number parsers read C strings, which end at the first NUL: "5", a NUL and "x" would
    // otherwise pass for a plain 5.
    if (line.find('\0') != std::string::npos) return std::string("error the line holds a NUL byte");
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty()) return std::string("error empty command");  // an empty line too
    m_answer = run(verb, in);
    // Failure is recognised by the text alone, so a branch of run() must start its answer with
    // "error" when it fails and with something else when it succeeds.
    if (m_answer.rfind("error", 0) == 0) {
        clear();
        return m_answer;
    }
    return advance();
}

std::optional<std::string> Automation::afterFrame(double dt) {
    if (m_waitLeft > 0.0) {
        // Scene time is counted, not frames: a wait of 0.5 with frames of 0.2 leaves 0.3, then
        // 0.1, and ends on the third frame.
        m_waitLeft -= dt;
        // Repeated subtraction leaves rounding remainders; without this margin, a wait of exactly
        // three frames could ask for a fourth.
        if (m_waitLeft > 1e-6) return std::nullopt;
        m_waitLeft = 0.0;
    }
    return advance();
}

std::optional<std::string> Automation::advance() {
    while (m_plan.next < m_plan.count) {
        // `next` moves on before the action runs, so the call after the frame continues with the
        // following step and does not repeat this one.
        Step step = m_plan.at(m_plan.next++);
        if (step.action) step.action();
        // The last step's frame is waited for too. For a tap, begin() presses, the first
        // afterFrame() releases, and the second finds no steps left and returns the answer.
        if (step.frameAfter) return std::nullopt;
    }
    // A fresh wait stops here until afterFrame() has counted it down. "wait 0" falls through and
    // is answered without a frame.
    if (m_waitLeft > 1e-6) return std::nullopt;
    m_waitLeft = 0.0;
    return m_answer;
}

// Verbs that ask or call a hook directly do their work here and return the result. Those that need
// steps or time check their arguments first, then leave a plan or m_waitLeft, and the string they
// return is the answer given once that is done.
std::string Automation::run(const std::string& verb, std::istringstream& in) {
    auto readPoint = [&](Vec2& p) { return nextNumber(in, p.x) && nextNumber(in, p.y); };
    // The action is empty on purpose; advance() skips it and only lets the frame pass.
    auto frameOnly = [](long long) { return Step{nullptr, true}; };

    if (verb == "frames") {
        long long n = 0;
        // A count of 0 is valid: it plans no steps, so the answer comes back at once.
        if (!nextInteger(in, n) || n < 0 || !atEnd(in)) return "error frames needs a count";
        if (n > kMaxFrames) return "error frames takes at most " + std::to_string(kMaxFrames);
        plan(n, frameOnly);
        return "ok frames " + std::to_string(n);
    }
    if (verb == "wait") {
        double s = 0;
        if (!nextNumber(in, s) || !(s >= 0) || !atEnd(in)) return "error wait needs seconds";
        if (s > kMaxWaitSeconds) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "error wait takes at most %g seconds", kMaxWaitSeconds);
            return buf;
        }
        m_waitLeft = s;
        char buf[48];
        std::snprintf(buf, sizeof buf, "ok wait %g", s);
        return buf;
    }
    if (verb == "tap") {
        Vec2 p;
        if (!readPoint(p) || !atEnd(in)) return "error tap needs X Y";
        if (!onScreen(p)) return offScreenError(p);
        // Step 0 presses and step 1 releases, each with its own frame, so the answer comes after
        // two frames.
        plan(2, [p](long long i) { return touchStep(i == 0, p); });
        return "ok tap " + formatPoint(p);
    }
    if (verb == "press" || verb == "move" || verb == "release") {
        // [ID] X Y: three numbers name the finger first, two are finger 0's
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        long long id = 0;
        bool idGiven = words.size() == 3;
        Vec2 p;
        // The number of words is tested first: the indexes counted back from the end are valid
        // only with two or three words. "press 1 640 360" names finger 1, "press 640 360" means
        // finger 0.
        if ((words.size() != 2 && !idGiven) || (idGiven && (!parseInteger(words[0], id) || id < 0 || id >= kFingers)) ||
            !parseNumber(words[words.size() - 2], p.x) || !parseNumber(words[words.size() - 1], p.y))
            return "error " + verb + " needs [ID] X Y (ID from 0 to " + std::to_string(kFingers - 1) + ")";
        if (!onScreen(p)) return offScreenError(p);
        const int finger = static_cast<int>(id);
        // These steps ask for no frame, so the event is sent inside begin() and the answer
        // returned straight away. Several fingers can thus act between two frames, and a pressed
        // finger stays down until its own release.
        if (verb == "press") {
            plan(1, [p, finger](long long) { return Step{[p, finger] { dispatcher()->handleTouchesBegin({finger}, {p}); }, false}; });
        } else if (verb == "move") {
            plan(1, [p, finger](long long) { return Step{[p, finger] { dispatcher()->handleTouchesMove({finger}, {p}); }, false}; });
        } else {
            plan(1, [p, finger](long long) { return Step{[p, finger] { dispatcher()->handleTouchesEnd({finger}, {p}); }, false}; });
        }
        return "ok " + verb + " " + (idGiven ? std::to_string(id) + " " : "") + formatPoint(p);
    }
    if (verb == "drag") {
        Vec2 a, b;
        long long frames = 0;
        // FRAMES must be at least 1 because the moves divide by it.
        if (!readPoint(a) || !readPoint(b) || !nextInteger(in, frames) || frames < 1 || !atEnd(in))
            return "error drag needs X1 Y1 X2 Y2 FRAMES";
        if (frames > kMaxFrames) return "error drag takes at most " + std::to_string(kMaxFrames) + " frames";
        // The screen is a rectangle, so with both ends on it the moves between them are on it too
        // and need no check of their own.
        if (!onScreen(a)) return offScreenError(a);
        if (!onScreen(b)) return offScreenError(b);
        // press, one move a frame in equal steps, release
        plan(frames + 2, [a, b, frames](long long i) {
            if (i == 0) return touchStep(true, a);
            if (i > frames) return touchStep(false, b);
            // With x going from 100 to 200 in 4 frames, steps 1 to 4 move to 125, 150, 175 and
            // 200. Step 0 has pressed at 100 and step 5 releases at 200, six frames in all.
            Vec2 p = a + (b - a) * static_cast<float>(static_cast<double>(i) / static_cast<double>(frames));
            return Step{[p] { dispatcher()->handleTouchesMove({0}, {p}); }, true};
        });
        return "ok drag";
    }
    if (verb == "tap-node") {
        std::string name = restOfLine(in);
        if (name.empty()) return "error tap-node needs a name";
        auto found = matches(name, true);
        if (found.empty()) {
            // Reached only when no match can be seen. The first one that is visible yet clipped or
            // off the screen supplies the reason; invisible matches are passed over and lead to
            // the general error.
            for (Node* n : matches(name, false))
                if (isVisibleInScene(n))
                    return "error the node named " + shown(name) + " is " + HeadlessDriver::hiddenName(HeadlessDriver::sightOf(n).hidden);
            return "error no visible node named " + shown(name);
        }
        // The point is fixed now, before the press. If the node moves during the frame between,
        // the release still goes to the same place.
        Vec2 p = HeadlessDriver::sightOf(found.front()).point;
        plan(2, [p](long long i) { return touchStep(i == 0, p); });
        return "ok tap-node " + formatPoint(p);
    }
    if (verb == "tap-frame") {
        // Only one word is read as the picture, since a count may follow it. find-frame has no
        // count and takes the rest of the line.
        std::string picture;
        in >> picture;
        if (picture.empty()) return "error tap-frame needs a picture name";
        long long k = 1;
        std::string rest = restOfLine(in);
        if (!rest.empty() && (!parseInteger(rest, k) || k < 1)) return "error tap-frame takes a count K of 1 or more";
        size_t hidden = 0;
        auto found = seenWithPicture(picture, &hidden);
        if (static_cast<long long>(found.size()) < k)
            return "error " + std::to_string(found.size()) + " visible node(s) show " + shown(picture) +
                   (hidden ? " (" + std::to_string(hidden) + " more clipped or off the screen)" : "");
        // K counts from 1 and the list from 0, so K = 2 takes found[1], the second from the front.
        // The test above guarantees that it exists.
        Vec2 p = HeadlessDriver::sightOf(found[static_cast<size_t>(k - 1)]).point;
        plan(2, [p](long long i) { return touchStep(i == 0, p); });
        return "ok tap-frame " + formatPoint(p);
    }
    if (verb == "key") {
        std::string key = restOfLine(in);
        const KeyName* known = nullptr;
        for (const KeyName& k : kKeys)
            if (key == k.name) known = &k;
        if (!known) return "error unknown key " + shown(key) + " (back, escape or backspace)";
        const EventKeyboard::KeyCode code = known->code;
        // Key down and key up go out in the same step, with one frame after both. The events are
        // locals of the step, so a listener must not keep a pointer to them.
        plan(1, [code](long long) {
            return Step{[code] {
                            EventKeyboard down(code, true);
                            dispatcher()->dispatchEvent(&down);
                            EventKeyboard up(code, false);
                            dispatcher()->dispatchEvent(&up);
                        },
                        true};
        });
        return "ok key " + key;
    }
    if (verb == "scene") {
        if (!Director::getInstance()->getRunningScene()) return "error no running scene";
        return "ok " + runningSceneName();
    }
    if (verb == "find") {
        std::string name = restOfLine(in);
        if (name.empty()) return "error find needs a name";
        return describeFound(matches(name, false), true);
    }
    if (verb == "find-frame") {
        std::string picture = restOfLine(in);
        if (picture.empty()) return "error find-frame needs a picture name";
        return describeFound(seenWithPicture(picture), false);
    }
    if (verb == "tree") {
        std::string tree = HeadlessDriver::dumpTree();
        // Counted before the final newline is dropped, so the number equals the lines that follow:
        // "a" and "b", each ending in a newline, count as 2.
        size_t lines = static_cast<size_t>(std::count(tree.begin(), tree.end(), '\n'));
        if (!tree.empty() && tree.back() == '\n') tree.pop_back();
        return "ok " + std::to_string(lines) + (lines ? "\n" + tree : "");
    }
    if (verb == "screenshot") {
        std::string file = restOfLine(in);
        if (file.empty()) return "error screenshot needs a file";
        if (!isFolder(folderOf(file))) return "error screenshot: no folder " + folderOf(file);
        // A hook that was not set is an empty std::function, which throws when called. Each hook
        // is therefore tested before use, and apart from the optional storeNote and quit, a
        // missing one is answered with an error.
        if (!m_hooks.screenshot) return "error screenshot failed (no surface)";
        std::string err = m_hooks.screenshot(file);
        if (!err.empty()) return "error screenshot failed (" + err + ")";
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
        long long n = 20;
        const std::string count = restOfLine(in);
        if (!count.empty() && !parseInteger(count, n)) return "error log takes a count N";
        // A negative count becomes 0; cast directly to size_t, it would turn into a huge number
        // and ask for everything.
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
        // An absent value is told apart from an empty one: the latter is answered as "ok" with
        // nothing after it.
        if (!v) return "error no value for " + shown(key);
        return "ok " + *v + (m_hooks.storeNote ? m_hooks.storeNote() : "");
    }
    if (verb == "set") {
        std::string key;
        in >> key;
        // The value is the rest of the line and may hold spaces, but it cannot be empty, so a key
        // is cleared with unset, not set.
        std::string value = restOfLine(in);
        if (key.empty() || value.empty()) return "error set needs KEY VALUE";
        if (!m_hooks.set) return "error no store";
        std::string err = m_hooks.set(key, value);
        if (!err.empty()) return "error " + err;
        return "ok set " + key + (m_hooks.storeNote ? m_hooks.storeNote() : "");
    }
    if (verb == "unset") {
        std::string key = restOfLine(in);
        // get and set read the key as a single word, so a key with a space or tab in it is refused
        // here as well.
        if (key.empty() || key.find_first_of(" \t") != std::string::npos) return "error unset needs KEY";
        if (!m_hooks.unset) return "error no store";
        std::string err = m_hooks.unset(key);
        if (!err.empty()) return "error " + err;
        return "ok unset " + key + (m_hooks.storeNote ? m_hooks.storeNote() : "");
    }
    if (verb == "sounds") {
        // Tested before takeHeard(), so a refused line leaves the collected sounds for the next
        // request.
        if (!restOfLine(in).empty()) return "error sounds takes nothing";
        auto heard = AudioEngine::getInstance()->takeHeard();
        std::string out = "ok " + std::to_string(heard.size());
        for (const AudioEngine::Heard& h : heard) out += " | " + h.text();
        return out;
    }
    if (verb == "clock") {
        std::string what;
        in >> what;
        long long value = 0;
        if (what == "set") {
            std::string epoch = restOfLine(in);
            if (!parseInteger(epoch, value)) return "error clock set needs EPOCH seconds";
            if (!setGameClock(value)) return "error clock set takes EPOCH seconds of the years 1970 to 9999";
        } else if (!what.empty()) {
            // The sign is required: "clock 60" is refused, as it could mean either a move or a
            // time to set. "clock -60" parses to -60 and moves the clock back a minute.
            if ((what[0] != '+' && what[0] != '-') || !parseInteger(what, value) || !restOfLine(in).empty())
                return "error clock takes +SECONDS, -SECONDS or set EPOCH";
            if (!moveGameClock(value)) return "error clock would leave the years 1970 to 9999";
        }
        // With no word after it, "clock" skips both branches and only reports the time.
        return "ok clock " + std::to_string(gameClockNow());
    }
    if (verb == "seed") {
        long long value = 0;
        // Negative numbers are refused, so the cast to an unsigned seed below keeps the value as
        // it was typed.
        if (!parseInteger(restOfLine(in), value) || value < 0) return "error seed needs a number 0 or more";
        random::seed(static_cast<uint64_t>(value));
        return "ok seed " + std::to_string(value);
    }
    if (verb == "stats") {
        std::string what;
        in >> what;
        if (what == "reset") {
            m_stats.reset();
            return "ok stats reset";
        }
        if (!what.empty()) return "error stats takes nothing or reset";
        return "ok " + m_stats.summary();
    }
    if (verb == "context") {
        if (restOfLine(in) != "lose") return "error context takes lose";
        if (!m_hooks.loseContext) return "error no GL context";
        std::string error;
        const std::string figures = m_hooks.loseContext(error);
        // The hook's return value carries the figures, so failure comes through `error`, which has
        // to be looked at before the figures are used.
        if (!error.empty()) return "error " + error;
        return "ok context lose " + figures;
    }
    if (verb == "background" || verb == "foreground") {
        auto& hook = verb == "background" ? m_hooks.background : m_hooks.foreground;
        if (!hook) return "error no application";
        // The step keeps its own copy of the hook, because advance() runs it after run() has
        // returned. One frame passes before the answer is given.
        std::function<void()> action = hook;
        plan(1, [action](long long) { return Step{action, true}; });
        return "ok " + verb;
    }
    if (verb == "ads") {
        std::string what;
        in >> what;
        // "calls" and "report" are taken before profiles, so a profile cannot go by either word.
        if (what == "calls") {
            if (!restOfLine(in).empty()) return "error ads calls takes nothing";
            if (!m_hooks.adsCalls) return "error no shell";
            std::vector<std::string> calls;
            std::string err = m_hooks.adsCalls(calls);
            if (!err.empty()) return "error " + err;
            std::string out = "ok " + std::to_string(calls.size());
            for (const std::string& c : calls) out += " | " + c;
            return out;
        }
        if (what == "report") {
            std::string kind;
            in >> kind;
            // Report kinds are checked here, before the hook is called; a profile name is passed
            // on as typed, and the hook decides whether it knows it.
            if (kind != "viewed" && kind != "clicked" && kind != "canceled" && kind != "closed" && kind != "banner" &&
                kind != "loaded")
                return "error unknown report " + shown(kind);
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
        // Set before the hook runs, so quitRequested() is already true inside it. Nothing resets
        // it, and the answer still goes back through begin().
        m_quit = true;
        if (m_hooks.quit) m_hooks.quit();
        return "ok quit";
    }
    return "error unknown command " + shown(verb);
}

}  // namespace garage_desktop
