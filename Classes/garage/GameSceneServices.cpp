// The three stations — the repair station (main layer at x 0), the wash bay (-1 screen
// width) and the fuel pump with the way out (-2 screen widths) — and what each does.
//
// A refuel costs 16 coins per missing fuel unit, a repair 10 per missing condition unit,
// a wash 4 per stage scrubbed off; each restored unit gives one experience point. Each wash
// stage is paid as it is completed; the charge labels of a scrub show when the finger lifts
// or when the car becomes clean. Every write that moves coins with experience or a service
// state is made in one store transaction, so a process killed in between stores none of it.
//
// Too few coins opens the service shortfall dialog: with a rewarded video loaded it offers
// the service for the video (granted at once, free, without experience), otherwise it says
// so and asks the ad layer for a video.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Animation.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/io/UserDefault.h"
#include "garage/Destinations.h"
#include "garage/GameScene.h"
#include "garage/wexUISp.h"
#include "gui/TouchBlocker.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "gui/wexUIHelpers.h"
#include "gui/wexUISpriteEx.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "record/GameData.h"

using namespace engine;

// Set to 1 by update() when a scrub completes a wash stage or finds the car already clean, and
// cleared by scrubBegan(). scrubEnded() reads it, so a scrub that achieved nothing ends without
// charge labels or sparkle.
int carZangDongXiSpriteQJ = 0;
// The pump's running count: setJiaYouStar() rewinds it to 0 and updateSetLabelNum() raises it by
// one per call up to kPumpFrames.
int setJiaYouNum = 0;

namespace {

// A sprite of the sheet frame or picture file `name` that reports its picture by name
// (tree dumps, find-frame).
Sprite* picture(const std::string& name) {
    Sprite* sprite = wex_CreateSprite(name);
    sprite->setResourceName(name);
    return sprite;
}

constexpr int kDialogZ = 1000;
constexpr uint8_t kDarkAlpha = 178;
constexpr float kNoticeSeconds = 2.f;
constexpr int kDirtZ = 1;
constexpr int kCrackZ = 2;
constexpr int kShineZ = 15;
// Fuel, condition and cleanliness share the scale 0 to 5; 5 means nothing is left to pay for.
constexpr int kFull = 5;
constexpr int kRefuelUnit = 16;
constexpr int kRepairUnit = 10;
constexpr int kWashStage = 4;
// Equals 5 stages at 4 coins, so a scrub that may start can also pay for a car at cleanliness 0.
// The same 20 coins are asked for when fewer stages are left.
constexpr int kWashStart = 20;
constexpr int kPumpFrames = 99;
constexpr int kUpgradeUnit = 500;
constexpr const char* kPumpCountKey = "pumpCount";
// The hammer's timeline from its call: 2 s wait, the move in (0.1 s) and the first blow
// (0.2 s), three more blows of 0.4 s, the last lift (0.2 s) and a pause of 0.1 s.
constexpr float kHammerSeconds = 2.f + 0.1f + 0.2f + 3 * 0.4f + 0.2f + 0.1f;
const Vec2 kSpongeRest(1.85f, 0.42f);

GameScene::ServiceStepHook s_serviceStep = nullptr;
void serviceStep(const char* step) {
    // The hook is empty unless a test sets one; it is called between the writes of a booking, so a
    // test can stop there.
    if (s_serviceStep) s_serviceStep(step);
}

bool effectsOn() { return GameData::getInstance()->getBackgroudMusicEff(); }
void effect(const char* path) { onVoice(path, effectsOn()); }

// A colour layer over the whole screen that claims and swallows every touch.
LayerColor* blockingLayer(uint8_t alpha) {
    return createTouchBlocker(Color4B(0, 0, 0, alpha));
}

// The picture inside an overlay's clipping node, whose opacity draws the state.
Sprite* overlayPicture(ClippingNode* overlay) {
    // Returns the first sprite among the children, or null for a missing overlay or one without a
    // sprite. update() takes null as fully faded.
    if (!overlay) return nullptr;
    for (Node* child : overlay->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child)) return sprite;
    return nullptr;
}

constexpr float kNozzleFrameSeconds = 0.1f;
constexpr float kNozzleSeconds = 5 * kNozzleFrameSeconds;

// Backward play runs the same five frames in reverse through 6 - i: i = 1 gives frame 5, i = 5
// gives frame 1. The frames last 0.1 s each, so the whole run takes kNozzleSeconds, 0.5 s.
Animate* nozzleAnimation(bool forward) {
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bisai_dh_%d.png", forward ? i : 6 - i);
        frames.push_back(wex_GetSpriteFrame(name));
    }
    return Animate::create(Animation::createWithSpriteFrames(frames, kNozzleFrameSeconds, 1));
}

// Rows count from 1. Anything other than 1 or 2 reads the third value, and setUpgradeLevel() sorts
// rows the same way, so the two must be changed together.
int upgradeLevel(int row) {
    GameData* d = GameData::getInstance();
    return row == 1 ? d->getInformationOne() : row == 2 ? d->getInformationTwo() : d->getInformationThree();
}

void setUpgradeLevel(int row, int value) {
    GameData* d = GameData::getInstance();
    if (row == 1) d->setInformationOne(value);
    else if (row == 2) d->setInformationTwo(value);
    else d->setInformationThree(value);
}

// The resource name is changed along with the frame, or a search by picture name would still find
// the old one.
void showFrame(Sprite* sprite, const std::string& name) {
    sprite->setSpriteFrame(wex_GetSpriteFrame(name));
    sprite->setResourceName(name);
}

// `format` must contain one %d and no other placeholder. The result is cut at 47 characters.
std::string numbered(const char* format, int n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

void GameScene::setServiceStepHookForTesting(ServiceStepHook hook) { s_serviceStep = hook; }

// --- common pieces

void GameScene::shine() {
    // The sparkle hangs on the car at z 15, above dirt (1) and cracks (2), and removes itself
    // after its run. Without a car node nothing is shown, which lets callers skip that check.
    Node* car = m_carNode.get();
    if (!car) return;
    ParticleSystemQuad* sparkle = ParticleSystemQuad::create("shanguang.plist");
    if (!sparkle) return;
    sparkle->setName("shine");
    sparkle->setPosition(perVec2(0.5f, 1.0f, car));
    sparkle->setDuration(1.f);
    sparkle->setAutoRemoveOnFinish(true);
    car->addChild(sparkle, kShineZ);
}

// A fully transparent layer that takes touches for `seconds` and then removes itself. It works
// apart from the button gate: the layer stops touches from arriving, while the gate is a flag the
// handlers ask for. Neither one opens or closes the other.
void GameScene::addTouchBlock(float seconds) {
    LayerColor* block = blockingLayer(0);
    block->setName("serviceBlock");
    block->runAction(Sequence::create(DelayTime::create(seconds), RemoveSelf::create()));
    addChild(block, kDialogZ);
}

// `at` is in the coordinates of `on`, which becomes the parent. One cycle lasts 0.8 s: three
// growth steps of 0.1 s, a jump to scale 0, 0.5 s hidden, and a jump back to scale 1 so that the
// next cycle starts from normal size.
Sprite* GameScene::pulsingHint(Node* on, const Vec2& at) {
    Sprite* hint = picture("xiuliji_2_2_2.png");
    hint->setAnchorPoint(Vec2(0.5f, 0.5f));
    hint->setOpacity(200);
    hint->setPosition(at);
    hint->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.1f, 1.05f), ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.15f), ScaleTo::create(0.f, 0.f),
        DelayTime::create(0.5f), ScaleTo::create(0.f, 1.f))));
    on->addChild(hint);
    return hint;
}

void GameScene::myDefine(Node* n) {
    if (n) n->removeFromParentAndCleanup(true);
}

// --- fuel pump

void GameScene::addTank() {
    Node* main = m_mainLayer.get();
    if (!main) return;
    // Both pump pictures stand at the same spot. The first carries the nozzle, the second the
    // button, its hint and the two labels. At x 2.0 they come into view when the main layer stands
    // at -2 screen widths.
    Sprite* pumps[2];
    for (Sprite*& pump : pumps) {
        pump = picture("bisai_5.png");
        pump->setAnchorPoint(Vec2(0.f, 0.5f));
        pump->setPosition(perVec2(2.0f, 0.43f));
        main->addChild(pump);
    }
    Sprite* nozzle = picture("bisai_dh_1.png");
    nozzle->setAnchorPoint(Vec2(0.5f, 0.5f));
    nozzle->setPosition(perVec2(1.05f, 0.45f, pumps[0]));
    pumps[0]->addChild(nozzle);
    m_nozzle = nozzle;

    wexUISpriteEx* button = wexUISpriteEx::create("bisai_2_1_2.png", "bisai_2_2_1.png");
    button->setResourceName("bisai_2_1_2.png");
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(perVec2(0.37f, 0.6f, pumps[1]));
    button->setEndTouchCallback(CallFuncN::create([this](Node*) { onRefuel(); }));
    pumps[1]->addChild(button);
    m_pumpButton = button;
    pulsingHint(pumps[1], button->getPosition());

    const Vec2 places[2] = {perVec2(0.42f, 0.36f, pumps[1]), perVec2(0.35f, 0.23f, pumps[1])};
    for (int i = 0; i < 2; ++i) {
        // The atlas starts at '-', so that '.' and the digits, which follow it in character order,
        // both have a glyph. A label that can't be created is left out, and updateSetLabel() skips
        // its empty handle.
        LabelAtlas* label = LabelAtlas::create("00.00", "game/bisai_you_shuzi_1.png", 14, 17, '-');
        if (!label) continue;
        label->setScale(0.9f);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(places[i]);
        pumps[1]->addChild(label);
        m_pumpLabels[i] = label;
    }
}

// Pays first and animates afterwards: the gate and the station are checked, the missing fuel is
// charged and booked, then startPumping() runs the show. The gate closed here is opened again by
// updateSetLabelNum() at the end of the count.
void GameScene::onRefuel() {
    GameData* data = GameData::getInstance();
    Node* main = m_mainLayer.get();
    // 1
    if (!data->getButtonTouch() || !main || main->getPosition() != perVec2(-2.f, 0.f)) return;
    // 2, 3
    const int fuel = data->getNumberGasolineCar1();
    // Fuel 2 costs (5 - 2) * 16 = 48 coins and brings 3 experience points; a full tank costs 0.
    int cost = (kFull - fuel) * kRefuelUnit;
    if (data->getTotalMoney() < cost) {
        serviceShortfall(Service::Refuel);
        return;
    }
    // 4
    effect("audio/gas.wav");
    // Closed before the coins move, so a second tap during the pumping can neither charge again
    // nor start a second count.
    data->setButtonTouch(false);
    // 5
    if (fuel == kFull) {
        // A full tank still gets the whole pumping show, but with a charge of 0 and without any
        // booking.
        cost = 0;
    } else {
        UserDefault::Transaction scope = UserDefault::getInstance()->transaction();
        data->setTotalMoney(data->getTotalMoney() - cost);
        serviceStep("coins");
        // Uses the fuel read at the start, not the stored value, so the experience matches the
        // coins charged.
        data->setTotalExperience(data->getTotalExperience() + (kFull - fuel));
        serviceStep("experience");
        data->setNumberGasolineCar1(kFull);
        scope.commit();
        serviceStep("committed");
    }
    // 6
    addCarPlayMoneyAndExp(cost, 3);
    // 7
    startPumping();
    // 8
    addTouchBlock(2.5f);
}

void GameScene::startPumping() {
    // The nozzle only shows its frames: the count (and the gate it opens) runs on the
    // garage itself, so nothing that happens to the nozzle can hold the gate shut.
    if (Sprite* nozzle = m_nozzle.get()) nozzle->runAction(nozzleAnimation(true));
    // The count starts 0.6 s after the call, 0.1 s after the nozzle has shown its last frame.
    runAction(Sequence::create(DelayTime::create(kNozzleSeconds + 0.1f), CallFunc::create([this] { setJiaYouStar(); })));
}

void GameScene::setJiaYouStar() {
    setJiaYouNum = 0;
    // Scheduled under a key, because updateSetLabelNum() ends the schedule by that key from inside
    // its own call.
    schedule([this](float dt) { updateSetLabelNum(dt); }, kPumpCountKey);
}

// Runs the count and, at 99, ends the refuel: sparkle, sound, star panel, gate, nozzle backward.
// The test for equality is enough because the count starts at 0 and grows by 1. The label is
// written after the schedule is removed, so the last value shown is 99.99.
void GameScene::updateSetLabelNum(float) {
    setJiaYouNum += 1;
    if (setJiaYouNum == kPumpFrames) {
        shine();
        effect("audio/1.wav");
        runAction(CallFunc::create([this] { updatestarSpriteNode(false); }));
        GameData::getInstance()->setButtonTouch(true);
        if (Sprite* nozzle = m_nozzle.get()) nozzle->runAction(nozzleAnimation(false));
        unschedule(kPumpCountKey);
    }
    updateSetLabel(setJiaYouNum);
}

// The same number stands on both sides of the point: 7 gives "7.7" and 99 gives "99.99".
void GameScene::updateSetLabel(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", n, n);
    for (auto& label : m_pumpLabels)
        if (LabelAtlas* l = label.get()) l->setString(text);
}

// --- wash bay

void GameScene::addCarWash() {
    // Sponge, bubbles and bucket stand between x 1 and x 2, in view when the main layer is at -1
    // screen width. The sponge's click does nothing; the work hangs on its three touch functions.
    Node* main = m_mainLayer.get();
    if (!main) return;
    MySprite* sponge = MySprite::createWithSpriteFrameName("zhuangshi_xiche_2.png", [](Ref*) {});
    sponge->setAnchorPoint(Vec2(0.5f, 0.5f));
    sponge->setPosition(perVec2(kSpongeRest.x, kSpongeRest.y));
    main->addChild(sponge, 5);
    m_sponge = sponge;
    if (ParticleSystemQuad* bubbles = ParticleSystemQuad::create("paopao_3.plist")) {
        bubbles->setScale(0.4f);
        bubbles->setPosition(sponge->getPosition());
        main->addChild(bubbles, 4);
        m_bubbles = bubbles;
    }
    // Beginning and end switch the scrub on and off, and moving only carries the sponge and its
    // bubbles along. The cleaning itself is done frame by frame in update(), so a sponge held
    // still on the car cleans too.
    sponge->touchBeganFunc = [this](Touch* t, Event*) { scrubBegan(t); };
    sponge->touchMovedFunc = [this](Touch* t, Event*) { scrubMoved(t); };
    sponge->touchEndedFunc = [this](Touch*, Event*) { scrubEnded(); };
    Sprite* bucket = picture("zhuangshi_xiche_1.png");
    bucket->setAnchorPoint(Vec2(0.5f, 0.5f));
    bucket->setPosition(perVec2(1.85f, 0.33f));
    main->addChild(bucket, 6);
}

void GameScene::scrubBegan(Touch*) {
    GameData* data = GameData::getInstance();
    // 1, 2
    carZangDongXiSpriteQJ = 0;
    // The flag above is cleared even when the gate is closed, but nothing else starts: without
    // scheduleUpdate() a later drag has no effect on the dirt.
    if (!data->getButtonTouch()) return;
    // 3
    if (data->getTotalMoney() < kWashStart) {
        serviceShortfall(Service::Wash);
        return;
    }
    // 4
    if (effectsOn()) m_washSound = AudioEngine::getInstance()->playEffect("audio/washcar.wav", true, 1.f, 0.f, 1.f);
    // 5
    m_washStages = 0;
    // The flag and the schedule go together: update() leaves at once when the flag is down, and
    // stopScrub() takes both back.
    m_scrubbing = true;
    scheduleUpdate();
    // 6
    if (MySprite* sponge = m_sponge.get()) {
        sponge->setLocalZOrder(100);
        sponge->setOpacity(255);
    }
    if (Node* bubbles = m_bubbles.get()) {
        bubbles->setLocalZOrder(10);
        bubbles->setScale(1.f);
    }
}

void GameScene::scrubMoved(Touch* touch) {
    // If the gate closes during a drag, the sponge stays where it is.
    if (!GameData::getInstance()->getButtonTouch()) return;
    MySprite* sponge = m_sponge.get();
    if (!sponge || !touch) return;
    sponge->setOpacity(255);
    sponge->setLocalZOrder(10000000);
    // Moves by the finger's delta instead of jumping to its position, so the sponge keeps the
    // offset at which it was grabbed.
    sponge->setPosition(sponge->getPosition() + touch->getDelta());
    if (Node* bubbles = m_bubbles.get()) bubbles->setPosition(sponge->getPosition());
}

// While a scrub runs and the sponge's box meets the reduced box of the car, the dirt picture fades
// by 5 per frame. When it has faded out, one cleanliness stage is booked and a new overlay takes
// its place, until the car is clean.
void GameScene::update(float) {
    if (!m_scrubbing) return;
    Node* car = m_carNode.get();
    MySprite* sponge = m_sponge.get();
    if (!car || !sponge) return;
    // 1
    if (!wexUISp::getBoundingBoxNode(car, 0.9f, 0.8f).intersectsRect(wexUISp::getBoundingBoxNode(sponge, 1.f, 1.f))) return;
    // 2
    Sprite* dirt = overlayPicture(m_zangDongXi.get());
    // Computed as int so that a small opacity stops at 0 instead of wrapping round: 3 - 5 gives 0,
    // not 254. A picture starting at 255 needs 51 frames of contact. Without a picture the value
    // is 0 and the stage counts as scrubbed off.
    int opacity = dirt ? std::max(0, int(dirt->getOpacity()) - 5) : 0;
    if (dirt) dirt->setOpacity(uint8_t(opacity));
    // 3
    GameData* data = GameData::getInstance();
    const int s = data->getNumberClean1();
    // With s between 0 and 4 the new value is at most kFull. When fewer than 4 coins are left, no
    // stage is booked and the scrub goes on without result.
    if (s >= 0 && s <= 4 && data->getTotalMoney() >= kWashStage && opacity <= 1) {
        m_washStages += 1;
        carZangDongXiSpriteQJ = 1;
        // Judged by the value before the write: stage 4 becomes 5, so this is the last one.
        const bool clean = s == 4;
        {
            // The stage and its charge in one booking: a process killed at any moment keeps
            // every completed stage paid for.
            UserDefault::Transaction scope = UserDefault::getInstance()->transaction();
            data->setNumberClean1(s + 1);
            serviceStep("cleanliness");
            data->setTotalMoney(data->getTotalMoney() - kWashStage);
            serviceStep("coins");
            data->setTotalExperience(data->getTotalExperience() + 1);
            scope.commit();
        }
        // 4
        if (clean) showWashCharge();
        // Called after the booking, so the overlay is replaced once the new stage is stored. The
        // next frame fades the new picture, not the spent one.
        updetaaddZangDongXiCarNum();
        if (clean) {
            shine();
            // Ends the cleaning while the finger may still be down. The looping sound and the
            // sponge's way back to its rest place are left to stopScrub() when the finger lifts.
            m_scrubbing = false;
            unscheduleUpdate();
        }
    } else if (s == kFull && opacity <= 1) {
        // 5
        carZangDongXiSpriteQJ = 1;
        // The car was already clean when the scrub began: it sparkles, but no stage is counted and
        // nothing is charged.
        shine();
        m_scrubbing = false;
        unscheduleUpdate();
    }
}

// Only shows what update() has already taken: 3 stages show 12 coins. Resetting the counter keeps
// the same stages from being shown twice, once when the car becomes clean and again when the
// finger lifts.
void GameScene::showWashCharge() {
    if (m_washStages <= 0) return;
    addCarPlayMoneyAndExp(kWashStage * m_washStages, 1);
    m_washStages = 0;
}

void GameScene::scrubEnded() {
    GameData* data = GameData::getInstance();
    // 1
    if (!data->getButtonTouch()) return;
    // 2, 3
    stopScrub(false);
    // 4
    if (data->getNumberClean1() != kFull && carZangDongXiSpriteQJ) {
        // Reached when stages were completed but the car is not yet clean; for a clean car
        // update() has already shown the charge and the sparkle.
        showWashCharge();
        updetaaddZangDongXiCarNum();
        shine();
    }
}

// Can be called without a running scrub: a sound id of 0 means nothing is playing, and the sponge
// is simply put back. `showCharge` is for callers that want the labels at once; scrubEnded()
// passes false and decides for itself.
void GameScene::stopScrub(bool showCharge) {
    if (m_washSound) AudioEngine::getInstance()->stopEffect(m_washSound);
    m_washSound = 0;
    m_scrubbing = false;
    unscheduleUpdate();
    if (MySprite* sponge = m_sponge.get()) {
        sponge->setPosition(perVec2(kSpongeRest.x, kSpongeRest.y));
        sponge->setLocalZOrder(5);
        if (Node* bubbles = m_bubbles.get()) {
            bubbles->setLocalZOrder(4);
            bubbles->setScale(0.4f);
            bubbles->setPosition(sponge->getPosition());
        }
    }
    if (showCharge) showWashCharge();
}

void GameScene::onExit() {
    // The washing sound loops in the audio engine, not in a node, so it would play on after the
    // garage is gone if a scrub were cut off by leaving.
    if (m_washSound) AudioEngine::getInstance()->stopEffect(m_washSound);
    m_washSound = 0;
    Layer::onExit();
}

// Swaps the dirt overlay for a newly built one, so callers store the cleanliness first. The stars
// are refreshed even when there is no overlay or car to work on.
void GameScene::updetaaddZangDongXiCarNum() {
    updatestarSpriteNode(false);
    ClippingNode* old = m_zangDongXi.get();
    Node* car = m_carNode.get();
    if (!old || !car) return;
    if (GameData::getInstance()->getNumberClean1() == kFull) effect("audio/1.wav");
    old->removeFromParentAndCleanup(true);
    ClippingNode* dirt = wexUISp::addZangDongXiCar(m_carBody.get());
    car->addChild(dirt, kDirtZ);
    // update() reaches the dirt picture through this handle, so it must follow the overlay that is
    // now on the car.
    m_zangDongXi = dirt;
}

// --- repair station

void GameScene::addCarRepair() {
    Node* main = m_mainLayer.get();
    if (!main) return;
    // 1
    Sprite* board = picture("xinxikuang_1.png");
    board->setAnchorPoint(Vec2(0.f, 0.5f));
    board->setPosition(perVec2(0.f, 0.46f));
    main->addChild(board);
    m_upgradeBoard = board;
    // 2, 3
    const Vec2 centre = perVec2(0.5f, 0.5f, board);
    // Vertical offsets from the centre of the board. Rows lie 85 apart, and each button sits 45
    // below its row picture: 100 and 55, 15 and -30, -70 and -115.
    const float rowShift[3] = {100.f, 15.f, -70.f};
    const float buttonShift[3] = {55.f, -30.f, -115.f};
    for (int row = 1; row <= 3; ++row) {
        const int level = upgradeLevel(row);
        // The row pictures are numbered one above the level: level 1 shows xinxikuang_4_2.png.
        // onUpgrade() uses the same rule.
        Sprite* rowPicture = picture(numbered("xinxikuang_4_%d.png", level + 1));
        rowPicture->setPosition(centre + Vec2(0.f, rowShift[row - 1]));
        board->addChild(rowPicture);
        m_upgradeRows[row - 1] = rowPicture;
        Sprite* caption = picture(numbered("xinxikuang_2_%d.png", row));
        caption->setPosition(perVec2(0.5f, 0.5f, rowPicture) + Vec2(-77.f, 0.f));
        rowPicture->addChild(caption);
        // A row at level 5 gets no button, and its handle stays empty, which onUpgrade() checks.
        if (level <= 4) {
            MySpritel* button = MySpritel::create(numbered("#xinxikuang_3_%d.png", level), [this, row](Ref*) { onUpgrade(row); });
            if (!button) continue;
            button->setPosition(centre + Vec2(0.f, buttonShift[row - 1]));
            board->addChild(button);
            // The sound comes with the touch, the purchase with the click; both ask the gate, so a
            // closed gate stays silent as well.
            button->touchBeganFunc = [](Touch*, Event*) {
                if (GameData::getInstance()->getButtonTouch()) effect("audio/addCoin.wav");
            };
            m_upgradeButtons[row - 1] = button;
        }
    }
    // 4
    Sprite* machine = picture("xiuliji_1_1.png");
    machine->setPosition(perVec2(0.88f, 0.46f));
    main->addChild(machine);
    // Positions are fractions of the machine picture. The first two gears share one centre and
    // differ in speed.
    const struct {
        const char* frame;
        Vec2 at;
        float degreesPerSecond;
    } gears[] = {{"xiuliji_1_3.png", {0.721f, 0.772f}, 180.f},
                 {"xiuliji_1_4.png", {0.721f, 0.772f}, 270.f},
                 {"xiuliji_1_2.png", {0.493f, 0.755f}, 360.f}};
    for (const auto& g : gears) {
        Sprite* gear = picture(g.frame);
        gear->setPosition(perVec2(g.at.x, g.at.y, machine));
        gear->runAction(RepeatForever::create(RotateBy::create(1.f, g.degreesPerSecond)));
        machine->addChild(gear);
    }
    // 5
    wexUISpriteEx* button = wexUISpriteEx::create("xiuliji_2_2.png", "xiuliji_2_1.png");
    button->setResourceName("xiuliji_2_2.png");
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(perVec2(0.5f, 0.3f, machine));
    button->setEndTouchCallback(CallFuncN::create([this](Node*) { onRepair(); }));
    machine->addChild(button);
    m_repairButton = button;
    pulsingHint(machine, button->getPosition());
}

// Raises one of the three upgrade rows by a level. `row` is 1 to 3 and is also the index into the
// handles, less one. The local level is raised after the booking, and the pictures below are
// chosen by it.
void GameScene::onUpgrade(int row) {
    GameData* data = GameData::getInstance();
    Sprite* button = m_upgradeButtons[row - 1].get();
    if (!data->getButtonTouch() || !button) return;
    int level = upgradeLevel(row);
    // The price grows with the current level: from 3 to 4 costs 1500 coins, while level 0 would go
    // up for nothing.
    const int price = level * kUpgradeUnit;
    const int coins = data->getTotalMoney();
    // 1
    if (coins >= price && level > 4) {
        button->setOpacity(0);
        return;
    }
    // 3
    if (coins < price) {
        // A finished row keeps its button at opacity 0 instead of losing it, so it can still be
        // tapped. This test stops such a tap from opening the shortfall dialog.
        if (button->getOpacity() != 0) addSpTanKuang();
        return;
    }
    // 2
    {
        UserDefault::Transaction scope = UserDefault::getInstance()->transaction();
        data->setTotalMoney(coins - price);
        serviceStep("coins");
        setUpgradeLevel(row, level + 1);
        scope.commit();
    }
    level += 1;
    if (ParticleSystemQuad* confetti = ParticleSystemQuad::create("pengcaidai.plist")) {
        confetti->setPosition(perVec2(0.5f, 0.5f));
        confetti->setDuration(2.f);
        confetti->setStartSize(confetti->getStartSize() * 2.f);
        confetti->setAutoRemoveOnFinish(true);
        addChild(confetti, kDialogZ);
    }
    effect("audio/buy.wav");
    if (Sprite* rowPicture = m_upgradeRows[row - 1].get()) showFrame(rowPicture, numbered("xinxikuang_4_%d.png", level + 1));
    // The level panel is built anew after the coins have changed. starSprite() may return null;
    // the handle is then empty and the width below counts as 0.
    if (Node* old = m_levelPanel.get()) old->removeFromParentAndCleanup(true);
    m_levelPanel = nullptr;
    if (Node* panel = starSprite()) {
        addChild(panel);
        m_levelPanel = panel;
    }
    const float w = m_levelPanel.get() ? m_levelPanel.get()->getContentSize().width : 0.f;
    // The atlas starts at '.', so '/' is its second glyph and the digits follow from the third.
    if (LabelAtlas* paid = LabelAtlas::create(numbered("/%d", price), "shuzi_jia.png", 20, 23, '.')) {
        paid->setName("chargeLabel");
        paid->setPosition(Vec2(w * 0.5f + 275.f, Director::getInstance()->getVisibleSize().height - 60.f));
        addChild(paid, kDialogZ);
        paid->runAction(Sequence::create(MoveBy::create(1.f, Vec2(0.f, 50.f)), DelayTime::create(0.1f), RemoveSelf::create()));
    }
    if (level > 4) button->setOpacity(0);
    else showFrame(button, numbered("xinxikuang_3_%d.png", level));
}

// Takes the payment and hands over to startRepairAnimation(), which raises the condition step by
// step and opens the gate at the end. It works only with the main layer at x 0.
void GameScene::onRepair() {
    GameData* data = GameData::getInstance();
    Node* main = m_mainLayer.get();
    // 1
    if (!data->getButtonTouch() || !main || main->getPosition() != Vec2::ZERO) return;
    // 2, 3
    const int body = data->getNumberRepairCar1();
    // Condition 3 costs (5 - 3) * 10 = 20 coins and brings 2 experience points; full condition
    // costs 0 but still plays the animation.
    int cost = (kFull - body) * kRepairUnit;
    if (data->getTotalMoney() < cost) {
        serviceShortfall(Service::Repair);
        return;
    }
    // 4
    data->setButtonTouch(false);
    if (body == kFull) {
        cost = 0;
    } else {
        UserDefault::Transaction scope = UserDefault::getInstance()->transaction();
        data->setTotalMoney(data->getTotalMoney() - cost);
        serviceStep("coins");
        data->setTotalExperience(data->getTotalExperience() + (kFull - body));
        // The condition is not raised in this booking, since the animation does that later. The
        // car's number is stored with the payment to show that this repair is already paid.
        data->setRepairPaid(data->getNumberCar());  // until the condition's last step
        scope.commit();
    }
    // 7 (shown with the start of the animation)
    addCarPlayMoneyAndExp(cost, 2);
    // 5, 6, 8, 9, 10
    startRepairAnimation();
}

void GameScene::startRepairAnimation() {
    // 5
    updateLieWen();
    for (float at : {1.f, 2.f, 3.f, 3.5f})
        runAction(Sequence::create(DelayTime::create(at), CallFunc::create([this] { updateLieWen(); })));
    // 6
    runAction(Sequence::create(DelayTime::create(4.f), CallFunc::create([this] {
                                   updetaaddLieWenCarNum();
                                   updatestarSpriteNode(true);
                               })));
    // 8
    if (Node* car = m_carNode.get()) addhammer(car);
    // 9
    const float width = Director::getInstance()->getVisibleSize().width;
    // A tyre rolls out to the right, jumps two screen widths to the left and rolls in again. The
    // three moves add up to zero, so it ends where it began, 1.5 s after the start.
    for (Sprite* tyre : {m_tireLeft.get(), m_tireRight.get()}) {
        if (!tyre) continue;
        addWrench(tyre);
        tyre->runAction(Sequence::create(DelayTime::create(0.5f), ScaleTo::create(0.1f, 1.25f),
                                         MoveBy::create(0.4f, Vec2(width, 0.f)), MoveBy::create(0.f, Vec2(-2.f * width, 0.f)),
                                         MoveBy::create(0.4f, Vec2(width, 0.f)), ScaleTo::create(0.1f, 1.f)));
    }
    // 10
    addTouchBlock(4.f);
    // The gate opens when the hammer is done. The hammer lives on the car node, which a
    // return to the foreground builds again (and a rebuild takes the hammer with it), so the
    // garage opens the gate itself at that moment.
    runAction(Sequence::create(DelayTime::create(kHammerSeconds),
                               CallFunc::create([] { GameData::getInstance()->setButtonTouch(true); })));
}

void GameScene::updateLieWen() {
    GameData* data = GameData::getInstance();
    const int body = data->getNumberRepairCar1();
    // Steps that come after the car is whole end here, as does a negative value.
    if (body >= kFull || body < 0) return;
    data->setNumberRepairCar1(body + 1);
    Node* car = m_carNode.get();
    // The handle is emptied before the car is checked, so it never keeps an overlay that has been
    // removed. The condition is already raised by then, even if there is no car to draw on.
    if (ClippingNode* old = m_lieWen.get()) old->removeFromParentAndCleanup(true);
    m_lieWen = nullptr;
    if (!car) return;
    ClippingNode* cracks = wexUISp::addLieWenCar(m_carBody.get());
    car->addChild(cracks, kCrackZ);
    m_lieWen = cracks;
}

void GameScene::updetaaddLieWenCarNum() {
    shine();
    {
        GameData* data = GameData::getInstance();
        auto booking = data->transaction();
        data->setNumberRepairCar1(kFull);
        data->setRepairPaid(0);
    }
    // Sound and removal depend on an overlay still being there; the sparkle above comes either
    // way.
    if (ClippingNode* cracks = m_lieWen.get()) {
        effect("audio/1.wav");
        cracks->removeFromParentAndCleanup(true);
        m_lieWen = nullptr;
    }
}

void GameScene::addhammer(Node* car) {
    if (!car) return;
    Sprite* hammer = picture("xiuliji_3_1.png");
    hammer->setName("hammer");
    hammer->setAnchorPoint(Vec2(0.8f, 0.2f));
    // Starts 1080 to the right of the car's centre; the move by -1000 brings it to 80.
    hammer->setPosition(perVec2(0.5f, 0.5f, car) + Vec2(1080.f, -20.f));
    car->addChild(hammer, 1000);
    // The raw car pointer is held by actions of the hammer, a child of that car, so they don't
    // outlive it.
    auto spark = [this, car] { addSpark(car); };
    // Builds new actions on each call, because one action object can't stand in a sequence three
    // times. A strike turns by 45 and back by -45 degrees, so the hammer is at the same angle
    // before the next.
    auto strike = [&] {
        return Sequence::create(RotateBy::create(0.2f, 45.f), RotateBy::create(0.2f, -45.f), CallFunc::create(spark));
    };
    hammer->runAction(Sequence::create(
        {DelayTime::create(2.f), MoveBy::create(0.1f, Vec2(-1000.f, 0.f)), RotateBy::create(0.2f, -45.f), CallFunc::create(spark),
         strike(), strike(), strike(), RotateBy::create(0.2f, 45.f), DelayTime::create(0.1f), RemoveSelf::create()}));
    // The car shakes with each blow from the second on.
    car->runAction(Sequence::create({DelayTime::create(2.3f), MoveBy::create(0.05f, Vec2(0.f, -3.f)), DelayTime::create(0.35f),
                                     MoveBy::create(0.05f, Vec2(0.f, 3.f)), DelayTime::create(0.35f),
                                     MoveBy::create(0.05f, Vec2(0.f, -3.f)), DelayTime::create(0.35f),
                                     MoveBy::create(0.05f, Vec2(0.f, 3.f))}));
}

void GameScene::addSpark(Node* car) {
    effect("audio/FixCar.wav");
    if (!car) return;
    ParticleSystemQuad* sparks = ParticleSystemQuad::create("huohua_3.plist");
    if (!sparks) return;
    sparks->setDuration(0.1f);
    sparks->setScale(0.5f);
    sparks->setAutoRemoveOnFinish(true);
    sparks->setPosition(perVec2(0.5f, 0.5f, car));
    car->addChild(sparks, 100);
}

void GameScene::addWrench(Node* tyre) {
    Node* car = m_carNode.get();
    if (!tyre || !car) return;
    Sprite* wrench = picture("xiuliji_3_2.png");
    wrench->setName("wrench");
    wrench->setAnchorPoint(Vec2(0.8f, 0.2f));
    // The wrench is a child of the car, not of the tyre, so it stays in place while the tyre rolls
    // away.
    wrench->setPosition(tyre->getPosition() + Vec2(400.f, 150.f));
    car->addChild(wrench, 1000);
    // The four moves add up to zero, so the wrench ends a round where it began it. The list is
    // built anew for both rounds, as the actions can't be shared between sequences.
    auto turns = [] {
        return std::vector<FiniteTimeAction*>{MoveBy::create(0.1f, Vec2(-30.f, -30.f)), MoveBy::create(0.1f, Vec2(30.f, 30.f)),
                                              MoveBy::create(0.1f, Vec2(30.f, -30.f)), MoveBy::create(0.1f, Vec2(-30.f, 30.f))};
    };
    std::vector<FiniteTimeAction*> first{MoveBy::create(0.1f, Vec2(-300.f, 0.f)), CallFunc::create([this] { addWrenchMuisc(); }),
                                         RotateBy::create(0.1f, -75.f)};
    for (FiniteTimeAction* a : turns()) first.push_back(a);
    first.push_back(RotateBy::create(0.1f, 75.f));
    wrench->runAction(Sequence::create(first));
    // Runs at the same time as the first sequence, which is over after 0.7 s. The delay of 1.5 s
    // puts the second round at the moment the tyre is back; after 2.1 s the wrench removes itself.
    std::vector<FiniteTimeAction*> second{DelayTime::create(1.5f), RotateBy::create(0.1f, -75.f),
                                          CallFunc::create([] { effect("audio/zuan.wav"); })};
    for (FiniteTimeAction* a : turns()) second.push_back(a);
    second.push_back(DelayTime::create(0.1f));
    second.push_back(RemoveSelf::create());
    wrench->runAction(Sequence::create(second));
    auto wobble = [] {
        return Sequence::create(ScaleTo::create(0.1f, 0.95f), ScaleTo::create(0.1f, 1.05f), ScaleTo::create(0.1f, 0.95f),
                                ScaleTo::create(0.1f, 1.05f));
    };
    tyre->runAction(Sequence::create(DelayTime::create(0.2f), wobble()));
    tyre->runAction(Sequence::create(DelayTime::create(1.6f), wobble()));
}

void GameScene::addWrenchMuisc() { effect("audio/zuan.wav"); }

// --- the service shortfall dialog and the service for a video

void GameScene::serviceShortfall(Service service) {
    GameData* data = GameData::getInstance();
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    // Asked once, so that the picture, the buttons and the slot belong to the same kind of dialog
    // even if a video finishes loading meanwhile.
    const bool video = ads->isRewardedAdLoaded();
    // Closed for as long as the dialog is up. The two closing buttons open it themselves; the
    // confirming one leaves that to grantForVideo().
    data->setButtonTouch(false);
    if (!video) effect("audio/click.wav");
    LayerColor* layer = blockingLayer(kDarkAlpha);
    Sprite* panel = picture("tankuang_1_4.png");
    panel->setPosition(perVec2(0.5f, 0.6f));
    layer->addChild(panel);
    // The buttons keep a weak handle because they hang inside the layer they refer to. Comparing
    // it with the slot makes a tap on a closed or replaced dialog do nothing.
    WeakHandle<Node> weak(layer);
    auto place = [panel](Node* n, float fx, float fy) {
        n->setPosition(perVec2(fx, fy, panel));
        panel->addChild(n);
    };
    if (!video) {
        place(picture("tankuang_2_10.png"), 0.5f, 0.5f);
        place(picture("tankuang_1_1.png"), 0.5f, 0.9f);
        place(MySprite::createWithSpriteFrameName("goumai_3.png",
                                                  [this, weak](Ref*) {
                                                      Node* d = weak.get();
                                                      if (!d || m_noVideoDialog.get() != d) return;
                                                      effect("audio/click.wav");
                                                      GameData::getInstance()->setButtonTouch(true);
                                                      d->removeFromParentAndCleanup(true);
                                                      m_noVideoDialog = nullptr;
                                                  }),
              0.5f, -0.25f);
        if (Node* old = m_noVideoDialog.get()) old->removeFromParentAndCleanup(true);
        addChild(layer, kDialogZ);
        m_noVideoDialog = layer;
        // Asks for a video now, so that a later shortfall may be able to offer one.
        ads->requestAds();
        return;
    }
    place(picture("tankuang_1_1.png"), 0.5f, 0.9f);
    place(picture("goumai_4.png"), 0.5f, 0.5f);
    place(MySprite::createWithSpriteFrameName("goumai_3.png",
                                              [this, weak, service](Ref*) {
                                                  Node* d = weak.get();
                                                  if (d && m_videoDialog.get() == d) grantForVideo(service);
                                              }),
          0.85f, -0.25f);
    place(MySprite::createWithSpriteFrameName("goumai_2.png",
                                              [this, weak](Ref*) {
                                                  Node* d = weak.get();
                                                  if (!d || m_videoDialog.get() != d) return;
                                                  GameData::getInstance()->setButtonTouch(true);
                                                  d->removeFromParentAndCleanup(true);
                                                  m_videoDialog = nullptr;
                                              }),
          0.15f, -0.25f);
    if (Node* old = m_videoDialog.get()) old->removeFromParentAndCleanup(true);
    addChild(layer, kDialogZ);
    m_videoDialog = layer;
}

void GameScene::grantForVideo(Service service) {
    GameData* data = GameData::getInstance();
    CAdsDelegate* ads = CAdsDelegate::getInstance();
    CPlatformDelegate::getInstance()->setBannerVisible(false);
    // Emptied because the service is given below without waiting for a report, and functions set
    // earlier for another video must not answer for this one.
    ads->rewardedViewedFunc = [] {};
    ads->rewardedClickedFunc = [] {};
    ads->rewardedCanceledFunc = [] {};
    ads->showReardedAd();
    switch (service) {
        case Service::Wash:
            // Stored before the overlay is rebuilt, as updetaaddZangDongXiCarNum() reads the
            // cleanliness again.
            data->setNumberClean1(kFull);
            updetaaddZangDongXiCarNum();
            shine();
            data->setButtonTouch(true);
            break;
        case Service::Refuel:
            effect("audio/gas.wav");
            data->setNumberGasolineCar1(kFull);
            startPumping();
            // Opened at once, unlike in onRefuel(); the touch block on the next line keeps fingers
            // away during the pumping.
            data->setButtonTouch(true);
            addTouchBlock(2.5f);
            break;
        case Service::Repair:
            // The gate stays closed here, since the animation opens it when the hammer is done.
            startRepairAnimation();
            break;
    }
    // Done last, because the button whose click is being handled hangs in this dialog.
    if (Node* d = m_videoDialog.get()) d->removeFromParentAndCleanup(true);
    m_videoDialog = nullptr;
}

// --- the way out

void GameScene::GoToGame(GameScene* scene) {
    GameData* data = GameData::getInstance();
    // Works on the scene passed in, and leaves only from the pump, with the main layer at -2
    // screen widths.
    if (!scene || !data->getButtonTouch()) return;
    Node* main = scene->getMainLayer();
    if (!main || main->getPosition() != perVec2(-2.f, 0.f)) return;
    const int clean = data->getNumberClean1();
    const int body = data->getNumberRepairCar1();
    const int fuel = data->getNumberGasolineCar1();
    // One unit of each is enough to leave: 1, 1 and 1 pass, while 5, 5 and 0 bring up the notice.
    if (clean != 0 && body != 0 && fuel != 0) {
        destinations::replaceWith(destinations::levelSelection(), "level selection");
        return;
    }
    data->setButtonTouch(false);
    LayerColor* notice = blockingLayer(kDarkAlpha);
    Sprite* panel = Sprite::createWithSpriteFrameName("tankuang_1_4.png");
    panel->setPosition(perVec2(0.5f, 0.55f, notice));
    notice->addChild(panel);
    // When several values are 0, condition comes before cleanliness and cleanliness before fuel.
    // The moves below test in the same order, so the message names the station the car is taken
    // to.
    const char* message = body == 0 ? "tankuang_2_5_1.png" : clean == 0 ? "tankuang_2_5_2.png" : "tankuang_2_5_3.png";
    Sprite* text = Sprite::createWithSpriteFrameName(message);
    text->setPosition(perVec2(0.5f, 0.5f, panel));
    panel->addChild(text);
    Sprite* ribbon = Sprite::createWithSpriteFrameName("tankuang_1_1.png");
    ribbon->setPosition(perVec2(0.5f, 0.9f, panel));
    panel->addChild(ribbon);
    notice->runAction(Sequence::create(DelayTime::create(kNoticeSeconds), RemoveSelf::create()));
    scene->addChild(notice, kDialogZ);
    // From the pump the way is two screens back to the repair station or one to the wash bay. For
    // an empty tank the car is already in the right place, so the gate opens at once while the
    // notice still takes the touches for its 2 s.
    if (body == 0) scene->carMove(-90.f, -2, -2.f, 2.f);
    else if (clean == 0) scene->carMove(-90.f, -1, -1.f, 1.f);
    else data->setButtonTouch(true);
}
