// The road race's results: the frozen course under a dimmed overlay, the pay-out into the
// player record, the bonus count-up after a win and the button that leaves after an
// interstitial.
#include <cstdio>
#include <string>

#include "gui/Common.h"
#include "gui/MySprite.h"
#include "gui/TouchBlocker.h"
#include "gui/wexUIHelpers.h"
#include "minigames/FKSprite.h"
#include "minigames/ClickSound.h"
#include "minigames/RunExit.h"
#include "minigames/RoadRace.h"
#include "platform/FullAdsHandler.h"
#include "record/GameData.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"

using namespace engine;

namespace roadrace {
// Raised by addGameOver as the last step of a win, once the panel, the icons and the tallies that
// xinxiUpdate reads are in place.
extern bool upMoOrExp;
}

namespace {

// Takes exactly one int, so fmt may hold a single %d; text beyond 63 characters is cut off.
std::string format(const char* fmt, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// The three attribute rows of the bonus picture, from its centre.
constexpr Vec2 kAttributeOffsets[3] = {{-130.f, 45.f}, {-130.f, 0.f}, {-130.f, -45.f}};
// Entry k is the caption of attribute k, so the order must match kAttributeOffsets and the levels
// arrays.
const char* const kAttributeLabels[3] = {"xinxikuang_2_1.png", "xinxikuang_2_2.png", "xinxikuang_2_3.png"};

// The dimmed cover of the results, a little larger than the screen, over the frozen course.
LayerColor* blockingOverlay(Node* owner) {
    LayerColor* overlay = createTouchBlocker(Color4B(0, 0, 0, 178));
    overlay->setScale(1.125f);
    owner->addChild(overlay, 1000);
    return overlay;
}

}  // namespace

// Takes its figures from the record first, freezes the course, builds the panel shared by both
// outcomes, then branches on win. The reason matters only for a loss, where 2 selects a different
// picture.
void RoadRace::addGameOver(bool win, int reason) {
    // A race left by its back button has been paid and the next scene has opened the gate.
    if (m_left) return;
    GameData* data = GameData::getInstance();
    // The pay-out sums below use these copies: P and PE are the run's takings, T and TE the totals
    // they are added to.
    const int P = data->getPresentMoney(), PE = data->getPresentExperience();
    const int T = data->getTotalMoney(), TE = data->getTotalExperience();
    const int levels[3] = {data->getInformationOne(), data->getInformationTwo(), data->getInformationThree()};

    // Every record write of the results is one booking: all of them are kept, or none.
    auto booking = data->transaction();

    // 1, 2: music, and the course frozen
    onVoiceBJ("audio/background.wav", data->getBackgroudMusic());
    // Obstacles and scenery are only paused, while the tyres and both cars have their actions
    // stopped for good.
    for (const auto& o : m_obstacles) o->pause();
    for (const auto& p : m_prospects) p->pause();
    pauseCourse();
    for (auto& tyre : m_tyres)
        if (Node* t = tyre.get()) t->stopAllActions();
    if (Node* computer = m_computerHolder.get()) computer->stopAllActions();
    stopAllActions();
    if (Node* holder = m_carHolder.get()) holder->stopAllActions();
    data->setButtonTouch(false);

    // 3, 4: overlay and panel
    LayerColor* overlay = blockingOverlay(this);
    m_overlay = overlay;
    Sprite* panel = Sprite::createWithSpriteFrameName("tankuang_1_4.png");
    panel->setPosition(perVec2(0.5f, 0.62f, overlay));
    panel->setName("tankuang_1_4.png");
    overlay->addChild(panel);
    m_panel = panel;
    const float W = panel->getContentSize().width, H = panel->getContentSize().height;
    // Each row pairs a record value with the handle that will hold its label. The sign of dx also
    // tells the boxes apart: negative is coins, positive is experience.
    const struct {
        float dx;
        const char* icon;
        float iconX;
        int value;
        WeakHandle<LabelAtlas>* label;
    } boxes[2] = {{-100.f, "xuanchejiemian_3.png", 0.1f, P, &m_resultCoinLabel},
                  {100.f, "xuanchejiemian_2.png", 0.05f, PE, &m_resultExperienceLabel}};
    for (const auto& b : boxes) {
        Sprite* box = Sprite::createWithSpriteFrameName("tankuang_2_6.png");
        box->setPosition(Vec2(W / 2.f + b.dx, H / 2.f - 104.f));
        panel->addChild(box, 100);
        Sprite* icon = Sprite::createWithSpriteFrameName(b.icon);
        icon->setPosition(perVec2(b.iconX, 0.5f, box));
        box->addChild(icon);
        LabelAtlas* label = LabelAtlas::create(format("%d", b.value), "xuanchejiemian_shuzi.png", 21, 25, '0');
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(perVec2(0.5f, 0.5f, box));
        label->setName(b.dx < 0 ? "resultCoins" : "resultExperience");
        box->addChild(label);
        *b.label = label;
        // xinxiUpdate hangs its rising bonus figures on the coin box, so only that one is
        // remembered.
        if (b.dx < 0) m_coinBox = box;
    }

    // 5, 6
    data->setSwitchMoney(0);
    data->setSwitchExperience(0);
    MySprite* button = MySprite::createWithSpriteFrameName("goumai_3.png", [this](Ref*) { onResultButton(); });
    button->setPosition(Vec2(W / 2.f, H / 2.f - 220.f));
    button->setName("goumai_3.png");
    addClickSound(button);
    panel->addChild(button);
    m_resultButton = button;

    if (win) {
        // 7: the bonus of 10 coins per attribute level, paid at once
        data->setFixedExperience(30);
        data->setFixedMoney(100);
        // The whole bonus is booked here, and xinxiUpdate later only replays it on the panel. With
        // T = 500, P = 40 and levels 0, 2 and 3 the new total is 500 + 40 + 50 = 590.
        data->setTotalMoney(T + P + 10 * (levels[0] + levels[1] + levels[2]));
        data->setTotalExperience(TE + PE);

        Sprite* rays = Sprite::createWithSpriteFrameName("tankuang_2_1.png");
        rays->setPosition(Vec2(640.f, 610.f));
        rays->runAction(RepeatForever::create(RotateBy::create(3.f, 360.f)));
        // The negative order draws the rays behind the panel, which was added with the default
        // order.
        overlay->addChild(rays, -1);
        Sprite* title = Sprite::createWithSpriteFrameName("tankuang_1_3.png");
        title->setPosition(Vec2(W / 2.f, H / 2.f + 170.f));
        title->setName("tankuang_1_3.png");
        panel->addChild(title);
        Sprite* picture = Sprite::createWithSpriteFrameName("goumai_6_1.png");
        picture->setPosition(Vec2(W / 2.f, H / 2.f + 6.f));
        picture->setName("goumai_6_1.png");
        panel->addChild(picture);
        const Vec2 c = perVec2(0.5f, 0.5f, picture);
        for (int k = 0; k < 3; ++k) {
            // Frame numbers start at 1, so level 0 shows xinxikuang_4_1.png, the same frame a row
            // falls back to once it has been counted. A picture must exist for every level a
            // record can hold.
            Sprite* icon = Sprite::createWithSpriteFrameName(format("xinxikuang_4_%d.png", levels[k] + 1));
            icon->setScale(0.5f);
            icon->setPosition(c + kAttributeOffsets[k]);
            picture->addChild(icon);
            Sprite* label = Sprite::createWithSpriteFrameName(kAttributeLabels[k]);
            // The caption is a child of the half-size icon, so its 77 points appear as 38.5 and it
            // grows and shrinks with the icon.
            label->setPosition(perVec2(0.5f, 0.5f, icon) - Vec2(77.f, 0.f));
            icon->addChild(label);
            m_attributeIcons[k] = icon;
            // A tally of 2 or more means a bonus is waiting and 1 means nothing is left to count.
            // Level 0 therefore starts out finished.
            m_tally[k] = levels[k] + 1;
        }
        roadrace::upMoOrExp = true;
    } else {
        // 8: a loss pays what was picked up
        onVoice("audio/fail.wav", data->getBackgroudMusicEff());
        data->setHomePageNum(3);
        data->setFixedMoney(0);
        data->setFixedExperience(0);
        Sprite* title = Sprite::createWithSpriteFrameName("tankuang_1_2.png");
        title->setPosition(Vec2(W / 2.f, H / 2.f + 150.f));
        title->setName("tankuang_1_2.png");
        panel->addChild(title);
        // The picture for reason 2 is loaded as an image of its own, the other one from the sprite
        // frame cache.
        Sprite* picture = reason == 2 ? Sprite::create("tankuang_2_12.png")
                                      : Sprite::createWithSpriteFrameName("tankuang_2_5_1.png");
        picture->setName(reason == 2 ? "tankuang_2_12.png" : "tankuang_2_5_1.png");
        picture->setPosition(Vec2(W / 2.f, H / 2.f + 6.f));
        panel->addChild(picture);
        data->setTotalMoney(T + P);
        data->setTotalExperience(TE + PE);
    }
}

// Timer step that counts up one attribute row at a time, top to bottom. The interval must be
// longer than a row's animation, 0.7 s for the first and 1.0 s for the others: the tally drops
// only when the animation ends, and an earlier tick would count the same row twice.
void RoadRace::xinxiUpdate(float) {
    GameData* data = GameData::getInstance();
    const int levels[3] = {data->getInformationOne(), data->getInformationTwo(), data->getInformationThree()};
    for (int k = 0; k < 3; ++k) {
        if (m_tally[k] < 2) continue;
        Node* icon = m_attributeIcons[k].get();
        const float up = k == 0 ? 0.3f : 0.5f, down = k == 0 ? 0.2f : 0.3f;
        // The level is captured by value because the callback runs after this call, and its levels
        // array, are gone.
        auto count = [this, k, level = levels[k]] {
            GameData* d = GameData::getInstance();
            if (Sprite* i = dynamic_cast<Sprite*>(m_attributeIcons[k].get())) i->setSpriteFrame("xinxikuang_4_1.png");
            // Only the run's takings grow here. After all rows they reach P plus the bonus, the
            // sum addGameOver has already added to the total.
            d->setPresentMoney(d->getPresentMoney() + 10 * level);
            if (LabelAtlas* label = m_resultCoinLabel.get()) label->setString(format("%d", d->getPresentMoney()));
            if (Node* box = m_coinBox.get()) {
                // The atlas begins at the character '.', so the digits start at its third cell,
                // after '.' and '/'. Level 2 gives ".20".
                LabelAtlas* plus = LabelAtlas::create(format(".%d", 10 * level), "shuzi_jia.png", 20, 23, '.');
                plus->setAnchorPoint(Vec2(0.5f, 0.5f));
                plus->setPosition(perVec2(0.5f, 0.5f, box) + Vec2(100.f, 30.f));
                box->addChild(plus, 1000);
                plus->runAction(Sequence::create(MoveBy::create(1.f, Vec2(0.f, 50.f)), DelayTime::create(0.1f),
                                                 CallFuncN::create([this](Node* n) { myDefine(n); })));
            }
            m_tally[k] = 1;
        };
        // Without an icon the row is counted at once, so its tally still reaches 1 and the finale
        // is not held up.
        if (icon) {
            icon->runAction(Sequence::create(ScaleTo::create(up, 0.65f), ScaleTo::create(down, 0.5f),
                                             DelayTime::create(0.2f), CallFunc::create(count)));
        } else {
            count();
        }
        // One row per tick; the finale waits for a tick that finds no row pending.
        return;
    }
    // After a loss the tallies keep their initial 0, so this stays false.
    if (m_tally[0] == 1 && m_tally[1] == 1 && m_tally[2] == 1) {
        if (ParticleSystemQuad* confetti = ParticleSystemQuad::create("pengcaidai.plist")) {
            confetti->setPosition(perVec2(0.5f, 0.9f));
            confetti->setDuration(3.f);
            // Doubles whatever start size the particle file gives.
            confetti->setStartSize(confetti->getStartSize() * 2.f);
            confetti->setAutoRemoveOnFinish(true);
            addChild(confetti, 1000);
        }
        onVoice("audio/success.wav", data->getBackgroudMusicEff());
        // The tallies stay at 1, so without this every further tick would repeat the confetti and
        // the sound.
        unschedule("xinxiUpdate");
    }
}

void RoadRace::onResultButton() {
    // The callback captures nothing, so it does not depend on the race object still existing. The
    // run was paid in addGameOver, and leaving during the count-up does not change the total.
    FullAdsHandler::getInstance()->showFull([] { leaveRun(); }, false);
}
