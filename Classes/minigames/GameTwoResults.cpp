// The end of the lane run: the pay-out, the results panel and its count-up, and the ways
// out (the results button after an interstitial, the back button during the run).
#include <algorithm>
#include <string>

#include "engine/core/IntervalActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/TouchBlocker.h"
#include "gui/wexUIHelpers.h"
#include "minigames/GameTwo.h"
#include "minigames/RunExit.h"
#include "platform/FullAdsHandler.h"
#include "record/GameData.h"

using namespace engine;

namespace {
constexpr float kCountUpInterval = 0.03f;
constexpr int kCoinStep = 10;
constexpr int kExperienceStep = 5;
}  // namespace

void GameTwo::gameOverTwo() {
    if (m_over) return;  // the clock and the fuel may run out in the same frame: one end, one pay-out
    m_over = true;
    GameData* data = GameData::getInstance();

    // 1. Music and the results panel over the dimmed run.
    onVoiceBJ("audio/background.wav", data->getBackgroudMusic());
    buildResults();

    // 2. Everything stops.
    m_blocked = true;
    m_notRunning = true;
    stopScroll();
    for (const auto* t : {&m_tyreLeft, &m_tyreRight})
        if (Node* n = t->get()) n->stopAllActions();
    setTouchEnabled(false);
    unschedule("updaProgressTimer");
    unschedule("upTime");
    unschedule("removeEnemy");

    // 3. The run's coins and experience go into the record at once.
    payOut();

    // 5. The count-up shows them.
    schedule([this](float dt) { upOver(dt); }, kCountUpInterval, "upOver");
}

void GameTwo::payOut() {
    if (m_paidOut) return;
    m_paidOut = true;
    GameData* data = GameData::getInstance();
    // Coins and experience are stored together or not at all.
    auto booking = data->transaction();
    data->setTotalMoney(data->getTotalMoney() + m_coins);
    data->setTotalExperience(data->getTotalExperience() + m_experience);
    data->setSwitchMoney(0);
    data->setSwitchExperience(0);
    booking.commit();
}

void GameTwo::buildResults() {
    // The overlay swallows every touch, so nothing of the run below reacts.
    LayerColor* overlay = createTouchBlocker(Color4B(0, 0, 0, 178));
    overlay->setScale(1.125f);
    addChild(overlay, 1000);
    m_overlay = overlay;

    Sprite* panel = Sprite::createWithSpriteFrameName("tankuang_1_4.png");
    panel->setPosition(perVec2(0.5f, 0.62f, overlay));
    overlay->addChild(panel);
    const float w = panel->getContentSize().width, h = panel->getContentSize().height;

    Sprite* coinBox = Sprite::createWithSpriteFrameName("tankuang_2_6.png");
    coinBox->setPosition(w / 2.f - 100.f, h / 2.f - 104.f);
    panel->addChild(coinBox, 100);
    Sprite* coinIcon = Sprite::createWithSpriteFrameName("xuanchejiemian_3.png");
    coinIcon->setPosition(perVec2(0.1f, 0.5f, coinBox));
    coinBox->addChild(coinIcon);
    LabelAtlas* coins = LabelAtlas::create("0", "xuanchejiemian_shuzi.png", 21, 25, '0');
    coins->setPosition(perVec2(0.5f, 0.5f, coinBox));
    coinBox->addChild(coins);
    m_resultCoinLabel = coins;

    Sprite* expBox = Sprite::createWithSpriteFrameName("tankuang_2_6.png");
    expBox->setPosition(w / 2.f + 100.f, h / 2.f - 104.f);
    panel->addChild(expBox, 100);
    Sprite* expIcon = Sprite::createWithSpriteFrameName("xuanchejiemian_2.png");
    expIcon->setPosition(perVec2(0.05f, 0.5f, expBox));
    expBox->addChild(expIcon);
    LabelAtlas* exp = LabelAtlas::create("0", "xuanchejiemian_shuzi.png", 21, 25, '0');
    exp->setPosition(perVec2(0.5f, 0.5f, expBox));
    expBox->addChild(exp);
    m_resultExpLabel = exp;
    m_shownCoins = 0;
    m_shownExperience = 0;

    // The button plays no click: it leaves after an interstitial.
    MySprite* ok = MySprite::createWithSpriteFrameName("goumai_3.png", [](Ref*) {
        FullAdsHandler::getInstance()->showFull([]() { leaveRun(); }, false);
    });
    ok->setPosition(w / 2.f, h / 2.f - 220.f);
    panel->addChild(ok);

    Sprite* title = Sprite::createWithSpriteFrameName("tankuang_1_3.png");
    title->setPosition(w / 2.f, h / 2.f + 150.f);
    panel->addChild(title);
    Sprite* picture = Sprite::createWithSpriteFrameName("goumai_6_6.png");
    picture->setPosition(w / 2.f, h / 2.f + 6.f);
    panel->addChild(picture);
}

void GameTwo::upOver(float) { updategetOver(); }

void GameTwo::updategetOver() {
    if (m_experience > 0) {
        const int step = std::min(kExperienceStep, m_experience);
        m_experience -= step;
        m_shownExperience += step;
    }
    if (m_coins > 0) {
        const int step = std::min(kCoinStep, m_coins);
        m_coins -= step;
        m_shownCoins += step;
    }
    showLabel(m_resultExpLabel, m_shownExperience);
    showLabel(m_resultCoinLabel, m_shownCoins);
    if (m_experience > 0 || m_coins > 0) return;

    // Everything shown: confetti, the success sound, and the count-up ends.
    if (ParticleSystemQuad* confetti = ParticleSystemQuad::create("pengcaidai.plist")) {
        confetti->setPosition(perVec2(0.5f, 0.9f));
        confetti->setDuration(3.f);
        confetti->setStartSize(confetti->getStartSize() * 2.f);
        addChild(confetti, 1000);
    }
    onVoice("audio/success.wav", GameData::getInstance()->getBackgroudMusicEff());
    unschedule("upOver");
}

void GameTwo::backButton() {
    GameData* data = GameData::getInstance();
    onVoiceBJ("audio/background.wav", data->getBackgroudMusic());
    // Paid once, even if the button is pressed again before the next scene takes over.
    if (!m_paidOut) {
        m_paidOut = true;
        auto booking = data->transaction();
        data->setTotalMoney(data->getTotalMoney() + m_coins);
        data->setTotalExperience(data->getTotalExperience() + m_experience);
        booking.commit();
    }
    leaveRun();
}
