// Whole lane runs played by a small bot through the same swipes a player makes, against a
// run without input: the bot steers towards coins and away from cacti, its run ends at the
// clock with more coins, the record holds the pay-out afterwards, and the same seed plays
// the same run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaneRunFixture.h"

using namespace engine;

namespace {

struct RunResult {
    int coins = 0;        // paid into the record
    int experience = 0;
    int timeLeft = -1;
    float fuel = 0.f;
    std::vector<std::string> layout;  // the first objects placed: tag and place
    bool operator==(const RunResult& o) const {
        return coins == o.coins && experience == o.experience && timeLeft == o.timeLeft && fuel == o.fuel &&
               layout == o.layout;
    }
};

class LaneRunBot : public LaneRunTest {
protected:
    float worldX(const Node* n) const { return n->getParent()->convertToWorldSpace(n->getPosition()).x; }

    // Looks at what comes towards the car and swipes one lane up or down.
    void steer() {
        const float carX = worldX(game->getCar());
        const int lane = game->getLane();
        int coinLane = -1;
        float coinX = 1e9f;
        bool cactusAhead[GameTwo::kLanes] = {};
        for (Sprite* o : game->getObjects()) {
            if (!o->getPhysicsBody()) continue;  // already taken
            const float x = worldX(o);
            if (x < carX - 60.f || x > carX + 700.f) continue;
            const int l = laneOf(o);
            if (o->getTag() == GameTwo::Cactus && x < carX + 320.f) cactusAhead[l] = true;
            if (o->getTag() == GameTwo::Coin && x < coinX) coinX = x, coinLane = l;
        }
        int want = coinLane >= 0 ? coinLane : lane;
        if (cactusAhead[lane] && want == lane) want = lane < GameTwo::kLanes - 1 && !cactusAhead[lane + 1] ? lane + 1 : lane - 1;
        if (want == lane) {
            driver->step(3);
            return;
        }
        const float dy = want > lane ? 140.f : -140.f;
        if (cactusAhead[lane + (want > lane ? 1 : -1)]) {
            driver->step(3);
            return;
        }
        driver->drag(Vec2(640.f, 360.f - dy / 2), Vec2(640.f, 360.f + dy / 2), 2);
    }

    RunResult play(bool withBot) {
        GameData* data = GameData::getInstance();
        const int money = data->getTotalMoney(), exp = data->getTotalExperience();
        start();
        RunResult r;
        for (Sprite* o : game->getObjects())
            r.layout.push_back(std::to_string(o->getTag()) + "@" + std::to_string(int(o->getPositionX())) + "," +
                               std::to_string(laneOf(o)));
        for (int i = 0; i < 60 * 40 && !game->isOver(); ++i) {
            if (withBot) steer();
            else driver->step(1);
        }
        EXPECT_TRUE(game->isOver());
        r.timeLeft = game->getTimeLeft();
        r.fuel = game->getFuel();
        // The record, read back from the store as the next start would.
        GameData::destroyInstance();
        UserDefault::destroyInstance();
        r.coins = GameData::getInstance()->getTotalMoney() - money;
        r.experience = GameData::getInstance()->getTotalExperience() - exp;
        return r;
    }
};

TEST_F(LaneRunBot, SteeringTowardsCoinsAndAwayFromCactiEndsAtTheClockWithMoreCoins) {
    const RunResult idle = play(false);
    driver.reset();
    random::seed(seed());
    driver = std::make_unique<HeadlessDriver>();
    const RunResult bot = play(true);
    RecordProperty("idle_coins", idle.coins);
    RecordProperty("bot_coins", bot.coins);
    EXPECT_EQ(bot.layout, idle.layout) << "the same seed lays out the same field";
    EXPECT_EQ(bot.timeLeft, 0) << "the bot's run ends at the clock, not with an empty tank";
    EXPECT_GT(bot.fuel, 0.f);
    EXPECT_GT(bot.coins, idle.coins);
    EXPECT_GT(bot.coins, 0);
    EXPECT_EQ(bot.coins % 10, 0);
    EXPECT_EQ(bot.experience % 5, 0);
}

TEST_F(LaneRunBot, TheSameSeedAndTheSameSwipesPlayTheSameRun) {
    const RunResult first = play(true);
    driver.reset();
    random::seed(seed());
    driver = std::make_unique<HeadlessDriver>();
    const RunResult again = play(true);
    EXPECT_EQ(first, again);

    driver.reset();
    random::seed(seed() + 1);
    driver = std::make_unique<HeadlessDriver>();
    const RunResult other = play(true);
    EXPECT_NE(other.layout, first.layout) << "another seed, another field";
}

}  // namespace
