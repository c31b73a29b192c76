// The showroom's frame: the build, the side column, the modes, browsing, the way back,
// the wheel and the free-coin video. The card and its dialogs are in StartGameCard.cpp,
// the car drawing in StartGameCar.cpp.
#include "progression/StartGame.h"

#include <cstdio>

#include "garage/GameScene.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/wexUIHelpers.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/RewardedVideo.h"
#include "progression/LuckyLayer.h"
#include "gui/TouchBlocker.h"
#include "record/GameData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/NotificationCenter.h"

using namespace engine;

namespace {
constexpr const char* kTag = "StartGame";
const Color3B kGrey(166, 166, 166);
constexpr float kColumnX = 0.9375f;
constexpr float kBrowsingColumnX = 400.f;
// A drag must exceed this distance to change the car; anything shorter counts as a tap.
constexpr float kSwipe = 50.f;
// Shared by the car's slide and the delay before the rebuild, so the scene changes just as the
// slide ends.
constexpr float kSlideSeconds = 0.3f;
constexpr int kVideoCoins = 500;
}  // namespace

// Cars are numbered from 1, so row 0 is car 1. The numbers are the unlock level and the price: car
// 2 needs level 5 and costs 3000.
const ShowroomCar StartGame::kCars[kCarCount] = {
    {"xuanchejiemian_9_1.png", "xuanchejiemian_9_2.png", 1, 0, "goumai_5_1.png"},
    {"xuanchejiemian_8_1.png", "xuanchejiemian_8_2.png", 5, 3000, "goumai_5_1.png"},
    {"xuanchejiemian_7_1.png", "xuanchejiemian_7_2.png", 10, 7000, "goumai_5_2.png"},
    {"xuanchejiemian_10_1.png", "xuanchejiemian_10_2.png", 15, 15000, "goumai_5_3.png"},
};

const ShowroomCar& StartGame::car(int number) {
    // A number outside the table falls back to car 1, so a bad value in the record can't read past
    // the array.
    if (number < 1 || number > kCarCount) number = 1;
    return kCars[number - 1];
}

// The cars form a ring: before car 1 comes the last car, and after the last comes car 1.
int StartGame::previousCar(int number) { return number <= 1 ? kCarCount : number - 1; }
int StartGame::nextCar(int number) { return number >= kCarCount ? 1 : number + 1; }

Scene* StartGame::createScene() {
    Scene* scene = Scene::create();
    // If the layer can't be built, the caller still gets a valid scene, only empty.
    if (StartGame* layer = StartGame::create()) scene->addChild(layer);
    return scene;
}

StartGame* StartGame::create() { return createAutoreleased<StartGame>(); }

StartGame::StartGame() {
    // The handler captures this, so the destructor has to remove the observer before the object
    // goes.
    NotificationCenter::getInstance()->addObserver(this, [this](Ref* sender) { onClickTest(sender); }, "resumeClip");
}

StartGame::~StartGame() {
    // Late video reports, here and in the wheel, test this flag and are ignored once it is down.
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(false);
    NotificationCenter::getInstance()->removeAllObservers(this);
    stopAllActions();
    unscheduleAllCallbacks();
}

// A change of car builds a whole new showroom, and members are lost with the old one. Whatever
// must carry over, such as the car number and the browsing flag, has to be in GameData before this
// call.
void StartGame::rebuild() { Director::getInstance()->replaceScene(createScene()); }

bool StartGame::init() {
    if (!Layer::init()) return false;
    GameData* data = GameData::getInstance();
    // A quarter of the height beyond 720: a screen 960 high gives 60, which puts the arrows at 390
    // instead of 330.
    m_slack = (Director::getInstance()->getVisibleSize().height - 720.f) / 4.f;

    data->setHeiBian(true);
    data->setHomePageNum(1);
    // Opens the gate that the arrows, music switches and swipes test before they act.
    data->setButtonTouch(true);

    Sprite* background = wex_CreateSprite("xuanchejiemian_1.jpg");
    background->setPosition(perVec2(0.5f, 0.5f));
    addChild(background);

    // The panel may be null; m_starNode then stays empty and levelPanelWidth uses its fallback.
    if (Node* panel = levelPanel()) {
        addChild(panel);
        m_starNode = panel;
    }

    // The column comes before the arrows, because buildArrows positions it without a null check.
    buildSideColumn();
    buildArrows();

    auto* back = MySprite::createWithSpriteFrameName("zuoyoujian_.png", [this](Ref*) { wayBack(); });
    back->setName("zuoyoujian_.png");
    back->setPosition(1195, 55);
    back->setFlippedX(true);
    sound(back);
    addChild(back);

    const int shown = data->getNumberCar();
    // Car 1 has its unlock and buy values written here, before chooseCar receives them below. The
    // other cars keep the recorded values and take their level and price from the table.
    if (shown == 1) {
        data->setNumberUnlock1(2);
        data->setNumberBuy1(2);
    } else {
        m_unlockLevel = car(shown).unlockLevel;
        m_price = car(shown).price;
    }
    chooseCar(data->getNumberUnlock1(), data->getNumberBuy1(), car(shown).firstPicture, car(shown).secondPicture);

    setTouchEnabled(true);
    auto* keys = EventListenerKeyboard::create();
    // Back and Escape end the director, unlike the on-screen arrow, which leads to the garage.
    keys->onKeyReleased = [](EventKeyboard::KeyCode key, Event*) {
        if (key == EventKeyboard::KeyCode::KEY_BACK || key == EventKeyboard::KeyCode::KEY_ESCAPE)
            Director::getInstance()->end();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    CPlatformDelegate::getInstance()->setBannerIsAtTop(false);

    Sprite* frame = wex_CreateSprite("xuanchejiemian_6_4.png");
    frame->setPosition(perVec2(0.5f, 0.452f));
    // The same end scales as in the two mode switches, so a rebuilt showroom opens in the look its
    // mode already had.
    frame->setScale(data->getLeftRight() ? 1.f : 5.f);
    addChild(frame);
    m_frame = frame;

    // Needed for update, which keeps the wheel hint current and picks up a collected wheel prize.
    scheduleUpdate();
    return true;
}

void StartGame::sound(MySprite* sprite) {
    // Fills the sprite's single touch-began slot. sliding sets the same slot, so using both on one
    // sprite would lose the first handler.
    sprite->touchBeganFunc = [](Touch*, Event*) {
        GameData* data = GameData::getInstance();
        if (data->getButtonTouch()) onVoice("audio/addCoin.wav", data->getBackgroudMusicEff());
    };
}

void StartGame::buildSideColumn() {
    // The children are placed by screen fractions while the column itself sits at 0 or at
    // kBrowsingColumnX, so moving this one node moves all the buttons and labels together.
    Node* column = Node::create();
    column->setName("sideColumn");
    addChild(column);
    m_sideColumn = column;
    const float x = kColumnX;

    auto* freeCoin = MySprite::create("tubiao_gai_1.png", [this](Ref*) { showSpAddMoney(); });
    freeCoin->setName("tubiao_gai_1.png");
    freeCoin->setPosition(perVec2(x, 0.243f));
    column->addChild(freeCoin);
    m_freeCoin = freeCoin;
    // Decided once, as the column is built: a loaded ad gives a live, bouncing button, otherwise
    // it is grey and disabled.
    if (CAdsDelegate::getInstance()->isRewardedAdLoaded()) {
        // Only the height changes, swinging around 1 by less each time: 0.8, 1.2, 0.9, 1.1, 0.95,
        // 1.05. With the pauses at both ends, one round takes 2.6 s.
        freeCoin->runAction(RepeatForever::create(Sequence::create(
            {DelayTime::create(1.f), ScaleTo::create(0.1f, 1.f, 0.8f), ScaleTo::create(0.1f, 1.f, 1.2f),
             ScaleTo::create(0.1f, 1.f, 0.9f), ScaleTo::create(0.1f, 1.f, 1.1f), ScaleTo::create(0.1f, 1.f, 0.95f),
             ScaleTo::create(0.1f, 1.f, 1.05f), ScaleTo::create(0.f, 1.f, 1.f), DelayTime::create(1.f)})));
    } else {
        freeCoin->setEnabled(false);
        freeCoin->setColor(kGrey);
    }

    auto* rate = MySprite::createWithSpriteFrameName("anniu_3_2.png", [](Ref*) { CPlatformDelegate::getInstance()->doRate(); });
    rate->setName("anniu_3_2.png");
    rate->setPosition(perVec2(x, 0.5764f));
    column->addChild(rate);
    Sprite* rateLabel = wex_CreateSprite("anniu_3_1.png");
    rateLabel->setPosition(perVec2(x, 0.51389f));
    column->addChild(rateLabel);

    auto* on = MySprite::createWithSpriteFrameName("anniu_4_2.png", [this](Ref*) { setMusic(true); });
    on->setName("anniu_4_2.png");
    sound(on);
    column->addChild(on);
    m_musicOn = on;
    Sprite* onLabel = wex_CreateSprite("anniu_4_1.png");
    column->addChild(onLabel);
    m_musicOnLabel = onLabel;
    auto* off = MySprite::createWithSpriteFrameName("anniu_5_3.png", [this](Ref*) { setMusic(false); });
    off->setName("anniu_5_3.png");
    sound(off);
    column->addChild(off);
    m_musicOff = off;
    Sprite* offLabel = wex_CreateSprite("anniu_5_1.png");
    column->addChild(offLabel);
    m_musicOffLabel = offLabel;
    // Comes after both switches and their labels exist, since placement goes through their
    // handles.
    placeMusicSwitches(GameData::getInstance()->getBackgroudMusic());

    Sprite* hint = wex_CreateSprite("anniu_1_4.png");
    hint->setPosition(perVec2(x, 0.7639f));
    // One full turn takes 4 s. The rotation doesn't stop; anniuTiShi shows or hides the hint
    // through its opacity.
    hint->runAction(RepeatForever::create(RotateBy::create(0.5f, 45.f)));
    column->addChild(hint);
    m_wheelHint = hint;
    auto* wheel = MySprite::createWithSpriteFrameName("anniu_1_3.png", [this](Ref*) {
        CPlatformDelegate::getInstance()->setBannerVisible(false);
        createOtherDlg();
    });
    wheel->setName("anniu_1_3.png");
    wheel->setPosition(perVec2(x, 0.7639f));
    column->addChild(wheel);
    Sprite* wheelLabel = wex_CreateSprite("anniu_1_2.png");
    wheelLabel->setPosition(perVec2(x, 0.69444f));
    column->addChild(wheelLabel);
}

void StartGame::placeMusicSwitches(bool musicOn) {
    // The pair that is not in use waits below the screen.
    const float shown = 0.4027f, shownLabel = 0.34722f;
    // A negative sign mirrors the height below the screen. With music on, the "on" switch goes to
    // -0.4027 and the "off" switch to 0.4027, so the visible switch is the one that changes the
    // setting.
    const float onSign = musicOn ? -1.f : 1.f;
    const float offSign = -onSign;
    if (Node* n = m_musicOn.get()) n->setPosition(perVec2(kColumnX, onSign * shown));
    if (Node* n = m_musicOnLabel.get()) n->setPosition(perVec2(kColumnX, onSign * shownLabel));
    if (Node* n = m_musicOff.get()) n->setPosition(perVec2(kColumnX, offSign * shown));
    if (Node* n = m_musicOffLabel.get()) n->setPosition(perVec2(kColumnX, offSign * shownLabel));
}

void StartGame::setMusic(bool on) {
    GameData* data = GameData::getInstance();
    // With the gate closed, neither the sound nor the switches change, so they stay in step.
    if (!data->getButtonTouch()) return;
    if (on) {
        resumeVoiceBJ();
        data->setBackgroudMusic(true);
        // Music and effects share one switch, so turning music off also silences the taps played
        // through onVoice.
        data->setBackgroudMusicEff(true);
    } else {
        data->setBackgroudMusic(false);
        data->setBackgroudMusicEff(false);
        pauseVoiceBJ();
    }
    placeMusicSwitches(on);
}

void StartGame::buildArrows() {
    const bool browsing = GameData::getInstance()->getLeftRight();
    const float width = Director::getInstance()->getVisibleSize().width;
    const float y = m_slack + 330.f;

    auto* previous = MySprite::createWithSpriteFrameName("xuanchejiemian_7.png", [this](Ref*) {
        GameData* data = GameData::getInstance();
        if (!data->getButtonTouch()) return;
        data->setNumberCar(previousCar(data->getNumberCar()));
        // The car number is stored first because the rebuilt showroom reads it from the record.
        // The arrows send the car the opposite way from a swipe: "previous" slides it left.
        StartGameScene(false);
    });
    previous->setName("previousArrow");
    previous->setRotation(180.f);
    sound(previous);
    addChild(previous);
    m_previousArrow = previous;

    auto* next = MySprite::createWithSpriteFrameName("xuanchejiemian_7.png", [this](Ref*) {
        GameData* data = GameData::getInstance();
        if (!data->getButtonTouch()) return;
        data->setNumberCar(nextCar(data->getNumberCar()));
        StartGameScene(true);
    });
    next->setName("nextArrow");
    sound(next);
    addChild(next);
    m_nextArrow = next;

    // These places match the end points of switchToBrowsingMode and switchToNormalMode, so a
    // rebuild doesn't make the column or arrows jump. Outside browsing, the arrows wait 100 units
    // beyond the screen edges.
    if (browsing) {
        m_sideColumn.get()->setPosition(kBrowsingColumnX, 0);
        previous->setPosition(180, y);
        next->setPosition(1095, y);
    } else {
        m_sideColumn.get()->setPosition(0, 0);
        previous->setPosition(-100, y);
        next->setPosition(width + 100, y);
    }
}

// --- browsing

void StartGame::beginDrag(MySprite* card) {
    onVoice("audio/addCoin.wav", GameData::getInstance()->getBackgroudMusicEff());
    if (card) card->setScale(1.f);
    // Each drag starts from zero, so movement left over from an earlier touch can't turn a tap
    // into a swipe.
    m_dragTotal = 0.f;
}

void StartGame::sliding(MySprite* card) {
    // The handlers are stored in the card itself; a strong reference in them would keep the card
    // alive through its own callbacks.
    WeakHandle<MySprite> weak(card);
    card->touchBeganFunc = [this, weak](Touch*, Event*) { beginDrag(weak.get()); };
    // Adds to the same total as the layer's own touches, so a swipe started on the card counts
    // like one on the background.
    card->touchMovedFunc = [this](Touch* touch, Event*) { m_dragTotal += touch->getDelta().x; };
    card->touchEndedFunc = [this, weak](Touch*, Event*) {
        if (MySprite* c = weak.get()) c->stopAllActions();
        endDrag();
    };
}

bool StartGame::onTouchBegan(Touch*, Event*) {
    m_dragTotal = 0.f;
    // Claiming the touch is what brings its later move and end events to this layer.
    return true;
}

void StartGame::onTouchMoved(Touch* touch, Event*) { m_dragTotal += touch->getDelta().x; }

void StartGame::onTouchEnded(Touch*, Event*) { endDrag(); }

void StartGame::endDrag() {
    GameData* data = GameData::getInstance();
    if (!data->getButtonTouch()) return;
    Node* column = m_sideColumn.get();
    if (!column) return;
    if (data->getLeftRight()) {
        // A swipe sends the car the way the finger went: a total of 60 brings the previous car
        // with a slide to the right, -60 the next car with a slide to the left, and 30 falls
        // through to the tap below.
        if (m_dragTotal > kSwipe) {
            data->setNumberCar(previousCar(data->getNumberCar()));
            StartGameScene(true);
        } else if (m_dragTotal < -kSwipe) {
            data->setNumberCar(nextCar(data->getNumberCar()));
            StartGameScene(false);
        } else if (column->getPositionX() == kBrowsingColumnX) {
            // A tap counts once the column has fully arrived at its browsing place, so taps during
            // the move do nothing. From another car it returns to the garage car; on the garage
            // car it leaves browsing.
            if (data->getNumberCar() != data->getCarNum()) showGarageCar();
            else switchToNormalMode();
        }
    } else if (column->getPositionX() == 0.f) {
        // Reached when the column stands exactly at 0, so a touch during the return to normal mode
        // doesn't start the opposite move.
        switchToBrowsingMode();
    }
}

void StartGame::showGarageCar() {
    GameData* data = GameData::getInstance();
    // The number and the mode are stored before the slide, as the rebuild at its end reads them
    // back.
    data->setNumberCar(data->getCarNum());
    data->setLeftRight(false);
    slideCarAwayAndRebuild(true);
}

void StartGame::slideCarAwayAndRebuild(bool toRight) {
    // A further tap during the slide would change the car number again and queue a second rebuild.
    // The block has no time limit, as the scene change removes it with the layer.
    blockTouches(0.f);
    const float width = Director::getInstance()->getVisibleSize().width;
    // Moves by 0.8 of the screen width: 1024 units on a screen 1280 wide, to the left when toRight
    // is false.
    if (Node* picture = m_carPicture.get()) picture->runAction(MoveBy::create(kSlideSeconds, Vec2((toRight ? 0.8f : -0.8f) * width, 0)));
    // The rebuild (which lifts the block) runs on the showroom itself: a return to the
    // foreground draws the car again and would take an action of the old picture with it.
    runAction(Sequence::create(DelayTime::create(kSlideSeconds), CallFunc::create([toRight] {
                                   GameData::getInstance()->setCarLeftRight(toRight);
                                   rebuild();
                               })));
}

void StartGame::switchToNormalMode() {
    const float width = Director::getInstance()->getVisibleSize().width;
    const float y = m_slack + 330.f;
    if (Node* column = m_sideColumn.get()) column->runAction(MoveTo::create(0.4f, Vec2(0, 0)));
    if (Node* previous = m_previousArrow.get()) previous->runAction(MoveTo::create(0.4f, Vec2(-100, y)));
    if (Node* next = m_nextArrow.get()) next->runAction(MoveTo::create(0.4f, Vec2(width + 100, y)));
    // The flag changes at once while the nodes take 0.4 s to move. Until the column reaches 0,
    // endDrag finds neither mode's resting place and does nothing.
    GameData::getInstance()->setLeftRight(false);
    if (Sprite* frame = m_frame.get()) frame->runAction(ScaleTo::create(0.5f, 5.f));
}

void StartGame::switchToBrowsingMode() {
    const float y = m_slack + 330.f;
    // Browsing counts from this moment, so a swipe already changes the car while the column is
    // still moving out.
    GameData::getInstance()->setLeftRight(true);
    if (Node* column = m_sideColumn.get()) column->runAction(MoveTo::create(0.4f, Vec2(kBrowsingColumnX, 0)));
    if (Node* previous = m_previousArrow.get()) previous->runAction(MoveTo::create(0.4f, Vec2(180, y)));
    if (Node* next = m_nextArrow.get()) next->runAction(MoveTo::create(0.4f, Vec2(1095, y)));
    if (Sprite* frame = m_frame.get()) frame->runAction(ScaleTo::create(0.5f, 1.f));
}

void StartGame::StartGameScene(bool toRight) {
    // Makes the rebuilt showroom open in browsing mode again. The caller has already stored the
    // new car number.
    GameData::getInstance()->setLeftRight(true);
    slideCarAwayAndRebuild(toRight);
}

void StartGame::blockTouches(float seconds) {
    LayerColor* layer = createTouchBlocker();
    addChild(layer, 1000);
    // A timed block removes itself and is not remembered. An untimed one goes into m_blockLayer,
    // and whoever asked for it must lift it or replace the scene.
    if (seconds > 0.f) layer->runAction(Sequence::create(DelayTime::create(seconds), RemoveSelf::create()));
    else m_blockLayer = layer;
}

// --- the way back

void StartGame::wayBack() {
    GameData* data = GameData::getInstance();
    // Leaves for the garage scene when the garage's own car is on show. With another car on show,
    // the press goes back to the garage car in normal mode, and a second press leaves.
    if (data->getButtonTouch() && data->getNumberCar() == data->getCarNum()) {
        data->setHomePageNum(2);
        Director::getInstance()->replaceScene(GameScene::createScene());
        return;
    }
    data->setNumberCar(data->getCarNum());
    onVoice("audio/addCoin.wav", data->getBackgroudMusicEff());
    data->setLeftRight(false);
    rebuild();
}

// --- the wheel

void StartGame::createOtherDlg() {
    LuckyLayer* wheel = LuckyLayer::create();
    if (!wheel) return;
    wheel->award_coin_callBack = [] { ENGINE_LOG_DEBUG(kTag, "award_coin_callBack"); };
    wheel->setName("TurnTableLayer");
    wheel->show(this);
    // Above the touch blockers and the gain label, which sit at 1000.
    wheel->setLocalZOrder(3000);
    wheel->setVisible(true);
    m_lucky = wheel;
}

void StartGame::anniuTiShi() {
    Sprite* hint = m_wheelHint.get();
    if (!hint) return;
    const bool spin =
        GameData::canTurnTableFree() || (GameData::canPlayVedio() && CAdsDelegate::getInstance()->isRewardedAdLoaded());
    // Lit when the wheel has a spin to offer: a free one, a loaded video or a stored credit. It is
    // set each frame, so it follows the clock and the ad without any event.
    hint->setOpacity(spin || GameData::getInstance()->getChoujiaShiPing() ? 255 : 0);
}

void StartGame::update(float) {
    anniuTiShi();
    GameData* data = GameData::getInstance();
    // The wheel raises this flag when a collected prize has flown off. The coins were credited
    // before that, so the rest of this method only shows the gain.
    if (!data->getEvdLuckyMoney()) return;
    replaceLevelPanel();
    char text[32];
    // Glyphs are counted from '.', so the leading dot draws the first picture of the strip: a win
    // of 500 becomes ".500". The amount has to be read before it is cleared below.
    std::snprintf(text, sizeof text, ".%d", data->getPresentMoney());
    LabelAtlas* gain = LabelAtlas::create(text, "shuzi_jia.png", 20, 23, '.');
    gain->setName("luckyGain");
    gain->setScale(1.f);
    gain->setPosition(Vec2(levelPanelWidth() * 0.5f + 315.f, perVec2(0, 0.9f).y));
    addChild(gain, 1000);
    // The label rises for 1.5 s, waits 0.1 s and removes itself, so no handle to it is kept.
    gain->runAction(Sequence::create(MoveBy::create(1.5f, Vec2(0, 50)), DelayTime::create(0.1f), RemoveSelf::create()));
    // The prize shown: both of its flags go down together.
    auto booking = data->transaction();
    data->setPresentMoney(0);
    // Left up, this flag would add another panel and label on each frame.
    data->setEvdLuckyMoney(false);
    booking.commit();
}

// --- the level panel

Node* StartGame::levelPanel() { return wexUISp::starSprite(); }

float StartGame::levelPanelWidth() const {
    if (Node* panel = m_starNode.get()) return panel->getContentSize().width;
    // Without the panel, the width of its picture keeps the gain label in its place.
    return wex_GetSpriteFrame("xuanchejiemian_4_5.png")->getOriginalSize().width;
}

void StartGame::replaceLevelPanel() {
    if (Node* old = m_starNode.get()) old->runAction(RemoveSelf::create());
    // The old panel leaves through an action, so the handle is cleared now; if no new panel can be
    // built, it stays empty instead of pointing at the one on its way out.
    m_starNode = nullptr;
    if (Node* panel = levelPanel()) {
        addChild(panel);
        m_starNode = panel;
    }
}

// --- the free-coin video

void StartGame::showSpAddMoney() {
    // The report can arrive after the showroom has been replaced, so the outcome handlers hold
    // weak handles and then do nothing.
    WeakHandle<StartGame> weak(this);
    auto notWatched = [weak] {
        if (StartGame* s = weak.get()) s->updateVedioPlayEnd_stateZl1(0.f);
    };
    showRewardedVideo(
        this,
        [weak] {
            if (StartGame* s = weak.get()) s->updateVedioPlayEnd_stateZl(0.f);
        },
        notWatched,
        [this] {
            // blockTouches overwrites m_blockLayer, so an earlier layer has to go first or nothing
            // could lift it afterwards.
            if (LayerColor* old = m_blockLayer.get()) old->removeFromParent();
            blockTouches(0.f);
            GameData::updatePlayVedioAdTime();
            CPlatformDelegate::getInstance()->setBannerVisible(false);
        },
        // No report for a while: the showroom is not left blocked for good.
        notWatched);
}

void StartGame::updateVedioPlayEnd_stateZl(float) {
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    GameData* data = GameData::getInstance();
    // The coins are added before the panel is replaced, so the new panel is built from the new
    // total: 1200 becomes 1700.
    data->setTotalMoney(data->getTotalMoney() + kVideoCoins);
    replaceLevelPanel();
    if (LayerColor* layer = m_blockLayer.get()) layer->runAction(RemoveSelf::create());
    m_blockLayer = nullptr;
}

void StartGame::updateVedioPlayEnd_stateZl1(float) {
    // Also the way out when no report comes in time: the block is lifted and no coins are paid.
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    if (LayerColor* layer = m_blockLayer.get()) layer->runAction(RemoveSelf::create());
    m_blockLayer = nullptr;
}

// --- back to the foreground

void StartGame::onClickTest(Ref*) {
    ENGINE_LOG_DEBUG(kTag, "onClickTest");
    Node* drawing = m_carDrawing.get();
    // No car has been drawn yet, so there is nothing to replace and the panel stays as well.
    if (!drawing) return;
    drawing->removeFromParentAndCleanup(true);
    if (Node* panel = m_starNode.get()) panel->removeFromParentAndCleanup(true);
    // Both handles are cleared before the redraw, so code that runs in between finds them empty
    // and not the removed nodes.
    m_carDrawing = nullptr;
    m_starNode = nullptr;
    // The redraw waits for the action step instead of running inside the notification. It runs on
    // the showroom, since the old drawing is already gone.
    runAction(CallFunc::create([this] {
        if (Node* panel = levelPanel()) {
            addChild(panel);
            m_starNode = panel;
        }
        ClippingNode* window = m_window.get();
        // Without the clipping window the car has no parent to go into; the level panel is back by
        // then.
        if (!window) return;
        Node* car = addCarDrawing(window);
        MySprite* card = m_card.get();
        // The car goes straight to its resting place on the card, with no slide in; without a card
        // it sits at the window's origin.
        car->setPosition(card ? carRestingPlace(card) : Vec2::ZERO);
        // The next slide moves whatever this handle holds, so it has to point at the new drawing.
        m_carPicture = car;
    }));
}
