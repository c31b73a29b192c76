/*
 * Plays one countdown step as a single action sequence on its picture: shrink, start what follows,
 * wait, dispose. No state is kept between steps; the caller chains them through `next`.
 */
#include "minigames/Countdown.h"

#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Sprite.h"
#include "gui/Common.h"
#include "gui/wexUIHelpers.h"
#include "record/GameData.h"

using namespace engine;

namespace countdown {

namespace {
struct Step {
    const char* sound;
    const char* picture;
};
constexpr Step kTable[kSteps] = {
    {"audio/Common_countdown.wav", "shuzi_3.png"},
    {"audio/Common_countdown.wav", "shuzi_2.png"},
    {"audio/Common_countdown_go.wav", "shuzi_1.png"},
    {"audio/competitionStart.wav", "shuzi_go.png"},
};
constexpr float kDisposeDelay = 4.f;
}  // namespace

void showStep(Node* parent, int index, std::function<void()> next, std::function<void(Node*)> dispose) {
    // The range check also guards the table lookup below.
    if (!parent || index < 0 || index >= kSteps) return;
    const Step& step = kTable[index];
    onVoice(step.sound, GameData::getInstance()->getBackgroudMusicEff());
    Sprite* picture = Sprite::create(step.picture);
    picture->setPosition(perVec2(0.5f, 0.5f));
    picture->setScale(2.f);
    parent->addChild(picture);
    // `next` runs 1 s after the step starts and the disposer at 1 + 4 = 5 s, so shrunk pictures of
    // earlier steps are still children of the parent while later ones show.
    picture->runAction(Sequence::create(
        ScaleBy::create(kStepSeconds, 0.f), CallFunc::create([next]() {
            if (next) next();
        }),
        DelayTime::create(kDisposeDelay), CallFuncN::create([dispose](Node* n) {
            if (dispose) dispose(n);
            else n->removeFromParentAndCleanup(true);
        })));
}

}  // namespace countdown
