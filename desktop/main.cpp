// The desktop runner: the game in a window (SDL2, GLES 2) or headless, with the
// automation protocol on standard input (--driver) or from a file (--script).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/HomePage.h"
#include "progression/StartGame.h"
#include "android/main.h"
#include "desktop/Automation.h"
#include "desktop/FramePacer.h"
#include "desktop/LineInput.h"
#include "desktop/MonkeyRun.h"
#include "desktop/MonkeySupervisor.h"
#include "desktop/Options.h"
#include "desktop/Signals.h"
#include "desktop/ShellControl.h"
#include "desktop/StoreAccess.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Application.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlWindowGLView.h"
#include "record/GameData.h"

using namespace engine;
using namespace garage_desktop;

namespace {

constexpr const char* kTag = "runner";
constexpr float kHeadlessDt = 1.f / 60.f;

bool makeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) partial += path[i];
    }
    return true;
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/garage";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/garage";
    return "garage-data";
}

// A run with --no-draw draws no frame; a picture asked for is drawn on the spot from the
// scene as it stands (no time passes).
void drawIfSkipped() {
    Director* d = Director::getInstance();
    GLView* view = d->getOpenGLView();
    Scene* scene = d->getRunningScene();
    if (!d->isDrawingSkipped() || !view || !scene) return;
    RenderQueue queue;
    scene->visit(queue, AffineTransform::identity(), false);
    view->render(queue);
}

// Takes one screenshot of each scene a headless run passes through, once the scene has
// settled: after kSettleFrames (the showroom's card has slid in, the garage's platform has
// lit up; a race after kRaceSettleFrames, past its countdown), or, for a scene replaced
// sooner (the home page hands over when its bar is full), its last frame. A scene gone
// within kGlimpseFrames is passed over: the loading page of a fast machine and the garage
// that hands every launch straight to the showroom, which shows only the home page's
// pictures. Files are "NN-what.png", NN in order, what the scene shows ("home-page",
// "showroom", "garage-repair-station", "race-selection", ...).
class SceneShots {
public:
    static constexpr int kSettleFrames = 90;       // 1.5 s of frames at kHeadlessDt
    static constexpr int kRaceSettleFrames = 300;  // 5 s: the countdown and GO take 4
    static constexpr int kGlimpseFrames = 15;

    explicit SceneShots(std::string dir) : m_dir(std::move(dir)) {}
    void afterFrame() {
        if (m_dir.empty()) return;
        Director* d = Director::getInstance();
        Scene* s = d->getRunningScene();
        if (s != m_scene.get() || m_frames == 0) {
            // This frame is the new scene's: the kept one was the old scene's last.
            if (!m_taken && m_frames >= kGlimpseFrames) write(m_last, m_lastW, m_lastH, m_label);
            m_scene = s;
            m_frames = 0;
            m_taken = false;
            m_last.clear();
        }
        if (!s || m_taken) return;
        ++m_frames;
        m_label = label();
        const bool race = m_label == "road-race" || m_label == "lane-run";
        if (m_frames >= (race ? kRaceSettleFrames : kSettleFrames)) {
            take(m_label);
            m_taken = true;
            m_last.clear();
        } else if (GLView* view = d->getOpenGLView()) {
            drawIfSkipped();
            view->readPixels(m_last, m_lastW, m_lastH);
        }
    }
    /// At the end of the run: the scene on screen, unless it has been taken or was a glimpse.
    void finish() {
        if (m_dir.empty() || m_taken || m_frames < kGlimpseFrames) return;
        take(m_label);
        m_taken = true;
    }

private:
    // What the running scene shows: its layer class's name in words, the garage with its
    // station.
    static std::string label() {
        static const std::map<std::string, std::string> kNames = {
            {"Loading", "loading"},          {"HomePage", "home-page"},   {"StartGame", "showroom"},
            {"GameScene", "garage"},         {"ChooseClose", "race-selection"},
            {"RoadRace", "road-race"},       {"GameTwo", "lane-run"}};
        const std::string cls = runningSceneName();
        auto it = kNames.find(cls);
        std::string name = it != kNames.end() ? it->second : cls;
        if (cls == "GameScene") {
            static const char* const kStations[] = {"-repair-station", "-wash-bay", "-fuel-pump"};
            const int station = GameData::getInstance()->getHomePageNum();
            if (station >= 2 && station <= 4) name += kStations[station - 2];
        }
        return name;
    }
    std::string nextFile(const std::string& label) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++m_count);
        return m_dir + "/" + number + label + ".png";
    }
    void take(const std::string& label) {
        const std::string file = nextFile(label);
        drawIfSkipped();
        if (saveScreenshot(Director::getInstance()->getOpenGLView(), file))
            ENGINE_LOG_INFO(kTag, "screenshot %s", file.c_str());
    }
    void write(const std::vector<unsigned char>& rgba, int w, int h, const std::string& label) {
        if (rgba.empty() || w <= 0 || h <= 0) return;
        const std::string file = nextFile(label);
        RefPtr<Image> image(new Image());
        image->release();
        if (image->initWithRawData(rgba.data(), w, h) && image->saveToFile(file))
            ENGINE_LOG_INFO(kTag, "screenshot %s", file.c_str());
        else
            ENGINE_LOG_ERROR(kTag, "screenshot %s could not be written", file.c_str());
    }

    std::string m_dir;
    WeakHandle<Scene> m_scene;
    int m_frames = 0;  // frames the running scene has drawn
    bool m_taken = false;
    std::string m_label;
    std::vector<unsigned char> m_last;  // the running scene's last frame until it is taken
    int m_lastW = 0, m_lastH = 0;
    int m_count = 0;
};

// The protocol's own channel: the standard output the runner was started with. Standard
// output itself is pointed at standard error, so that libraries which print (Chipmunk's
// debug build, ALSA) cannot put stray lines among the answers.
FILE* g_answers = stdout;

void takeOverStandardOutput() {
    int protocol = dup(STDOUT_FILENO);
    if (protocol < 0) return;
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    g_answers = fdopen(protocol, "w");
    if (!g_answers) g_answers = stdout;
}

// False once the answers cannot be written (the reader has gone): the protocol then ends
// as on "quit".
bool g_answersOpen = true;

void answer(const std::string& text) {
    if (!g_answersOpen) return;
    if (std::fputs(text.c_str(), g_answers) < 0 || std::fputc('\n', g_answers) == EOF || std::fflush(g_answers) != 0) {
        g_answersOpen = false;
        ENGINE_LOG_WARN(kTag, "the protocol's output is closed; stopping as on quit");
    }
}

// Draws one frame and notes its times for "stats".
void drawFrame(float dt, Automation* automation) {
    Director* d = Director::getInstance();
    const unsigned framesBefore = d->getTotalFrames();
    GLView* view = d->getOpenGLView();
    const uint64_t drawnBefore = view ? view->getFramesDrawn() : 0;
    const uint64_t unchangedBefore = view ? view->getFramesUnchanged() : 0;
    const auto start = std::chrono::steady_clock::now();
    d->drawScene(dt);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (automation && d->getTotalFrames() != framesBefore)
        automation->frameStats().add(wall, d->getLastLogicSeconds(), d->getLastDrawSeconds(), !d->isDrawingSkipped());
    if (automation && view && view == d->getOpenGLView()) {
        if (view->getFramesDrawn() != drawnBefore) {
            const FrameCost cost = view->getLastFrameCost();
            automation->frameStats().addCost(cost.drawCalls, cost.textureBinds, cost.quads, cost.fill);
        } else if (view->getFramesUnchanged() != unchangedBefore) {
            automation->frameStats().addUnchanged();
        }
    }
}

// The GL contexts lost so far (the monkey's summary counts them).
long long g_contextLosses = 0;

// Loses the view's GL context (see GLView::loseContext); with `drawAgain` the last frame is
// drawn again at once and the figures of "context lose" come back, else "". `error` is set
// when the view has no context to lose.
std::string loseViewContext(bool drawAgain, std::string& error) {
    GLView* view = Director::getInstance()->getOpenGLView();
    GLRenderer* renderer = nullptr;
    if (auto* headless = dynamic_cast<HeadlessGLView*>(view)) renderer = headless->getRenderer();
    else if (auto* window = dynamic_cast<SdlWindowGLView*>(view)) renderer = window->getRenderer();
    const auto start = std::chrono::steady_clock::now();
    if (!renderer || !view->loseContext(drawAgain)) {
        error = "no GL context to lose";
        return "";
    }
    ++g_contextLosses;
    if (!drawAgain) return "";
    renderer->finish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const GLRenderer::ContextRestore& r = renderer->getLastRestore();
    char figures[160];
    std::snprintf(figures, sizeof figures, "ms=%.1f objects_ms=%.1f textures=%zu read=%zu made=%zu kept=%zu", ms,
                  r.seconds * 1e3, r.textures, r.readAgain, r.madeAgain, r.kept);
    return figures;
}

// One headless frame. Headless frames run faster than the clock on the wall, while the
// texture loader works in real time; so first it finishes what it was asked for (its
// completions run in the frame, as on a machine fast enough to load within one). Scene
// time then never outruns the loading: the same commands meet the same game, however fast
// the frames are drawn.
void headlessFrame(Automation* automation) {
    TextureCache::getInstance()->waitForQuiescence();
    drawFrame(kHeadlessDt, automation);
}

// The answer to a line the input refused as too long: its start only.
std::string tooLongAnswer(const std::string& start) {
    return "error line too long (at most " + std::to_string(LineInput::kMaxLine) + " bytes): " + start + "...";
}

// Runs one protocol command to its answer, drawing frames at once (headless). A stop
// signal ends it between two frames, without an answer.
void runCommandHeadless(Automation& automation, const std::string& line, SceneShots& shots) {
    std::optional<std::string> result = automation.begin(line);
    while (!result) {
        if (stopSignal()) return;
        headlessFrame(&automation);
        shots.afterFrame();
        result = automation.afterFrame(kHeadlessDt);
    }
    answer(*result);
}

// Runs the protocol from `input` at full speed (headless) until quit, the end of the input,
// a closed output or a stop signal.
void runProtocolHeadless(Automation& automation, LineInput& input, SceneShots& shots, bool script) {
    std::string line;
    while (!automation.quitRequested() && g_answersOpen && !stopSignal() && !Director::getInstance()->isEnding()) {
        LineInput::Status status = input.next(line, -1);
        if (status == LineInput::Status::TooLong) {
            answer(tooLongAnswer(line));
            continue;
        }
        if (status != LineInput::Status::Line) break;
        if (script && isBlankOrComment(line)) continue;
        runCommandHeadless(automation, line, shots);
    }
}

// The resource folder must exist and hold the pictures the loading page shows first;
// otherwise nothing the game draws would be there. "" or the reason.
std::string checkResources(const std::string& root) {
    struct stat st;
    if (stat(root.c_str(), &st) != 0) return "the resource folder " + root + " does not exist";
    if (!S_ISDIR(st.st_mode)) return "the resource folder " + root + " is not a folder";
    static const char* const kFirstFiles[] = {"slashscreen.jpg", "720.png"};
    for (const char* f : kFirstFiles) {
        std::string path = root + "/" + f;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return "";
    }
    return "the resource folder " + root + " holds none of the files the game loads first (slashscreen.jpg, 720.png)";
}

// The end of every run: the scene, the game and the engine go, the record and the store
// are closed (the store's log goes into its database file on closing).
void shutDown() {
    if (auto* view = Director::getInstance()->getOpenGLView()) view->end();
    garage_native_shutdown();
    Director::destroyInstance();
    GameData::destroyInstance();
    UserDefault::destroyInstance();
}

// The frame size of the views a monkey that draws keeps (0 by 0: the game's own).
Size g_monkeyFrame;

// After each launch: a monkey that draws puts its frame size over the one the game asked for.
void keepMonkeyFrame() {
    if (g_monkeyFrame.width > 0)
        Director::getInstance()->getOpenGLView()->setFrameSize(g_monkeyFrame.width, g_monkeyFrame.height);
}

long long realtimeNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Runs headless frames in real time order until the showroom's first frame, then prints
// the wall-clock moments (CLOCK_REALTIME, ns) of the first frame, the home page's full bar
// and the showroom's first frame, the longest frame of the home page and the longest from
// the full bar to the showroom's first frame (the garage's and the showroom's first frames),
// for bench/startup.py to set against the process start.
// Each frame counts its drawing: the GPU has finished it before its time is taken.
void reportStartup() {
    Director* d = Director::getInstance();
    auto* headlessView = dynamic_cast<HeadlessGLView*>(d->getOpenGLView());
    long long firstFrame = 0, full = 0, showroom = 0;
    double longestHomeFrameMs = 0, longestAfterBarMs = 0;
    bool homeShown = false;
    for (int i = 0; i < 60 * 30 && !showroom; ++i) {
        long long before = realtimeNs();
        d->drawScene(kHeadlessDt);
        if (headlessView && headlessView->getRenderer()) headlessView->getRenderer()->finish();
        long long after = realtimeNs();
        if (!firstFrame) firstFrame = after;
        Scene* s = d->getRunningScene();
        Node* layer = s && !s->getChildren().empty() ? s->getChildren().front() : nullptr;
        auto* home = dynamic_cast<HomePage*>(layer);
        if (home) {
            homeShown = true;
            longestHomeFrameMs = std::max(longestHomeFrameMs, (after - before) / 1e6);
            if (!full && home->getProgressBar() && home->getProgressBar()->getPercentage() >= 100.f) full = after;
            // a full bar waits for the sheets, which the texture loader decodes in real time
            if (full) std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // The home page hands over only at its full bar; with every sheet already in, it does
        // so in the frame the bar fills, and no frame ends on the full bar.
        if (homeShown && !full) full = after;
        if (full) longestAfterBarMs = std::max(longestAfterBarMs, (after - before) / 1e6);
        if (dynamic_cast<StartGame*>(layer)) {
            showroom = after;
        } else if (firstFrame != after) {
            // the loading page waits for the texture loader, which works in real time
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    char report[288];
    std::snprintf(report, sizeof report,
                  "first_frame_ns=%lld\nfull_bar_ns=%lld\nshowroom_frame_ns=%lld\nlongest_home_frame_ms=%.3f\n"
                  "longest_after_bar_ms=%.3f",
                  firstFrame, full, showroom, longestHomeFrameMs, longestAfterBarMs);
    answer(report);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "garage: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (opt.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const bool monkey = opt.monkeyEvents > 0;
    const bool headless = monkey || opt.headless || (!opt.windowed && !hasDisplay);
    const bool automated = opt.driver || !opt.script.empty();
    std::string monkeyResume;  // what a killed monkey process handed over
    if (automated || opt.startupReport) takeOverStandardOutput();

    // Resources, the saved game, the locale, the random generator.
    FileUtils& files = FileUtils::getInstance();
    const std::string resources = opt.resources.empty() ? std::string(GARAGE_DEFAULT_RESOURCES) : opt.resources;
    if (std::string why = checkResources(resources); !why.empty()) {
        std::fprintf(stderr, "garage: %s\n", why.c_str());
        return 1;
    }
    files.setResourceRoot(resources);
    std::string dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
    if (std::string bad = prepareSaveFolder(dataDir); !bad.empty()) {
        std::fprintf(stderr, "garage: %s\n", bad.c_str());
        return 1;
    }
    files.setWritablePath(dataDir);
    if (monkey && !opt.hasSeed) {
        // A seed of its own, printed in the report so the run can be replayed.
        opt.seed = static_cast<unsigned long long>(realtimeNs()) % 1000000007ULL;
        opt.hasSeed = true;
    }
    if (monkey && (opt.monkeyKills > 0 || opt.monkeyFault == "half-booking")) {
        // Kills need a process that outlives them: this one forks the game and supervises
        // it, before the store is opened (each game process holds the folder itself).
        int code = 0;
        if (!superviseMonkey(monkeyResume, code)) return code;
    }
    if (std::string held = claimSaveFolder(dataDir); !held.empty()) {
        std::fprintf(stderr, "garage: %s\n", held.c_str());
        return 1;
    }
    if (!opt.lang.empty()) AppDelegate::setLanguageOverride(opt.lang);
    if (opt.hasSeed) engine::random::seed(opt.seed);
    if (!opt.screenshots.empty() && !makeDirs(opt.screenshots)) {
        std::fprintf(stderr, "garage: cannot create the screenshot folder %s\n", opt.screenshots.c_str());
        return 1;
    }

    // Audio: a headless run has nobody listening, so it uses SDL's silent driver (unless
    // SDL_AUDIODRIVER says otherwise); a window opens the real device before the first
    // frame, as a phone's engine does at start, so the first sound does not stall one.
    if (headless) setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The monkey's frames pass far faster than real time: the shell's delays are scaled to
    // them. (Set, as the line above, before any thread starts.)
    if (monkey) setenv("GARAGE_SHELL_TIMESCALE", kMonkeyShellTimeScale, 0);
    AudioEngine::getInstance()->start();

    // The Java shell.
    if (opt.java) startJava(opt.shellClassPath, opt.adsProfile);

    // SIGTERM and SIGINT end the run as "quit" does; installed after the VM and SDL so
    // that neither keeps its own handlers in force.
    installStopSignals();

    // The surface: headless draws offscreen at 1280 by 720 (or --size); a window is made
    // when the game asks for its view, with the game's title and size unless given.
    if (monkey && opt.loseContext) {
        // A context to lose: the game's views draw headless, small, so events still run fast.
        g_monkeyFrame = opt.width ? Size(float(opt.width), float(opt.height)) : Size(160.f, 90.f);
        GLView::setFactory([](const std::string&, const Rect&) -> GLView* {
            return HeadlessGLView::create(int(g_monkeyFrame.width), int(g_monkeyFrame.height));
        });
    } else if (monkey) {
        // The monkey soaks the game's logic: the game makes its own view, which draws
        // nothing (every frame still builds its render queue), so events run fast.
    } else if (headless) {
        int w = opt.width ? opt.width : 1280, h = opt.height ? opt.height : 720;
        GLView* view = HeadlessGLView::create(w, h);
        if (!view) {
            std::fprintf(stderr, "garage: no headless GL surface could be made\n");
            return 1;
        }
        Director::getInstance()->setOpenGLView(view);
        Director::getInstance()->setDrawingSkipped(opt.noDraw);
    } else {
        GLView::setFactory([opt](const std::string& title, const Rect& rect) -> GLView* {
            int w = opt.width ? opt.width : static_cast<int>(rect.size.width);
            int h = opt.height ? opt.height : static_cast<int>(rect.size.height);
            return SdlWindowGLView::create(opt.title.empty() ? title : opt.title, w, h);
        });
    }

    garage_native_init(nullptr, nullptr);
    Application* app = Application::getInstance();
    if (!app) {
        std::fprintf(stderr, "garage: the game made no application\n");
        return 1;
    }
    if (auto* window = dynamic_cast<SdlWindowGLView*>(Director::getInstance()->getOpenGLView()))
        window->setLifecycleHandler([app](bool toBackground) {
            if (toBackground) app->enterBackground();
            else app->enterForeground();
        });

    SceneShots shots(opt.screenshots);
    AutomationHooks hooks;
    hooks.screenshot = [](const std::string& file) -> std::string {
        // Before the first frame the surface holds nothing worth keeping.
        if (Director::getInstance()->getTotalFrames() == 0) return "no frame drawn yet";
        drawIfSkipped();
        if (!saveScreenshot(Director::getInstance()->getOpenGLView(), file)) return "cannot write " + file;
        return "";
    };
    // The application is looked up at each use: the monkey starts the game again after the
    // back key has ended it, with a new application.
    hooks.background = [lose = opt.loseContext] {
        Application::getInstance()->enterBackground();
        std::string error;
        if (lose) loseViewContext(false, error);  // as a phone may: the context goes in the background
    };
    hooks.loseContext = [](std::string& error) { return loseViewContext(true, error); };
    hooks.foreground = [] { Application::getInstance()->enterForeground(); };
    hooks.get = [](const std::string& key) { return storeGet(key); };
    hooks.set = [](const std::string& key, const std::string& value) { return storeSet(key, value); };
    hooks.unset = [](const std::string& key) { return storeUnset(key); };
    hooks.storeNote = [] { return storeNote(); };
    hooks.adsProfile = [](const std::string& p) { return shellSetProfile(p); };
    hooks.adsReport = [](const std::string& r) { return shellReport(r); };
    hooks.adsCalls = [](std::vector<std::string>& calls) { return shellTakeCalls(calls); };
    Automation automation(hooks);

    int exitCode = 0;
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "garage: launch failed\n");
        shutDown();
        return 1;
    }
    Director* d = Director::getInstance();
    // The game asks for its own frame size when it launches; a size given on the command
    // line wins over it, in a window as headless.
    if (opt.width && opt.height)
        if (GLView* view = d->getOpenGLView()) view->setFrameSize(float(opt.width), float(opt.height));
    keepMonkeyFrame();
    if (monkey) {
        MonkeyHost host;
        host.frame = [&automation] { headlessFrame(&automation); };
        host.shutDown = shutDown;
        host.launched = keepMonkeyFrame;
        host.contextLosses = [] { return g_contextLosses; };
        exitCode = runMonkey(opt, automation, host, monkeyResume);
    } else if (opt.startupReport) {
        reportStartup();
    } else if (headless && !automated) {
        // A plain headless run: the scenes of the first seconds, with screenshots.
        if (!opt.screenshots.empty())
            std::fprintf(stderr, "garage: headless; screenshots go to %s\n", opt.screenshots.c_str());
        int frames = static_cast<int>(opt.seconds / kHeadlessDt);
        for (int i = 0; i < frames && !d->isEnding() && !stopSignal(); ++i) {
            headlessFrame(nullptr);
            shots.afterFrame();
        }
    } else if (!opt.script.empty()) {
        int fd = open(opt.script.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "garage: cannot read %s\n", opt.script.c_str());
            shutDown();
            return 2;
        }
        LineInput input(fd);
        runProtocolHeadless(automation, input, shots, true);  // a script runs at full speed
        close(fd);
    } else if (headless) {
        LineInput input(STDIN_FILENO);
        runProtocolHeadless(automation, input, shots, false);
    } else {
        // A window: frames run in real time; with the protocol, commands in between.
        if (!automated) ENGINE_LOG_INFO(kTag, "window mode; close the window or press Escape on the garage to quit");
        LineInput input(STDIN_FILENO);
        bool inputOpen = automated;
        bool pending = false;  // a command waits for frames (its last frame may leave it not busy)
        using clock = std::chrono::steady_clock;
        FramePacer pacer;
        auto last = clock::now();
        while (!automation.quitRequested() && g_answersOpen && !d->isEnding() && !stopSignal()) {
            GLView* view = d->getOpenGLView();
            if (view) {
                view->pollEvents();
                if (view->windowShouldClose()) break;
            }
            if (inputOpen && !pending) {
                std::string line;
                switch (input.next(line, 0)) {
                    case LineInput::Status::Line:
                        if (auto result = automation.begin(line)) answer(*result);
                        else pending = true;
                        break;
                    case LineInput::Status::TooLong: answer(tooLongAnswer(line)); break;
                    case LineInput::Status::End: inputOpen = false; break;
                    default: break;
                }
                if (!inputOpen) break;  // the protocol's input ended: so does the run
            }
            auto now = clock::now();
            float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (dt > 0.25f) dt = d->getAnimationInterval();
            drawFrame(dt, &automation);
            if (pending)
                if (auto result = automation.afterFrame(dt)) {
                    answer(*result);
                    pending = false;
                }
            auto* window = dynamic_cast<SdlWindowGLView*>(d->getOpenGLView());
            std::this_thread::sleep_until(pacer.next(clock::now(), window && window->lastFrameWaitedForRefresh()));
        }
    }

    shots.finish();
    shutDown();
    if (int sig = stopSignal()) {
        ENGINE_LOG_INFO(kTag, "stopped by signal %d", sig);
        return 128 + sig;
    }
    return exitCode;
}
