// The desktop window under a private X server (Xvfb): a frame is drawn and read back, the
// mouse acts as one finger in design points, Escape and Backspace are the back key, and
// minimise / restore reach the lifecycle handler.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/gfx/Label.h"
#include "engine/input/EventListener.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlWindowGLView.h"
#include "engine/testing/HeadlessDriver.h"

namespace engine {
namespace {

// Any stat failure counts as absent, an unreadable directory included; symbolic links are
// followed.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The first hit wins and PATH is not searched. An empty result means no server: SetUp skips the
// test on it and start() returns false.
std::string findXvfb() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (exists(p)) return p;
    return "";
}

/// Starts a private Xvfb on a display number it picks itself (-displayfd: the server
/// writes the number once it accepts connections) and stops it at the end.
class XvfbServer {
public:
    // Forks, runs the server with the write end of a pipe as its -displayfd, and blocks until the
    // display number arrives. DISPLAY is changed only as the last step, so true means that an SDL
    // window created afterwards opens on this server.
    bool start() {
        std::string xvfb = findXvfb();
        if (xvfb.empty()) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        // Kept in the member at once, so that the destructor still stops and reaps the child when
        // a later step here fails.
        m_pid = fork();
        if (m_pid == 0) {
            // Only the read end is closed in the child. The write end has to survive execl under
            // the same number, since that number is what the server gets on its command line;
            // pipe() leaves close-on-exec off.
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stdio buffers that
            // the child copied from the test process.
            _exit(127);
        }
        // With the parent's own write end still open, read would never report end of file, and a
        // server that died early would cost the full poll timeout.
        close(fds[1]);
        if (m_pid < 0) {
            close(fds[0]);
            return false;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // The number may come in pieces, so reading goes on to the newline. The 10 seconds apply
        // to each wait, not to the whole loop; a timeout, a poll error or end of file ends it.
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            char buf[16];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, size_t(n));
        }
        close(fds[0]);
        // Without the newline the number may be cut short: "1" could be the start of "12".
        if (number.empty() || number.find('\n') == std::string::npos) return false;
        number.erase(number.find('\n'));
        const char* old = getenv("DISPLAY");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (old) m_oldDisplay = old, m_hadDisplay = true;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~XvfbServer() {
        // The guard matters: kill with -1, the value before start() and after a failed fork, would
        // signal every process this user may signal. waitpid then blocks until the server is gone
        // and leaves no zombie.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_hadDisplay)
            setenv("DISPLAY", m_oldDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    pid_t m_pid = -1;
    std::string m_oldDisplay;
    // Needed beside m_oldDisplay because an empty DISPLAY and an unset one would look the same
    // there.
    bool m_hadDisplay = false;
};

// Takes window pixels, y down. Every type but SDL_MOUSEMOTION is filled in as the left button. The
// motion event carries no button mask, so a drag is expressed by order alone: down, motion, up.
// SDL_PushEvent copies the event, so a local one will do.
void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// Only the key symbol is set; scancode, modifiers and the repeat flag stay zero, so this reads as
// a first press.
void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

/// SDL opens the X and GL client libraries itself and closes them when video shuts down;
/// keeping them loaded lets the leak checker name them (their process-lifetime allocations
/// are suppressed in tests/lsan.supp).
void pinWindowSystemLibraries() {
    // A library this machine lacks just gives a null handle, which is ignored. RTLD_NODELETE keeps
    // the others mapped even after SDL closes its own handles.
    for (const char* lib : {"libX11.so.6", "libX11-xcb.so.1", "libxcb.so.1", "libXext.so.6", "libXcursor.so.1",
                            "libXi.so.6", "libXrandr.so.2", "libXss.so.1", "libXfixes.so.3", "libxkbcommon.so.0",
                            "libEGL.so.1", "libGL.so.1", "libGLX.so.0", "libGLESv2.so.2", "libGLX_mesa.so.0",
                            "libEGL_mesa.so.0", "libglapi.so.0", "libdrm.so.2", "libxcb-dri3.so.0",
                            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

// Each test gets a fixture, and so a server, of its own. As a member, the server outlives the
// driver and the other locals of the test body.
class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        pinWindowSystemLibraries();
        // A missing Xvfb skips the test, while one that is installed but does not start fails it.
        if (findXvfb().empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(m_x.start()) << "Xvfb did not start";
    }
    XvfbServer m_x;
};

TEST_F(SdlWindow, DrawsAFrameAndReadsItBack) {
    SdlWindowGLView* view = SdlWindowGLView::create("garage test", 640, 360);
    ASSERT_NE(view, nullptr);
    view->setTitle("renamed");
    EXPECT_EQ(view->getViewName(), "renamed");
    HeadlessDriver driver(1.f / 60.f, view);
    Scene* scene = Scene::create();
    auto* left = LayerColor::create(Color4B(255, 0, 0, 255));
    // In design points: 640 of 1280 across and the full 720 high, so in a window 640 pixels wide
    // the red ends at x = 320.
    left->setContentSize(Size(640, 720));
    scene->addChild(left);
    Director::getInstance()->runWithScene(scene);
    driver.step(1);

    std::vector<unsigned char> px;
    int w = 0, h = 0;
    ASSERT_TRUE(view->readPixels(px, w, h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    // Captures px and w by reference, so it stays right after the resize below. Four bytes a
    // pixel, alpha left out: (100, 180) at width 640 starts at byte (180 * 640 + 100) * 4 =
    // 461200.
    auto pixel = [&](int x, int y) { return std::vector<int>(px.begin() + (y * w + x) * 4, px.begin() + (y * w + x) * 4 + 3); };
    EXPECT_EQ(pixel(100, 180), (std::vector<int>{255, 0, 0}));  // left half red
    EXPECT_EQ(pixel(540, 180), (std::vector<int>{0, 0, 0}));    // right half clear
    EXPECT_TRUE(saveScreenshot(view, std::string(GARAGE_BINARY_DIR) + "/engine_render_window.png"));

    // A new frame size resizes the window and what is drawn.
    view->setFrameSize(800, 450);
    view->pollEvents();
    driver.step(1);
    ASSERT_TRUE(view->readPixels(px, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    // The red edge has moved to 640 * 800 / 1280 = 400; the two samples lie 10 pixels either side
    // of it.
    EXPECT_EQ(pixel(390, 225), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(pixel(410, 225), (std::vector<int>{0, 0, 0}));
}

TEST_F(SdlWindow, MouseKeysAndMinimiseBecomeEngineInput) {
    SdlWindowGLView* view = SdlWindowGLView::create("garage test", 640, 360);  // design scale 0.5
    ASSERT_NE(view, nullptr);
    std::vector<bool> moves;
    view->setLifecycleHandler([&](bool toBackground) { moves.push_back(toBackground); });
    HeadlessDriver driver(1.f / 60.f, view);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);

    std::vector<std::string> seen;
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](Touch* t, Event*) {
        Vec2 p = t->getLocation();
        seen.push_back("began " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        // Claims the touch, so that its move and end are reported to this listener too.
        return true;
    };
    touch->onTouchMoved = [&](Touch* t, Event*) { seen.push_back("moved " + std::to_string(int(t->getLocation().x))); };
    touch->onTouchEnded = [&](Touch* t, Event*) { seen.push_back("ended " + std::to_string(int(t->getLocation().x))); };
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](EventKeyboard::KeyCode k, Event*) {
        if (k == EventKeyboard::KeyCode::KEY_BACK) seen.push_back("back down");
    };
    keys->onKeyReleased = [&](EventKeyboard::KeyCode k, Event*) {
        if (k == EventKeyboard::KeyCode::KEY_BACK) seen.push_back("back up");
    };
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touch, scene);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
    driver.step(1);

    // Drops whatever creating the window queued, so that the lists below hold only what is pushed
    // here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pushMouse(SDL_MOUSEMOTION, 10, 10);  // no button: no touch
    // x is 100 / 0.5 = 200; y is flipped, (360 - 300) / 0.5 = 120. The move and the release give
    // 150 / 0.5 = 300 and 200 / 0.5 = 400.
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 300);  // design (200, 120)
    pushMouse(SDL_MOUSEMOTION, 150, 300);
    pushMouse(SDL_MOUSEBUTTONUP, 200, 300);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    // Pressed but not released, hence a last "back down" without its "back up". The A key after it
    // must add nothing.
    pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    view->pollEvents();

    EXPECT_EQ(seen, (std::vector<std::string>{"began 200,120", "moved 300", "ended 400", "back down", "back up",
                                              "back down"}));
    EXPECT_EQ(moves, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view->windowShouldClose());
    pushWindow(SDL_WINDOWEVENT_CLOSE);
    view->pollEvents();
    EXPECT_TRUE(view->windowShouldClose());
}

TEST_F(SdlWindow, ALostContextComesBackInANewWindowWithThePictureAndAHeldFingerCancelled) {
    SdlWindowGLView* view = SdlWindowGLView::create("garage test", 320, 180);
    ASSERT_NE(view, nullptr);
    std::vector<bool> moves;
    view->setLifecycleHandler([&](bool toBackground) { moves.push_back(toBackground); });
    HeadlessDriver driver(1.f / 60.f, view);
    Scene* scene = Scene::create();
    auto* left = LayerColor::create(Color4B(255, 0, 0, 255));
    left->setContentSize(Size(640, 720));
    scene->addChild(left);
    // Text beside the flat colour makes the comparison cover glyph pictures too, which a new
    // context has to be given again.
    auto* label = Label::createWithSystemFont("Ab", "sans", 120);
    label->setPosition(960, 360);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);
    std::vector<std::string> seen;
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](Touch*, Event*) {
        seen.push_back("began");
        return true;
    };
    touch->onTouchCancelled = [&](Touch*, Event*) { seen.push_back("cancelled"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
    driver.step(1);
    std::vector<unsigned char> before, after;
    int w = 0, h = 0;
    ASSERT_TRUE(view->readPixels(before, w, h));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // No release follows: the finger is still down when the context goes.
    pushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    view->pollEvents();

    ASSERT_TRUE(view->loseContext(true));
    // Nothing polls or steps in between, so the cancel has to come from within loseContext itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "cancelled"}));
    ASSERT_TRUE(view->readPixels(after, w, h));
    EXPECT_TRUE(after == before) << "drawn again in the new window at once";
    // Several rounds, so that late events of the old window are handled before the checks below:
    // none may count as a close request or a trip to the background.
    for (int i = 0; i < 3; ++i) {
        view->pollEvents();  // the old window's last events and the new one's first
        driver.step(1);
    }
    ASSERT_TRUE(view->readPixels(after, w, h));
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(moves.empty()) << "a new window is no trip to the background";
    EXPECT_FALSE(view->windowShouldClose());
}

}  // namespace
}  // namespace engine
