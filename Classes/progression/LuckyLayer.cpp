/*
 * Runs the prize wheel dialog from opening to payout. Once a second a check decides whether the
 * spin button offers a free spin, a video or nothing. A spin records its use and its prize before
 * the disc moves, then startRun follows the curve frame by frame until a prize picture appears,
 * and collecting that picture credits the coins. m_isTableRotating freezes the button states,
 * m_spinInProgress holds back closing, and m_prizeBooked stops one prize from being credited
 * twice. A finished collection raises a flag in GameData, through which the showroom learns of the
 * win.
 */
#include "progression/LuckyLayer.h"

#include <cstdio>
#include <functional>

#include "gui/Common.h"
#include "gui/MySpritel.h"
#include "gui/wexUIHelpers.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/RewardedVideo.h"
#include "gui/TouchBlocker.h"
#include "record/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kTag = "LuckyLayer";
constexpr const char* kCheckKey = "checkLoginReward";
constexpr const char* kRunKey = "startRun";
constexpr const char* kRunStateKey = "updateRunState";
// Shared by both video outcomes, watched and not watched.
constexpr const char* kVideoEndKey = "xx";
constexpr int kBlockZ = 1000;
const Color3B kGrey(166, 166, 166);

// Both helpers accept null, so the result of a weak handle can be passed straight in, even after
// the node has gone.
void tint(Node* node, const Color3B& color) {
    if (node) node->setColor(color);
}
void setShown(Node* node, bool visible) {
    if (node) node->setVisible(visible);
}
}  // namespace

LuckyLayer* LuckyLayer::create() { return createAutoreleased<LuckyLayer>(); }

LuckyLayer::~LuckyLayer() {
    // The facade keeps its end-of-video callback past the wheel.
    CPlatformDelegate::getInstance()->setVedioPlayEnd_callBack(nullptr);
}

// The data comes first because initView already runs the state check, which reads the video credit
// that initData restores.
bool LuckyLayer::init() {
    if (!wexUIDialog::init()) return false;
    initData();
    initView();
    return true;
}

bool LuckyLayer::videoLoaded() { return CAdsDelegate::getInstance()->isRewardedAdLoaded(); }

void LuckyLayer::initData() {
    // prizeWaiting reads this amount, so a freshly opened wheel starts with nothing to collect.
    GameData::getInstance()->setPresentMoney(0);
    m_progress = 0.f;
    m_elapsed = 0.f;
    m_curve = lucky::SpinCurve();
    m_curve.updateConstants();

    // The platform delegate holds this callback apart from the wheel's own lifetime, so it gets a
    // weak handle and does nothing once the wheel is gone.
    WeakHandle<LuckyLayer> weak(this);
    CPlatformDelegate::getInstance()->setVedioPlayEnd_callBack([weak] {
        if (LuckyLayer* wheel = weak.get()) wheel->vedioPlayEnd_callBack();
    });
    // A video watched earlier but not yet spent still pays for a spin on this wheel.
    if (GameData::getInstance()->getChoujiaShiPing()) m_videoCredit = true;
}

Vec2 LuckyLayer::boardCentre() const {
    Sprite* board = m_board.get();
    return board ? perVec2(0.5f, 0.5f, board) : Vec2::ZERO;
}

void LuckyLayer::initView() {
    // The disc is a child of the dialog, not of the board, so it can turn alone while the pointer,
    // lights and buttons on the board stand still. Being added first, it is drawn beneath the
    // board.
    Sprite* disc = wex_CreateSprite("mf/zhuanpan_9.png");
    disc->setPosition(perVec2(0.5f, 0.5f));
    addChild(disc);
    m_disc = disc;

    Sprite* board = wex_CreateSprite("mf/zhuanpan_8.png");
    board->setPosition(perVec2(0.5f, 0.5f));
    addChild(board);
    m_board = board;
    const Vec2 c = boardCentre();

    Sprite* slow = wex_CreateSprite("mf/zhuanpan_5_1.png");
    slow->setPosition(c + Vec2(-1, -6));
    board->addChild(slow);
    // A turn of zero duration is a jump: the lights step 15 degrees, then rest 0.5 s, so 24 steps
    // make a full circle in 12 s. The fast set needs 6 s.
    slow->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.f, 15.f), DelayTime::create(0.5f))));
    m_slowLights = slow;

    Sprite* fast = wex_CreateSprite("mf/zhuanpan_5_2.png");
    fast->setPosition(c + Vec2(-1, -6));
    board->addChild(fast);
    fast->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.f, 15.f), DelayTime::create(0.25f))));
    // Both sets of lights run all the time; startRun swaps them through opacity alone.
    fast->setOpacity(0);
    m_fastLights = fast;

    Sprite* pointer = wex_CreateSprite("zhuanpan_4_1.png");
    pointer->setPosition(c + Vec2(0, 280));
    board->addChild(pointer, 10);

    MySpritel* close = MySpritel::create("mf/zhuanpan_6.png", [this](Ref*) { closeAction(); });
    close->setName("mf/zhuanpan_6.png");
    close->setPosition(c + Vec2(258, 255));
    board->addChild(close);
    m_closeButton = close;

    MySpritel* spinButton = MySpritel::create("mf/zhuanpan_3.png", [this](Ref*) { spin(); });
    spinButton->setName("mf/zhuanpan_3.png");
    spinButton->setPosition(c + Vec2(0, -7));
    spinButton->setEnableChangeScale(true, 1.1f);
    spinButton->setEndableChangeColor(false);
    board->addChild(spinButton);
    m_spinButton = spinButton;

    Sprite* freeLabel = wex_CreateSprite("mf/zhuanpan_2.png");
    freeLabel->setPosition(perVec2(0.5f, 0.5f, spinButton));
    spinButton->addChild(freeLabel);
    m_freeLabel = freeLabel;

    Sprite* videoIcon = wex_CreateSprite("mf/zhuanpan_1.png");
    videoIcon->setPosition(perVec2(0.5f, 0.63f, spinButton) - Vec2(0, 15));
    spinButton->addChild(videoIcon);
    m_videoIcon = videoIcon;

    Sprite* timerBackground = wex_CreateSprite("mf/zhuanpan_7.png");
    timerBackground->setPosition(c + Vec2(0, -127.25f));
    board->addChild(timerBackground);
    m_timerBackground = timerBackground;

    // Glyphs are counted from '/', the character just before '0' in ASCII, so one strip supplies
    // the separators and the digits. That is why the time is written with slashes.
    LabelAtlas* countdown = LabelAtlas::create("00/00/00", "mf/zhuanpan_10.png", 23, 29, '/');
    countdown->setName("countdown");
    countdown->setScale(1.0f);
    countdown->setPosition(c + Vec2(0, -120));
    board->addChild(countdown);
    m_countdown = countdown;

    startCheckLoginReward();

    // The check above leaves the button alone when a video credit is held, so the free look for a
    // credited spin has to be set here.
    if (GameData::canTurnTableFree() || GameData::getInstance()->getChoujiaShiPing()) playTurntableFree_state();
    else if (GameData::canPlayVedio() && videoLoaded()) playVedio_state();
    else wait_freeTurnTabel_state();
}

void LuckyLayer::startCheckLoginReward() {
    // Runs once at once, so the countdown doesn't stand on its placeholder for the first second.
    checkLoginReward(0.f);
    // With a free spin due and the disc at rest, the check has just shown the free state and there
    // is nothing to count down. After a spin has started the disc counts as rotating, so the timer
    // is set up.
    if (GameData::canTurnTableFree() && !m_isTableRotating) return;
    schedule([this](float dt) { checkLoginReward(dt); }, 1.0f, kCheckKey);
}

void LuckyLayer::checkLoginReward(float) {
    if (GameData::canTurnTableFree()) {
        // A free spin that has come due ends the countdown, once the free state could be
        // shown: while the disc turns the states do nothing, so the check goes on until then.
        if (!m_isTableRotating) {
            unschedule(kCheckKey);
            playTurntableFree_state();
        }
        return;
    }
    long long left = static_cast<long long>(GameData::getTurnTableFreeTime() - GameData::now());
    // The due time can pass between the test above and this reading of the clock; the countdown
    // then shows zero rather than a negative time.
    if (left < 0) left = 0;
    char text[64];
    // For 3725 seconds left: 3725 / 3600 is 1, 3725 / 60 % 60 is 2 and 3725 % 60 is 5, so the text
    // is "01/02/05".
    std::snprintf(text, sizeof text, "%02lld/%02lld/%02lld", left / 3600, left / 60 % 60, left % 60);
    if (LabelAtlas* countdown = m_countdown.get()) countdown->setString(text);
    pickVideoOrWaitState();
}

void LuckyLayer::pickVideoOrWaitState() {
    // A credited spin keeps the free state until it is used.
    if (m_videoCredit) return;
    if (GameData::canPlayVedio() && videoLoaded()) playVedio_state();
    else wait_freeTurnTabel_state();
}

void LuckyLayer::playTurntableFree_state() {
    // A call during a spin is dropped, not remembered. checkLoginReward therefore keeps its timer
    // running until the disc has stopped and the state can be shown.
    if (m_isTableRotating) return;
    ENGINE_LOG_DEBUG(kTag, "playTurntableFree_state");
    if (MySpritel* button = m_spinButton.get()) {
        tint(button, Color3B::WHITE);
        button->setEnabled(true);
        // Ends a pop still under way, so that two scale sequences don't pull on the button at
        // once.
        button->stopAllActions();
        button->runAction(Sequence::create(ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.0f)));
    }
    tint(m_freeLabel.get(), Color3B::WHITE);
    setShown(m_freeLabel.get(), true);
    setShown(m_videoIcon.get(), false);
    setShown(m_countdown.get(), false);
    setShown(m_timerBackground.get(), false);
}

// The countdown stays visible because the next free spin is still ahead. The check applies this
// state again each second, so it starts no animation, unlike the free state.
void LuckyLayer::playVedio_state() {
    if (m_isTableRotating) return;
    ENGINE_LOG_DEBUG(kTag, "playVedio_state");
    if (MySpritel* button = m_spinButton.get()) {
        tint(button, Color3B::WHITE);
        button->setEnabled(true);
    }
    tint(m_freeLabel.get(), Color3B::WHITE);
    setShown(m_freeLabel.get(), false);
    tint(m_videoIcon.get(), Color3B::WHITE);
    setShown(m_videoIcon.get(), true);
    for (Node* node : {static_cast<Node*>(m_countdown.get()), static_cast<Node*>(m_timerBackground.get())}) {
        tint(node, Color3B::WHITE);
        setShown(node, true);
    }
}

// Also serves as a short lock after a watched video: the button is disabled until the credit is
// booked 0.1 s later.
void LuckyLayer::wait_freeTurnTabel_state() {
    if (m_isTableRotating) return;
    ENGINE_LOG_DEBUG(kTag, "wait_freeTurnTabel_state");
    if (MySpritel* button = m_spinButton.get()) {
        tint(button, kGrey);
        button->setEnabled(false);
    }
    tint(m_freeLabel.get(), kGrey);
    setShown(m_freeLabel.get(), false);
    tint(m_videoIcon.get(), kGrey);
    setShown(m_videoIcon.get(), true);
    for (Node* node : {static_cast<Node*>(m_countdown.get()), static_cast<Node*>(m_timerBackground.get())}) {
        tint(node, Color3B::WHITE);
        setShown(node, true);
    }
}

void LuckyLayer::spin() {
    if (m_isTableRotating) return;
    // Both offers are read before anything is spent, because using the free spin moves its clock.
    const bool free = GameData::canTurnTableFree();
    const bool videoOffered = GameData::canPlayVedio() && videoLoaded();
    if (!free && !videoOffered && !m_videoCredit && !m_spinInProgress) {
        if (prizeWaiting()) LuckyLayerBlack();
        else closeWheel();
    }

    // The credit is spent before the free spin: with both at hand, this spin leaves the free-spin
    // clock untouched and the free spin remains for the next one.
    if (m_videoCredit) {
        spinToNewTarget([] { GameData::getInstance()->setChoujiaShiPing(false); });
        m_videoCredit = false;
        // The spin has already set m_isTableRotating, so wait_freeTurnTabel_state would return at
        // once; its look is applied by hand instead.
        tint(m_spinButton.get(), kGrey);
        tint(m_freeLabel.get(), kGrey);
        tint(m_videoIcon.get(), kGrey);
        tint(m_countdown.get(), Color3B::WHITE);
        tint(m_timerBackground.get(), Color3B::WHITE);
        if (MySpritel* button = m_spinButton.get()) button->setEnabled(false);
        setShown(m_freeLabel.get(), false);
        setShown(m_countdown.get(), true);
        setShown(m_timerBackground.get(), true);
        setShown(m_videoIcon.get(), true);
    } else if (free) {
        spinToNewTarget([] { GameData::updateTurnTabelFreeTime(); });
        pickVideoOrWaitState();
    } else {
        if (!videoOffered) {
            if (!videoLoaded()) CAdsDelegate::getInstance()->requestAds();
            return;
        }
        showVideo();
        return;
    }
    // Showing the free state stopped the timer, so the countdown has to be started again after a
    // spin. Clearing the key first leaves a single timer when one was still running.
    unschedule(kCheckKey);
    startCheckLoginReward();
}

void LuckyLayer::spinToNewTarget(const std::function<void()>& useSpin) {
    // Touches are blocked before the booking; startRun lifts the block when the disc has come to
    // rest.
    putUpBlockLayer();
    m_elapsed = 0.f;
    const lucky::Target target = lucky::chooseTarget();
    // Stored before the booking, which takes the prize from it: segment 3 keeps 500 coins. The
    // prize picture later uses the same index, so the win shown matches the win recorded.
    m_targetIndex = target.segment;
    {
        // The spin is used up and its prize kept for the collection in one booking, so a
        // process killed from here on pays the prize at the next start.
        GameData* data = GameData::getInstance();
        auto booking = data->transaction();
        useSpin();
        data->setLuckyPrize(lucky::segmentCoins(m_targetIndex));
    }
    runToDegree(target.degrees);
}

void LuckyLayer::showVideo() {
    WeakHandle<LuckyLayer> weak(this);
    auto watched = [weak] {
        if (LuckyLayer* wheel = weak.get()) wheel->updateVedioPlayEnd_stateZl(0.f);
    };
    auto notWatched = [weak] {
        if (LuckyLayer* wheel = weak.get()) wheel->updateVedioPlayEnd_stateZl1(0.f);
    };
    showRewardedVideo(
        this, watched, notWatched,
        [this] {
            ENGINE_LOG_DEBUG(kTag, "play vedio");
            // Both outcomes have to lift this block again: a watched video through
            // vedioPlayEnd_callBack, the other through updateVedioPlayEnd_stateZl1.
            putUpBlockLayer();
            GameData::updatePlayVedioAdTime();
            CPlatformDelegate::getInstance()->setBannerVisible(false);
        },
        // No report for a while: the wheel is not left blocked for good.
        notWatched);
}

void LuckyLayer::runToDegree(float degrees) {
    const int turns = engine::random::randomInt(6, 8);
    m_elapsed = 0.f;
    // startAngle is where the last spin came to rest. From 0 to 90 degrees with 6 turns, the disc
    // covers 6 x 360 + 90 = 2250 degrees.
    m_curve.aim(turns, m_curve.startAngle, degrees);
    m_isTableRotating = true;
    // An interval of 0 calls startRun each frame; dt is summed there, so the spin lasts the same
    // time at any frame rate.
    schedule([this](float dt) { startRun(dt); }, 0.f, kRunKey);
}

void LuckyLayer::startRun(float dt) {
    m_elapsed += dt;
    if (m_elapsed > lucky::kDuration) {
        if (MySpritel* close = m_closeButton.get()) {
            tint(close, Color3B::WHITE);
            close->setEnabled(true);
        }
        if (Sprite* slow = m_slowLights.get()) slow->setOpacity(255);
        if (Sprite* fast = m_fastLights.get()) fast->setOpacity(0);
        removeBlockLayer();
        m_spinInProgress = false;
        // The last running frame may fall a little short of the end of the curve: the disc
        // comes to rest on it, so it stands on the target and the next spin starts there.
        m_progress = m_curve.progressAt(lucky::kDuration);
        if (Sprite* disc = m_disc.get()) disc->setRotation(m_curve.angleAt(lucky::kDuration));
        // Must follow the setRotation above, since angleAt adds startAngle. A disc resting at 2250
        // degrees looks the same as one at 90, so the next spin starts from 90 without a visible
        // jump.
        m_curve.startAngle = m_curve.targetAngle;
        unschedule(kRunKey);
        scheduleOnce([this](float d) { updateRunState(d); }, 0.1f, kRunStateKey);
        randTargetIndexLucky();
        // Together with the amount set next, this makes prizeWaiting true, so a close tap collects
        // the prize first.
        m_prizeBooked = false;
        GameData::getInstance()->setPresentMoney(lucky::segmentCoins(m_targetIndex));
        return;
    }
    if (GameData::canPlayVedio() && videoLoaded()) {
        tint(m_videoIcon.get(), kGrey);
        tint(m_spinButton.get(), kGrey);
        if (MySpritel* button = m_spinButton.get()) button->setEnabled(false);
    }
    if (MySpritel* close = m_closeButton.get()) {
        tint(close, kGrey);
        close->setEnabled(false);
    }
    if (Sprite* slow = m_slowLights.get()) slow->setOpacity(0);
    if (Sprite* fast = m_fastLights.get()) fast->setOpacity(255);
    m_progress = m_curve.progressAt(m_elapsed);
    // The progress is in radians and the start angle in degrees: half a turn, 3.14159 rad, from a
    // start of 45 gives 225 degrees.
    if (Sprite* disc = m_disc.get()) disc->setRotation(m_progress * lucky::kRadToDeg + m_curve.startAngle);
    m_spinInProgress = true;
}

// Releases the button states; the next run of the one-second check then repaints the button.
void LuckyLayer::updateRunState(float) { m_isTableRotating = false; }

void LuckyLayer::randTargetIndexLucky() {
    Sprite* board = m_board.get();
    if (!board) return;
    // The same offset as the spin button, so the prize lies right on top of it.
    const Vec2 at = boardCentre() + Vec2(0, -7);
    // A prize collected earlier is gone; only the new one stays on the board.
    if (MySpritel* old = m_prize.get()) old->removeFromParent();
    if (Sprite* oldGlow = m_prizeGlow.get()) oldGlow->removeFromParent();

    Sprite* glow = wex_CreateSprite("mf/zhuanpan_11.png");
    glow->setPosition(at);
    board->addChild(glow);
    glow->runAction(RepeatForever::create(RotateBy::create(0.5f, 90.f)));
    m_prizeGlow = glow;

    char name[64];
    // The segment index picks the picture: segment 3 loads "mf/zhuanpan_11_3.png".
    std::snprintf(name, sizeof name, "mf/zhuanpan_11_%d.png", m_targetIndex);
    MySpritel* prize = MySpritel::create(name, [this](Ref*) {
        if (!m_spinInProgress) LuckyLayerBlack();
    });
    prize->setName(name);
    prize->setPosition(at);
    board->addChild(prize);
    prize->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.5f, 1.1f), ScaleTo::create(0.5f, 1.0f))));
    m_prize = prize;
}

void LuckyLayer::LuckyLayerBlack() {
    if (Sprite* glow = m_prizeGlow.get()) glow->removeFromParent();
    // Each prize is credited once: the record pays what the spin kept for it (nothing when
    // a reload of the record has paid it already).
    if (!m_prizeBooked) {
        // Set before the coins are credited; from here prizeWaiting is false, so closing no longer
        // leads back here.
        m_prizeBooked = true;
        GameData::getInstance()->collectLuckyPrize();
    }
    // Holds off further taps during the 1.1 s flight; done lifts the block.
    putUpBlockLayer();
    MySpritel* prize = m_prize.get();
    auto done = [this] {
        // StartGame::update watches this flag, then replaces the level panel and floats the gain
        // label.
        GameData::getInstance()->setEvdLuckyMoney(true);
        removeBlockLayer();
        m_spinInProgress = false;
        if (MySpritel* flown = m_prize.get()) flown->removeFromParent();
    };
    // Without a picture there is no flight to wait for, so the closing steps run at once;
    // otherwise the block would stay up.
    if (!prize) {
        done();
        return;
    }
    // Ends the endless pulse, which would fight the shrinking to zero.
    prize->stopAllActions();
    prize->runAction(Sequence::create(
        Spawn::create(JumpBy::create(1.f, perVec2(0.15f, 0.6f), 0.f, 1), ScaleTo::create(1.f, 0.f)),
        DelayTime::create(0.1f), CallFunc::create(done)));
}

bool LuckyLayer::prizeWaiting() const {
    return GameData::getInstance()->getPresentMoney() != 0 && !m_prizeBooked;
}

// With a prize waiting, the first tap collects it and leaves the wheel open; a later tap closes
// it.
void LuckyLayer::closeAction() {
    if (m_spinInProgress) return;
    if (prizeWaiting()) LuckyLayerBlack();
    else closeWheel();
}

void LuckyLayer::closeWheel() {
    if (!getParent()) return;
    // The removal runs as an action, not directly inside the click of a button that the wheel
    // itself owns.
    runAction(RemoveSelf::create(true));
}

void LuckyLayer::putUpBlockLayer() {
    // Taking the old layer down first keeps m_blockLayer pointing at the one layer in place, so a
    // single removal unblocks the wheel.
    removeBlockLayer();
    LayerColor* layer = createTouchBlocker();
    addChild(layer, kBlockZ);
    m_blockLayer = layer;
}

void LuckyLayer::removeBlockLayer() {
    if (LayerColor* layer = m_blockLayer.get()) layer->removeFromParent();
    m_blockLayer = nullptr;
}

bool LuckyLayer::onTouchBegan(Touch* touch, Event* event) { return wexUIDialog::onTouchBegan(touch, event); }

void LuckyLayer::onTouchEnded(Touch* touch, Event* event) {
    Sprite* board = m_board.get();
    // The board's bounding box is in the dialog's coordinates, so the touch is converted to them
    // before the test.
    const Vec2 at = convertToNodeSpace(touch->getLocation());
    if (board && !board->getBoundingBox().containsPoint(at) && !m_spinInProgress) {
        if (prizeWaiting()) LuckyLayerBlack();
        else closeWheel();
    }
    wexUIDialog::onTouchEnded(touch, event);
}

void LuckyLayer::updateVedioPlayEnd_stateZl(float) {
    // StartGame's destructor lowers this flag, so a report that arrives after the showroom has
    // gone pays nothing.
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    vedioPlayEnd_callBack();
}

void LuckyLayer::vedioPlayEnd_callBack() {
    ENGINE_LOG_DEBUG(kTag, "vedio play end");
    // The check would go on choosing states during the 0.1 s wait. It stays off afterwards too,
    // until the credited spin starts it again.
    unschedule(kCheckKey);
    wait_freeTurnTabel_state();
    scheduleOnce(
        [this](float) {
            removeBlockLayer();
            m_videoCredit = true;
            // Kept in the record as well as in the member, so the credit outlives this wheel.
            GameData::getInstance()->setChoujiaShiPing(true);
            playTurntableFree_state();
        },
        0.1f, kVideoEndKey);
}

void LuckyLayer::updateVedioPlayEnd_stateZl1(float) {
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    // No credit is given. The one-second check was not stopped for the video, so the button state
    // needs no repair here.
    scheduleOnce([this](float) { removeBlockLayer(); }, 0.1f, kVideoEndKey);
}
