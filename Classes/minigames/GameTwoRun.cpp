// The lane run while it runs: the start, the timers, the lanes, the objects' contacts and
// the car rebuilt after the app returns.
#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Animation.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "gui/Common.h"
#include "gui/wexUIHelpers.h"
#include "minigames/Countdown.h"
#include "minigames/GameTwo.h"
#include "record/GameData.h"

using namespace engine;

namespace {
// update0 hands the world this fixed step whatever the frame's real length, so physics time
// follows the frame count and not the clock.
constexpr float kStep = 1.f / 60.f;
// Marks the scroll among the world node's actions, so that stopScroll ends it and leaves other
// actions alone.
constexpr int kScrollTag = 0x5c0;
constexpr int kSpeedUpMs = 50;       // off the scroll time each second
constexpr int kSlowestMs = 600;      // a cactus slows the scroll up to this
constexpr int kCactusSlowMs = 150;
constexpr int kNormalMs = 350;       // the speed-up works while the scroll time is at least this
constexpr int kSwipeThreshold = 100;
constexpr float kLaneMoveSeconds = 0.1f;
constexpr float kCleanupInterval = 0.032f;
constexpr int kClockBonus = 3;
constexpr int kCoinValue = 10;
constexpr int kExperienceValue = 5;
constexpr int kFuelCanUnits = 400;   // 20 % of fuel
constexpr int kCactusUnits = 400;
constexpr float kBurstFrameSeconds = 0.05f;

void sfx(const char* path) { onVoice(path, GameData::getInstance()->getBackgroudMusicEff()); }

// Relies on the Object values being contiguous, Clock (1) to Cactus (5); a new kind outside that
// range would get no contacts.
bool isObjectTag(int tag) { return tag >= GameTwo::Clock && tag <= GameTwo::Cactus; }
}  // namespace

// --- start

void GameTwo::updateStart(float) {
    // The world's own stepping goes off first, or it would be stepped twice in each frame once
    // update0 runs.
    if (Scene* scene = getScene())
        if (PhysicsWorld* world = scene->getPhysicsWorld()) world->setAutoStep(false);
    schedule([this](float dt) { update0(dt); }, "update0");
}

void GameTwo::update0(float) {
    if (Scene* scene = getScene())
        if (PhysicsWorld* world = scene->getPhysicsWorld()) world->step(kStep);
}

void GameTwo::addoneAndGo() {
    auto dispose = [this](Node* n) { myDefine(n); };
    // Each step starts its successor through `next`: index 2 ("1") brings up index 3 (GO), and the
    // run starts only when that picture has shrunk.
    countdown::showStep(this, 2, [this, dispose]() {
        countdown::showStep(this, 3, [this]() { playGame(); }, dispose);
    }, dispose);
}

void GameTwo::playGame() {
    // A second call would add another scroll and charge the service counters again. m_over is
    // tested too, because gameOverTwo sets m_notRunning back to true and that flag alone would let
    // a finished run restart.
    if (!m_notRunning || m_over) return;
    m_notRunning = false;
    m_blocked = false;
    startScroll();

    // Every run costs one unit of each service state that is not yet used up.
    GameData* data = GameData::getInstance();
    if (data->getNumberRepairCar1() > 0) data->setNumberRepairCar1(data->getNumberRepairCar1() - 1);
    if (data->getNumberClean1() > 0) data->setNumberClean1(data->getNumberClean1() - 1);
    if (data->getNumberGasolineCar1() > 0) data->setNumberGasolineCar1(data->getNumberGasolineCar1() - 1);

    schedule([this](float dt) { updaProgressTimer(dt); }, "updaProgressTimer");
    if (!m_contactListener) {
        m_contactListener = EventListenerPhysicsContact::create();
        m_contactListener->onContactBegin = [this](PhysicsContact& c) { return onContactBegin(c); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_contactListener.get(),
                                                                                               this);
    }
    setTouchEnabled(true);
    schedule([this](float dt) { upTime(dt); }, 1.f, "upTime");
    schedule([this](float dt) { removeEnemy(dt); }, kCleanupInterval, "removeEnemy");
}

// Expects no scroll to be running, since a second one would add its movement to the first. The
// duration is fixed when the action is made, so a new m_scrollTimeMs takes effect only through
// stopScroll and startScroll. At 350 ms the world moves 204.1 / 0.35, about 583 points a second;
// at 600 ms about 340.
void GameTwo::startScroll() {
    Node* world = m_world.get();
    if (!world) return;
    Action* scroll = RepeatForever::create(MoveBy::create(getScrollTime(), Vec2(-kScrollStep, 0.f)));
    scroll->setTag(kScrollTag);
    world->runAction(scroll);
}

void GameTwo::stopScroll() {
    if (Node* world = m_world.get()) world->stopActionByTag(kScrollTag);
}

// --- timers

void GameTwo::updaProgressTimer(float) {
    // One unit a frame: a full 2000 units last about 33 s at 60 frames a second. The count may
    // drop below zero, because a cactus takes 400 at once, so removeEnemy tests for zero or less.
    m_fuelUnits -= 1;
    showFuel();
}

void GameTwo::showFuel() {
    if (ProgressTimer* gauge = m_gauge.get()) gauge->setPercentage(getFuel());
}

void GameTwo::upTime(float) {
    // 1. The clock, ticking aloud in the last five seconds.
    --m_timeLeft;
    // Sounds at 5, 4, 3, 2 and 1; the second that reaches 0 ends the run without a tick.
    if (m_timeLeft >= 1 && m_timeLeft <= 5) sfx("audio/click_12_1.wav");

    // 2. Faster each second while the scroll is at its normal pace or slower.
    ++m_speedTicks;
    // The first second takes 350 to 300, and there the speed-up rests. After a cactus, 450 falls
    // to 400, 350 and 300 in three seconds. Gravity is set only in these steps, but from the count
    // of all seconds: -2010 at the first.
    if (m_scrollTimeMs >= kNormalMs) {
        stopScroll();
        m_scrollTimeMs -= kSpeedUpMs;
        startScroll();
        if (Scene* scene = getScene())
            if (PhysicsWorld* world = scene->getPhysicsWorld())
                world->setGravity(Vec2(0.f, -10.f * float(m_speedTicks) - 2000.f));
    }

    // 3. Shown; the end at 0.
    showLabel(m_timeLabel, m_timeLeft);
    if (m_timeLeft <= 0) gameOverTwo();
}

void GameTwo::removeEnemy(float dt) {
    // 1. Out of fuel.
    if (m_fuelUnits <= 0) {
        // Returning here keeps grass and tiles from being added to a run that has just ended.
        gameOverTwo();
        return;
    }
    Node* world = m_world.get();
    if (!world) return;

    // 2. Grass ahead.
    if (world->getPositionX() >= -(m_grassWidth + 300.f + float(m_grassCount) + 1.f)) addCaoCong();

    // 3. The car drifts back to a quarter of the screen.
    if (Node* car = m_car.get()) {
        const float a = car->getParent() ? car->getParent()->convertToWorldSpace(car->getPosition()).x : 0.f;
        const float w = perVec2(1.f, 1.f).x;
        // Short moves nudge the car back, 4 points right or 1 point left. The 4-point band between
        // them stops it from jittering: with w = 1000 a car at 249 goes to 253, which lies within
        // 250 to 254 and is left alone.
        if (a >= -100.f) {
            if (a < 0.25f * w) car->runAction(MoveBy::create(dt, Vec2(4.f, 0.f)));
            else if (a > 0.25f * w + 4.f) car->runAction(MoveBy::create(dt, Vec2(-1.f, 0.f)));
        }
    }

    // 4. A tile ahead.
    if (world->getPositionX() < m_fieldWidth - perVec2(1.f, 0.f).x * float(m_tileCount - 1)) {
        // The count doubles as the index of the next tile, so it rises only after the call. At
        // most one tile is added per tick, and each one moves the threshold a further perVec2(1,
        // 0).x to the left.
        moveBj(m_tileCount);
        ++m_tileCount;
    }

    // 5. Whatever has scrolled 1.2 screen widths past the left edge goes.
    const float gone = -perVec2(1.2f, 0.f).x;
    // A node without a parent counts as x = 0, which is right of the negative limit, so it stays
    // in its list.
    auto worldX = [](Node* n) { return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition()).x : 0.f; };
    for (auto* list : {&m_grass, &m_objects}) {
        for (auto it = list->begin(); it != list->end();) {
            // The handles are weak: a sprite that has been destroyed elsewhere leaves an empty
            // one, which is dropped here.
            Sprite* s = it->get();
            if (!s) {
                it = list->erase(it);
            } else if (worldX(s) <= gone) {
                s->removeFromParentAndCleanup(true);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
}

// --- lanes

bool GameTwo::onTouchBegan(Touch* touch, Event*) {
    // Each touch may change the lane by swipe once; onTouchMoved clears the flag after the change.
    m_touchMayChangeLane = true;
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size s = getContentSize();
    if (!Rect(0.f, 0.f, s.width, s.height).containsPoint(p)) return false;
    if (!m_blocked) m_swipe = 0.f;
    return true;
}

void GameTwo::onTouchMoved(Touch* touch, Event*) {
    if (m_blocked) return;
    // The moves add up (a lane change and the lane buttons start the count again); the
    // count is compared in whole points.
    m_swipe += touch->getDelta().y;
    // The cast cuts towards zero, so 100.9 counts as 100 and is not yet a swipe; it takes 101
    // points.
    const int swiped = static_cast<int>(m_swipe);
    int direction = 0, limit = 0;
    if (swiped > kSwipeThreshold) {
        direction = 1;
        limit = kLanes - 1;
    } else if (swiped < -kSwipeThreshold) {
        direction = -1;
        limit = 0;
    } else {
        return;
    }
    // In the outermost lane the total is kept, not reset: after 150 points up in lane 3, the
    // finger must come down 251 points to reach -101 and change lanes.
    if (m_lane == limit || !m_touchMayChangeLane || !m_carHolder.get()) return;
    updown(direction);
    m_swipe = 0.f;
    m_lane += direction;
    m_touchMayChangeLane = false;
}

void GameTwo::onTouchEnded(Touch*, Event*) {}

// Moves the picture only. The callers check the lane limit beforehand and update m_lane
// themselves, and both must stay in step.
void GameTwo::updown(int direction) {
    if (Node* holder = m_carHolder.get())
        holder->runAction(MoveBy::create(kLaneMoveSeconds, Vec2(0.f, kLaneHeight * float(direction))));
}

// Leaves m_touchMayChangeLane alone, so presses are not held to one lane per touch as swipes are.
void GameTwo::laneButton(int direction) {
    if (m_notRunning) return;
    // While the car is rebuilt after a resume there is no car to move: the press is lost.
    if (!m_carHolder.get()) return;
    const int limit = direction > 0 ? kLanes - 1 : 0;
    if (m_lane == limit) return;
    updown(direction);
    m_swipe = 0.f;
    m_lane += direction;
}

// --- objects

bool GameTwo::onContactBegin(PhysicsContact& contact) {
    if (m_blocked) return true;
    Node* a = contact.getShapeA() && contact.getShapeA()->getBody() ? contact.getShapeA()->getBody()->getNode() : nullptr;
    Node* b = contact.getShapeB() && contact.getShapeB()->getBody() ? contact.getShapeB()->getBody()->getNode() : nullptr;
    if (!a || !b) return true;
    Node* object = nullptr;
    // The two shapes may come in either order. Tag -1 alone does not prove that the other node is
    // the car, so the next check compares with m_car as well.
    if (a->getTag() == -1 && isObjectTag(b->getTag())) object = b;
    else if (b->getTag() == -1 && isObjectTag(a->getTag())) object = a;
    if (!object || (a != m_car.get() && b != m_car.get())) return true;
    // A bursting object has given its prize already.
    if (!object->getPhysicsBody()) return true;

    Node* parent = object->getParent();
    // The effects are children of the field, which does not scroll, so the object's place is
    // converted out of the moving world first.
    const Vec2 p = worldToField(parent ? parent->convertToWorldSpace(object->getPosition()) : object->getPosition());
    const Vec2 c = fieldCentre();
    switch (object->getTag()) {
        case Clock:
            sfx("audio/coin_exp.wav");
            // The seconds count only when the picture arrives, 0.6 s after the contact, and never
            // exceed 30: 25 becomes 28, 29 becomes 30.
            flyToBox(Clock, p + Vec2(50.f, 150.f), Vec2(c.x, c.y + 303.f), [this, c]() {
                m_timeLeft = std::min(m_timeLeft + kClockBonus, kRunSeconds);
                showLabel(m_timeLabel, m_timeLeft);
                addRisingLabel(kClockBonus, Vec2(c.x + 100.f, c.y + 275.f));
            });
            break;
        case Coin:
            sfx("audio/coin_exp.wav");
            addRisingLabel(kCoinValue, p + Vec2(50.f, 150.f));
            // Coins and experience count at the contact itself; only clock and fuel can wait for
            // the flight.
            m_coins += kCoinValue;
            showLabel(m_coinLabel, m_coins);
            break;
        case Experience:
            sfx("audio/coin_exp.wav");
            addRisingLabel(kExperienceValue, p + Vec2(50.f, 150.f));
            m_experience += kExperienceValue;
            showLabel(m_expLabel, m_experience);
            break;
        case FuelCan:
            sfx("audio/coin_exp.wav");
            flyToBox(FuelCan, p + Vec2(50.f, 150.f), Vec2(c.x + 512.f, c.y + 150.f), [this]() {
                // Capped at a full tank: 1700 units (85 %) plus 400 gives 2000, not 2100.
                m_fuelUnits = std::min(m_fuelUnits + kFuelCanUnits, kFullFuelUnits);
                showFuel();
            });
            break;
        case Cactus:
            m_fuelUnits -= kCactusUnits;
            showFuel();
            sfx("audio/xianrenzhang.wav");
            xianrenzhang();
            break;
        default:
            break;
    }
    // Comes after the switch and drops the object's body, which the check above uses to refuse a
    // second prize.
    collisionDetection(object);
    return true;
}

void GameTwo::flyToBox(int tag, const Vec2& from, const Vec2& to, std::function<void()> arrive) {
    Sprite* field = m_field.get();
    // Without a field `arrive` never runs, so the prize it carries is not given.
    if (!field) return;
    Sprite* flying = Sprite::createWithSpriteFrameName("changjingsi_6_" + std::to_string(tag) + ".png");
    flying->setScale(0.5f);
    flying->setPosition(from);
    field->addChild(flying, 201);
    flying->runAction(Sequence::create(DelayTime::create(0.1f), MoveTo::create(0.5f, to),
                                       CallFunc::create(std::move(arrive)), RemoveSelf::create(true)));
}

void GameTwo::addRisingLabel(int amount, const Vec2& position) {
    Sprite* field = m_field.get();
    if (!field) return;
    // The glyph map starts at ".", so the sign is its first cell and the digits begin at the
    // third, after "/".
    LabelAtlas* label = LabelAtlas::create("." + std::to_string(amount), "shuzi_jia.png", 20, 23, '.');
    label->setPosition(position);
    field->addChild(label, 1000);
    label->runAction(Sequence::create(MoveBy::create(1.f, Vec2(0.f, 50.f)), DelayTime::create(0.1f),
                                      CallFuncN::create([this](Node* n) { myDefine(n); })));
}

void GameTwo::showLabel(const WeakHandle<LabelAtlas>& label, int value) {
    if (LabelAtlas* l = label.get()) l->setString(std::to_string(value));
}

void GameTwo::xianrenzhang() {
    stopScroll();
    // Two hits within a second take 300 to 450 and then 600, where further hits leave it; upTime
    // wins the pace back by 50 ms a second.
    m_scrollTimeMs = std::min(m_scrollTimeMs + kCactusSlowMs, kSlowestMs);
    startScroll();
    // A cactus also earns 5 experience, shown in the counter but without a rising label.
    m_experience += kExperienceValue;
    showLabel(m_expLabel, m_experience);
}

void GameTwo::collisionDetection(Node* object) {
    auto* sprite = dynamic_cast<Sprite*>(object);
    if (!sprite) return;
    // No second prize from the same object while it bursts.
    sprite->setPhysicsBody(nullptr);
    std::vector<SpriteFrame*> frames;
    for (int i = 2; i <= 4; ++i)
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(
                "jiedao_2_" + std::to_string(i) + ".png", "GameTwo"))
            frames.push_back(f);
    Animation* animation = Animation::createWithSpriteFrames(frames, kBurstFrameSeconds);
    // Keeps the last burst picture up until removal; otherwise the object's own picture would
    // flash back during the short delay.
    animation->setRestoreOriginalFrame(false);
    sprite->runAction(Sequence::create(Animate::create(animation), DelayTime::create(0.01f),
                                       CallFuncN::create([this](Node* n) { removeChildTo(n); })));
}

// --- the app returns

void GameTwo::onClickTest(Ref*) {
    Sprite* field = m_field.get();
    Node* holder = m_carHolder.get();
    // An empty holder also means that a rebuild is already pending, so a second call before the
    // next frame does not queue another.
    if (!holder || !field) return;
    m_blocked = true;
    const Vec2 q = perVec2(0.15f, 0.5f, field);
    // m_lane changes as soon as a lane move starts, so a car caught between lanes is rebuilt in
    // its target lane. Lane 0 lies at q.y - 250, lane 2 at q.y + 6.
    m_resumePosition = Vec2(q.x, q.y + kLaneHeight * float(m_lane) - 250.f);
    holder->removeFromParentAndCleanup(true);
    // Cleared by hand so that the lane code finds no car at once, whoever may still hold the old
    // nodes.
    m_carHolder = nullptr;
    m_car = nullptr;
    // An action steps in the next frame (a timer would only arm itself then).
    runAction(CallFunc::create([this]() { buildCarHolder(m_resumePosition); }));
    // During the countdown or after the end m_notRunning is true and the block stays; playGame
    // lifts it at the start.
    scheduleOnce([this](float) {
        if (!m_notRunning) m_blocked = false;
    }, 0.1f, "unblock");
}
