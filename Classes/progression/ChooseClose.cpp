/*
 * Builds the level selection and decides whether a tap starts a game or a rewarded video. init
 * reads the stored video credit, shows a level-up notice if one is due, then lays out both tiles;
 * a tile and the play button on it both end in playGame. The lane run's marks are held by weak
 * handles and repainted by checkLoginReward, at once and then every second while the player has to
 * wait. A watched video comes back through showRewardedVideo, sets the credit in the scene and in
 * GameData, and the next check shows the game as free.
 */
#include "progression/ChooseClose.h"

#include <cstdio>

#include "garage/GameScene.h"
#include "garage/wexUISp.h"
#include "gui/TouchBlocker.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "gui/wexUIHelpers.h"
#include "minigames/ClickSound.h"
#include "minigames/GameTwo.h"
#include "minigames/RoadRace.h"
#include "platform/CAdsDelegate.h"
#include "platform/CPlatformDelegate.h"
#include "platform/RewardedVideo.h"
#include "record/GameData.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

using namespace engine;

namespace {

// These numbers identify the games in playGame and serve as the play buttons' tags.
constexpr int kRoadRace = 1;
constexpr int kLaneRun = 4;
const char* const kCheckKey = "checkLoginReward";
const Color3B kGrey(166, 166, 166);

// A layer over the whole screen at z 1000 that claims and swallows every touch.
LayerColor* touchBlocker(Node* owner, uint8_t alpha) {
    LayerColor* layer = createTouchBlocker(Color4B(0, 0, 0, alpha));
    owner->addChild(layer, 1000);
    return layer;
}

}  // namespace

Scene* ChooseClose::createScene() {
    Scene* scene = Scene::create();
    if (ChooseClose* layer = ChooseClose::create()) scene->addChild(layer);
    return scene;
}

ChooseClose* ChooseClose::create() { return createAutoreleased<ChooseClose>(); }

ChooseClose::~ChooseClose() {
    CAdsDelegate::getInstance()->setIsCurrentSceneActive(false);
    stopAllActions();
    unscheduleAllCallbacks();
}

bool ChooseClose::init() {
    if (!Layer::init()) return false;
    GameData* data = GameData::getInstance();

    // 1-3
    m_videoCredit = data->getGameShiPing();
    m_videoRunning = false;
    // The notice can be added before the background and still cover it, since it goes in at z
    // 1000.
    addLvShen();
    data->setButtonTouch(true);
    data->setHomePageNum(4);

    // 4: background and the static level panel
    Sprite* background = Sprite::create("xuanchejiemian_1.jpg");
    background->setPosition(perVec2(0.5f, 0.5f));
    addChild(background);
    addChild(wexUISp::starSprite());

    // 5: board and title
    Sprite* board = Sprite::create("new_saiche_1_1.png");
    board->setPosition(perVec2(0.5f, 0.485f, background));
    background->addChild(board);
    Sprite* title = Sprite::create("saiche_1_2.png");
    title->setPosition(perVec2(0.5f, 0.5f, board) + Vec2(0.f, 215.f));
    board->addChild(title);

    // 6: a fixed frame for the two tiles
    auto* frame = ui::ScrollView::create();
    frame->setName("scView");
    frame->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    const Size frameSize(board->getContentSize().width * 0.95f, board->getContentSize().height);
    frame->setContentSize(frameSize);
    // The inner container is exactly as large as the frame, which leaves nothing to scroll; with
    // bouncing off as well, the tiles stay put.
    frame->setInnerContainerSize(frameSize);
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(perVec2(0.5f, 0.48f, background));
    frame->setBounceEnabled(false);
    frame->setSwallowTouches(false);
    background->addChild(frame, 100);
    const Size inner = frame->getInnerContainer()->getContentSize();

    // 7, 8: the two tiles
    const struct {
        const char* name;
        float x;
        int game;
        const char* picture;
    } tiles[2] = {{"Four", 0.73f, kLaneRun, "saiche_2_5_1.png"}, {"One", 0.27f, kRoadRace, "saiche_2_3.png"}};
    for (const auto& t : tiles) {
        auto* button = ui::Button::create("saiche_2_1.png", "saiche_2_1.png", "saiche_2_1.png",
                                          ui::Widget::TextureResType::PLIST);
        button->setAnchorPoint(Vec2(0.5f, 1.f));
        // The anchor is the middle of the top edge, so this y puts the tile's centre 20 below the
        // frame's middle. With an inner height of 500 and a tile 400 high, the top is at 250 + 200
        // - 20 = 430 and the centre at 230. The x factors 0.27 and 0.73 lie equally far from the
        // middle.
        button->setPosition(Vec2(inner.width * t.x, inner.height * 0.5f + button->getContentSize().height * 0.5f - 20.f));
        // menu_callBack tells the tiles apart by this name, so the two places must change
        // together.
        button->setName(t.name);
        button->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) { menu_callBack(sender, type); });
        frame->addChild(button);
        addXuanGuan(t.game, t.picture, "#saiche_1_7.png", button);
    }

    // 9: back arrow
    if (MySpritel* back = MySpritel::create("#zuoyoujian_.png", [this](Ref*) { goToGarage(); })) {
        back->setPosition(Vec2(85.f, 55.f));
        back->setName("#zuoyoujian_.png");
        addClickSound(back);
        addChild(back);
    }

    // 10: the back key
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void ChooseClose::addXuanGuan(int game, const std::string& tilePicture, const std::string& playButton,
                              ui::Button* button) {
    if (!button) return;
    const Vec2 centre = perVec2(0.5f, 0.5f, button);
    Sprite* picture = Sprite::createWithSpriteFrameName(tilePicture);
    picture->setPosition(centre + Vec2(0.f, 60.f));
    button->addChild(picture);

    // Unlike a tap on the tile itself, the play button passes true, which makes playGame hide the
    // banner before a video.
    MySpritel* play = MySpritel::create(playButton, [this, game](Ref*) { playGame(game, true); });
    if (!play) return;
    play->setTag(game);
    play->setName(game == kRoadRace ? "playOne" : "playFour");
    const Vec2 at = centre + Vec2(0.f, -135.f);
    play->setPosition(at);
    play->touchBeganFunc = [](Touch*, Event*) {};
    play->touchMovedFunc = [](Touch*, Event*) {};
    button->addChild(play);

    Sprite* free = Sprite::create("saiche_1_4.png");
    free->setPosition(at);
    button->addChild(free);
    // The road race needs no more: its free mark stays visible, and the handles below belong to
    // the lane run alone.
    if (game == kRoadRace) return;

    // The free mark shares its place with the video mark and countdown, so they are swapped by
    // opacity. It starts hidden, and checkLoginReward brings it up when a play is available.
    free->setOpacity(0);
    m_freeMark = free;
    Sprite* video = Sprite::create("new_saiche_1_6.png");
    video->setPosition(at + Vec2(-60.f, 5.f));
    button->addChild(video);
    m_videoMark = video;
    // The digit strip starts at '/', the character just before '0' in ASCII. That is why minutes
    // and seconds are separated by a slash and not a colon.
    LabelAtlas* countdown = LabelAtlas::create("00/00", "saiche_1_8.png", 19, 28, '/');
    countdown->setAnchorPoint(Vec2(0.5f, 0.5f));
    countdown->setPosition(at + Vec2(30.f, 0.f));
    countdown->setName("countdown");
    button->addChild(countdown);
    m_countdown = countdown;
    // The first check replaces the "00/00" placeholder at once instead of a second later. It must
    // come after all three handles are set, because checkLoginReward returns early if one is
    // empty.
    checkLoginReward(0.f);
    // With a free play or a credit the marks are already final, so no timer is started.
    if (!GameData::canTurnTableGame() && !m_videoCredit)
        schedule([this](float dt) { checkLoginReward(dt); }, 1.f, kCheckKey);
}

void ChooseClose::stopChecking() { unschedule(kCheckKey); }

void ChooseClose::checkLoginReward(float) {
    Sprite* free = m_freeMark.get();
    Sprite* video = m_videoMark.get();
    LabelAtlas* countdown = m_countdown.get();
    if (!free || !video || !countdown) return;

    if (GameData::canTurnTableGame()) {
        free->setOpacity(255);
        video->setOpacity(0);
        countdown->setOpacity(0);
        stopChecking();
        return;
    }
    // Seconds until the next free play.
    const int64_t r = GameData::getTurnTableGameTime() - GameData::now();
    // The text below still uses the r read before this call; the next tick reads the stored time
    // afresh.
    if (r > 1800) GameData::updateTurnTabelGameTime();  // the clock went back
    char text[16];
    // Minutes and seconds: r = 754 gives 12/34, and r = 1800 gives 30/00.
    std::snprintf(text, sizeof text, "%02d/%02d", static_cast<int>((r % 3600) / 60), static_cast<int>(r % 60));
    countdown->setString(text);

    // Grey is the look while no video is loaded; the next lines turn the mark white again when one
    // is, so it follows the ad's state at each tick.
    video->setColor(kGrey);
    if (CAdsDelegate::getInstance()->isRewardedAdLoaded()) {
        free->setOpacity(0);
        video->setColor(Color3B::WHITE);
        video->setOpacity(255);
        countdown->setOpacity(255);
    }
    // Comes last because a credit overrides the video look that may just have been set. The marks
    // then need no more updates, so the timer stops.
    if (m_videoCredit) {
        free->setOpacity(255);
        video->setOpacity(0);
        countdown->setOpacity(0);
        stopChecking();
    }
}

void ChooseClose::menu_callBack(Ref* sender, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED) return;
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    if (node->getName() == "One") playGame(kRoadRace, false);
    else if (node->getName() == "Four") playGame(kLaneRun, false);
}

void ChooseClose::playGame(int game, bool fromPlayButton) {
    if (game == kRoadRace) {
        Director::getInstance()->replaceScene(RoadRace::createScene());
        return;
    }
    if (game != kLaneRun) return;

    // A free play and a credited play take the same path, so the stored free time is renewed for
    // both.
    if (GameData::canTurnTableGame() || m_videoCredit) {
        if (Sprite* free = m_freeMark.get()) free->setOpacity(0);
        if (Sprite* video = m_videoMark.get()) video->setOpacity(255);
        if (LabelAtlas* countdown = m_countdown.get()) countdown->setOpacity(255);
        GameData::updateTurnTabelGameTime();
        checkLoginReward(0.f);
        schedule([this](float dt) { checkLoginReward(dt); }, 1.f, kCheckKey);
        Director::getInstance()->replaceScene(GameTwo::createScene());
        return;
    }
    // Set in the prepare step below, so a further tap once a video has been started does nothing.
    // When no video is loaded prepare does not run, the flag stays false, and the next tap asks
    // again.
    if (m_videoRunning) return;
    showRewardedVideo(
        this, [this] { updateVedioPlayEnd_stateZl(0.f); }, [this] { updateVedioPlayEnd_stateZl1(0.f); },
        [this, fromPlayButton] {
            m_videoRunning = true;
            // Alpha 0 makes the blocker invisible; it is there only to keep taps off the scene
            // until a report or the no-report timer removes it.
            m_blockingLayer = touchBlocker(this, 0);
            if (fromPlayButton) CPlatformDelegate::getInstance()->setBannerVisible(false);
        },
        // No report for a while: the level selection is not left blocked for good.
        [this] {
            if (Node* block = m_blockingLayer.get()) block->removeFromParent();
            m_blockingLayer = nullptr;
        });
}

void ChooseClose::updateVedioPlayEnd_stateZl(float) {
    // Checked again because half a second has passed since the report, and the scene may have
    // stopped being the active one.
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    ENGINE_LOG_DEBUG("ChooseClose", "vedio play end");
    // Runs about 0.6 s after the report: 0.5 s from showRewardedVideo and 0.1 s here.
    scheduleOnce([this](float) {
        if (Node* block = m_blockingLayer.get()) block->removeFromParent();
        m_blockingLayer = nullptr;
        // The member serves this scene, where the next check shows the free mark; the GameData
        // copy serves a scene created later, whose init reads it.
        m_videoCredit = true;
        GameData::getInstance()->setGameShiPing(true);
    }, 0.1f, "xx");
}

void ChooseClose::updateVedioPlayEnd_stateZl1(float) {
    if (!CAdsDelegate::getInstance()->getIsCurrentSceneActive()) return;
    // Same delay and key as the watched case, but only the block is removed, so the countdown goes
    // on as before.
    scheduleOnce([this](float) {
        if (Node* block = m_blockingLayer.get()) block->removeFromParent();
        m_blockingLayer = nullptr;
    }, 0.1f, "xx");
}

void ChooseClose::addLvShen() {
    GameData* data = GameData::getInstance();
    const int level = data->getLevelNum();
    // A level costs 100 times its number. At level 3 with 340 points, 300 are taken and level 4
    // starts with 40. One call raises one level only; a larger surplus is handled when the
    // notice's button rebuilds the scene. Level 1 with 350 points goes to level 2 with 250, then
    // to level 3 with 50.
    if (data->getTotalExperience() < 100 * level) return;
    data->setTotalExperience(data->getTotalExperience() - 100 * level);
    data->setLevelNum(level + 1);

    // 178 of 255 dims the scene to about 70 percent, while the layer keeps taps from the tiles
    // beneath.
    LayerColor* notice = touchBlocker(this, 178);
    notice->setName("levelUp");
    m_levelUp = notice;
    const float h = Director::getInstance()->getVisibleSize().height;
    Sprite* rays = Sprite::createWithSpriteFrameName("tankuang_2_1.png");
    rays->setPosition(Vec2(640.f, h * 0.5763889f));
    rays->runAction(RepeatForever::create(RotateBy::create(3.f, 360.f)));
    notice->addChild(rays);
    Sprite* panel = Sprite::createWithSpriteFrameName("tankuang_2_2.png");
    panel->setPosition(Vec2(640.f, h * 0.5f));
    notice->addChild(panel);
    const Vec2 c = perVec2(0.5f, 0.5f, panel);
    Sprite* words = Sprite::createWithSpriteFrameName("tankuang_2_3.png");
    words->setPosition(c + Vec2(0.f, -15.f));
    panel->addChild(words);
    char text[16];
    // Read back after the update, so the notice shows the level just reached.
    std::snprintf(text, sizeof text, "%d", data->getLevelNum());
    // This strip starts at '0', since a level number has no separator.
    LabelAtlas* levelLabel = LabelAtlas::create(text, "tankuang_2_4.png", 71, 97, '0');
    levelLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    levelLabel->setPosition(c + Vec2(0.f, 80.f));
    levelLabel->setName("newLevel");
    panel->addChild(levelLabel);
    // The confetti is optional: if its file cannot be loaded, the notice appears without it.
    if (ParticleSystemQuad* confetti = ParticleSystemQuad::create("caidai_6.plist")) {
        confetti->setPosition(perVec2(0.5f, 0.9f, panel));
        panel->addChild(confetti, 2);
    }
    MySprite* ok = MySprite::createWithSpriteFrameName("goumai_3.png", [](Ref*) {
        GameData::getInstance()->setButtonTouch(true);
        // A new scene is built instead of just removing the notice, so init runs again and checks
        // the remaining experience against the next level.
        Director::getInstance()->replaceScene(ChooseClose::createScene());
    });
    ok->setPosition(c + Vec2(0.f, -170.f));
    ok->setName("goumai_3.png");
    panel->addChild(ok);
}

void ChooseClose::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    if (key == EventKeyboard::KeyCode::KEY_BACK || key == EventKeyboard::KeyCode::KEY_ESCAPE) goToGarage();
}

void ChooseClose::goToGarage() {
    Director::getInstance()->replaceScene(GameScene::createScene());
}
