/*
 * Runs one side-scrolling race: road, backgrounds and obstacles move left past a player car whose
 * sideways speed is held at zero. buildScene lays everything out and starts the countdown, whose
 * last step calls playGame; that turns on touch, the contact listener and the per-frame update.
 * update lays road tiles, spawns and clears obstacles, collects pickups by bounding box and
 * derives the progress from the road's x. Barricade hits arrive through onContactBegin instead,
 * which either halts the run for a second or ends it. The methods communicate through the roadrace
 * variables: flag stops spawning, cu holds the progress and raceOver keeps the ending from being
 * handled twice.
 */
#include "minigames/RoadRace.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "minigames/FKSprite.h"
#include "minigames/ClickSound.h"
#include "minigames/Countdown.h"
#include "minigames/PatternDecal.h"
#include "minigames/RunExit.h"
#include "minigames/PhysicsShapeCache.h"
#include "garage/wexUISp.h"
#include "platform/FullAdsHandler.h"
#include "record/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Animation.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/DrawNode.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/NotificationCenter.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

// --- race state: one race at a time, reset by every build --------------------------------
namespace roadrace {
float jiasu = 1.f;      // speed factor of the selected car
float moveTime = 4.f;   // seconds the road takes to scroll one tile width
bool flag = false;      // no new obstacles may be spawned
// update recomputes this from the road's position only while it is below 100, so the values above
// 100 set in finishRace and onContactBegin also keep the racing part of update switched off.
float cu = 0.f;         // progress in percent; 100 or more once the finish has been handled
bool upMoOrExp = false; // the results' bonus count-up is to start
float carNodeY = 0.f;   // the car holder's y at creation
bool raceOver = false;  // the finish or the last life has been handled
}  // namespace roadrace

using namespace roadrace;

namespace {

// The fixed time update0 hands to the physics world on each call, whatever the frame really took;
// jumps therefore follow the number of calls, not the clock.
constexpr float kStep = 1.f / 60.f;
// Stands in for the measured width while no reference tile exists, and is used directly by the
// tile laying in update.
constexpr float kArtTileWidth = 1526.f;  // the road tile's width in the artwork
constexpr float kFinishExtra = 1500.f;   // the finish banner stands this far past 16 tiles

const char* const kUpdateStartKey = "updateStart";
const char* const kUpdate0Key = "update0";
const char* const kCarVelocityKey = "updateCarVelocity";
constexpr int kComputerJumpTag = 5201;  // the computer car's hop over a barricade

// The buffer bounds the result: text longer than 63 characters is cut, so this suits short frame
// and file names.
std::string format(const char* fmt, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

std::string format(const char* fmt, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

bool isPickup(int tag) { return tag == kTagExperience || tag == kTagCoin; }
bool isBarricade(int tag) { return tag == kTagBox || tag == kTagStone; }

bool effects() { return GameData::getInstance()->getBackgroudMusicEff(); }

// The x fractions of the life icons for one to five lives, leftmost first.
constexpr float kLifeX[5][5] = {{0.5f},
                                {0.48f, 0.52f},
                                {0.46f, 0.5f, 0.54f},
                                {0.44f, 0.48f, 0.52f, 0.56f},
                                {0.42f, 0.46f, 0.5f, 0.54f, 0.58f}};

// The world-space box of everything drawn under `node` (nodes without a size add nothing).
void mergeDrawnBox(const Node* node, bool& any, Rect& box) {
    // Recurses through the whole subtree without looking at visibility, so hidden children widen
    // the box too.
    const Size size = node->getContentSize();
    if (size.width > 0.f && size.height > 0.f) {
        const Rect drawn = node->getNodeToWorldTransform().boundsOf(size);
        // The first drawn node supplies the box as it is; merging it with an unset rectangle would
        // stretch the result towards that rectangle's own position. The caller must pass any as
        // false, and finds it still false when nothing had a size.
        if (!any) {
            box = drawn;
            any = true;
        } else {
            const float minX = std::min(box.getMinX(), drawn.getMinX()), minY = std::min(box.getMinY(), drawn.getMinY());
            const float maxX = std::max(box.getMaxX(), drawn.getMaxX()), maxY = std::max(box.getMaxY(), drawn.getMaxY());
            box = Rect(minX, minY, maxX - minX, maxY - minY);
        }
    }
    for (const Node* child : node->getChildren()) mergeDrawnBox(child, any, box);
}

}  // namespace

// A faster car gets a larger speed factor, a shorter scroll time per tile and a shorter spawn
// period in frames, so obstacles also come more often. Car 2 scrolls a tile in 4 / 1.2 = 3.33 s,
// car 4 in 4 / 1.6 = 2.5 s. An unknown number drives like car 1.
RaceSpeed raceSpeedOf(int numberCar) {
    switch (numberCar) {
        case 2: return {1.2f, 4.f / 1.2f, 35};
        case 3: return {1.4f, 4.f / 1.4f, 30};
        case 4: return {1.6f, 2.5f, 25};
        default: return {1.f, 4.f, 40};
    }
}

float RoadRace::progress() { return cu; }
bool RoadRace::spawningBlocked() { return flag; }
float RoadRace::speedFactor() { return jiasu; }
float RoadRace::secondsPerTile() { return moveTime; }

// --- creation --------------------------------------------------------------------------

Scene* RoadRace::createScene() {
    Scene* scene = Scene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity(Vec2(0.f, -1500.f));
    if (RoadRace* layer = RoadRace::create()) scene->addChild(layer);
    return scene;
}

RoadRace* RoadRace::create() { return createAutoreleased<RoadRace>(); }

RoadRace::RoadRace() {
    // The callback captures this, so the registration must not outlive the layer; the destructor
    // removes it under the same name.
    NotificationCenter::getInstance()->addObserver(this, [this](Ref* sender) { onClickTest(sender); },
                                                   "resumeClip");
}

RoadRace::~RoadRace() {
    NotificationCenter::getInstance()->removeObserver(this, "resumeClip");
    FullAdsHandler::getInstance()->cleanFullCallbacks();
    stopAllActions();
    unscheduleAllCallbacks();
}

bool RoadRace::init() {
    if (!Layer::init()) return false;
    buildScene();
    return true;
}

// Falls back to the artwork width until beijinggundong has created the reference tile, so it never
// returns the width of a missing sprite.
float RoadRace::getTileWidth() const {
    return m_referenceTile ? m_referenceTile->getContentSize().width : kArtTileWidth;
}

// This is also the banner's x inside the road node, so a progress of 100 means the banner has
// reached the layer's x 0. With 1526-wide tiles it is 16 × 1526 + 1500 = 25916 points.
float RoadRace::finishDistance() const { return 16.f * getTileWidth() + kFinishExtra; }

// The body that jumps and crashes belongs to the car node, not to its holder. It is null while the
// car is being rebuilt or when no body definition was found, so callers test it.
PhysicsBody* RoadRace::getCarBody() const {
    Node* car = m_carNode.get();
    return car ? car->getPhysicsBody() : nullptr;
}

void RoadRace::buildScene() {
    GameData* data = GameData::getInstance();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();

    // 1, 2: record and race state
    data->setTwoJump(0);
    data->setButtonTouch(true);
    moveTime = 4.f;
    onVoiceBJ("audio/saiche.wav", data->getBackgroudMusic());
    const RaceSpeed speed = raceSpeedOf(data->getNumberCar());
    // jiasu and moveTime have to be set before beijinggundong runs, because the scroll actions
    // take their durations from them once, at creation.
    jiasu = speed.jiasu;
    flag = false;
    upMoOrExp = false;
    cu = 0.f;
    carNodeY = 0.f;
    raceOver = false;
    moveTime = speed.moveTime;
    m_spawnFrame = 0;

    // 3: sky and ground colours
    LayerColor* sky = LayerColor::create(Color4B(236, 254, 239, 255), perVec2(1, 1).x, perVec2(1, 1).y);
    // With the anchor point ignored, the position would place the layer's lower left corner
    // instead of its centre.
    sky->setIgnoreAnchorPointForPosition(false);
    sky->setAnchorPoint(Vec2(0.5f, 0.5f));
    sky->setPosition(perVec2(0.5f, 0.5f));
    addChild(sky, -11);
    LayerColor* ground = LayerColor::create(Color4B(216, 194, 165, 255), perVec2(1, 1).x, perVec2(1, 0.3f).y);
    ground->setIgnoreAnchorPointForPosition(false);
    ground->setAnchorPoint(Vec2(0.5f, 0.f));
    ground->setPosition(perVec2(0.5f, 0.f));
    // The z values stack the scenery: sky at -11, the scrolling backgrounds at -10, and this strip
    // at -9, covering the lower part of both.
    addChild(ground, -9);

    // 4: backgrounds and road
    beijinggundong();
    // Needs the reference tile, so it has to follow beijinggundong.
    const float tileHeight = m_referenceTile->getContentSize().height;

    // 5: the ground the cars stand on
    DrawNode* floor = DrawNode::create();
    floor->setPosition(Vec2::ZERO);
    floor->setTag(kTagGround);
    // The first term vanishes on a 720-high view. With origin y 0 and a tile 200 high the result
    // is 20 + 40 = 60; a view 800 high adds (400 - 360) × 0.25 = 10.
    const float floorHeight = (visible.height * 0.5f - 360.f) * 0.25f + tileHeight / 10.f + 40.f + origin.y;
    // The box is centred on a node at x 0, so twice the visible width is needed to reach the right
    // edge of the screen.
    PhysicsBody* floorBody =
        PhysicsBody::createEdgeBox(Size(2.f * visible.width, floorHeight), PhysicsMaterial(0.5f, 0.f, 0.5f), 60.f);
    floorBody->setGravityEnable(false);
    // A body that is not dynamic stays in place when the car lands on it.
    floorBody->setDynamic(false);
    floorBody->setCategoryBitmask(Roadground_Cat);
    floorBody->setCollisionBitmask(Roadground_Col);
    floorBody->setContactTestBitmask(Roadground_Con);
    floor->setPhysicsBody(floorBody);
    addChild(floor);

    // 6: progress bar
    Sprite* barFrame = Sprite::createWithSpriteFrameName("maitan_2_1.png");
    barFrame->setPosition(perVec2(0.5f, 0.9f));
    addChild(barFrame);
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithSpriteFrameName("maitan_2_2.png"));
    bar->setType(ProgressTimer::Type::BAR);
    // A midpoint at the left end and a change rate on x alone make the bar grow from left to
    // right.
    bar->setMidpoint(Vec2(0.f, 0.f));
    bar->setBarChangeRate(Vec2(1.f, 0.f));
    bar->setPercentage(0.f);
    bar->setPosition(perVec2(0.5f, 0.5f, barFrame));
    barFrame->addChild(bar);
    m_progressBar = bar;
    Label* zero = Label::createWithTTF("0", "fonts/jianti.ttf", 25.f);
    zero->setTextColor(Color4B(199, 7, 53, 255));
    zero->setPosition(perVec2(0.5f, 0.5f, barFrame));
    barFrame->addChild(zero);
    Sprite* flagIcon = Sprite::createWithSpriteFrameName("maitan_2_3.png");
    flagIcon->setPosition(perVec2(0.92f, 0.95f, barFrame));
    barFrame->addChild(flagIcon);

    // 7: coin and experience panels
    data->setPresentMoney(0);
    data->setPresentExperience(0);
    // Each row carries the address of its label handle, so one loop can build both panels and
    // still store the label that updateMoney or updateLVNum rewrites later.
    const struct {
        float y;
        const char* icon;
        int value;
        WeakHandle<LabelAtlas>* label;
    } panels[2] = {{0.9f, "xuanchejiemian_3.png", data->getPresentMoney(), &m_coinLabel},
                   {0.8f, "xuanchejiemian_2.png", data->getPresentExperience(), &m_experienceLabel}};
    for (const auto& p : panels) {
        Sprite* panel = Sprite::createWithSpriteFrameName("maitan_3_1.png");
        panel->setPosition(perVec2(0.85f, p.y));
        addChild(panel);
        Sprite* icon = Sprite::createWithSpriteFrameName(p.icon);
        icon->setPosition(perVec2(0.1f, 0.5f, panel));
        panel->addChild(icon);
        LabelAtlas* label = LabelAtlas::create(format("%d", p.value), "xuanchejiemian_shuzi.png", 21, 25, '0');
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(perVec2(0.5f, 0.5f, panel));
        panel->addChild(label);
        *p.label = label;
    }

    // 8: the computer car
    Node* computer = Node::create();
    // This car gets no physics body. Its hops and pickups are worked out from boxes in
    // updateCarVelocity, and its x alone decides at the finish who has won.
    computer->setPosition(Vec2(100.f, perVec2(0.f, 0.23f).y));
    computer->setScale(0.35f);
    computer->addChild(addCarComputer());
    Node* computerTyres = Node::create();
    // The same offset as the car node made by addCarComputer, so that tyres placed in car
    // coordinates line up with the body.
    computerTyres->setPosition(wexUISp::setPositionCar(wexUISp::kComputerCar));
    Sprite* cl = wexUISp::addCarTireLeft(wexUISp::kComputerCar);
    Sprite* cr = wexUISp::addCarTireRight(wexUISp::kComputerCar);
    computerTyres->addChild(cl, cl->getLocalZOrder());
    computerTyres->addChild(cr, cr->getLocalZOrder());
    computer->addChild(computerTyres);
    // Slots 2 and 3 belong to the computer car, 0 and 1 to the player car; playGame sets all four
    // turning.
    m_tyres[2] = cl;
    m_tyres[3] = cr;
    addChild(computer);
    m_computerHolder = computer;

    // 9, 10: the player car in its holder
    buildCarHolder();

    // 11: back button
    MySprite* back = MySprite::createWithSpriteFrameName("maitan_fanhui.png", [this](Ref*) { onBackButton(); });
    back->setAnchorPoint(Vec2(0.f, 0.5f));
    back->setPosition(perVec2(0.05f, 0.9f));
    back->setName("maitan_fanhui.png");
    addClickSound(back);
    addChild(back);

    // 12: the road and the backgrounds stand still through the countdown
    scheduleOnce([this](float) { pauseCourse(); }, 0.f, "pauseCourse");

    // 13: countdown
    countdown::showStep(this, 0, [this] {
        // Each step's first callback starts the following one: steps 0 and 1 are chained here, and
        // addoneAndGo goes on with steps 2 and 3.
        countdown::showStep(this, 1, [this] { addoneAndGo(); }, [this](Node* n) { myDefine(n); });
    }, [this](Node* n) { myDefine(n); });

    // 14: hand hints
    Sprite* hand = Sprite::createWithSpriteFrameName("shouzhi_1.png");
    hand->setPosition(perVec2(0.5f, 0.5f));
    // Both hint sprites stay invisible through the countdown; playGame raises their opacity.
    hand->setOpacity(0);
    addChild(hand);
    Sprite* ripple = Sprite::createWithSpriteFrameName("shouzhi_3.png");
    ripple->setPosition(perVec2(0.15f, 0.85f, hand));
    ripple->setOpacity(0);
    hand->addChild(ripple);
    // One round lasts 0.25 + 0.25 + 0.5 = 1 s, the same as the two hand pictures at 0.5 s each, so
    // ripple and hand keep the same beat.
    ripple->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.25f, 1.25f), ScaleTo::create(0.25f, 1.5f),
                                                             ScaleTo::create(0.f, 0.f), DelayTime::create(0.5f),
                                                             ScaleTo::create(0.f, 1.f))));
    std::vector<SpriteFrame*> handFrames;
    for (int i = 1; i <= 2; ++i)
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(format("shouzhi_%d.png", i)))
            handFrames.push_back(f);
    if (!handFrames.empty())
        hand->runAction(RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(handFrames, 0.5f))));
    m_hands[0] = hand;
    m_hands[1] = ripple;

    // 15: lives
    m_lives = data->getInformationThree();
    // The count selects the row of kLifeX, so it must lie within 1 to 5: three lives use row 2
    // with 0.46, 0.5 and 0.54. Any other count draws no icons, and with zero or fewer lives
    // onContactBegin ignores contacts.
    if (m_lives >= 1 && m_lives <= 5) {
        for (int i = 0; i < m_lives; ++i) {
            Sprite* icon = Sprite::create("game/dongpai_1.png");
            icon->setPosition(Vec2(perVec2(kLifeX[m_lives - 1][i], 0.f).x, perVec2(0.f, 0.83f).y));
            addChild(icon);
            m_lifeIcons[i] = icon;
        }
    }

    // 16: timers
    schedule([this](float dt) { updateCarVelocity(dt); }, 0.016f, kCarVelocityKey);
    scheduleOnce([this](float dt) { updateStart(dt); }, 0.01f, kUpdateStartKey);
}

void RoadRace::beijinggundong() {
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const float y = perVec2(0.f, 0.1f).y + 2.f * origin.y;
    for (int i = 0; i < 2; ++i) {
        Sprite* bg = Sprite::create("game/jiedao_1_1.png");
        if (Texture2D* texture = bg->getTexture()) texture->setFilter(TextureFilter::Nearest);  // no seams
        bg->setAnchorPoint(Vec2(0.f, 0.f));
        const float w = bg->getContentSize().width;
        bg->setPosition(Vec2(i == 0 ? 0.f : w, y));
        // Every later round of the second picture starts 10 points further left than its first, so
        // it overlaps the first picture and leaves no gap between them.
        const Vec2 start(i == 0 ? 0.f : w - 10.f, y);
        // Each picture moves one width to the left and jumps back. The duration shrinks with the
        // speed factor: 10 s for car 1, 6.25 s for car 4.
        bg->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(10.f / jiasu, Vec2(-w, 0.f)), Place::create(start))));
        addChild(bg, -10);
        m_background[i] = bg;
    }

    // A hidden tile kept for measuring. The road's own tiles are removed as they scroll off, so
    // none of them could serve as a lasting source of the tile size. It must exist before gonglu
    // is called.
    m_referenceTile = Sprite::create("game/jiedao_1_2.png");
    m_referenceTile->setPosition(perVec2(-2.f, -2.f));
    m_referenceTile->setVisible(false);
    addChild(m_referenceTile.get());

    const float visibleHeight = Director::getInstance()->getVisibleSize().height;
    Node* road = Node::create();
    // Position and scale fit the road to views that are not 720 high. At 720 the shift is 0 and
    // the scale 1; at 800 the shift is -20 and the scale about 1.11.
    road->setPosition(Vec2(0.f, -(visibleHeight * 0.5f - 360.f) * 0.5f));
    road->setScaleY(visibleHeight / 720.f);
    addChild(road);
    m_road = road;
    m_tiles.clear();
    m_tileCount = 0;
    gonglu(0);
    gonglu(1);
    // Counts the tiles ever laid, not those still present, which makes it the index of the next
    // tile. Removing old tiles must not lower it, or a new tile would land on an existing one.
    m_tileCount = 2;

    const float tileWidth = getTileWidth();
    Sprite* banner = Sprite::create("jiedao_6.png");
    banner->setAnchorPoint(Vec2(0.5f, 0.f));
    // As a child of the road the banner scrolls with it, and its x has to match finishDistance for
    // the progress to fit what is seen.
    banner->setPosition(Vec2(16.f * tileWidth + kFinishExtra, perVec2(0.f, 0.14f).y + 15.f));
    banner->setName("jiedao_6.png");
    road->addChild(banner, 100);
    // The road is never moved back to the start. Each round takes off one more tile width, so its
    // negative x is the distance driven, which update and the spawning methods read.
    road->runAction(RepeatForever::create(MoveBy::create(moveTime, Vec2(-tileWidth, 0.f))));
}

Sprite* RoadRace::gonglu(int index) {
    Sprite* tile = Sprite::create("game/jiedao_1_2.png");
    tile->setAnchorPoint(Vec2(0.f, 0.f));
    // Positions are in road coordinates, so a tile's place depends on its index alone: index 2
    // stands at 3052 with 1526-wide tiles, however far the road has scrolled.
    tile->setPosition(Vec2(getTileWidth() * static_cast<float>(index), perVec2(0.f, 0.14f).y));
    if (Node* road = m_road.get()) road->addChild(tile);
    m_tiles.emplace_back(tile);
    return tile;
}

void RoadRace::addCar() {
    Node* car = Node::create();
    car->setPosition(wexUISp::setPositionCar(1));
    car->addChild(wexUISp::carzhuangShi(1));
    car->addChild(wexUISp::addCarBodyTire(1));
    Sprite* body = wexUISp::addCarBody(1);
    // The recorded paint goes on the player's body only; addCarComputer leaves its body as drawn.
    wexUISp::setImageColor(false, wexUISp::setCarColorScence(), body);
    car->addChild(body);
    Sprite* smoke = wexUISp::addCarYanWu(body);
    body->addChild(smoke, -1);
    addHuaWenCar(body, car);
    if (Sprite* sticker = wexUISp::addCarBumper(1)) car->addChild(sticker);
    Node* cracks = wexUISp::addLieWenCar(body);
    // Cracks at z 2 lie over the dirt at z 1, and both lie over the other pieces. updatecarLieWen
    // has to use the same z when it replaces the overlay.
    car->addChild(cracks, 2);
    Node* dirt = wexUISp::addZangDongXiCar(body);
    car->addChild(dirt, 1);
    car->addChild(wexUISp::addCarBodyMirror(1));
    // The handles are set again on every build, because onClickTest discards the old holder
    // together with everything in it.
    m_carNode = car;
    m_carBody = body;
    m_smoke = smoke;
    m_cracks = cracks;
    m_dirt = dirt;
    if (Node* holder = m_carHolder.get()) holder->addChild(car);
}

Node* RoadRace::addHuaWenCar(Node* body, Node* car) {
    ClippingNode* decal = makePatternDecal(body);
    if (decal && car) car->addChild(decal);
    return decal;
}

Node* RoadRace::addCarComputer() {
    const int mode = wexUISp::kComputerCar;
    Node* car = Node::create();
    car->setPosition(wexUISp::setPositionCar(mode));
    car->addChild(wexUISp::addCarBodyTire(mode));
    car->addChild(wexUISp::addCarBody(mode));
    // Here the ornament is added after the body, whereas addCar puts it before the body. This car
    // also gets no pattern, sticker, cracks or dirt.
    car->addChild(wexUISp::carzhuangShi(mode));
    car->addChild(wexUISp::addCarBodyMirror(mode));
    return car;
}

void RoadRace::buildCarHolder() {
    GameData* data = GameData::getInstance();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    Node* holder = Node::create();
    holder->setPosition(Vec2(0.f, perVec2(0.f, 0.155f).y + origin.y));
    holder->setScale(0.35f);
    const Size boxSize(holder->getContentSize().width * holder->getScaleX(),
                       holder->getContentSize().height * holder->getScaleY());
    PhysicsBody* holderBody = PhysicsBody::createBox(boxSize, PhysicsMaterial(0.5f, 0.f, 0.f), Vec2::ZERO);
    // Keeps contacts from tilting the holder.
    holderBody->setRotationEnable(false);
    if (PhysicsShape* shape = holderBody->getFirstShape()) {
        shape->setMoment(0.f);
        shape->setFriction(0.f);
    }
    holder->setPhysicsBody(holderBody);
    addChild(holder, 10);
    carNodeY = holder->getPositionY();
    m_carHolder = holder;
    // addCar attaches the car to m_carHolder, so that handle has to be set first.
    addCar();

    const int carNum = data->getCarNum();
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
    cache->addShapesWithFile(format("car%d_1.plist", carNum));
    Node* car = m_carNode.get();
    // Loading the file again just replaces its cached definitions. When no definition is found the
    // car stays without a body: it is drawn, but touches no longer lift it and no contact is
    // reported for it.
    if (PhysicsBody* body = cache->createBodyWithName(format("car%d", carNum))) {
        car->setPhysicsBody(body);
        // Set after creation so that these masks, not the ones from the body file, decide what the
        // car meets.
        body->setCategoryBitmask(Roadcarwheels_Cat);
        body->setCollisionBitmask(Roadcarwheels_Col);
        body->setContactTestBitmask(Roadcarwheels_Con);
        // High enough not to cut the take-off speed of 800. It does cap a long fall: two full
        // jumps reach about 427 points, from which an undamped body would land at about 1130.
        body->setVelocityLimit(1000.f);
        body->setRotationEnable(false);
        if (PhysicsShape* shape = body->getFirstShape()) {
            shape->setMoment(0.f);
            shape->setFriction(0.f);
        }
    }
    car->setTag(kTagCar);
    Sprite* left = wexUISp::addCarTireLeft(1);
    Sprite* right = wexUISp::addCarTireRight(1);
    for (Sprite* tyre : {left, right}) {
        // The tyres turn about their anchor point, so it has to be the hub.
        tyre->setAnchorPoint(Vec2(0.5f, 0.5f));
        car->addChild(tyre, tyre->getLocalZOrder());
    }
    m_tyres[0] = left;
    m_tyres[1] = right;
}

// --- timers ----------------------------------------------------------------------------

void RoadRace::updateStart(float) {
    // Runs shortly after creation, since the layer has no scene yet while init builds it. From
    // here update0 is what advances the physics.
    if (Scene* scene = getScene())
        if (PhysicsWorld* world = scene->getPhysicsWorld()) world->setAutoStep(false);
    schedule([this](float dt) { update0(dt); }, kUpdate0Key);
}

void RoadRace::update0(float) {
    if (Scene* scene = getScene())
        if (PhysicsWorld* world = scene->getPhysicsWorld()) world->step(kStep);
}

void RoadRace::updateCarVelocity(float) {
    Node* computer = m_computerHolder.get();
    if (computer) {
        const Rect computerBox = wexUISp::getBoundingBoxNode(computer, 1.1f, 1.f);
        // Pickups are gathered first and removed after the loop, because removeObstacle erases
        // from the list being walked.
        std::vector<RefPtr<FKSprite>> taken;
        for (const auto& obstacle : m_obstacles) {
            if (!computerBox.intersectsRect(wexUISp::getBoundingBoxNode(obstacle.get(), 1.f, 1.2f))) continue;
            if (isPickup(obstacle->getTag())) {
                taken.push_back(obstacle);
            } else if (isBarricade(obstacle->getTag()) && !computer->getActionByTag(kComputerJumpTag)) {
                Action* jump = JumpBy::create(1.3f, Vec2::ZERO, 20.f, 1);
                jump->setTag(kComputerJumpTag);
                computer->runAction(jump);
            }
        }
        for (const auto& pickup : taken) {
            // Whatever the computer car touches first is gone without a reward, so the player can
            // no longer collect it.
            burst(pickup.get());
            removeObstacle(pickup.get());
        }
    }
    // Cancels any sideways push on the player car but keeps the vertical speed, so a jump in
    // progress goes on.
    if (PhysicsBody* body = getCarBody()) body->setVelocity(Vec2(0.f, body->getVelocity().y));
}

void RoadRace::update(float) {
    // 1: road tiles one ahead; tiles far off the left edge go
    Node* road = m_road.get();
    if (road) {
        // With two tiles laid the limit is 1526 - 2 × 1526 = -1526: the third tile is added just
        // as the first has left the screen and the second fills it.
        if (road->getPositionX() < kArtTileWidth - static_cast<float>(m_tileCount) * kArtTileWidth) {
            gonglu(m_tileCount);
            ++m_tileCount;
        }
        for (size_t i = 0; i < m_tiles.size();) {
            Sprite* tile = m_tiles[i].get();
            const float worldX = road->convertToWorldSpace(tile->getPosition()).x;
            ENGINE_LOG_DEBUG("RoadRace", "i=%d  bj1lu=%f", static_cast<int>(i), static_cast<double>(worldX));
            // The tile's left edge is compared, so at -1530 a tile 1526 wide is wholly out of
            // sight.
            if (worldX < -1530.f) {
                tile->removeFromParent();
                // Erasing moves the next tile into slot i, which is why i advances only in the
                // other branch.
                m_tiles.erase(m_tiles.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }

    // 2: racing
    if (cu < 100.f) {
        // Counted before spawning, so the first racing frame is 1 and the multiples tested in
        // enemyPlaneDive do not all match at the start. The count stands still during a crash and
        // then goes on.
        ++m_spawnFrame;
        enemyPlaneDive();
        removeEnemy();
        collisionDetection();
        updateBackground();
        // The road's x is negative while driving: at -12958 of 25916 points the progress is 50.
        if (road) cu = -road->getPositionX() / finishDistance() * 100.f;
        if (ProgressTimer* bar = m_progressBar.get()) bar->setPercentage(cu);
    }

    // 3: the finish, in the first frame in which the progress reaches 100 however far past
    if (cu >= 100.f && !raceOver) finishRace();

    // 4: the results' count-up
    if (upMoOrExp) {
        // Clearing the flag and stopping update right after this keeps the timer from being
        // scheduled a second time.
        schedule([this](float dt) { xinxiUpdate(dt); }, 1.1f, "xinxiUpdate");
        upMoOrExp = false;
        unscheduleUpdate();
    }
}

void RoadRace::finishRace() {
    raceOver = true;
    flag = true;
    cu += 100.f;
    Node* computer = m_computerHolder.get();
    // The player wins if the computer car has dropped back to x 0 or less. For car 1 at 60 frames
    // a second the run takes about 68 s, which costs the computer some 1220 points. Its start of
    // 100 plus 500 for each crash therefore still loses after two crashes (1100) but wins after
    // three (1600).
    if (computer && computer->getPositionX() <= 0.f) {
        // Walks over a copy, since removeObstacle changes m_obstacles.
        for (const auto& obstacle : std::vector<RefPtr<FKSprite>>(m_obstacles)) removeObstacle(obstacle.get());
        addGameOver(true, 1);
        if (Node* car = m_carNode.get()) car->runAction(RotateTo::create(0.1f, 0.f));
    } else {
        for (const auto& obstacle : m_obstacles) obstacle->stopAllActions();
        addGameOver(false, 2);
        if (Node* holder = m_carHolder.get()) holder->stopAllActions();
    }
}

// --- countdown and start ---------------------------------------------------------------

void RoadRace::addoneAndGo() {
    // Second half of the countdown; the end of step 3 is what starts the game.
    countdown::showStep(this, 2, [this] {
        countdown::showStep(this, 3, [this] { playGame(); }, [this](Node* n) { myDefine(n); });
    }, [this](Node* n) { myDefine(n); });
}

void RoadRace::playGame() {
    GameData* data = GameData::getInstance();
    for (auto& hand : m_hands) {
        if (Node* h = hand.get()) {
            // The hints show for three seconds unless the first touch removes them sooner.
            h->setOpacity(255);
            h->runAction(Sequence::create(DelayTime::create(3.f), RemoveSelf::create()));
        }
    }
    // Every race costs one unit of cleanliness and one of fuel; a counter already at 0
    // stays there (the counters run from 0 to 5).
    {
        auto booking = data->transaction();
        data->setNumberClean1(std::max(0, data->getNumberClean1() - 1));
        data->setNumberGasolineCar1(std::max(0, data->getNumberGasolineCar1() - 1));
    }
    for (auto& tyre : m_tyres) setRota(tyre.get());
    // Sets the road and the backgrounds, halted by pauseCourse, moving again.
    resumeSubtree();

    setTouchEnabled(true);
    scheduleUpdate();
    if (!m_keyListener) {
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
        m_keyListener = keys;
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    }
    // Contacts go unheard until this point, so the car settling on the ground during the countdown
    // has no effect. The null test keeps a second call from registering another listener.
    if (!m_contactListener) {
        auto* contacts = EventListenerPhysicsContact::create();
        contacts->onContactBegin = [this](PhysicsContact& c) { return onContactBegin(c); };
        m_contactListener = contacts;
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(contacts, this);
    }
}

bool RoadRace::onTouchBegan(Touch*, Event*) {
    for (auto& hand : m_hands) {
        if (Node* h = hand.get()) h->removeFromParent();
        hand = nullptr;
    }
    GameData* data = GameData::getInstance();
    if (!data->getButtonTouch()) return true;
    const int jumps = data->getTwoJump();
    // The counter holds the jumps since the last landing, so one more is allowed in the air and a
    // third touch does nothing. onContactBegin sets it back to 0 on the ground.
    if (jumps == 0 || jumps == 1) {
        data->setTwoJump(jumps + 1);
        // The speed is set, not added, so the second jump starts afresh even while the car is
        // falling. Under a gravity of 1500 an undamped jump rises 800² / 3000, about 213 points.
        if (PhysicsBody* body = getCarBody()) body->setVelocity(Vec2(0.f, 800.f));
    }
    return true;
}

// --- spawning and per-frame rules ------------------------------------------------------

void RoadRace::enemyPlaneDive() {
    if (flag) return;
    const int n = m_spawnFrame;
    const int p = raceSpeedOf(GameData::getInstance()->getNumberCar()).period;
    if (n % p == 0 && n % (10 * p) != 0) {
        // With period 40 this is reached on frames 40, 80 up to 360, while 400 is left to the
        // barricade below. Results 2 and 3 spawn nothing, so on average half of these chances stay
        // empty.
        const int r = random::randomInt(0, 3);
        if (r == 0) addFKSprite(kTagExperience);
        else if (r == 1) addFKSprite(kTagCoin);
    }
    if (n % (10 * p) == 0) addBarricades(random::randomInt(2, 3));
    // Frame 360 is a multiple of both 120 and 180; the else gives it to the first kind alone.
    if (n % 120 == 0) addProspects(2);
    else if (n % 180 == 0) addProspects(1);
}

void RoadRace::addFKSprite(int tag) {
    const float tileWidth = getTileWidth();
    Node* road = m_road.get();
    // Nothing new appears once the road has moved 16 tiles, about 94 % of the way, which leaves
    // the last stretch before the banner clear.
    if (!road || road->getPositionX() <= -16.f * tileWidth) return;
    FKSprite* sprite = FKSprite::createWithSpriteFrameName(format("jiedao_%d_1.png", tag + 2));
    if (!sprite) return;
    sprite->setTag(tag);
    sprite->setAnchorPoint(Vec2(0.5f, 0.f));
    // Picks one of two heights 200 points apart.
    const int k = random::randomInt(0, 1);
    sprite->setPosition(Vec2(perVec2(1.f, 0.125f).x,
                             perVec2(0.f, 0.08f).y + perVec2(1.f, 0.125f).y + 200.f * static_cast<float>(k)));
    // Distance and duration grow by the same factor, so obstacles move exactly as fast as the
    // road. For car 1 that is 1726 points in 4.52 s, the same 381.5 points a second as 1526 in 4
    // s.
    sprite->runAction(MoveBy::create(moveTime * (1.f + 200.f / tileWidth), Vec2(-(tileWidth + 200.f), 0.f)));
    m_obstacles.emplace_back(sprite);
    addChild(sprite);
}

void RoadRace::addBarricades(int tag) {
    const float tileWidth = getTileWidth();
    Node* road = m_road.get();
    if (!road || road->getPositionX() <= -16.f * tileWidth) return;
    FKSprite* sprite = FKSprite::createWithSpriteFrameName(format("jiedao_%d_1.png", tag + 2));
    if (!sprite) return;
    sprite->setTag(tag);
    sprite->setAnchorPoint(Vec2(0.5f, 0.f));
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const float tileHeight = m_referenceTile ? m_referenceTile->getContentSize().height : 0.f;
    sprite->setPosition(Vec2(perVec2(1.f, 0.f).x, tileHeight / 7.f + perVec2(0.f, 0.1f).y + origin.y + perVec2(1.f, 0.f).y));
    sprite->runAction(MoveBy::create(moveTime * (1.f + 200.f / tileWidth), Vec2(-(tileWidth + 200.f), 0.f)));
    m_obstacles.emplace_back(sprite);
    addChild(sprite);

    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
    if (tag == kTagBox) {
        cache->addShapesWithFile("xiangzi.plist");
    } else {
        cache->addShapesWithFile("shitou.plist");
        sprite->setScale(0.75f);
    }
    // The tag selects both the picture and the body definition: tag 2 gives jiedao_4_1, tag 3
    // gives jiedao_5_1.
    if (PhysicsBody* body = cache->createBodyWithName(format("jiedao_%d_1", tag + 2))) {
        // Barricades share the ground's masks, so the car meets them as it meets the ground;
        // onContactBegin tells the two apart by tag.
        body->setCategoryBitmask(Roadground_Cat);
        body->setCollisionBitmask(Roadground_Col);
        body->setContactTestBitmask(Roadground_Con);
        sprite->setPhysicsBody(body);
    }
}

void RoadRace::addProspects(int kind) {
    FKSprite* sprite = FKSprite::createWithSpriteFrameName(kind == 2 ? "jiedao_1_3_2.png" : "jiedao_1_3_1.png");
    if (!sprite) return;
    sprite->setPosition(Vec2(perVec2(1.f, 0.f).x, perVec2(1.f, 0.f).y - (kind == 2 ? 100.f : 30.f)));
    sprite->setAnchorPoint(Vec2(0.5f, 0.f));
    // One tile width in one tile time, the road's own speed.
    sprite->runAction(MoveBy::create(moveTime, Vec2(-getTileWidth(), 0.f)));
    // Kept apart from m_obstacles so that neither car is tested against this scenery, while a
    // crash can still pause it.
    m_prospects.emplace_back(sprite);
    addChild(sprite, 100);
}

void RoadRace::collisionDetection() {
    Node* holder = m_carHolder.get();
    if (!holder) return;
    // The car's own drawn box, its lower 60 %: it rises with a jump, so pickups up in the
    // air are reached only by jumping.
    bool any = false;
    Rect carBox;
    mergeDrawnBox(holder, any, carBox);
    if (!any) return;
    // Shrinks the box from the top, as its origin is the lower edge: a box 200 high keeps its
    // lower 120.
    carBox.size.height *= 0.6f;
    std::vector<RefPtr<FKSprite>> taken;
    for (const auto& obstacle : m_obstacles) {
        if (!wexUISp::getBoundingBoxNode(obstacle.get(), 1.f, 1.f).intersectsRect(carBox)) continue;
        onVoice("audio/coin_exp.wav", effects());
        if (obstacle->getTag() == kTagExperience) updateLVNum();
        else if (obstacle->getTag() == kTagCoin) updateMoney();
        // Barricades stay in the list here; hitting one is handled by the physics contact.
        if (isPickup(obstacle->getTag())) taken.push_back(obstacle);
    }
    for (const auto& pickup : taken) {
        burst(pickup.get());
        removeObstacle(pickup.get());
    }
}

void RoadRace::removeEnemy() {
    std::vector<RefPtr<FKSprite>> gone;
    // An obstacle gets here before its move ends: on a view 1280 wide it would stop at 1280 - 1726
    // = -446.
    for (const auto& obstacle : m_obstacles)
        if (obstacle->getPositionX() <= -100.f) gone.push_back(obstacle);
    for (const auto& obstacle : gone) removeObstacle(obstacle.get());
}

void RoadRace::updateBackground() {
    // Taken off per frame, not per second. With car 1 the starting x of 100 is used up after 334
    // frames if nothing else moves the computer car.
    if (Node* computer = m_computerHolder.get())
        computer->setPositionX(computer->getPositionX() - 0.3f * jiasu);
}

void RoadRace::removeObstacle(FKSprite* sprite) {
    if (!sprite) return;
    // Holds the sprite until the end of the method, because erasing it from the list drops a
    // reference that may be needed for the removal below.
    RefPtr<FKSprite> keep(sprite);
    m_obstacles.erase(std::remove_if(m_obstacles.begin(), m_obstacles.end(),
                                     [sprite](const RefPtr<FKSprite>& o) { return o.get() == sprite; }),
                      m_obstacles.end());
    sprite->removeFromParent();
}

void RoadRace::burst(Node* obstacle) {
    if (!obstacle) return;
    const int kind = obstacle->getTag() + 2;
    const bool pickup = isPickup(obstacle->getTag());
    // The effect plays on a sprite of its own, so callers can remove the obstacle at once.
    Sprite* debris = Sprite::createWithSpriteFrameName(format("jiedao_%d_1.png", kind));
    debris->setAnchorPoint(Vec2(0.5f, 0.f));
    debris->setPosition(obstacle->getPosition() - Vec2(0.f, pickup ? 0.f : 100.f));
    addChild(debris);
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= 4; ++i)
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(format("jiedao_%d_%d.png", kind, i)))
            frames.push_back(f);
    // With all four pictures present a pickup bursts in 0.2 s and a barricade in 0.4 s.
    Animation* animation = Animation::createWithSpriteFrames(frames, pickup ? 0.05f : 0.1f);
    debris->runAction(Sequence::create(Animate::create(animation), DelayTime::create(0.01f),
                                       CallFuncN::create([this](Node* n) { removeChildTo(n); })));
}

// --- crashes ---------------------------------------------------------------------------

bool RoadRace::onContactBegin(PhysicsContact& contact) {
    PhysicsBody* a = contact.getShapeA() ? contact.getShapeA()->getBody() : nullptr;
    PhysicsBody* b = contact.getShapeB() ? contact.getShapeB()->getBody() : nullptr;
    Node* na = a ? a->getNode() : nullptr;
    Node* nb = b ? b->getNode() : nullptr;
    // Once the last life is gone further contacts change nothing, so the ending cannot be run
    // again from here.
    if (!na || !nb || m_lives <= 0) return true;
    GameData* data = GameData::getInstance();
    const int ta = na->getTag(), tb = nb->getTag();

    if ((ta == kTagCar && tb == kTagGround) || (ta == kTagGround && tb == kTagCar)) {
        // The landing sound is played only after a real jump; a car already on the ground renews
        // the contact silently.
        if (data->getTwoJump() != 0) {
            onVoice("audio/Jump.wav", effects());
            if (PhysicsBody* body = getCarBody()) body->setVelocity(Vec2::ZERO);
        }
        data->setTwoJump(0);
        return true;
    }
    // The two bodies can be reported in either order, so both are tried; pairs without the player
    // car and a barricade end here.
    if (!((ta == kTagCar && isBarricade(tb)) || (tb == kTagCar && isBarricade(ta)))) return true;

    onVoice("audio/CrashCar.wav", effects());
    // Stops spawning, pickups and progress together; starGame, or the last-life branch below,
    // schedules update again.
    unscheduleUpdate();
    scheduleOnce([this](float) {
        if (Node* road = m_road.get()) road->pause();
        for (auto& bg : m_background)
            if (Node* n = bg.get()) n->pause();
    }, 0.f, "crashPause");
    flag = true;
    for (const auto& o : m_obstacles) o->pause();
    for (const auto& p : m_prospects) p->pause();

    // Every barricade on the course is cleared, not just the one that was hit, so the car does not
    // run straight into another when it goes on. They are collected first because removeObstacle
    // edits the list.
    std::vector<RefPtr<FKSprite>> barricades;
    for (const auto& o : m_obstacles)
        if (isBarricade(o->getTag())) barricades.push_back(o);
    for (const auto& o : barricades) {
        burst(o.get());
        removeObstacle(o.get());
    }
    if (Node* holder = m_carHolder.get())
        if (PhysicsBody* body = holder->getPhysicsBody()) body->setVelocity(Vec2::ZERO);

    {
        auto booking = data->transaction();
        if (data->getNumberRepairCar1() > 0) {
            data->setNumberRepairCar1(data->getNumberRepairCar1() - 1);
            // The smoke thickens as the condition drops: a counter now at 4 gives 250 - 200 = 50,
            // and one at 0 gives 250.
            if (Sprite* smoke = m_smoke.get())
                smoke->setOpacity(static_cast<uint8_t>((250 - 50 * data->getNumberRepairCar1()) % 256));
        }
        if (data->getNumberClean1() > 0) data->setNumberClean1(data->getNumberClean1() - 1);
    }
    // Has to follow the counter change, since the crack overlay's opacity depends on the
    // condition.
    updatecarLieWen();

    --m_lives;
    if (m_lives <= 0) {
        breakLifeIcon(0);
        // update is needed once more for the results' count-up. With cu at 200 and raceOver set it
        // skips both the racing part and finishRace.
        scheduleUpdate();
        for (const auto& o : m_obstacles) o->stopAllActions();
        raceOver = true;
        addGameOver(false, 1);
        stopAllActions();
        if (Node* holder = m_carHolder.get()) holder->stopAllActions();
        if (Node* computer = m_computerHolder.get()) computer->stopAllActions();
        cu = 200.f;
    } else {
        stopGame();
        // The one-second wait matches the time in which stopGame moves the computer car ahead.
        scheduleOnce([this](float) { starGame(); }, 1.f, "starGame");
    }
    return true;
}

void RoadRace::breakLifeIcon(int index) {
    if (index < 0 || index >= 5) return;
    Node* icon = m_lifeIcons[index].get();
    // An icon already broken, or never drawn, is passed over.
    if (!icon) return;
    const Vec2 at = icon->getPosition();
    ParticleSystemQuad* puff = ParticleSystemQuad::create("game/pao12.plist");
    if (puff) {
        puff->setPosition(at);
        puff->setDuration(0.5f);
        puff->setAutoRemoveOnFinish(true);
        addChild(puff, 1000);
    }
    Sprite* broken = Sprite::create("game/dongpai_2.png");
    broken->setPosition(at);
    addChild(broken);
    icon->removeFromParent();
    m_lifeIcons[index] = nullptr;
}

void RoadRace::stopGame() {
    // The caller has already lowered m_lives: going from 3 to 2 breaks index 2, the rightmost
    // icon, so icons go from right to left.
    breakLifeIcon(m_lives);  // icon L + 1, counted from 1
    // The price of a crash: the computer car gains about 500 points, which it then loses again at
    // 0.3 times the speed factor per frame.
    if (Node* computer = m_computerHolder.get()) computer->runAction(MoveBy::create(1.f, Vec2(499.99997f, 0.f)));
}

void RoadRace::starGame() {
    // Undoes the halt of onContactBegin: whatever is paused there has to be resumed here, or it
    // would stand still for the rest of the race.
    scheduleUpdate();
    scheduleOnce([this](float) {
        if (Node* road = m_road.get()) road->resume();
        for (auto& bg : m_background)
            if (Node* n = bg.get()) n->resume();
    }, 0.f, "crashResume");
    flag = false;
    for (const auto& o : m_obstacles) o->resume();
    for (const auto& p : m_prospects) p->resume();
}

void RoadRace::pauseCourse() {
    // Obstacles need no pausing at this point, since none are spawned before playGame starts
    // update.
    if (Node* road = m_road.get()) road->pause();
    for (auto& bg : m_background)
        if (Node* n = bg.get()) n->pause();
}

// --- rewards ---------------------------------------------------------------------------

void RoadRace::updateMoney() {
    GameData* data = GameData::getInstance();
    // Counts towards this run only; the lasting total changes when the player leaves through
    // onBackButton.
    data->setPresentMoney(data->getPresentMoney() + 10);
    if (LabelAtlas* label = m_coinLabel.get()) label->setString(format("%d", data->getPresentMoney()));
}

void RoadRace::updateLVNum() {
    GameData* data = GameData::getInstance();
    data->setPresentExperience(data->getPresentExperience() + 5);
    if (LabelAtlas* label = m_experienceLabel.get()) label->setString(format("%d", data->getPresentExperience()));
}

void RoadRace::updatecarLieWen() {
    // The overlay is replaced as a whole, as its look is fixed when it is made.
    if (Node* cracks = m_cracks.get()) cracks->removeFromParent();
    Node* car = m_carNode.get();
    Sprite* body = m_carBody.get();
    if (!car || !body) return;
    Node* fresh = wexUISp::addLieWenCar(body);
    car->addChild(fresh, 2);
    m_cracks = fresh;
}

// --- small shared routines -------------------------------------------------------------

void RoadRace::myDefine(Node* node) {
    GameData::getInstance()->setUpgrade(false);
    if (node) node->removeFromParent();
}

void RoadRace::removeChildTo(Node* sprite) {
    if (sprite) sprite->removeFromParent();
}

void RoadRace::setRota(Node* node) {
    // 150 degrees in 0.25 s is 600 degrees a second, repeated until the actions are stopped.
    if (node) node->runAction(RepeatForever::create(RotateBy::create(0.25f, 150.f)));
}

void RoadRace::onClickTest(Ref*) {
    ENGINE_LOG_INFO("RoadRace", "onClickTest");
    Node* holder = m_carHolder.get();
    if (!holder) return;
    holder->removeFromParent();
    m_carHolder = nullptr;
    // The new holder is built on a later tick. Until then the handle is null, and methods such as
    // collisionDetection leave early.
    scheduleOnce([this](float) { buildCarHolder(); }, 0.f, "rebuildCar");
}

void RoadRace::onBackButton() {
    GameData* data = GameData::getInstance();
    // m_left lets the first press through alone; a second one would credit the run's money and
    // experience again.
    if (!data->getButtonTouch() || m_left) return;
    m_left = true;
    {
        auto booking = data->transaction();  // the credit and the garage station together
        data->setTotalMoney(data->getTotalMoney() + data->getPresentMoney());
        data->setTotalExperience(data->getTotalExperience() + data->getPresentExperience());
        // Kept inside the booking block, whereas the scene is left only after that block has
        // closed.
        chooseRunExit();
    }
    onVoiceBJ("audio/background.wav", data->getBackgroudMusic());
    leaveRun();
}
