#include "PlayThrough.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "Bots.h"

namespace play {

namespace {

// The game's clock at the start of each step: a fixed day, a day apart per step, so the
// allowances a step starts (the lane run's half hour, the wheel's day) have run out by the
// next one only where a step waits for them.
constexpr long long kEpoch = 1767225600;  // 2026-01-01 00:00 UTC
constexpr long long kStepClock = 3600;    // an hour of the game's clock per step

bool ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }

// The worn car a fresh install starts from, and the coins for its round.
constexpr int kWorn = 1;
constexpr int kStartCoins = 500;
// Car 1's paint at position 2 of the catalog: barcode 11, 100 coins, level 1.
constexpr int kPaintBarcode = 11;
constexpr int kPaintPrice = 100;
constexpr int kCarTwoPrice = 3000;

}  // namespace

const char* stepName(Step step) {
    switch (step) {
        case Step::Garage: return "garage";
        case Step::Repair: return "repair";
        case Step::Wash: return "wash";
        case Step::Catalog: return "catalog";
        case Step::Refuel: return "refuel";
        case Step::LevelSelection: return "level selection";
        case Step::RoadRace: return "road race";
        case Step::LaneRun: return "lane run";
        case Step::GarageStation: return "garage station";
        case Step::Showroom: return "showroom";
        case Step::Wheel: return "wheel";
        case Step::BuyCar: return "buy car";
        case Step::Done: return "done";
    }
    return "?";
}

Step nextStep(Step step) { return step == Step::Done ? Step::Done : static_cast<Step>(static_cast<int>(step) + 1); }

std::string startScene(Step step) {
    switch (step) {
        case Step::Garage:
        case Step::Wheel:
        case Step::BuyCar:
        case Step::Done: return "StartGame";
        case Step::RoadRace:
        case Step::LaneRun: return "ChooseClose";
        default: return "GameScene";
    }
}

int startStation(Step step) {
    switch (step) {
        case Step::Repair: return 2;
        case Step::Wash:
        case Step::Catalog: return 3;
        case Step::Refuel:
        case Step::LevelSelection:
        case Step::GarageStation:
        case Step::Showroom: return 4;
        default: return 1;
    }
}

Record storedRecord(const std::string& dataDir) {
    Record record;
    sqlite3* db = nullptr;
    const std::string path = dataDir + "/UserDefault.sqlite";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return record;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, CAST(value AS TEXT) FROM kv ORDER BY key", -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
            record[key ? key : ""] = value ? value : "";
        }
    } else {
        ADD_FAILURE() << "cannot read " << path << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return record;
}

PlayThrough::PlayThrough(std::string dataDir, std::vector<std::string> args, bool manualAds)
    : m_dataDir(std::move(dataDir)), m_args(std::move(args)), m_manualAds(manualAds) {}

PlayThrough::~PlayThrough() = default;

bool PlayThrough::launch(bool fresh) {
    m_killAt = 0;
    m_counting = false;
    m_runner = RunnerProcess::onFolder(m_dataDir, m_args);
    if (!m_runner->started()) return false;
    // The launch's own stamps (the home page starts the video hour) read a fixed clock.
    send("clock set " + std::to_string(kEpoch));
    if (fresh) {
        for (const char* key : {"numberRepairCar1", "numberClean1", "numberGasolineCar1"})
            EXPECT_TRUE(ok(send(std::string("set ") + key + " " + std::to_string(kWorn))));
        EXPECT_TRUE(ok(send("set totalMoney " + std::to_string(kStartCoins))));
    }
    if (!waitScene("StartGame")) return false;
    sceneUp("StartGame");
    send("wait 0.5");  // the card's slide-in blocks touches while it runs
    if (fresh) {
        // The first visit wrote the garage's ownership lists and made car 1 the player's.
        EXPECT_EQ(get("firstTheGame"), "false");
        EXPECT_EQ(get("firstTheGameOne"), "false");
        EXPECT_EQ(listEntry("DecorationPrice", 5), "0");
        EXPECT_EQ(listEntry("DecorationPrice", kPaintBarcode), "-1");
        EXPECT_EQ(get("numberBuy1"), "2");
        EXPECT_EQ(get("carNum"), "1");
        EXPECT_EQ(number("totalMoney"), kStartCoins);
    }
    return true;
}

int PlayThrough::quit() {
    sceneLeaving();
    // Nothing missing in the whole run: files, frames, and characters no font has.
    EXPECT_EQ(m_runner->send("missing"), "ok 0") << "at the end of a run";
    const int code = m_runner->quit();
    m_runner.reset();
    return code;
}

std::string PlayThrough::send(const std::string& command) {
    ++m_sent;
    if (m_killAt > 0 && --m_killAt == 0) {
        m_runner->write(command + "\n");
        std::this_thread::sleep_for(std::chrono::microseconds(m_killDelayUs));
        m_runner->signal(SIGKILL);
        m_runner->waitExit(30);
        m_runner.reset();
        m_scene.clear();
        m_counting = false;
        throw Killed{};
    }
    return m_runner->send(command);
}

void PlayThrough::killAfter(long count, int delayUs) {
    m_killAt = count;
    m_killDelayUs = delayUs;
}

std::string PlayThrough::get(const std::string& key) {
    const std::string answer = send("get " + key);
    EXPECT_TRUE(ok(answer)) << key << ": " << answer;
    return answer.size() > 3 ? answer.substr(3) : "";
}

int PlayThrough::number(const std::string& key) { return std::atoi(get(key).c_str()); }

std::string PlayThrough::listEntry(const std::string& key, int i) { return ::listEntry(get(key), i); }

bool PlayThrough::waitScene(const std::string& name, int frames) {
    for (int i = 0; i < frames; ++i) {
        if (send("scene") == "ok " + name) return true;
        send("frames 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "no " << name << " scene; the scene is " << send("scene");
    return false;
}

// A scene's figures run from the moment the scene before it was left (so the tap that
// builds it and its first frames count), or from the moment a launch shows it.
void PlayThrough::sceneUp(const std::string& name) {
    if (!m_counting) send("stats reset");
    m_scene = name;
    m_counting = true;
}

void PlayThrough::sceneLeaving() {
    if (m_scene.empty() || !m_runner) return;
    const std::string answer = send("stats");
    // "ok frames=N wall_max=… wall_p99=… logic_max=… logic_p99=… draw_max=… draw_p99=…"
    auto value = [&](const char* name) {
        const size_t at = answer.find(std::string(" ") + name + "=");
        return at == std::string::npos ? std::string("?") : answer.substr(at + std::strlen(name) + 2, answer.find(' ', at + 1) - at - std::strlen(name) - 2);
    };
    char line[256];
    std::snprintf(line, sizeof line, "frames %-12s %6s frames  logic p99 %s max %s ms  draw p99 %s max %s ms", m_scene.c_str(),
                  value("frames").c_str(), value("logic_p99").c_str(), value("logic_max").c_str(), value("draw_p99").c_str(),
                  value("draw_max").c_str());
    m_frameLines.push_back(line);
    std::cout << line << std::endl;
    m_scene.clear();
    send("stats reset");  // the next scene's figures start with the way there
}

bool PlayThrough::tapFrame(const std::string& frame, int k) {
    const std::string answer = send("tap-frame " + frame + (k == 1 ? "" : " " + std::to_string(k)));
    EXPECT_EQ(answer.rfind("ok tap-frame", 0), 0u) << frame << ": " << answer;
    return answer.rfind("ok tap-frame", 0) == 0;
}

bool PlayThrough::toStation(int station) {
    for (int i = 0; i < 3 && number("homePageNum") < station; ++i) {
        send("tap 1195 85");  // the right arrow
        send("wait 1");
    }
    send("wait 1");  // the drive and the station's own slide-in
    return number("homePageNum") == station;
}

void PlayThrough::fixInputs(Step step) {
    m_step = step;
    reseed();
    send("clock set " + std::to_string(kEpoch + kStepClock * (static_cast<int>(step) + 1)));
}

// The generator is seeded again just before a game's own draws begin: the tap that builds
// the race or the lane run (their first draws come with the build), or the wheel's spin.
void PlayThrough::reseed() { send("seed " + std::to_string(100 + static_cast<int>(m_step))); }

bool PlayThrough::reach(Step step) {
    const std::string scene = startScene(step);
    if (scene == "StartGame") return send("scene") == "ok StartGame";
    sceneLeaving();
    if (!tapFrame("zuoyoujian_.png") || !waitScene("GameScene", 120)) return false;
    sceneUp("GameScene");
    send("wait 1");
    levelUpIfShown();
    const int station = scene == "ChooseClose" ? 4 : startStation(step);
    if (!toStation(station)) return false;
    if (scene == "GameScene") return true;
    sceneLeaving();
    send("tap 1195 85");  // the way out
    if (!waitScene("ChooseClose", 120)) return false;
    sceneUp("ChooseClose");
    send("wait 1.1");
    return true;
}

void PlayThrough::play(Step step) {
    SCOPED_TRACE(stepName(step));
    fixInputs(step);
    switch (step) {
        case Step::Garage: garage(); break;
        case Step::Repair: repair(); break;
        case Step::Wash: wash(); break;
        case Step::Catalog: catalog(); break;
        case Step::Refuel: refuel(); break;
        case Step::LevelSelection: levelSelection(); break;
        case Step::RoadRace: roadRace(); break;
        case Step::LaneRun: laneRun(); break;
        case Step::GarageStation: garageStation(); break;
        case Step::Showroom: showroom(); break;
        case Step::Wheel: wheel(); break;
        case Step::BuyCar: buyCar(); break;
        case Step::Done: break;
    }
}

void PlayThrough::garage() {
    sceneLeaving();
    ASSERT_TRUE(tapFrame("zuoyoujian_.png"));  // the showroom's way back
    ASSERT_TRUE(waitScene("GameScene", 120));
    sceneUp("GameScene");
    EXPECT_EQ(get("homePageNum"), "2") << "the garage opens at the repair station";
    send("wait 1");
    levelUpIfShown();
}

void PlayThrough::repair() {
    const int coins = number("totalMoney"), experience = number("totalExperience");
    const int missing = 5 - number("numberRepairCar1");
    ASSERT_TRUE(tapFrame("xiuliji_2_2.png"));
    EXPECT_EQ(number("totalMoney"), coins - 10 * missing) << "booked at the tap";
    EXPECT_EQ(get("buttonTouch"), "false");
    send("wait 4.2");
    EXPECT_EQ(number("numberRepairCar1"), 5);
    EXPECT_EQ(number("totalExperience"), experience + missing);
    EXPECT_EQ(get("buttonTouch"), "true");
}

void PlayThrough::wash() {
    ASSERT_TRUE(toStation(3));
    const int coins = number("totalMoney"), experience = number("totalExperience");
    const int stages = 5 - number("numberClean1");
    const auto sponge = bots::spots(send("find-frame zhuangshi_xiche_2.png"));
    ASSERT_FALSE(sponge.empty());
    // The sponge from its bucket to the middle of the car over 400 frames, held until clean.
    send("drag " + std::to_string(int(sponge[0].x)) + " " + std::to_string(int(sponge[0].y)) + " 640 300 400");
    EXPECT_EQ(number("numberClean1"), 5);
    EXPECT_EQ(number("totalMoney"), coins - 4 * stages);
    EXPECT_EQ(number("totalExperience"), experience + stages);
    send("wait 0.5");
}

void PlayThrough::catalog() {
    const int coins = number("totalMoney");
    EXPECT_EQ(get("button"), "1") << "the garage opens the catalog on its paint tab";
    ASSERT_TRUE(tapFrame("decoration" + std::to_string(kPaintBarcode) + ".png"));
    send("frames 2");
    EXPECT_EQ(number("buyBarcode"), kPaintBarcode);
    EXPECT_EQ(number("buyMoney"), kPaintPrice);
    ASSERT_TRUE(tapFrame("goumai_3.png"));  // buy
    send("frames 2");
    EXPECT_EQ(number("totalMoney"), coins - kPaintPrice);
    EXPECT_EQ(listEntry("DecorationPrice", kPaintBarcode), "0");
    EXPECT_EQ(get("buttonTouch"), "true");
    send("wait 0.5");
}

void PlayThrough::refuel() {
    ASSERT_TRUE(toStation(4));
    const int coins = number("totalMoney"), experience = number("totalExperience");
    const int missing = 5 - number("numberGasolineCar1");
    ASSERT_TRUE(tapFrame("bisai_2_1_2.png"));
    EXPECT_EQ(number("numberGasolineCar1"), 5);
    EXPECT_EQ(number("totalMoney"), coins - 16 * missing);
    EXPECT_EQ(number("totalExperience"), experience + missing);
    send("wait 3");
    // Play that went another way (a kill, a restart) may reach the next level here.
    levelUpIfShown();
    EXPECT_EQ(get("buttonTouch"), "true");
}

void PlayThrough::levelSelection() {
    for (const char* key : {"numberRepairCar1", "numberClean1", "numberGasolineCar1"}) EXPECT_GT(number(key), 0) << key;
    sceneLeaving();
    send("tap 1195 85");  // the way out at the pump
    ASSERT_TRUE(waitScene("ChooseClose", 120));
    sceneUp("ChooseClose");
    send("wait 1.1");
}

void PlayThrough::interstitialTo(const std::string& scene) {
    sceneLeaving();
    ASSERT_TRUE(tapFrame("goumai_3.png"));  // the results' button
    // The interstitial: with one loaded, the shell shows it and the game waits under its
    // blocking layer until the ad is closed; with none, the game goes on a moment later.
    send("wait 0.5");
    if (send("scene") != "ok " + scene && send("find dialog_banLayer").rfind("ok 1", 0) == 0) {
        EXPECT_TRUE(m_manualAds) << "only the manual profile waits for a report";
        ++m_interstitials;
        EXPECT_EQ(send("ads report closed"), "ok ads report closed");
    }
    ASSERT_TRUE(waitScene(scene, 400));
    sceneUp(scene);
    send("wait 1");
    if (scene == "GameScene") levelUpIfShown();
}

void PlayThrough::levelUpIfShown() {
    send("frames 2");
    if (bots::number(send("find-frame tankuang_2_3.png")) <= 0) return;
    // The level-up dialog of the garage (its button builds the garage again, and the gate
    // stays shut until then) or of the level selection (its button builds that again).
    const int level = number("levelNum");
    if (send("scene") == "ok GameScene") {
        EXPECT_EQ(get("buttonTouch"), "false");
    }
    ASSERT_TRUE(tapFrame("goumai_3.png"));
    send("wait 1");
    EXPECT_EQ(bots::number(send("find-frame tankuang_2_3.png")), 0);
    EXPECT_EQ(get("buttonTouch"), "true");
    m_levelUps.push_back(level);
}

void PlayThrough::roadRace() {
    levelUpIfShown();  // play that went another way (a kill) may reach a level here
    const int coins = number("totalMoney"), experience = number("totalExperience");
    const int clean = number("numberClean1"), fuel = number("numberGasolineCar1");
    const int bonus = 10 * (number("informationOne1") + number("informationTwo1") + number("informationThree1"));
    sceneLeaving();
    reseed();
    ASSERT_TRUE(tapFrame("saiche_2_3.png"));  // the road race's tile
    ASSERT_TRUE(waitScene("RoadRace", 60));
    sceneUp("RoadRace");
    ASSERT_EQ(bots::driveRace(*m_runner, true), bots::RaceOutcome::Won) << "the bot wins on this seed";
    send("wait 5");  // the bonus count-up
    EXPECT_EQ(number("fixedMoney"), 100);
    EXPECT_EQ(number("fixedExperience"), 30);
    const int pickedUp = number("presentMoney") - bonus;
    EXPECT_GE(pickedUp, 0);
    EXPECT_EQ(number("totalMoney"), coins + pickedUp + bonus);
    EXPECT_EQ(number("totalExperience"), experience + number("presentExperience"));
    EXPECT_LE(number("numberClean1"), clean - 1) << "the race wears the car";
    EXPECT_EQ(number("numberGasolineCar1"), fuel - 1);
    interstitialTo("ChooseClose");
}

void PlayThrough::laneRun() {
    levelUpIfShown();
    EXPECT_EQ(get("login05Time"), "0") << "the first lane run is free";
    // The run takes the last unit of fuel, so its results lead to the pump.
    ASSERT_TRUE(ok(send("set numberGasolineCar1 1")));
    const int coins = number("totalMoney"), experience = number("totalExperience");
    const long long now = std::atoll(send("clock").c_str() + 9);
    sceneLeaving();
    reseed();
    ASSERT_TRUE(tapFrame("saiche_2_5_1.png"));  // the lane run's tile
    ASSERT_TRUE(waitScene("GameTwo", 60));
    sceneUp("GameTwo");
    EXPECT_GE(std::atoll(get("login05Time").c_str()), now + 1800) << "the free run starts the half hour";
    send("wait 4.2");  // the countdown
    bots::playLaneRun(*m_runner);
    ASSERT_TRUE(bots::laneRunResultsShown(*m_runner));
    send("wait 3");  // the count-up
    const int won = number("totalMoney") - coins;
    EXPECT_GT(won, 0);
    EXPECT_EQ(won % 10, 0);
    EXPECT_GE(number("totalExperience"), experience);
    EXPECT_EQ(get("numberGasolineCar1"), "0");
    interstitialTo("GameScene");
    EXPECT_EQ(get("homePageNum"), "4") << "the empty tank calls for the pump";
}

void PlayThrough::garageStation() {
    EXPECT_EQ(get("homePageNum"), "4");
    refuel();
}

void PlayThrough::showroom() {
    sceneLeaving();
    ASSERT_TRUE(tapFrame("xuanchejiemian_4_1.png"));  // the level panel's showroom tab
    ASSERT_TRUE(waitScene("StartGame", 120));
    sceneUp("StartGame");
    EXPECT_EQ(get("homePageNum"), "1");
    send("wait 0.5");
}

void PlayThrough::wheel() {
    const int coins = number("totalMoney");
    EXPECT_EQ(get("login24Time"), "0") << "the first spin is free";
    ASSERT_TRUE(tapFrame("anniu_1_3.png"));
    send("wait 0.3");
    ASSERT_EQ(send("find TurnTableLayer").rfind("ok 1", 0), 0u);
    reseed();
    ASSERT_TRUE(tapFrame("mf/zhuanpan_3.png"));  // spin
    send("wait 8");
    const int prize = number("presentMoney");
    EXPECT_GT(prize, 0);
    EXPECT_GT(std::atoll(get("login24Time").c_str()), 0) << "the free spin starts its day";
    EXPECT_EQ(number("totalMoney"), coins) << "not paid before it is collected";
    send("tap 640 353");  // the prize, over the spin button
    send("wait 1.5");
    EXPECT_EQ(number("totalMoney"), coins + prize);
    EXPECT_EQ(get("presentMoney"), "0");
    EXPECT_EQ(get("evdLuckyMoney"), "false");
    ASSERT_TRUE(tapFrame("mf/zhuanpan_6.png"));  // close
    send("wait 1");
    EXPECT_EQ(send("find TurnTableLayer").rfind("ok 0", 0), 0u);
}

void PlayThrough::buyCar() {
    // Level 5 unlocks the car when it is shown; the coins for it are given where they lack.
    ASSERT_TRUE(ok(send("set levelNum 5")));
    if (number("totalMoney") < kCarTwoPrice) {
        ASSERT_TRUE(ok(send("set totalMoney " + std::to_string(number("totalMoney") + kCarTwoPrice))));
    }
    const int coins = number("totalMoney");
    if (get("leftRight") == "false") {
        send("tap 640 330");  // the card: browsing
        send("wait 0.6");
    }
    EXPECT_EQ(get("leftRight"), "true");
    // Swipes to car 2: to the left for the next car, to the right for the one before.
    for (int i = 0; i < 3 && number("numberCar") != 2; ++i) {
        send(number("numberCar") < 2 ? "drag 700 330 600 330 5" : "drag 600 330 700 330 5");
        send("wait 0.8");
    }
    EXPECT_EQ(get("numberCar"), "2");
    EXPECT_EQ(get("numberUnlock2"), "2") << "level 5 unlocks car 2 when it is shown";
    if (send("find unlockNotice").rfind("ok 1", 0) == 0) {
        ASSERT_TRUE(tapFrame("goumai_3.png"));  // the notice's button
        send("wait 0.5");
    }
    send("tap 640 330");  // the card of an unlocked car: the purchase dialog
    ASSERT_EQ(send("find buyDialog").rfind("ok 1", 0), 0u);
    ASSERT_TRUE(tapFrame("goumai_3.png"));  // buy
    send("wait 0.8");
    EXPECT_EQ(number("totalMoney"), coins - kCarTwoPrice);
    EXPECT_EQ(get("numberBuy2"), "2");
    EXPECT_EQ(get("carNum"), "2") << "the car bought is the garage's";
    EXPECT_EQ(send("missing"), "ok 0");
}

}  // namespace play
