// RoadRace: the road race. The player car stands at the left of a side-scrolling road and
// races a computer car to a finish banner sixteen road tiles and 1500 points away. Taps jump
// (twice at most before landing) over box and stone barricades; a barricade hit costs a
// life, condition and cleanliness and lets the computer car pull ahead; coin and experience
// pickups add to the run's takings. At the finish the player wins when the computer car has
// fallen behind. addGameOver (RoadRaceResults.cpp) pays the run out and shows the results.
//
// The scene owns a physics world (gravity (0, -1500)) that the race steps by hand, 1/60 s a
// frame. Spawning, pickups and clean-up count frames; obstacles and scenery move by actions.
// The race state below the class is file-scope: one race runs at a time, and every build
// resets it. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Scene.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"

namespace engine {
class LabelAtlas;
class PhysicsBody;
class PhysicsContact;
class ProgressTimer;
class Sprite;
}  // namespace engine
class FKSprite;
class MySprite;

/// Physics filtering of the road race (bit sets).
constexpr int Roadcarwheels_Cat = 2;
constexpr int Roadcarwheels_Col = 4;
constexpr int Roadcarwheels_Con = 4;
constexpr int Roadground_Cat = 4;
constexpr int Roadground_Col = 7;
constexpr int Roadground_Con = 7;
constexpr int Roadcarbody_Cat = 1;  // defined, not used by the race
constexpr int Roadcarbody_Col = 4;
constexpr int Roadcarbody_Con = 4;

/// Node tags of the road race.
enum RoadRaceTag {
    kTagExperience = 0,
    kTagCoin = 1,
    kTagBox = 2,
    kTagStone = 3,
    kTagCar = 9,
    kTagGround = 10,
};

/// The selected car's speed: its factor, the seconds the road takes per tile and the spawn
/// period in frames. Cars other than 1 to 4 race as car 1.
struct RaceSpeed {
    float jiasu;
    float moveTime;
    int period;
};
RaceSpeed raceSpeedOf(int numberCar);

class RoadRace : public engine::Layer {
public:
    /// A physics scene (gravity (0, -1500)) holding a new race.
    static engine::Scene* createScene();
    static RoadRace* create();
    bool init() override;
    const char* getClassName() const override { return "RoadRace"; }

    // --- building
    void beijinggundong();
    engine::Sprite* gonglu(int index);
    void addCar();
    /// The body pattern clipped to `body`, added to `car`; null when the car has none.
    engine::Node* addHuaWenCar(engine::Node* body, engine::Node* car);
    /// The computer car node (its holder and tyres are built around it).
    engine::Node* addCarComputer();

    // --- timers
    void updateStart(float dt);
    void update0(float dt);
    void updateCarVelocity(float dt);
    void update(float dt) override;

    // --- countdown and start
    void addoneAndGo();
    void playGame();

    // --- spawning and per-frame rules
    void enemyPlaneDive();
    void addFKSprite(int tag);
    void addBarricades(int tag);
    void addProspects(int kind);
    void collisionDetection();
    void removeEnemy();
    void updateBackground();

    // --- crashes
    bool onContactBegin(engine::PhysicsContact& contact);
    void stopGame();
    void starGame();

    // --- rewards
    void updateMoney();
    void updateLVNum();
    void updatecarLieWen();

    // --- results (RoadRaceResults.cpp)
    void addGameOver(bool win, int reason);
    void xinxiUpdate(float dt);

    // --- small shared routines
    void myDefine(engine::Node* node);
    void removeChildTo(engine::Node* sprite);
    void setRota(engine::Node* node);
    void onClickTest(engine::Ref* sender);

    /// The jump control (touch began); claims every touch. On from playGame.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // --- for tests, tools and the benchmark
    engine::Node* getRoadContainer() const { return m_road.get(); }
    engine::Node* getCarHolder() const { return m_carHolder.get(); }
    engine::Node* getCarNode() const { return m_carNode.get(); }
    engine::Node* getComputerHolder() const { return m_computerHolder.get(); }
    engine::PhysicsBody* getCarBody() const;
    const std::vector<engine::RefPtr<FKSprite>>& getObstacles() const { return m_obstacles; }
    const std::vector<engine::RefPtr<FKSprite>>& getProspects() const { return m_prospects; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getRoadTiles() const { return m_tiles; }
    int getLives() const { return m_lives; }
    int getSpawnFrame() const { return m_spawnFrame; }
    float getTileWidth() const;
    engine::Node* getResultsPanel() const { return m_panel.get(); }
    engine::LabelAtlas* getResultCoinLabel() const { return m_resultCoinLabel.get(); }
    MySprite* getResultButton() const { return m_resultButton.get(); }
    /// The race progress in percent (100 or more once the finish has been handled).
    static float progress();
    /// True while no new obstacles may be spawned.
    static bool spawningBlocked();
    static float speedFactor();
    static float secondsPerTile();
    /// The finish line's distance from the start of the road, in points.
    float finishDistance() const;

    RoadRace();

protected:
    ~RoadRace() override;

private:
    void buildScene();
    void buildCarHolder();
    void burst(engine::Node* obstacle);
    void breakLifeIcon(int index);
    void pauseCourse();
    void resumeCourse();
    void finishRace();
    void onResultButton();
    void onBackButton();
    void removeObstacle(FKSprite* sprite);

    // road and scenery
    engine::WeakHandle<engine::Node> m_road;
    std::vector<engine::RefPtr<engine::Sprite>> m_tiles;
    int m_tileCount = 0;
    engine::RefPtr<engine::Sprite> m_referenceTile;
    engine::WeakHandle<engine::Sprite> m_background[2];

    // cars
    engine::WeakHandle<engine::Node> m_carHolder;
    engine::WeakHandle<engine::Node> m_carNode;
    engine::WeakHandle<engine::Sprite> m_carBody;
    engine::WeakHandle<engine::Sprite> m_smoke;
    engine::WeakHandle<engine::Node> m_cracks;
    engine::WeakHandle<engine::Node> m_dirt;
    engine::WeakHandle<engine::Node> m_tyres[4];  // player left, right; computer left, right
    engine::WeakHandle<engine::Node> m_computerHolder;

    // panels
    engine::WeakHandle<engine::ProgressTimer> m_progressBar;
    engine::WeakHandle<engine::LabelAtlas> m_coinLabel;
    engine::WeakHandle<engine::LabelAtlas> m_experienceLabel;
    int m_lives = 0;
    engine::WeakHandle<engine::Node> m_lifeIcons[5];
    engine::WeakHandle<engine::Node> m_hands[2];

    // course
    std::vector<engine::RefPtr<FKSprite>> m_obstacles;
    std::vector<engine::RefPtr<FKSprite>> m_prospects;
    int m_spawnFrame = 0;
    engine::RefPtr<engine::EventListener> m_contactListener;
    engine::RefPtr<engine::EventListener> m_keyListener;

    // results
    engine::WeakHandle<engine::Node> m_overlay;
    engine::WeakHandle<engine::Node> m_panel;
    engine::WeakHandle<engine::Node> m_coinBox;
    engine::WeakHandle<engine::LabelAtlas> m_resultCoinLabel;
    engine::WeakHandle<engine::LabelAtlas> m_resultExperienceLabel;
    engine::WeakHandle<MySprite> m_resultButton;
    engine::WeakHandle<engine::Node> m_attributeIcons[3];
    int m_tally[3] = {0, 0, 0};
    // The back button paid the run and asked for the next scene: the race is over, even in
    // the frame before that scene comes.
    bool m_left = false;
};
