/*
 * Checks the player record against the key-value store beneath it: defaults on an empty store,
 * values kept per car, and what remains after a restart, a killed process or a failed write. The
 * tests change the record through its setters, then look at raw keys in the store or at a record
 * loaded afresh after restart(). Record and store are process-wide singletons that restart()
 * destroys, so a pointer from getInstance() has to be fetched again afterwards. Tests that fork
 * close the store first, so parent and child do not share a connection.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/base/Log.h"
#include "support/TempStore.h"

namespace {

using GameDataTest = TempStoreTest;

TEST_F(GameDataTest, AFreshStoreGivesTheDefaults) {
    GameData* d = GameData::getInstance();
    EXPECT_EQ(d->getTotalMoney(), 200);
    EXPECT_EQ(d->getLevelNum(), 1);
    EXPECT_EQ(d->getCarNum(), 1);
    EXPECT_EQ(d->getNumberCar(), 1);
    EXPECT_EQ(d->getHomePageNum(), 1);
    EXPECT_EQ(d->getButton(), 1);
    EXPECT_TRUE(d->getBackgroudMusic());
    EXPECT_TRUE(d->getBackgroudMusicEff());
    EXPECT_TRUE(d->getButtonTouch());
    EXPECT_TRUE(d->getLevelNumGX());
    EXPECT_TRUE(d->getHeiBian());
    EXPECT_TRUE(d->getFirstTheGame());
    EXPECT_TRUE(d->getFirstTheGameOne());
    EXPECT_TRUE(d->getCarMoveTo());
    EXPECT_TRUE(d->getCarLeftRight());
    EXPECT_FALSE(d->getChoujiaShiPing());
    EXPECT_FALSE(d->getGameShiPing());
    EXPECT_FALSE(d->getLeftRight());
    EXPECT_FALSE(d->getUpgrade());
    EXPECT_FALSE(d->getEvdLuckyMoney());
    EXPECT_EQ(d->getTwoJump(), 0);
    EXPECT_EQ(d->getPresentMoney(), 0);
    EXPECT_EQ(d->getTotalExperience(), 0);
    // Loading a fresh store writes nothing.
    EXPECT_FALSE(store().hasKey("totalMoney"));
}

// Per-car defaults by car number: cars 1 to 4, then any other car.
TEST_F(GameDataTest, PerCarDefaultsDependOnTheCarNumber) {
    struct Row {
        int car, zhuangShi, one, two, three;
    };
    // Cars 5 and 12 both expect 1, 1, 1, 1: the fallback is probed just past the last special car
    // and with a two-digit number.
    const Row rows[] = {
        {1, 1, 2, 3, 1}, {2, 1, 1, 3, 3}, {3, 1, 3, 3, 2}, {4, 0, 4, 5, 1}, {5, 1, 1, 1, 1}, {12, 1, 1, 1, 1},
    };
    GameData* d = GameData::getInstance();
    for (const Row& r : rows) {
        SCOPED_TRACE("car " + std::to_string(r.car));
        d->setCarNum(r.car);
        EXPECT_EQ(d->getZhuangShi(), r.zhuangShi);
        EXPECT_EQ(d->getInformationOne(), r.one);
        EXPECT_EQ(d->getInformationTwo(), r.two);
        EXPECT_EQ(d->getInformationThree(), r.three);
        EXPECT_EQ(d->getCarColorSc1(), 1);
        EXPECT_EQ(d->getTire(), 1);
        EXPECT_EQ(d->getHuaWen(), 0);
        // The counters below go by this number, not by the one given to setCarNum, so each row
        // sets both.
        d->setNumberCar(r.car);
        EXPECT_EQ(d->getNumberClean1(), 5);
        EXPECT_EQ(d->getNumberRepairCar1(), 5);
        EXPECT_EQ(d->getNumberGasolineCar1(), 5);
        EXPECT_EQ(d->getNumberUnlock1(), 1);
        EXPECT_EQ(d->getNumberBuy1(), 1);
    }
}

TEST_F(GameDataTest, AppearanceFollowsTheGarageCar) {
    GameData* d = GameData::getInstance();
    d->setCarNum(2);
    d->setTire(3);
    // The key is the value's name followed by the car number, so car 1 has no key yet and still
    // answers with the default of 1.
    EXPECT_EQ(store().getIntegerForKey("tire2", -1), 3);
    EXPECT_FALSE(store().hasKey("tire1"));
    d->setCarNum(1);
    EXPECT_EQ(d->getTire(), 1);
    d->setCarNum(2);
    EXPECT_EQ(d->getTire(), 3);
    // The showroom car does not move appearance values.
    d->setNumberCar(7);
    EXPECT_EQ(d->getTire(), 3);
}

TEST_F(GameDataTest, ServiceCountersFollowTheShowroomCar) {
    GameData* d = GameData::getInstance();
    d->setNumberCar(3);
    // A stored 0 must be told apart from an absent key, which would read as 5.
    d->setNumberClean1(0);
    d->setNumberRepairCar1(2);
    EXPECT_EQ(store().getIntegerForKey("numberClean3", -1), 0);
    EXPECT_EQ(store().getIntegerForKey("numberRepairCar3", -1), 2);
    d->setCarNum(1);  // the garage car alone changes nothing
    EXPECT_EQ(d->getNumberClean1(), 0);
    d->setNumberCar(1);
    EXPECT_EQ(d->getNumberClean1(), 5);
    d->setNumberCar(3);
    EXPECT_EQ(d->getNumberRepairCar1(), 2);
}

TEST_F(GameDataTest, PerCarGettersReadTheStoreNotACache) {
    GameData* d = GameData::getInstance();
    d->setCarNum(4);
    // Writes behind the record's back: a value remembered from setCarNum would still be the
    // default 0, not 9.
    store().setIntegerForKey("huaWen4", 9);
    EXPECT_EQ(d->getHuaWen(), 9);
}

// Every scalar survives a restart, written under its own key.
TEST_F(GameDataTest, ScalarsAreWrittenThroughAndReloaded) {
    GameData* d = GameData::getInstance();
    // The flags, money, car numbers and page all differ from their fresh-store defaults, so a
    // value that was not saved shows after the restart.
    d->setChoujiaShiPing(true);
    d->setGameShiPing(true);
    d->setBackgroudMusic(false);
    d->setBackgroudMusicEff(false);
    d->setButtonTouch(false);
    d->setLevelNumGX(false);
    d->setTotalMoney(12345);
    d->setCarNum(3);
    d->setNumberCar(2);
    d->setHomePageNum(4);
    d->setPresentExperience(-7);
    // The fallback is the opposite of the expected value, so a missing key fails here too.
    EXPECT_FALSE(store().getBoolForKey("music", true));
    EXPECT_FALSE(store().getBoolForKey("musicEff", true));
    EXPECT_EQ(store().getIntegerForKey("homePageNum", 0), 4);

    restart();
    d = GameData::getInstance();
    EXPECT_TRUE(d->getChoujiaShiPing());
    EXPECT_TRUE(d->getGameShiPing());
    EXPECT_FALSE(d->getBackgroudMusic());
    EXPECT_FALSE(d->getBackgroudMusicEff());
    EXPECT_FALSE(d->getButtonTouch());
    EXPECT_FALSE(d->getLevelNumGX());
    EXPECT_EQ(d->getTotalMoney(), 12345);
    EXPECT_EQ(d->getCarNum(), 3);
    EXPECT_EQ(d->getNumberCar(), 2);
    EXPECT_EQ(d->getHomePageNum(), 4);
    EXPECT_EQ(d->getPresentExperience(), -7);
}

TEST_F(GameDataTest, ASetSurvivesTheProcessBeingKilledRightAfterIt) {
    engine::UserDefault::destroyInstance();  // the child opens its own connection
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        GameData::getInstance()->setTotalMoney(4321);
        GameData::getInstance()->setCarNum(2);
        // Set after the car number, so it is stored for car 2 and getTire() finds it once that
        // number is reloaded.
        GameData::getInstance()->setTire(6);
        // SIGKILL cannot be caught, so no destructor or exit handler runs in the child: what the
        // parent finds was saved by the time each setter returned.
        kill(getpid(), SIGKILL);
        // Reached only if the kill fails; the normal exit then makes the parent's WIFSIGNALED
        // check fail, and the child never runs on into the rest of the test.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    restart();
    GameData* d = GameData::getInstance();
    EXPECT_EQ(d->getTotalMoney(), 4321);
    EXPECT_EQ(d->getCarNum(), 2);
    EXPECT_EQ(d->getTire(), 6);
}

// A booking killed between its two writes leaves neither; one killed after its scope ended
// leaves both.
TEST_F(GameDataTest, AKillInsideABookingLeavesNoneOfItsWritesAndAfterItAll) {
    // The order matters: both turns share one folder and only the money is set again. The
    // committed turn leaves the tire at 7, so it must come last for the other to find the default
    // of 1.
    for (bool killInside : {true, false}) {
        SCOPED_TRACE(killInside ? "killed inside the scope" : "killed after it");
        restart();
        GameData::getInstance()->setTotalMoney(500);
        engine::UserDefault::destroyInstance();  // the child opens its own connection
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GameData* d = GameData::getInstance();
            {
                auto booking = d->transaction();
                d->setTotalMoney(d->getTotalMoney() - 120);
                // By now 500 - 120 = 380 has been written but not committed, so the reload must
                // give 500 again.
                if (killInside) kill(getpid(), SIGKILL);
                d->setTire(7);
            }
            kill(getpid(), SIGKILL);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Drops the parent's own record, which still holds 500 in memory, so the checks read what
        // the child left on disk.
        restart();
        GameData* d = GameData::getInstance();
        EXPECT_EQ(d->getTotalMoney(), killInside ? 500 : 380);
        EXPECT_EQ(d->getTire(), killInside ? 1 : 7);
    }
}

TEST_F(GameDataTest, ABookingCommitsOnceAtTheEndOfTheOutermostScope) {
    GameData* d = GameData::getInstance();
    {
        auto booking = d->transaction();
        d->setTotalMoney(90);
        {
            auto inner = d->transaction();
            d->setBuyBarcode(12);
            EXPECT_TRUE(inner.commit());  // joins the outer scope: nothing committed yet
        }
        // The inner scope has both committed and ended, yet the transaction stays open because the
        // outer one owns it.
        EXPECT_TRUE(store().isInTransaction());
        EXPECT_EQ(d->getTotalMoney(), 90);
        EXPECT_EQ(store().getIntegerForKey("buyBarcode"), 12);  // written through
        // Moving hands over the duty to commit: the transaction stays open and now ends through
        // the new object.
        auto moved = std::move(booking);
        EXPECT_TRUE(store().isInTransaction());
        EXPECT_TRUE(moved.commit());
        EXPECT_FALSE(store().isInTransaction());
        EXPECT_TRUE(moved.commit());  // a second commit does nothing
    }
    {
        auto booking = d->transaction();
        d->setTotalMoney(80);
    }  // a scope that ends commits
    EXPECT_FALSE(store().isInTransaction());
    restart();
    // The 80 comes from the second booking and the 12 from the first, so both commits reached the
    // disk.
    EXPECT_EQ(GameData::getInstance()->getTotalMoney(), 80);
    EXPECT_EQ(GameData::getInstance()->getBuyBarcode(), 12);
}

// Writes past a file-size limit fail as on a full disk.
void withFullDisk(const std::function<void()>& body) {
    // Exceeding the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
    // the write call returns an error instead.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    // Only the soft limit drops. The hard limit stays as it was, so an unprivileged process may
    // raise the soft one again afterwards.
    limit.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &limit);
    body();
    // The limit is lifted before the signal handler returns, so no write can meet the default
    // action in between.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
}

TEST_F(GameDataTest, WritesTheStoreDoesNotSaveAreWarnedAboutOnce) {
    engine::logging::clear();
    GameData* d = GameData::getInstance();
    d->setTotalMoney(1);
    // Two plain writes and a booking all fail in here, yet one warning is expected. The booking
    // ends with the lambda, so its commit also falls under the limit.
    withFullDisk([&] {
        d->setTotalMoney(2);
        d->setTire(3);
        auto booking = d->transaction();
        d->setLevelNum(4);
    });
    EXPECT_EQ(d->getTotalMoney(), 2);  // the record keeps what it was given
    auto warnings = engine::logging::matching("[GameData] the record could not be saved");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, engine::LogLevel::Warning);
    restart();
    // The 1 was saved before the limit applied; the 2 lived only in memory and is gone after the
    // reload.
    EXPECT_EQ(GameData::getInstance()->getTotalMoney(), 1);
}

TEST_F(GameDataTest, ARecordKeptInMemoryIsWarnedAboutOnce) {
    restart();
    std::filesystem::remove(store().getFilePath());
    // Taken while the store is open, since calling store() after destroyInstance() would create it
    // again.
    const std::string path = store().getFilePath();
    engine::UserDefault::destroyInstance();
    std::filesystem::create_directory(path);  // the database cannot be opened
    engine::logging::clear();
    GameData* d = GameData::getInstance();
    // Two writes follow, so a warning given per write would be counted twice below.
    d->setTotalMoney(5);
    d->setHomePageNum(3);
    EXPECT_FALSE(store().isPersistent());
    EXPECT_EQ(engine::logging::matching("[GameData] the record is kept in memory only").size(), 1u);
}

}  // namespace

TEST(GameDataKeys, KeyTypeTellsHowTheRecordReadsEachKey) {
    // A per-car key needs its number and nothing after it: tire3 and numberRepairCar12 give 'i',
    // while tire and tire3a give 0, the answer for a key the record does not know.
    const std::pair<const char*, char> cases[] = {
        {"heiBian", 'b'},          {"music", 'b'},          {"homePageNum", 'i'},   {"totalMoney", 'i'},
        {"tire3", 'i'},            {"numberRepairCar12", 'i'}, {"login24Time", 'l'}, {"vedioPlayTime", 'l'},
        {"tire", 0},               {"tire3a", 0},           {"DecorationPrice", 0}, {"", 0},
    };
    for (const auto& [key, type] : cases) EXPECT_EQ(GameData::keyType(key), type) << key;
}
