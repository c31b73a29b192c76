/*
 * Runs the countdown, lays the chosen pattern over the car and picks the scene that comes next.
 * The countdown goes on by itself except after steps 2 and 4, where the caller's hooks take over.
 * The pattern, the car number and the service counters come from the record, and the counters
 * decide between the level selection and the garage.
 */
#include "minigames/MiniGameShared.h"

#include <cstdio>
#include <string>

#include "app/GarageHandover.h"
#include "gui/Common.h"
#include "progression/ChooseClose.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/Sprite.h"

using namespace engine;

namespace minigame {

const char* const kCountdownPictures[4] = {"shuzi_3.png", "shuzi_2.png", "shuzi_1.png", "shuzi_go.png"};

namespace {
// Runs parallel to the pictures: step 1 to 4 uses entry step - 1 of both tables.
const char* const kCountdownSounds[4] = {"audio/Common_countdown.wav", "audio/Common_countdown.wav",
                                         "audio/Common_countdown_go.wav", "audio/competitionStart.wav"};

// Where the clipped pattern goes on each car (cars 1 to 4).
constexpr Vec2 kDecalOffsets[4] = {{-352.f, -121.f}, {-333.f, -180.f}, {-350.f, -180.f}, {-393.f, -108.f}};
}  // namespace

// Steps 1 and 3 start the next one themselves. After step 2 nothing follows unless the third hook
// starts step 3.
void countdownStep(Node* layer, int step, const CountdownHooks& hooks) {
    if (!layer || step < 1 || step > 4) return;
    onVoice(kCountdownSounds[step - 1], GameData::getInstance()->getBackgroudMusicEff());
    Sprite* picture = Sprite::create(kCountdownPictures[step - 1]);
    picture->setPosition(perVec2(0.5f, 0.5f));
    picture->setScale(2.f);
    layer->addChild(picture);
    // The actions run after this call has returned, so they need their own copy of the hooks.
    CountdownHooks next = hooks;
    auto after = CallFunc::create([layer, step, next] {
        if (step == 2 && next.third) next.third();
        else if (step == 4 && next.go) next.go();
        else if (step != 2 && step != 4) countdownStep(layer, step + 1, next);
    });
    auto remove = CallFuncN::create([next](Node* node) {
        if (next.remove) next.remove(node);
        else node->removeFromParent();
    });
    // The picture shrinks to nothing in one second, the next step begins, and only 4 s later is
    // the picture removed.
    picture->runAction(Sequence::create(ScaleTo::create(1.f, 0.f), after, DelayTime::create(4.f), remove));
}

Node* addHuaWenCar(Node* body, Node* car) {
    GameData* data = GameData::getInstance();
    const int pattern = data->getHuaWen();
    if (pattern == 0 || !body || !car) return nullptr;
    const int carNum = data->getCarNum();
    char name[48];
    std::snprintf(name, sizeof name, "huawen_an_%d_1.png", pattern);
    Sprite* decal = Sprite::createWithSpriteFrameName(name);
    std::snprintf(name, sizeof name, "%dbisai_1_1.png", carNum);
    Sprite* stencil = Sprite::createWithSpriteFrameName(name);
    const Vec2 at = perVec2(0.5f, -0.05f, body);
    for (Sprite* s : {decal, stencil}) {
        s->setAnchorPoint(Vec2(0.5f, 0.f));
        s->setPosition(at);
    }
    // The pattern shows only where the car's own picture is more than 0.05 opaque; both share
    // anchor and position so that they line up.
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.05f);
    clip->setInverted(false);
    clip->addChild(decal);
    // Any other car number keeps the clip where it was created, without reading past the table.
    if (carNum >= 1 && carNum <= 4) clip->setPosition(kDecalOffsets[carNum - 1]);
    car->addChild(clip);
    return clip;
}

// The first used-up counter wins: with clean and gasoline both at 0 the answer is 3. 0 means
// nothing is needed.
int stationForService() {
    GameData* data = GameData::getInstance();
    if (data->getNumberClean1() <= 0) return 3;
    if (data->getNumberRepairCar1() <= 0) return 2;
    if (data->getNumberGasolineCar1() <= 0) return 4;
    return 0;
}

bool leaveForNextScene() {
    const int station = stationForService();
    if (station == 0) {
        Director::getInstance()->replaceScene(ChooseClose::createScene());
        return true;
    }
    GameData::getInstance()->setHomePageNum(station);
    Scene* garage = createGarageScene();
    // The current scene stays, though the station is already in the record.
    if (!garage) return false;
    Director::getInstance()->replaceScene(garage);
    return true;
}

}  // namespace minigame
