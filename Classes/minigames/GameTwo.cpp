// The lane run: the scene, its building and the objects in the lanes.
#include "minigames/GameTwo.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/NotificationCenter.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "gui/wexUIHelpers.h"
#include "minigames/ClickSound.h"
#include "minigames/Countdown.h"
#include "platform/FullAdsHandler.h"
#include "record/GameData.h"

using namespace engine;

namespace {
constexpr float kGravity = -2000.f;
constexpr float kInitialBuildDelay = 0.01f;
constexpr int kSlotsPerTile = 8;
// Eight slots of 0.125 add up to exactly one tile width, so the slots of neighbouring tiles
// neither overlap nor leave a gap when tiles stand one width apart.
constexpr float kSlotSpacing = 0.125f;  // of a tile width
constexpr float kGrassGap = 300.f;
constexpr float kHudRise = 303.f;       // the boxes above the field's centre
constexpr float kObjectBodyScale = 0.8f;

Size frameSize(const char* name) {
    // A frame missing from the cache gives an empty size, which init() then stores as a width or
    // height of 0.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? frame->getOriginalSize() : Size();
}
}  // namespace

Scene* GameTwo::createScene() {
    Scene* scene = Scene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity(Vec2(0.f, kGravity));
    // If the layer cannot be built, the caller still gets a physics scene, but an empty one.
    if (GameTwo* layer = GameTwo::create()) scene->addChild(layer);
    return scene;
}

GameTwo* GameTwo::create() { return createAutoreleased<GameTwo>(); }

GameTwo::GameTwo() {
    // The observer captures `this`, so the destructor has to remove it; otherwise a later
    // "resumeClip" would call into a destroyed layer.
    NotificationCenter::getInstance()->addObserver(this, [this](Ref* sender) { onClickTest(sender); }, "resumeClip");
}

GameTwo::~GameTwo() {
    NotificationCenter::getInstance()->removeAllObservers(this);
    FullAdsHandler::getInstance()->cleanFullCallbacks();
    stopAllActions();
    unscheduleAllCallbacks();
}

bool GameTwo::init() {
    if (!Layer::init()) return false;
    GameData* data = GameData::getInstance();

    // 1. An entry paid for by a video is used up by starting the game.
    data->setGameShiPing(false);
    m_visibleSize = Director::getInstance()->getVisibleSize();
    // Milliseconds, kept as a whole number; getScrollTime() turns 350 into 0.35 s.
    m_scrollTimeMs = 350;
    onVoiceBJ("audio/saiche.wav", data->getBackgroudMusic());

    // 2. The field and the world node that scrolls inside it.
    m_grassWidth = frameSize("changjingsi_3.png").width;
    const Size fieldSize = frameSize("changjingsi_1.png");
    m_fieldWidth = fieldSize.width;
    m_fieldHeight = fieldSize.height;
    Sprite* field = Sprite::createWithSpriteFrameName("changjingsi_1.png");
    field->setPosition(perVec2(0.5f, 0.5f));
    addChild(field);
    m_field = field;
    Node* world = Node::create();
    world->setPosition(Vec2::ZERO);
    field->addChild(world, 1);
    // Field and world must both be stored before the calls below: moveBj() and addCaoCong() return
    // without building anything when either handle is empty. The grass width read above is needed
    // too, as it sets the spacing of the strips.
    m_world = world;

    // 3. The car and the first tile with objects; counters; grass.
    moveBj(0);
    // Tile 0 comes with the car holder and carries no objects; tile 1 is the first to get its
    // eight.
    moveBj(1);
    m_coins = 0;
    m_experience = 0;
    m_timeLeft = kRunSeconds;
    // Matches the two tiles just built by hand. The grass needs no such line, because addCaoCong()
    // counts its own pairs.
    m_tileCount = 2;
    m_blocked = false;
    addCaoCong();
    addCaoCong();

    // 4. Clock, coin and experience boxes with their labels.
    buildHud();

    // 5. Nothing runs until GO.
    m_notRunning = true;

    // 6. Back button.
    const Vec2 p = perVec2(0.05f, 0.5f, field);
    MySprite* back = MySprite::createWithSpriteFrameName("maitan_fanhui.png", [this](Ref*) { backButton(); });
    back->setAnchorPoint(Vec2(0.f, 1.f));
    back->setPosition(p.x, p.y + 342.f);
    field->addChild(back, 100);

    // 7. The radial fuel gauge.
    const Vec2 c = fieldCentre();
    Sprite* gaugeFrame = Sprite::createWithSpriteFrameName("changjingsi_5_1.png");
    gaugeFrame->setPosition(c.x + 512.f, c.y + 150.f);
    field->addChild(gaugeFrame, 200);
    ProgressTimer* gauge = ProgressTimer::create(Sprite::createWithSpriteFrameName("changjingsi_5_2.png"));
    gauge->setType(ProgressTimer::Type::RADIAL);
    // Agrees with the starting fuel: 2000 units at 20 units per percent is 100.
    gauge->setPercentage(100.f);
    gauge->setPosition(perVec2(0.5f, 0.5f, gaugeFrame));
    gaugeFrame->addChild(gauge, 1, kFuelGaugeTag);
    m_gauge = gauge;

    // 8. The lane buttons.
    MySpritel* up = MySpritel::create("#changjingsi_4_1.png", [this](Ref*) { laneButton(1); });
    up->setPosition(c.x + 512.f, c.y - 30.f);
    field->addChild(up, 10);
    sound(up);
    m_upButton = up;
    MySpritel* down = MySpritel::create("#changjingsi_4_2.png", [this](Ref*) { laneButton(-1); });
    down->setPosition(c.x + 512.f, c.y - 180.f);
    field->addChild(down, 10);
    sound(down);
    m_downButton = down;

    // 9. Countdown 3, 2, 1, GO; the world steps by hand from the next frames on.
    auto dispose = [this](Node* n) { myDefine(n); };
    // The steps are nested: "3" starts "2", and when "2" has shrunk addoneAndGo() carries on with
    // "1". The disposer is captured by copy because the local one is gone once init() returns,
    // long before the pictures are disposed of.
    countdown::showStep(this, 0, [this, dispose]() {
        countdown::showStep(this, 1, [this]() { addoneAndGo(); }, dispose);
    }, dispose);
    // While init() runs the layer is not yet in its scene, since createScene() adds it after
    // create() returns. The short delay moves the work on the physics world past that point.
    scheduleOnce([this](float dt) { updateStart(dt); }, kInitialBuildDelay, "updateStart");
    return true;
}

// Runs after the field is stored and the counters are set, because the boxes become children of
// the field and the labels take their first text from the counters: "30", "0" and "0".
void GameTwo::buildHud() {
    Sprite* field = m_field.get();
    const Vec2 c = fieldCentre();

    Sprite* clockBox = Sprite::create("dd_1_1.png");
    clockBox->setPosition(c.x, c.y + kHudRise);
    field->addChild(clockBox, 100);
    LabelAtlas* time = LabelAtlas::create(std::to_string(m_timeLeft), "dd_4.png", 32, 44, '0');
    time->setPosition(perVec2(0.6f, 0.5f, clockBox));
    clockBox->addChild(time);
    m_timeLabel = time;

    const Vec2 coinAt = perVec2(0.725f, 0.5f);
    Sprite* coinBox = Sprite::createWithSpriteFrameName("dd_3_2.png");
    coinBox->setPosition(coinAt.x, coinAt.y + kHudRise);
    field->addChild(coinBox, 100);
    LabelAtlas* coins = LabelAtlas::create(std::to_string(m_coins), "dd_4.png", 32, 44, '0');
    coins->setScale(0.8f);
    coins->setPosition(perVec2(0.6f, 0.5f, coinBox));
    coinBox->addChild(coins);
    m_coinLabel = coins;

    const Vec2 expAt = perVec2(0.9f, 0.5f);
    Sprite* expBox = Sprite::createWithSpriteFrameName("dd_3_1.png");
    expBox->setPosition(expAt.x, expAt.y + kHudRise);
    field->addChild(expBox, 100);
    LabelAtlas* exp = LabelAtlas::create(std::to_string(m_experience), "dd_4.png", 32, 44, '0');
    exp->setScale(0.8f);
    exp->setPosition(perVec2(0.6f, 0.5f, expBox));
    expBox->addChild(exp);
    m_expLabel = exp;
}

void GameTwo::moveBj(int index) {
    Sprite* field = m_field.get();
    Node* world = m_world.get();
    if (!field || !world) return;
    // Index 0 is the start of a run: it puts the car in lane 2 and builds its holder, so calling
    // it again would add a second holder.
    if (index == 0) {
        const Vec2 q = perVec2(0.15f, 0.5f, field);
        m_lane = 2;
        buildCarHolder(Vec2(q.x, q.y + 6.f));
    }
    Sprite* tile = Sprite::createWithSpriteFrameName("changjingsi_2.png");
    // Tiles are placed in steps of the screen width from the field's left edge: index 0 at the
    // edge, index 1 one screen further right.
    tile->setPosition(perVec2(0.f, 0.5f, field) + perVec2(float(index), 0.f));
    world->addChild(tile);
    if (index >= 1)
        for (int slot = 0; slot < kSlotsPerTile; ++slot) xuanzhe(tile, slot);
}

void GameTwo::addCaoCong() {
    Sprite* field = m_field.get();
    Node* world = m_world.get();
    if (!field || !world) return;
    // Pairs are spaced by strip width plus gap: with a strip of 500 points they start at 0, 800
    // and 1600.
    const float step = (m_grassWidth + kGrassGap) * float(m_grassCount);
    const Vec2 b = perVec2(0.f, 0.f, field);
    const Vec2 t = perVec2(0.f, 1.f, field);

    Sprite* bottom = Sprite::createWithSpriteFrameName("changjingsi_3.png");
    bottom->setAnchorPoint(Vec2(0.f, 0.f));
    bottom->setPosition(b.x + step, b.y);
    world->addChild(bottom);
    // The world node owns the strips; the list holds weak handles, so an entry can go empty once
    // its strip is removed.
    m_grass.emplace_back(bottom);

    Sprite* top = Sprite::createWithSpriteFrameName("changjingsi_3.png");
    top->setAnchorPoint(Vec2(0.f, 1.f));
    top->setPosition(t.x + step, t.y);
    world->addChild(top);
    m_grass.emplace_back(top);

    // Goes up once per pair, while the list above grows by two.
    ++m_grassCount;
}

void GameTwo::xuanzhe(Node* tile, int slot) {
    // r in 0..10: coin 0, 2, 7, 10; experience 1, 3, 8; clock or experience 4; fuel can 5;
    // cactus 6; nothing 9.
    static constexpr int kTypeByDraw[11] = {0, 1, 0, 1, -1, 2, 3, 0, 1, -2, 0};
    // For example, a draw of 5 gives type 2, the fuel can, and a draw of 9 gives -2, which leaves
    // the slot empty.
    const int type = kTypeByDraw[random::randomInt(0, 10)];
    if (type != -2) addFKSprite(tile, type, slot);
}

void GameTwo::addFKSprite(Node* tile, int type, int slot) {
    if (!tile) return;
    // 1. A clock slot holds a clock half of the time, else experience.
    if (type == -1) {
        if (random::randomInt(0, 1) == 1) {
            type = 1;
            ENGINE_LOG_DEBUG("GameTwo", "huanshijian");
        } else {
            ENGINE_LOG_DEBUG("GameTwo", "zhongshijian");
        }
    }
    // Types -1 to 3 become tags 1 to 5, the numbers of the Object values and of the pictures; a
    // clock that was turned into experience gets 1 + 2 = 3.
    const int tag = type + 2;
    // 2. Never the lane of the object placed before.
    int lane = random::randomInt(0, kLanes - 1);
    while (lane == m_previousLane) lane = random::randomInt(0, kLanes - 1);
    m_previousLane = lane;
    // 3. A little jitter along the lane.
    const int jitter = random::randomInt(-5, 5);

    // 4. The sprite, a child of the tile.
    Sprite* object = Sprite::createWithSpriteFrameName("changjingsi_6_" + std::to_string(tag) + ".png");
    object->setTag(tag);
    object->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Slot 0 lies at the tile's right edge and slot 7 at 1.875 tile widths, so the objects stand
    // ahead of their own tile. Lanes 0 to 3 lie at -200, -72, 56 and 184 from the tile's middle.
    object->setPosition(perVec2(1.f + kSlotSpacing * float(slot), 0.5f, tile) +
                        Vec2(float(jitter), kLaneHeight * float(lane) - 200.f));
    m_objects.emplace_back(object);
    tile->addChild(object);

    // 5. A static box that reports contacts with the car and collides with nothing.
    const Size size = object->getContentSize();
    // The box is smaller than the picture, so grazing its edge does not count: a picture of 100 by
    // 50 gets a box of 80 by 40.
    PhysicsBody* body = PhysicsBody::createBox(Size(size.width * kObjectBodyScale, size.height * kObjectBodyScale),
                                               PhysicsMaterial(0.5f, 0.f, 0.5f));
    body->setDynamic(false);
    body->setGravityEnable(false);
    // Contact mask 7 includes the car's category 2, so touching is reported; collision mask 5 does
    // not (5 & 2 is 0), so the car is not pushed.
    body->setCategoryBitmask(TwoRoadground_Cat);
    body->setCollisionBitmask(TwoRoadground_Col1);
    body->setContactTestBitmask(TwoRoadground_Con);
    object->setPhysicsBody(body);
}

std::vector<Sprite*> GameTwo::getObjects() const {
    std::vector<Sprite*> out;
    // Handles whose sprite is gone are skipped, so the result can be shorter than the list. The
    // pointers are not retained and should not be kept across frames.
    for (const auto& o : m_objects)
        if (Sprite* s = o.get()) out.push_back(s);
    return out;
}

std::vector<Sprite*> GameTwo::getGrass() const {
    std::vector<Sprite*> out;
    for (const auto& g : m_grass)
        if (Sprite* s = g.get()) out.push_back(s);
    return out;
}

Vec2 GameTwo::fieldCentre() const { return perVec2(0.5f, 0.5f, m_field.get()); }

Vec2 GameTwo::worldToField(const Vec2& worldPoint) const {
    Sprite* field = m_field.get();
    // Without a field the point comes back unconverted.
    return field ? field->convertToNodeSpace(worldPoint) : worldPoint;
}

void GameTwo::sound(MySpritel* button) { addClickSound(button); }

void GameTwo::myDefine(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void GameTwo::removeChildTo(Node* object) {
    if (!object) return;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        Sprite* s = it->get();
        // The sweep also drops entries whose sprite is already gone. erase() returns the next
        // entry, so the iterator moves on by hand only when nothing was erased.
        if (!s || s == object) it = m_objects.erase(it);
        else ++it;
    }
    // Comes last because removal can destroy the object, and the loop above still compares against
    // it. An object that is not in the list is removed from its parent all the same.
    object->removeFromParentAndCleanup(true);
}
