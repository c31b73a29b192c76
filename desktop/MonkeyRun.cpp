#include "desktop/MonkeyRun.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "android/main.h"
#include "app/Loading.h"
#include "desktop/BookingChecks.h"
#include "desktop/GameClock.h"
#include "desktop/Monkey.h"
#include "desktop/MonkeyEvents.h"
#include "desktop/MonkeySupervisor.h"
#include "desktop/RecordInvariants.h"
#include "desktop/ShellControl.h"
#include "desktop/Signals.h"
#include "desktop/StoreAccess.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/Application.h"
#include "engine/testing/HeadlessDriver.h"
#include "garage/CatalogItems.h"
#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "gui/TouchBlocker.h"
#include "gui/wexUIHelpers.h"
#include "gui/wexUISpriteEx.h"
#include "progression/LuckyWheel.h"
#include "progression/StartGame.h"
#include "record/GameData.h"

namespace garage_desktop {

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kIdleFrames = 15 * 60;  // 15 s of scene time without input
constexpr int kVideoCoins = 500;      // what the garage's and the showroom's coin videos pay
constexpr int kUpgradeUnit = 500;     // the garage's attribute step from level L costs L of these
constexpr int kFull = 5;
constexpr int kLaunchCommits = 22;    // about the store commits of a first launch up to the showroom

// The areas an episode plays, by the group their events count in.
const char* const kGroups[] = {"showroom", "wheel", "garage", "level selection", "road race", "lane run"};
const char* const kStations[] = {"GameScene:2", "GameScene:3", "GameScene:4"};

std::string groupOf(const std::string& area) {
    if (area == "StartGame") return "showroom";
    if (area == "LuckyLayer") return "wheel";
    if (area.rfind("GameScene", 0) == 0) return "garage";
    if (area == "ChooseClose") return "level selection";
    if (area.rfind("RoadRace", 0) == 0) return "road race";
    if (area.rfind("GameTwo", 0) == 0) return "lane run";
    return "other";
}

// The scene class of an area, as a booking window names it.
std::string windowScene(const std::string& area) { return area.substr(0, area.find(':')); }

bool arrived(const std::string& area, const std::string& target) {
    if (target.find(':') != std::string::npos) return area == target;
    return area.rfind(target, 0) == 0;
}

// A visible picture of the running scene drawn from `frame`.
bool shows(const std::string& frame) {
    for (Node* n : HeadlessDriver::nodesFrontToBack()) {
        auto* sprite = dynamic_cast<Sprite*>(n);
        if (sprite && sprite->getResourceName() == frame && isVisibleInScene(n)) return true;
    }
    return false;
}

// "drag X Y TOX TOY FRAMES" from the visible picture of `frame`, or "" when none is shown.
std::string dragFrom(const std::string& frame, int toX, int toY, int frames) {
    for (Node* n : HeadlessDriver::nodesFrontToBack()) {
        auto* sprite = dynamic_cast<Sprite*>(n);
        if (!sprite || sprite->getResourceName() != frame || !isVisibleInScene(n)) continue;
        const HeadlessDriver::Sight sight = HeadlessDriver::sightOf(n);
        if (sight.hidden != HeadlessDriver::Sight::Hidden::NONE) continue;
        const Vec2 c = sight.point;
        char text[80];
        std::snprintf(text, sizeof text, "drag %.0f %.0f %d %d %d", c.x, c.y, toX, toY, frames);
        return text;
    }
    return "";
}

// Where the game is: the running scene's layer class; the wheel open over the showroom; the
// garage's station; a mini-game's results.
std::string currentArea() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "none";
    const std::string name = runningSceneName();
    if (name == "StartGame") {
        for (Node* n : HeadlessDriver::nodesFrontToBack())
            if (n->getName() == "TurnTableLayer" && isVisibleInScene(n)) return "LuckyLayer";
    } else if (name == "GameScene") {
        return name + ":" + std::to_string(GameData::getInstance()->getHomePageNum());
    } else if (name == "RoadRace") {
        if (shows("tankuang_1_4.png")) return name + ":results";
    } else if (name == "GameTwo") {
        if (shows("goumai_6_6.png")) return name + ":results";
    }
    return name;
}

InputRules gameInputRules() {
    InputRules rules;
    rules.gateOpen = [] { return GameData::getInstance()->getButtonTouch(); };
    rules.enabled = [](const Node* n) {
        if (auto* s = dynamic_cast<const MySprite*>(n)) return s->isEnabled();
        if (auto* s = dynamic_cast<const MySpritel*>(n)) return s->isEnabled();
        if (auto* s = dynamic_cast<const wexUISpriteEx*>(n)) return s->isTouchEnable();
        return true;
    };
    rules.gatedScenes = {"GameScene", "StartGame", "ChooseClose", "RoadRace"};
    rules.layerControls = {"RoadRace", "GameTwo"};
    return rules;
}

BookingPrices gamePrices() {
    BookingPrices prices;
    prices.item = [](int barcode) {
        const catalog::Item* item = catalog::findByCode(barcode);
        return item ? (item->sold ? item->price : 0) : -1;
    };
    prices.car = [](int car) { return StartGame::car(car).price; };
    prices.wheelPrizes.assign(std::begin(lucky::kSegmentCoins), std::end(lucky::kSegmentCoins));
    prices.videoCoins = kVideoCoins;
    prices.upgradeUnit = kUpgradeUnit;
    return prices;
}

// Everything a kill must not lose: what the next process carries on with. Written as lines
// of "key value".
struct RunState {
    long long next = 1;  // the next event's number
    std::string events, plan;
    std::map<std::string, long long> areas, scenes;
    std::map<std::string, long> levels;  // SceneWatch's
    long long changed = 0, restarts = 0, ended = 0, kills = 0, launchKills = 0, reinstalls = 0, idleWaits = 0;
    long long contextLosses = 0;  // in the processes before this one
    long long frames = 0;
    double seconds = 0;
    std::vector<std::string> history;
    // the episode
    std::string target;
    long long episodeEnd = 0;  // the first event of the next episode
    long long offTarget = 0, navMisses = 0;
    bool passTime = false;  // the episode moves the clock on for a free spin or run
    // a kill planned in this episode (at event killEvent, after killCommits commits or
    // killFrames frames, whichever comes first)
    long long killEvent = 0;
    long long killCommits = 0, killFrames = 0;
    // the record at the last quiet moment before it, and what play did since
    std::string before;
    std::set<std::string> window;
    bool windowVideo = false;
    std::string killNote;
    // the rewarded videos: shown, paid, and pay-outs a shown video may still make
    long long shown = 0, payouts = 0, entitled = 0;
    // a wheel prize kept for later after a kill, and the coins then
    long long keptPrize = 0;

    std::string serialize() const {
        std::ostringstream out;
        auto line = [&](const char* key, const auto& value) { out << key << ' ' << value << '\n'; };
        line("next", next);
        line("events", events);
        line("plan", plan);
        for (const auto& [k, v] : areas) out << "area " << v << ' ' << k << '\n';
        for (const auto& [k, v] : scenes) out << "scene " << v << ' ' << k << '\n';
        for (const auto& [k, v] : levels) out << "level " << v << ' ' << k << '\n';
        line("changed", changed);
        line("restarts", restarts);
        line("ended", ended);
        line("kills", kills);
        line("launchKills", launchKills);
        line("reinstalls", reinstalls);
        line("idleWaits", idleWaits);
        line("contextLosses", contextLosses);
        line("frames", frames);
        line("seconds", seconds);
        for (const std::string& h : history) line("history", h);
        line("target", target);
        line("episodeEnd", episodeEnd);
        line("offTarget", offTarget);
        line("navMisses", navMisses);
        line("passTime", passTime ? 1 : 0);
        line("killEvent", killEvent);
        line("killCommits", killCommits);
        line("killFrames", killFrames);
        line("before", before);
        for (const std::string& w : window) line("window", w);
        line("windowVideo", windowVideo ? 1 : 0);
        line("killNote", killNote);
        line("shown", shown);
        line("payouts", payouts);
        line("entitled", entitled);
        line("keptPrize", keptPrize);
        return out.str();
    }

    bool parse(const std::string& text) {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            const size_t space = l.find(' ');
            const std::string key = l.substr(0, space), value = space == std::string::npos ? "" : l.substr(space + 1);
            auto number = [&] { return std::atoll(value.c_str()); };
            if (key == "next") next = number();
            else if (key == "events") events = value;
            else if (key == "plan") plan = value;
            else if (key == "area" || key == "scene" || key == "level") {
                const size_t s = value.find(' ');
                if (s == std::string::npos) return false;
                const std::string name = value.substr(s + 1);
                const long long n = std::atoll(value.substr(0, s).c_str());
                if (key == "level") levels[name] = static_cast<long>(n);
                else (key == "area" ? areas : scenes)[name] = n;
            } else if (key == "changed") changed = number();
            else if (key == "restarts") restarts = number();
            else if (key == "ended") ended = number();
            else if (key == "kills") kills = number();
            else if (key == "launchKills") launchKills = number();
            else if (key == "reinstalls") reinstalls = number();
            else if (key == "idleWaits") idleWaits = number();
            else if (key == "contextLosses") contextLosses = number();
            else if (key == "frames") frames = number();
            else if (key == "seconds") seconds = std::atof(value.c_str());
            else if (key == "history") history.push_back(value);
            else if (key == "target") target = value;
            else if (key == "episodeEnd") episodeEnd = number();
            else if (key == "offTarget") offTarget = number();
            else if (key == "navMisses") navMisses = number();
            else if (key == "passTime") passTime = number() != 0;
            else if (key == "killEvent") killEvent = number();
            else if (key == "killCommits") killCommits = number();
            else if (key == "killFrames") killFrames = number();
            else if (key == "before") before = value;
            else if (key == "window") window.insert(value);
            else if (key == "windowVideo") windowVideo = number() != 0;
            else if (key == "killNote") killNote = value;
            else if (key == "shown") shown = number();
            else if (key == "payouts") payouts = number();
            else if (key == "entitled") entitled = number();
            else if (key == "keptPrize") keptPrize = number();
            else return false;
        }
        return true;
    }
};

class Monkey;
Monkey* g_monkey = nullptr;  // for the store's commit observer

class Monkey {
public:
    Monkey(const Options& opt, Automation& automation, const MonkeyHost& host)
        : m_opt(opt), m_automation(automation), m_host(host), m_events(opt.seed),
          m_plan(opt.seed * 0x9E3779B97F4A7C15ULL + 1), m_rules(gameInputRules()), m_prices(gamePrices()) {
        m_events.setContextLoss(opt.loseContext);
    }

    int run(const std::string& resume);

private:
    // --- frames, lines and the kill
    void frame();
    std::optional<std::string> line(const std::string& text);
    void committed();
    static void onCommit() {
        if (g_monkey) g_monkey->committed();
    }
    void armKill(long long commits, long long frames, const std::string& where);
    [[noreturn]] void killNow(const std::string& how);

    // --- restarts
    void endApp();
    bool launch();
    void settle();
    /// 0 when the game runs again, 1 when an invariant broke (reported), 2 when it cannot start.
    int restart(long long event, const std::string& why, bool fresh, bool prepareRecord, bool launchKill);
    void prepare(const std::string& target);
    void reinstall();

    // --- episodes and the way there
    void beginEpisode(long long event);
    std::string chooseTarget();
    bool needsRecord(const std::string& target);
    std::string navigation(const std::string& area);

    // --- the events
    bool plantFault(const std::string& area);
    MonkeyEvent chooseEvent(const std::string& area, bool foreground, bool& onTheWay);
    std::string resolve(MonkeyEvent& e);

    // --- checks
    int fail(long long event, const std::vector<std::string>& faults, const std::string& where = "");
    std::vector<std::string> checks();
    void takeQuietRecord(const std::string& area);
    std::vector<std::string> afterKill();
    std::vector<std::string> videos(const std::string& areaBefore, const std::string& areaAfter);
    std::vector<std::string> keptPrize();
    std::optional<std::string> waitForInput();

    int between(int lo, int hi) { return lo + static_cast<int>(m_plan() % static_cast<uint64_t>(hi - lo + 1)); }
    std::string replay(long long event) const;
    void summary(long long done, double seconds);

    const Options& m_opt;
    Automation& m_automation;
    const MonkeyHost& m_host;
    MonkeyEvents m_events;
    std::mt19937_64 m_plan;  // the planner's draws: episodes, restarts, kills
    InputRules m_rules;
    BookingPrices m_prices;
    RunState m_st;
    SceneWatch m_watch;
    EventHistory m_history;

    // the event running now
    long long m_event = 0;
    std::string m_label;
    long long m_commits = 0;
    long long m_eventFrames = 0;
    WeakHandle<Scene> m_scene;  // the running scene at the last frame
    bool m_sceneChanged = false;
    // an armed kill
    bool m_killArmed = false;
    long long m_killCommitsLeft = 0, m_killFramesLeft = 0;
    std::string m_killWhere;
    // the values the video pay-outs are told from, at the event's start
    int m_coinsBefore = 0;
    bool m_wheelCreditBefore = false, m_gameCreditBefore = false;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// One frame: the host's headless frame, which first lets the texture loader finish what it
// was asked for, so the same events meet the same game.
void Monkey::frame() {
    m_host.frame();
    ++m_eventFrames;
    ++m_st.frames;
    Scene* s = Director::getInstance()->getRunningScene();
    if (s != m_scene.get()) {
        m_scene = s;
        m_sceneChanged = true;
        if (s) m_st.window.insert(runningSceneName());
    }
    if (m_killArmed && --m_killFramesLeft <= 0) killNow("after " + std::to_string(m_eventFrames) + " frames");
}

// Runs one protocol line to its answer; stops early (no answer) when the app ends or a stop
// signal comes.
std::optional<std::string> Monkey::line(const std::string& text) {
    Director* d = Director::getInstance();
    std::optional<std::string> result = m_automation.begin(text);
    while (!result) {
        if (stopSignal() || d->isEnding()) return std::nullopt;
        frame();
        if (d->isEnding()) return std::nullopt;
        result = m_automation.afterFrame(kDt);
    }
    return result;
}

void Monkey::committed() {
    ++m_commits;
    if (m_killArmed && --m_killCommitsLeft <= 0) killNow("after a store commit");
}

void Monkey::armKill(long long commits, long long frames, const std::string& where) {
    m_killArmed = true;
    m_killCommitsLeft = commits;
    m_killFramesLeft = frames;
    m_killWhere = where;
}

// Hands everything over and is killed: the next process finds the record as this one left
// it at this moment.
void Monkey::killNow(const std::string& how) {
    m_killArmed = false;
    const std::string area = currentArea();
    m_st.window.insert(windowScene(area));
    m_st.killNote = "SIGKILL in event " + std::to_string(m_event) + " (" + m_killWhere + ", in " + area + ", " + how + ")";
    m_history.add(m_event, m_label + " (" + m_st.killNote + ")");
    m_st.history = m_history.lines();
    m_st.levels = m_watch.levels();
    m_st.next = m_event + 1;
    m_st.events = m_events.state();
    std::ostringstream plan;
    plan << m_plan;
    m_st.plan = plan.str();
    ++m_st.kills;
    if (m_killWhere == "launch") ++m_st.launchKills;
    if (m_host.contextLosses) m_st.contextLosses += m_host.contextLosses();
    m_st.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    std::fflush(stderr);
    killMe(m_st.serialize());
}

// --- restarts

// The app ends as at the end of a run, and with it every sprite frame and every callback
// still queued for the main thread, as when its process ends. The decoded pictures stay in
// the texture cache: the game finds a picture there or loads it on the spot, and an
// asynchronous load of one already there still completes through the main-thread queue;
// decoding them all again would make each restart cost as much as hundreds of events.
void Monkey::endApp() {
    TextureCache::getInstance()->waitForQuiescence();
    m_host.shutDown();
    MainThreadQueue::instance().clear();
    AutoreleasePool::current().drain();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    AutoreleasePool::current().drain();
}

// Starts the game again; as at the first start, the game makes its own view, a logic-only
// one. False when it cannot start.
bool Monkey::launch() {
    garage_native_init(nullptr, nullptr);
    Application* app = Application::getInstance();
    if (!app) return false;
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) return false;
    if (m_host.launched) m_host.launched();
    return true;
}

// Frames until the showroom is up (every launch reaches it), at most 30 s.
void Monkey::settle() {
    Director* d = Director::getInstance();
    for (int i = 0; i < 60 * 30 && !d->isEnding(); ++i) {
        Scene* s = d->getRunningScene();
        if (s && !d->hasPendingScene() && runningSceneName() == "StartGame") return;
        frame();
    }
}

int Monkey::restart(long long event, const std::string& why, bool fresh, bool prepareRecord, bool launchKill) {
    endApp();
    if (auto faults = m_watch.checkEnded(); !faults.empty()) return fail(event, faults);
    ++m_st.restarts;
    m_label += " (" + why + (fresh ? ", data cleared" : "") + "; started again)";
    if (fresh) reinstall();
    if (prepareRecord) prepare(m_st.target);
    m_events.restarted();
    if (launchKill) {
        takeQuietRecord("Loading");
        for (const char* s : {"HomePage", "GameScene", "StartGame"}) m_st.window.insert(s);
        armKill(between(1, kLaunchCommits), 60 * 30, "launch");
    }
    if (!launch()) {
        std::fprintf(stderr, "monkey: the game could not start again after event %lld\n", event);
        return 2;
    }
    settle();
    m_killArmed = false;
    return 0;
}

// The record an area needs, given while the app is down, as a saved game from a player who
// got there: a serviced car for the games, coins and a worn car for the garage, coins for a
// car in the showroom.
void Monkey::prepare(const std::string& target) {
    const std::string car = std::to_string(std::atoi(storeGet("carNum").value_or("1").c_str()));
    const std::string services[] = {"numberClean" + car, "numberRepairCar" + car, "numberGasolineCar" + car};
    auto number = [](const std::string& key) { return std::atoi(storeGet(key).value_or("0").c_str()); };
    const std::string group = groupOf(target);
    if (group == "level selection" || group == "road race" || group == "lane run") {
        for (const std::string& key : services)
            if (number(key) <= 0) storeSet(key, std::to_string(between(1, kFull)));
    } else if (group == "garage") {
        if (between(0, 1))
            for (const std::string& key : services) storeSet(key, std::to_string(between(0, kFull - 1)));
        if (number("totalMoney") < 400) storeSet("totalMoney", std::to_string(number("totalMoney") + between(400, 2000)));
    } else if (group == "showroom") {
        if (number("totalMoney") < 3500) storeSet("totalMoney", std::to_string(3500 + between(0, 12000)));
    }
}

// The phone's "clear data": the store's files go, as at a fresh install.
void Monkey::reinstall() {
    ++m_st.reinstalls;
    UserDefault::destroyInstance();
    const std::string base = FileUtils::getInstance().getWritablePath() + "UserDefault.sqlite";
    for (const char* suffix : {"", "-wal", "-shm", "-side"}) unlink((base + suffix).c_str());
}

// --- episodes

std::string Monkey::chooseTarget() {
    std::map<std::string, long long> groups;
    for (const auto& [area, count] : m_st.areas) groups[groupOf(area)] += count;
    std::vector<std::string> lowest;
    long long least = -1;
    for (const char* g : kGroups) {
        const long long n = groups[g];
        if (least < 0 || n < least) {
            least = n;
            lowest = {g};
        } else if (n == least) {
            lowest.push_back(g);
        }
    }
    const std::string group = lowest[static_cast<size_t>(between(0, static_cast<int>(lowest.size()) - 1))];
    if (group == "showroom") return "StartGame";
    if (group == "wheel") return "LuckyLayer";
    if (group == "level selection") return "ChooseClose";
    if (group == "road race") return "RoadRace";
    if (group == "lane run") return "GameTwo";
    std::string station = kStations[0];
    for (const char* s : kStations)
        if (m_st.areas[s] < m_st.areas[station]) station = s;
    return station;
}

// The mini-games and the way out need a car with no service run out.
bool Monkey::needsRecord(const std::string& target) {
    const std::string group = groupOf(target);
    if (group != "level selection" && group != "road race" && group != "lane run") return false;
    const std::string car = storeGet("carNum").value_or("1");
    for (const char* key : {"numberClean", "numberRepairCar", "numberGasolineCar"})
        if (std::atoi(storeGet(key + car).value_or("0").c_str()) <= 0) return true;
    return false;
}

void Monkey::beginEpisode(long long event) {
    m_st.target = chooseTarget();
    m_st.episodeEnd = event + between(60, 160);
    m_st.offTarget = 0;
    m_st.navMisses = 0;
    // Half the episodes wait for the free spin or run; the others take what is offered (a
    // video, or nothing).
    m_st.passTime = between(0, 1) == 0;
    m_st.killEvent = 0;
    m_st.before.clear();
    if (m_opt.monkeyKills > 0 && between(0, 99) < m_opt.monkeyKills) {
        // a kill at a random moment of the episode: after a store commit or a frame of it
        m_st.killEvent = between(static_cast<int>(event), static_cast<int>(m_st.episodeEnd) - 1);
        m_st.killCommits = between(1, 4);
        m_st.killFrames = between(1, 600);
    }
}

// The next step of the way from `area` to the episode's area, as a player goes there; ""
// when there is none to take (arrived, or a game runs: it is played).
std::string Monkey::navigation(const std::string& area) {
    const std::string& target = m_st.target;
    const std::string group = groupOf(target);
    GameData* data = GameData::getInstance();
    const long long now = gameClockNow();
    // Time passes for the free spin or the free lane run, as between two days of play.
    if (m_st.passTime && target == "LuckyLayer" && !GameData::canTurnTableFree() && !data->getChoujiaShiPing() &&
        (area == "StartGame" || area == "LuckyLayer"))
        return "clock +" + std::to_string(GameData::getTurnTableFreeTime() - now + between(1, 600));
    if (m_st.passTime && target == "GameTwo" && !GameData::canTurnTableGame() && !data->getGameShiPing() && area == "ChooseClose")
        return "clock +" + std::to_string(GameData::getTurnTableGameTime() - now + between(1, 600));
    if (arrived(area, target)) return "";
    if (area == "HomePage" || area == "Loading" || area == "none") return "frames 30";
    if (shows("tankuang_2_3.png")) return "tap-frame goumai_3.png";  // a level-up notice
    if (area.size() > 8 && area.compare(area.size() - 8, 8, ":results") == 0) return "tap-frame goumai_3.png";
    if (area == "RoadRace" || area == "GameTwo") return "tap-frame maitan_fanhui.png";  // the game's way back
    if (area == "LuckyLayer") return "tap-frame mf/zhuanpan_6.png";
    if (area == "StartGame") return target == "LuckyLayer" ? "tap-frame anniu_1_3.png" : "tap-frame zuoyoujian_.png";
    if (area.rfind("GameScene:", 0) == 0) {
        const int station = std::atoi(area.c_str() + 10);
        if (group == "showroom" || group == "wheel") return "tap-frame xuanchejiemian_4_1.png";
        int to = group == "garage" ? std::atoi(target.c_str() + 10) : 4;
        std::string service;
        if (group != "garage") {
            // The way out needs a car with no service run out: the player has it serviced.
            if (data->getNumberRepairCar1() <= 0) to = 2, service = "tap-frame xiuliji_2_2.png";
            else if (data->getNumberClean1() <= 0) to = 3, service = "drag-from zhuangshi_xiche_2.png 640 300 400";
            else if (data->getNumberGasolineCar1() <= 0) to = 4, service = "tap-frame bisai_2_1_2.png";
            else service = "tap 1195 85";  // the way out at the pump
        }
        if (station < to) return "tap 1195 85";
        if (station > to) return "tap 55 85";
        return service;
    }
    if (area == "ChooseClose") {
        if (target == "RoadRace") return "tap-frame saiche_2_3.png";
        if (target == "GameTwo") return "tap-frame saiche_2_5_1.png";
        return "key back";
    }
    return "";
}

// --- checks

std::vector<std::string> Monkey::checks() {
    std::vector<std::string> faults = recordFaults([](const std::string& key) { return storeGet(key); });
    for (std::string& f : m_watch.check()) faults.push_back(std::move(f));
    return faults;
}

int Monkey::fail(long long event, const std::vector<std::string>& faults, const std::string& where) {
    auto report = [](const std::string& text) { std::fprintf(stderr, "monkey: %s\n", text.c_str()); };
    report("invariant broken at event " + std::to_string(event) + " of " + std::to_string(m_opt.monkeyEvents) + ", seed " +
           std::to_string(m_opt.seed) + ", scene " + runningSceneName() + (where.empty() ? "" : ", " + where));
    for (const std::string& f : faults) report("  " + f);
    auto last = m_history.lines();
    report("the last " + std::to_string(last.size()) + " events:");
    for (const std::string& l : last) report("  " + l);
    report("replay: " + replay(event));
    return 1;
}

std::string Monkey::replay(long long event) const {
    std::string line = "--monkey " + std::to_string(event) + " --seed " + std::to_string(m_opt.seed);
    if (m_opt.monkeyKills > 0) line += " --monkey-kills " + std::to_string(m_opt.monkeyKills);
    if (m_opt.monkeyIdleEvery != 20) line += " --monkey-idle-every " + std::to_string(m_opt.monkeyIdleEvery);
    if (m_opt.monkeyFaultAt > 0)
        line += " --monkey-fault-at " + std::to_string(m_opt.monkeyFaultAt) + " --monkey-fault " + m_opt.monkeyFault;
    return line;
}

// The record at a quiet moment: what a kill from here on is checked against.
void Monkey::takeQuietRecord(const std::string& area) {
    m_st.before = readBookingRecord([](const std::string& key) { return storeGet(key); }, gameClockNow()).serialize();
    m_st.window = {windowScene(area)};
    m_st.windowVideo = m_st.entitled > 0;  // a video shown before may still pay
}

// In the process after a kill, before its first frame: the record as the game loaded it
// (a paid repair finished) holds its invariants, and the bookings the kill cut into are whole.
std::vector<std::string> Monkey::afterKill() {
    GameData::getInstance();
    const StoreLookup lookup = [](const std::string& key) { return storeGet(key); };
    std::vector<std::string> faults = recordFaults(lookup);
    BookingRecord before;
    if (!m_st.before.empty() && BookingRecord::parse(m_st.before, before)) {
        BookingWindow window;
        window.scenes = m_st.window;
        window.videoShown = m_st.windowVideo;
        const BookingOutcome outcome = checkBookings(before, readBookingRecord(lookup, gameClockNow()), window, m_prices);
        faults.insert(faults.end(), outcome.faults.begin(), outcome.faults.end());
        if (outcome.keptPrize > 0) m_st.keptPrize = outcome.keptPrize;
    }
    m_st.before.clear();
    // No video shown before pays in the new process.
    m_st.entitled = 0;
    return faults;
}

// The game's calls to the shell tell the videos it asked to be shown; the record tells the pay-outs
// (a coin video's 500 coins, the wheel's and the level selection's video credits). Each
// video shown pays at most once, on the scene that showed it. (Which report pays is the
// shell's and the game's business: the shell's own reports come from its threads, at their
// own pace, and a video asked for while another is on screen is not shown again.)
std::vector<std::string> Monkey::videos(const std::string& areaBefore, const std::string& areaAfter) {
    std::vector<std::string> faults;
    std::vector<std::string> calls;
    shellTakeCalls(calls);  // none without a Java VM
    for (const std::string& c : calls) {
        if (c != "RewardedAdsLibrary.showReardedAd()") continue;
        ++m_st.shown;
        ++m_st.entitled;
        m_st.windowVideo = true;
    }
    GameData* data = GameData::getInstance();
    auto videoArea = [](const std::string& a) { return a == "StartGame" || a.rfind("GameScene", 0) == 0; };
    std::vector<std::string> paid;
    if (!m_wheelCreditBefore && data->getChoujiaShiPing()) paid.push_back("the wheel's video spin credited");
    if (!m_gameCreditBefore && data->getGameShiPing()) paid.push_back("the level selection's video game credited");
    if (data->getTotalMoney() - m_coinsBefore == kVideoCoins && videoArea(areaBefore) && videoArea(areaAfter))
        paid.push_back("500 coins paid");
    for (const std::string& what : paid) {
        if (m_st.entitled > 0) {
            --m_st.entitled;
            ++m_st.payouts;
        } else {
            faults.push_back("a rewarded video paid again: " + what + " with no video shown since the last pay-out (" +
                             std::to_string(m_st.shown) + " shown, " + std::to_string(m_st.payouts) + " paid before)");
        }
    }
    // A video's pay-out lands on the scene that showed it; with the scene gone, none comes.
    if (m_sceneChanged) m_st.entitled = 0;
    return faults;
}

// A prize the wheel kept after a kill is paid when the wheel next shows it: the coins rise
// by it before presentMoney lets it go.
std::vector<std::string> Monkey::keptPrize() {
    if (m_st.keptPrize <= 0) return {};
    GameData* data = GameData::getInstance();
    if (data->getTotalMoney() - m_coinsBefore == m_st.keptPrize) {
        m_st.keptPrize = 0;
        return {};
    }
    if (data->getPresentMoney() == m_st.keptPrize) return {};
    const long long prize = m_st.keptPrize;
    m_st.keptPrize = 0;
    return {"the wheel's prize of " + std::to_string(prize) + " coins, kept after the kill (" + m_st.killNote +
            "), was dropped unpaid: presentMoney is now " + std::to_string(data->getPresentMoney())};
}

// With no input at all, the game takes input again within 15 s of scene time (the gate
// opens, a dialog shows a control, or the scene changes by itself). The frames waited, or
// the fault.
std::optional<std::string> Monkey::waitForInput() {
    InputView view = lookAtInput(m_rules);
    if (view.accepts) return std::nullopt;
    Director* d = Director::getInstance();
    Scene* scene = d->getRunningScene();
    const std::string area = currentArea();
    for (int waited = 1; waited <= kIdleFrames; ++waited) {
        frame();
        if (d->isEnding() || d->getRunningScene() != scene) return std::nullopt;
        if (waited % 10 == 0 && lookAtInput(m_rules).accepts) {
            ++m_st.idleWaits;
            m_label += " (input again after " + std::to_string(waited) + " frames)";
            return std::nullopt;
        }
    }
    return "no input taken for 15 s of scene time in " + area + ": " + lookAtInput(m_rules).why;
}

void Monkey::summary(long long done, double seconds) {
    auto report = [](const std::string& text) { std::fprintf(stderr, "monkey: %s\n", text.c_str()); };
    char line[400];
    std::snprintf(line, sizeof line,
                  "%lld events%s, seed %llu: every invariant held; %lld restarts (%lld after the app ended itself, "
                  "%lld kills, %lld of them in a launch; %lld with the data cleared); %lld context losses; %.1f s, "
                  "%.0f events/s",
                  done, done < m_opt.monkeyEvents ? " (stopped by a signal)" : "", m_opt.seed, m_st.restarts + m_st.kills,
                  m_st.ended, m_st.kills, m_st.launchKills, m_st.reinstalls,
                  m_st.contextLosses + (m_host.contextLosses ? m_host.contextLosses() : 0), seconds,
                  seconds > 0 ? done / seconds : 0.0);
    report(line);
    std::string seen = "events per scene:";
    for (auto& [name, count] : m_st.scenes) seen += " " + name + "=" + std::to_string(count);
    report(seen);
    std::string areas = "events per area:";
    for (auto& [name, count] : m_st.areas) areas += " " + name + "=" + std::to_string(count);
    report(areas);
    std::map<std::string, long long> groups;
    long long total = 0;
    for (const auto& [area, count] : m_st.areas) {
        groups[groupOf(area)] += count;
        total += count;
    }
    std::string shares = "shares:";
    auto percent = [&](long long n) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f%%", total ? 100.0 * n / total : 0.0);
        return std::string(text);
    };
    for (const char* g : kGroups) shares += std::string(" ") + g + " " + percent(groups[g]) + ",";
    shares += " other " + percent(groups["other"]);
    report(shares);
    report("events that changed something (a scene, the record, the nodes or texts shown): " + std::to_string(m_st.changed) +
           " of " + std::to_string(total) + " (" + percent(m_st.changed) + ")");
    report("rewarded videos: " + std::to_string(m_st.shown) + " shown, " + std::to_string(m_st.payouts) +
           " pay-outs; waits for input: " + std::to_string(m_st.idleWaits) + "; " + std::to_string(m_st.frames) +
           " frames");
    std::string levels = "nodes outside the scenes at each scene's first coming up:";
    for (auto& [name, level] : m_watch.levels()) levels += " " + name + "=" + std::to_string(level);
    report(levels);
}

// Plants the self-test's fault (--monkey-fault-at); true when the input check must follow
// at once. A planted half booking ends the process here.
bool Monkey::plantFault(const std::string& area) {
    if (m_opt.monkeyFault == "coins") {
        storeSet("totalMoney", "-1");
        return false;
    }
    if (m_opt.monkeyFault == "stuck") {
        if (Scene* scene = Director::getInstance()->getRunningScene()) scene->addChild(createTouchBlocker(), 1 << 20);
        return true;
    }
    const std::string key = "numberClean" + std::to_string(GameData::getInstance()->getNumberCar());
    storeSet(key, "2");
    takeQuietRecord(area);
    m_label = "the planted fault: a wash stage stored without its charge";
    storeSet(key, "3");
    m_killWhere = "play";
    killNow("at once");
}

MonkeyEvent Monkey::chooseEvent(const std::string& area, bool foreground, bool& onTheWay) {
    onTheWay = false;
    MonkeyEvent lost;
    if (m_events.contextLoss(lost)) return lost;
    std::string nav;
    if (foreground) {
        m_st.offTarget = arrived(area, m_st.target) ? 0 : m_st.offTarget + 1;
        if (m_st.offTarget >= 3 || area == "HomePage" || area.rfind("GameScene", 0) == 0 || area == "StartGame")
            nav = navigation(area);
    }
    if (nav.rfind("drag-from ", 0) == 0) {
        std::istringstream words(nav.substr(10));
        std::string frameName;
        int x = 0, y = 0, frames = 0;
        words >> frameName >> x >> y >> frames;
        nav = dragFrom(frameName, x, y, frames);
        if (nav.empty()) nav = "frames 30";
    }
    onTheWay = !nav.empty();
    if (!onTheWay) return m_events.next(area);
    MonkeyEvent e;
    e.label = "nav " + nav;
    e.lines = {nav, "frames 30"};
    return e;
}

// Turns what the event names on the screen (a control, a picture, the sponge) into the touch
// that reaches it, first of its lines; its label says what it reached.
std::string Monkey::resolve(MonkeyEvent& e) {
    std::string label = e.label;
    if (!e.dragFrom.empty()) {
        const std::string drag = dragFrom(e.dragFrom, e.dragToX, e.dragToY, e.dragFrames);
        if (drag.empty()) return label + " (not shown)";
        e.lines.insert(e.lines.begin(), drag);
        return label + " -> " + drag;
    }
    if (e.visibleIndex < 0 && e.controlIndex < 0) return label;
    std::vector<Node*> targets;
    if (e.controlIndex >= 0) {
        targets = lookAtInput(m_rules).controls;
    } else {
        for (Node* n : HeadlessDriver::nodesFrontToBack()) {
            auto* sprite = dynamic_cast<Sprite*>(n);
            if (sprite && !sprite->getResourceName().empty() && isVisibleInScene(n) &&
                HeadlessDriver::sightOf(n).hidden == HeadlessDriver::Sight::Hidden::NONE)
                targets.push_back(n);
        }
    }
    if (targets.empty()) return label + (e.controlIndex >= 0 ? " (no control to reach)" : " (no picture shown)");
    const long long k = e.controlIndex >= 0 ? e.controlIndex : e.visibleIndex;
    Node* n = targets[static_cast<size_t>(k) % targets.size()];
    const Vec2 c = HeadlessDriver::sightOf(n).point;  // where a finger reaches it
    char text[96];
    if (e.dragFrames > 0)
        std::snprintf(text, sizeof text, "drag %.0f %.0f %d %d %d", c.x, c.y, e.dragToX, e.dragToY, e.dragFrames);
    else
        std::snprintf(text, sizeof text, "tap %.1f %.1f", c.x, c.y);
    e.lines.insert(e.lines.begin(), text);
    auto* sprite = dynamic_cast<Sprite*>(n);
    const std::string what =
        sprite && !sprite->getResourceName().empty() ? sprite->getResourceName() : HeadlessDriver::className(n);
    return label + " -> " + text + " (" + what + ")";
}

int Monkey::run(const std::string& resume) {
    g_monkey = this;
    UserDefault::setCommitObserver(&Monkey::onCommit);
    struct Unhook {
        ~Unhook() {
            UserDefault::setCommitObserver(nullptr);
            g_monkey = nullptr;
        }
    } unhook;

    std::vector<std::string> calls;
    shellTakeCalls(calls);  // what the game asked of the shell before the first event
    if (!resume.empty()) {
        if (!m_st.parse(resume) || !m_events.restore(m_st.events)) {
            std::fprintf(stderr, "monkey: what the killed process handed over cannot be read\n");
            return 2;
        }
        std::istringstream(m_st.plan) >> m_plan;
        m_history.restore(m_st.history);
        m_watch.restoreLevels(m_st.levels);
        m_events.restarted();
        if (auto faults = afterKill(); !faults.empty()) return fail(m_st.next - 1, faults, "after the kill: " + m_st.killNote);
    }
    // The record as stored, before the game's first frame writes to it; then the showroom.
    if (auto faults = recordFaults([](const std::string& key) { return storeGet(key); }); !faults.empty())
        return fail(m_st.next - 1, faults);
    settle();
    if (auto faults = checks(); !faults.empty()) return fail(m_st.next - 1, faults);

    long long done = m_st.next - 1;
    for (long long i = m_st.next; i <= m_opt.monkeyEvents; ++i) {
        if (stopSignal()) break;
        m_event = i;
        m_label.clear();
        m_eventFrames = 0;
        m_sceneChanged = false;
        const long long commitsBefore = m_commits;

        // An episode ends: the next one may begin with a restart from a record it needs.
        if (i >= m_st.episodeEnd) {
            const bool first = m_st.episodeEnd == 0;
            beginEpisode(i);
            const bool record = needsRecord(m_st.target) || between(0, 2) == 0;
            if (!first && (record || between(0, 2) == 0)) {
                m_label = "episode " + m_st.target;
                // Now and then the phone clears the app's data: the next launch is a first one,
                // and the kills favour it (its first garage visit writes the ownership lists).
                const bool fresh = between(0, 11) == 0;
                const bool launchKill = m_opt.monkeyKills > 0 && between(0, 99) < (fresh ? 75 : m_opt.monkeyKills / 4);
                if (int code = restart(i, "a new episode", fresh, true, launchKill)) return code;
                m_history.add(i, m_label);
                ++m_st.areas["restart"];
                ++m_st.scenes["restart"];
                if (auto faults = checks(); !faults.empty()) return fail(i, faults);
                done = i;
                continue;
            }
        }
        if (i == m_st.killEvent) armKill(m_st.killCommits, m_st.killFrames, "play");

        const std::string area = currentArea();
        const bool foreground = !m_events.inBackground();
        if (foreground && (m_st.killEvent >= i || m_killArmed) && lookAtInput(m_rules).quiet) takeQuietRecord(area);
        m_st.window.insert(windowScene(area));
        ++m_st.areas[area];
        ++m_st.scenes[runningSceneName()];
        GameData* data = GameData::getInstance();
        m_coinsBefore = data->getTotalMoney();
        m_wheelCreditBefore = data->getChoujiaShiPing();
        m_gameCreditBefore = data->getGameShiPing();
        const uint64_t digestBefore = sceneDigest();
        Scene* sceneBefore = Director::getInstance()->getRunningScene();
        m_scene = sceneBefore;

        // The monkey's own self-test, then the event: on the way to the episode's area, a
        // step of the way; there, one of the area's own.
        const bool forceIdleCheck = i == m_opt.monkeyFaultAt && plantFault(area);
        bool onTheWay = false;
        MonkeyEvent e = chooseEvent(area, foreground, onTheWay);
        const std::string label = resolve(e);
        m_label = label;
        for (const std::string& l : e.lines)
            if (!line(l)) break;
        const bool changed = Director::getInstance()->getRunningScene() != sceneBefore || m_commits != commitsBefore ||
                             sceneDigest() != digestBefore;
        if (onTheWay) {
            // The way there is shut (coins short for a service, a dialog in the way): the
            // episode ends, and the next begins from a record that allows it.
            m_st.navMisses = changed ? 0 : m_st.navMisses + 1;
            if (m_st.navMisses >= 12) m_st.episodeEnd = i + 1;
        }

        // The back key ended the app: it starts again on the same data folder.
        if (Director::getInstance()->isEnding() && !stopSignal()) {
            ++m_st.ended;
            if (int code = restart(i, "the app ended", false, false, false)) return code;
        }
        std::vector<std::string> faults;
        // Every few events, and after a planted cover: the game takes input again.
        if (!Director::getInstance()->isEnding() && !m_events.inBackground() &&
            (forceIdleCheck || i % m_opt.monkeyIdleEvery == 0))
            if (auto stuck = waitForInput()) faults.push_back(*stuck);
        const std::string areaAfter = currentArea();
        m_st.window.insert(windowScene(areaAfter));
        for (std::string& f : videos(area, areaAfter)) faults.push_back(std::move(f));
        for (std::string& f : keptPrize()) faults.push_back(std::move(f));
        m_history.add(i, m_label);
        if (changed) ++m_st.changed;
        for (std::string& f : checks()) faults.push_back(std::move(f));
        if (!faults.empty()) return fail(i, faults);
        done = i;
    }
    m_st.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    summary(done, m_st.seconds);
    return 0;
}

}  // namespace

int runMonkey(const Options& opt, Automation& automation, const MonkeyHost& host, const std::string& resume) {
    Monkey monkey(opt, automation, host);
    return monkey.run(resume);
}

}  // namespace garage_desktop
