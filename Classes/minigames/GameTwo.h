// GameTwo: the lane run. For 30 seconds the player's car drives across a field that scrolls
// from right to left and changes between four lanes by swipes or by two lane buttons. The
// objects in the lanes give coins, experience, extra seconds or fuel; cacti cost fuel and
// slow the scroll. The run ends when the clock or the fuel runs out, with a results panel
// that counts up what was won (already paid into the record when the panel opens).
//
// The scene owns a physics world with gravity (0, -2000), stepped by hand at 1/60 s a frame.
// The field ("changjingsi_1.png") holds everything; inside it the world node scrolls and
// carries the ground tiles, the grass and the objects. The car stays put at a quarter of the
// screen and only moves between lanes.
//
// Life: built (countdown, tyres turning) -> running (from GO, 4 s after building) -> over
// (clock 0 or fuel 0) -> results count-up -> button -> interstitial -> next scene.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/Scene.h"

namespace engine {
class EventListenerPhysicsContact;
class LabelAtlas;
class PhysicsContact;
class ProgressTimer;
class Sprite;
}  // namespace engine

class MySpritel;

// Physics filtering of the lane run: the car's body and the objects' bodies report contacts
// with each other and collide with nothing.
constexpr int TwoRoadcarwheels_Cat = 2;
constexpr int TwoRoadcarwheels_Col = 4;
constexpr int TwoRoadcarwheels_Con = 4;
constexpr int TwoRoadground_Cat = 4;
constexpr int TwoRoadground_Col1 = 5;
constexpr int TwoRoadground_Con = 7;
// Kept with the others; no body uses them.
constexpr int TwoRoadcarbody_Cat = 1;
constexpr int TwoRoadcarbody_Col = 4;
constexpr int TwoRoadcarbody_Con = 4;
constexpr int TwoRoadground_Col = 7;

class GameTwo : public engine::Layer {
public:
    /// The objects in the lanes; the node tag and the frame number ("changjingsi_6_%d.png").
    enum Object { Clock = 1, Coin = 2, Experience = 3, FuelCan = 4, Cactus = 5 };

    static constexpr int kRunSeconds = 30;
    static constexpr int kLanes = 4;
    static constexpr float kLaneHeight = 128.f;
    static constexpr float kScrollStep = 204.1f;
    static constexpr int kFuelGaugeTag = 111;

    /// A physics scene with gravity (0, -2000) holding a new lane run.
    static engine::Scene* createScene();
    static GameTwo* create();
    bool init() override;

    // --- building
    /// Index 0: the car holder with the car, its bodies and turning tyres, and the first
    /// ground tile. Every index: ground tile `index`; from index 1 on, with eight objects.
    void moveBj(int index);
    /// One pair of grass strips, at the bottom and the top of the field.
    void addCaoCong();
    /// The player's car drawn from the record (the caller adds it to the car holder).
    engine::Node* addCar();
    /// The body pattern clipped to `body`, added to `car` (nothing without a pattern).
    void addHuaWenCar(engine::Node* body, engine::Node* car);
    /// Draws what slot `slot` of `tile` holds: coin 4/11, experience 3/11, clock or
    /// experience 1/11, fuel can 1/11, cactus 1/11, nothing 1/11.
    void xuanzhe(engine::Node* tile, int slot);
    /// Places an object of `type` (-1 clock or experience, 0 coin, 1 experience, 2 fuel
    /// can, 3 cactus; tag = type + 2) in slot `slot` of `tile`, never in the lane of the
    /// object placed before it.
    void addFKSprite(engine::Node* tile, int type, int slot);

    // --- start
    /// Turns the world's own stepping off and steps it by 1/60 s every frame from then on.
    void updateStart(float dt);
    void update0(float dt);
    /// The third countdown step ("1").
    void addoneAndGo();
    /// The run starts: scroll, service counters, timers, contacts, touches.
    void playGame();

    // --- the run's timers
    /// Every frame: 0.05 % of fuel.
    void updaProgressTimer(float dt);
    /// Every second: the clock, the tick sound of the last five seconds, the speed-up.
    void upTime(float dt);
    /// Every 0.032 s: the fuel check, grass and tiles ahead, the car's place, clean-up.
    void removeEnemy(float dt);

    // --- lanes
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    /// Moves the car holder by one lane up (1) or down (-1) in 0.1 s.
    void updown(int direction);
    /// The up (1) and down (-1) buttons.
    void laneButton(int direction);

    // --- objects
    bool onContactBegin(engine::PhysicsContact& contact);
    /// The object bursts and is then removed and taken out of the object list.
    void collisionDetection(engine::Node* object);
    /// A cactus slows the scroll by 0.15 s per step, to at most 0.6 s.
    void xianrenzhang();

    // --- results
    /// The end of the run (clock or fuel out): pays out and shows the results panel.
    void gameOverTwo();
    void upOver(float dt);
    /// One step of the results' count-up: 10 coins and 5 experience.
    void updategetOver();
    /// The back button: pays what the run has won so far and leaves.
    void backButton();

    // --- shared routines
    void sound(MySpritel* button);
    void myDefine(engine::Node* node);
    void removeChildTo(engine::Node* object);
    /// "resumeClip": the car holder is rebuilt on the next frame in the same lane.
    void onClickTest(engine::Ref* sender);

    // --- state, for the scene's tests and tools
    int getLane() const { return m_lane; }
    int getTimeLeft() const { return m_timeLeft; }
    float getFuel() const { return m_fuelUnits / kFuelUnitsPerPercent; }
    float getScrollTime() const { return m_scrollTimeMs / 1000.f; }
    int getRunCoins() const { return m_coins; }
    int getRunExperience() const { return m_experience; }
    int getShownCoins() const { return m_shownCoins; }
    int getShownExperience() const { return m_shownExperience; }
    int getSpeedTicks() const { return m_speedTicks; }
    int getTileCount() const { return m_tileCount; }
    int getGrassCount() const { return m_grassCount; }
    bool isBlocked() const { return m_blocked; }
    bool isRunning() const { return !m_notRunning; }
    bool isOver() const { return m_over; }
    engine::Sprite* getField() const { return m_field.get(); }
    engine::Node* getWorld() const { return m_world.get(); }
    engine::Node* getCarHolder() const { return m_carHolder.get(); }
    engine::Node* getCar() const { return m_car.get(); }
    /// The objects in the lanes, in the order they were placed.
    std::vector<engine::Sprite*> getObjects() const;
    std::vector<engine::Sprite*> getGrass() const;

    GameTwo();

protected:
    ~GameTwo() override;

private:
    static constexpr float kFuelUnitsPerPercent = 20.f;  // fuel is counted in 0.05 % steps
    static constexpr int kFullFuelUnits = 2000;

    void buildCarHolder(const engine::Vec2& position);
    void buildHud();
    void startScroll();
    void stopScroll();
    void showFuel();
    void showLabel(const engine::WeakHandle<engine::LabelAtlas>& label, int value);
    /// A rising ".%d" label (the map draws "." as "+") at `position` of the field.
    void addRisingLabel(int amount, const engine::Vec2& position);
    /// A copy of the object's picture flying from `from` to `to` in the field, then `arrive`.
    void flyToBox(int tag, const engine::Vec2& from, const engine::Vec2& to, std::function<void()> arrive);
    engine::Vec2 fieldCentre() const;
    engine::Vec2 worldToField(const engine::Vec2& worldPoint) const;
    void payOut();
    void buildResults();

    engine::Size m_visibleSize;
    engine::WeakHandle<engine::Sprite> m_field;
    engine::WeakHandle<engine::Node> m_world;
    float m_fieldWidth = 0.f;   // W1
    float m_fieldHeight = 0.f;  // H1
    float m_grassWidth = 0.f;   // W3

    int m_scrollTimeMs = 350;
    int m_tileCount = 2;
    int m_grassCount = 0;
    std::vector<engine::WeakHandle<engine::Sprite>> m_grass;
    std::vector<engine::WeakHandle<engine::Sprite>> m_objects;

    engine::WeakHandle<engine::Node> m_carHolder;
    engine::WeakHandle<engine::Node> m_car;
    engine::WeakHandle<engine::Node> m_tyreLeft;
    engine::WeakHandle<engine::Node> m_tyreRight;

    int m_lane = 2;
    int m_previousLane = -1;
    float m_swipe = 0.f;        // vertical movement of the touch since the last reset
    bool m_touchMayChangeLane = true;

    int m_timeLeft = kRunSeconds;
    int m_coins = 0;
    int m_experience = 0;
    int m_fuelUnits = kFullFuelUnits;
    int m_speedTicks = 0;

    bool m_blocked = false;
    bool m_notRunning = true;
    bool m_over = false;
    bool m_paidOut = false;  // the run's takings went into the record (at the end or by the back button)
    engine::Vec2 m_resumePosition;

    engine::WeakHandle<engine::LabelAtlas> m_timeLabel;
    engine::WeakHandle<engine::LabelAtlas> m_coinLabel;
    engine::WeakHandle<engine::LabelAtlas> m_expLabel;
    engine::WeakHandle<engine::ProgressTimer> m_gauge;
    engine::WeakHandle<MySpritel> m_upButton;
    engine::WeakHandle<MySpritel> m_downButton;

    engine::WeakHandle<engine::Node> m_overlay;
    engine::WeakHandle<engine::LabelAtlas> m_resultCoinLabel;
    engine::WeakHandle<engine::LabelAtlas> m_resultExpLabel;
    int m_shownCoins = 0;
    int m_shownExperience = 0;

    engine::RefPtr<engine::EventListenerPhysicsContact> m_contactListener;
};
