/*
 * Applies the level rule to the saved record and builds the parts of the level panel: the picture,
 * the number readouts, the tab gauges and a moving glow. The rule reads level and experience from
 * GameData, writes the result back in one UserDefault transaction and returns the percent for the
 * experience bar. A caller therefore runs it first, makes the bar from that percent, and then
 * hands the bar to the readouts, which read the level afresh. The gauges, the marker, the sparkle
 * and the glow come back without a parent unless a gauge has already taken them in.
 */
#include "garage/LevelPanel.h"

#include <cstdio>
#include <string>

#include "engine/base/Random.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/UserDefault.h"
#include "gui/Common.h"
#include "gui/wexUIHelpers.h"
#include "record/GameData.h"

using namespace engine;

namespace level_panel {

namespace {
// A sprite of the sheet frame or picture file `name` that reports its picture by name
// (tree dumps, find-frame).
Sprite* picture(const std::string& name) {
    Sprite* sprite = wex_CreateSprite(name);
    sprite->setResourceName(name);
    return sprite;
}

constexpr const char* kDigits = "xuanchejiemian_shuzi.png";
constexpr int kDigitW = 21;
constexpr int kDigitH = 25;

// The glyph map starts at '0', so the picture must hold the digits in ascending order, each in a
// 21 x 25 cell. The 16 bytes hold a 32-bit int with its sign and terminator.
LabelAtlas* number(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return LabelAtlas::create(text, kDigits, kDigitW, kDigitH, '0');
}

// Offsets count from the panel's centre, and any position the child already had is replaced. A
// null child is skipped, so a label that could not be created only leaves a gap.
void place(Node* panel, Node* child, const Vec2& offset) {
    if (!child) return;
    const Size s = panel->getContentSize();
    child->setPosition(Vec2(s.width / 2 + offset.x, s.height / 2 + offset.y));
    panel->addChild(child);
}
}  // namespace

Outcome applyLevelRule(Owner owner) {
    GameData* data = GameData::getInstance();
    const int level = data->getLevelNum();
    int experience = data->getTotalExperience();
    Outcome out;
    // Opened before the first setter so that level, experience and flags are committed together.
    UserDefault::Transaction scope = UserDefault::getInstance()->transaction();
    if (!data->getLevelNumGX()) {
        const int threshold = 100 * level;
        if (experience >= threshold) {
            experience -= threshold;
            data->setTotalExperience(experience);
            data->setLevelNum(level + 1);
            // Only the garage clears this flag; a level gained elsewhere leaves it as it was.
            if (owner == Owner::Garage) data->setUpgrade(false);
            out.levelUp = true;
        }
        // Level 2 with 250 experience passes the threshold of 200 and keeps 50. The garage shows
        // 50 of 200, 25 percent; the other scenes show 50 of 300, about 17 percent.
        const float measure = out.levelUp && owner == Owner::Elsewhere ? 100.f * float(level + 1) : float(threshold);
        out.percent = float(experience) / measure * 100.f;
    } else {
        // The one-time conversion of experience kept under the old, steeper thresholds.
        data->setLevelNumGX(false);
        // At level 1 both rules ask for 100; at level 3 this one asks for 500 and the current one
        // for 300.
        const float threshold = 200.f * float(level) - 100.f;
        if (float(experience) >= threshold) {
            experience = int(float(experience) - threshold);
            data->setTotalExperience(experience);
            data->setLevelNum(level + 1);
            if (owner == Owner::Garage) data->setUpgrade(false);
            out.levelUp = true;
        }
        if (out.levelUp && owner == Owner::Elsewhere) {
            out.percent = float(experience) < threshold ? float(experience) / (100.f * float(level + 1)) * 100.f : 0.f;
        } else {
            out.percent = threshold > float(experience) ? float(experience) / threshold * 100.f : 0.f;
        }
        // With no level gained, this keeps the bar's fill under the current threshold of 100 x
        // level: at level 3, 250 of 500 is 50 percent and is stored as 150 of 300. Fractions are
        // cut off.
        data->setTotalExperience(int(out.percent * float(level)));
    }
    scope.commit();
    return out;
}

Sprite* base() {
    Sprite* panel = picture("xuanchejiemian_4_5.png");
    panel->setPosition(Vec2(571.f, Director::getInstance()->getVisibleSize().height - 9.f));
    return panel;
}

void addReadouts(Node* panel, Node* expBar) {
    GameData* data = GameData::getInstance();
    place(panel, picture("xuanchejiemian_3.png"), Vec2(148.f, -30.f));
    place(panel, number(data->getTotalMoney()), Vec2(240.f, -30.f));
    place(panel, picture("xuanchejiemian_2.png"), Vec2(354.f, -30.f));
    place(panel, picture("xuanchejiemian_wenzi.png"), Vec2(414.f, -30.f));
    place(panel, expBar, offset::kExp);
    LabelAtlas* level = number(data->getLevelNum());
    // Anchored at its left middle, the number grows to the right as digits are added.
    if (level) level->setAnchorPoint(Vec2(0.f, 0.5f));
    place(panel, level, Vec2(444.f, -30.f));
}

ProgressTimer* bar(const char* frame, const Vec2& pos, float percent) {
    ProgressTimer* timer = ProgressTimer::create(picture(frame));
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0.f, 0.f));
    // A rate of 0 in y keeps the bar at full height, so only its width follows the percent.
    timer->setBarChangeRate(Vec2(1.f, 0.f));
    timer->setPercentage(percent);
    timer->setPosition(pos);
    return timer;
}

// Units run from 0 to 5. The percent also serves directly as an x coordinate inside the bar, so
// marker and sparkle follow the end of the fill only while the picture is about 100 wide. With 3
// units the fill is 60 percent, the marker is at x 64 and the sparkle at 65. An empty gauge has no
// marker and a full one no sparkle.
ProgressTimer* gauge(float units, float fx, float fy, float state, Node* tab) {
    const float p = units * 20.f;
    ProgressTimer* timer = bar("xuanchejiemian_4.png", perVec2(fx, fy, tab), p);
    if (units != 0.f) timer->addChild(marker(p + 4.f, 6.f, state));
    if (units != 5.f) timer->addChild(sparkle(p + 5.f, 7.f));
    return timer;
}

ProgressTimer* stubGauge(float fx, float fy, float state, Node* tab) {
    const int d = random::randomInt(3, 5);
    ProgressTimer* timer = bar(state == 0.f ? "xuanchejiemian_6_0.png" : "xuanchejiemian_4.png", perVec2(fx, fy, tab), float(d));
    // Same scheme as the full gauge with a smaller shift: 4 percent puts the marker at x 6.
    timer->addChild(marker(float(d) + 2.f, 6.f, state));
    return timer;
}

Sprite* marker(float x, float y, float state) {
    Sprite* m = picture(state == 0.f ? "xuanchejiemian_4_6_1.png" : "xuanchejiemian_4_6.png");
    m->setPosition(Vec2(x, y));
    return m;
}

Node* sparkle(float x, float y) {
    ParticleSun* sun = ParticleSun::createWithTotalParticles(20);
    // If the picture cannot be loaded, the particles keep the texture they were created with.
    if (Texture2D* texture = TextureCache::getInstance()->addImage("shouye_3.png")) sun->setTexture(texture);
    sun->setScale(0.4f);
    sun->setOpacity(125);
    sun->setPosition(Vec2(x, y));
    return sun;
}

Sprite* glow() {
    Sprite* light = picture("guang_pao.png");
    light->setPosition(Vec2(165.f, 120.f));
    light->setScale(1.4f);
    if (ParticleSystemQuad* bubbles = ParticleSystemQuad::create("pao.plist")) {
        bubbles->setPosition(perVec2(0.5f, 0.5f, light));
        // Children inherit the light's scale, and 1.4 x 5/7 brings the bubbles back to 1.
        bubbles->setScale(5.f / 7.f);
        light->addChild(bubbles);
    }
    // The four moves add up to zero, so each round ends where it began and the glow does not
    // drift: (165, 120), (25, 120), (5, 10), (145, 10) and back. They take 4 seconds together, the
    // same as the four full turns; change both durations together, or one motion will wait for the
    // other.
    light->runAction(RepeatForever::create(Spawn::create(
        RotateBy::create(4.f, 1440.f),
        Sequence::create(MoveBy::create(1.f, Vec2(-140.f, 0.f)), MoveBy::create(1.f, Vec2(-20.f, -110.f)),
                         MoveBy::create(1.f, Vec2(140.f, 0.f)), MoveBy::create(1.f, Vec2(20.f, 110.f))))));
    return light;
}

}  // namespace level_panel
