/*
 * Runs two jobs side by side and opens the garage when both are done: a 0.02 s timer fills the bar
 * while the texture loader brings in the sprite sheets. Each job records its end in the page, one
 * in m_barFull and the other by counting m_sheetsPending down to 0, and whichever finishes last
 * calls openGarage. The bar and the loader's view of the page are weak handles, tested before use.
 */
#include "app/HomePage.h"

#include <iterator>

#include "gui/Common.h"
#include "record/GameData.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/ProgressTimer.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "garage/GameScene.h"
#include "gui/wexUIHelpers.h"

using namespace engine;

// Loading requests this same name before the page is made, so a change here keeps the preload and
// the title in step.
std::string HomePage::m_installImage = "shouye_1.png";

const char* const HomePage::kSheets[7][2] = {
    {"jihe.plist", "jihe.png"},         {"jihe1.plist", "jihe1.png"},   {"jihe3.plist", "jihe3.png"},
    {"language.plist", "language.png"}, {"huawen.plist", "huawen.png"}, {"xuanche.plist", "xuanche.png"},
    {"oneTwo.plist", "oneTwo.png"},
};

Scene* HomePage::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(HomePage::create());
    return scene;
}

HomePage* HomePage::create() { return createAutoreleased<HomePage>(); }

bool HomePage::init() {
    if (!Layer::init()) return false;
    GameData* data = GameData::getInstance();
    data->setCarLeftRight(true);
    data->setLeftRight(false);

    auto* background = Sprite::create("720.png");
    background->setPosition(perVec2(0.5f, 0.5f));
    addChild(background);

    auto* title = Sprite::create(m_installImage);
    title->setPosition(perVec2(0.5f, 0.8f));
    addChild(title);

    auto* frame = Sprite::create("time_slot-hd.png");
    frame->setPosition(perVec2(0.5f, 0.05f));
    addChild(frame);

    auto* barPicture = Sprite::create("time_bars-hd.png");
    m_barPicture = barPicture;
    auto* bar = ProgressTimer::create(barPicture);
    bar->setType(ProgressTimer::Type::BAR);
    // Midpoint x 0 with a change rate of (1, 0) makes the bar grow from its left edge, in width
    // only.
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(0);
    bar->setPosition(perVec2(0.5f, 0.05f));
    addChild(bar);
    m_progress = bar;

    auto* label = Label::createWithTTF("0", "fonts/jianti.ttf", 25);
    label->setTextColor(Color4B(199, 7, 53, 255));
    label->setPosition(perVec2(0.5f, 0.05f));
    addChild(label);
    m_label = label;

    loadSheets();

    // The music always starts, so that switching it on later only has to resume it.
    onVoiceBJ("audio/background.wav", true);
    if (data->getBackgroudMusic()) resumeVoiceBJ();
    else pauseVoiceBJ();

    schedule([this](float dt) { progressStep(dt); }, 0.02f, "progress");
    return true;
}

void HomePage::progressStep(float) {
    ProgressTimer* bar = m_progress.get();
    if (!bar) return;
    float p = bar->getPercentage();
    // Steps of 4 up to 80 take 20 ticks and steps of 2 up to 100 take 10. These whole numbers are
    // exact in a float, so the == test below is met; step sizes that jumped over 100 would never
    // open the garage.
    float next = p + (p < 80.f ? 4.f : 2.f);
    bar->setPercentage(next);
    // Later ticks compute more than 100 and stop here, so the full-bar branch runs once.
    if (next > 100.f) return;
    addSpXing(next, static_cast<float>(random::randomInt(5, 25)));
    if (next == 100.f) {
        GameData::getInstance()->setHeiBian(false);
        GameData::getInstance()->setHomePageNum(2);
        m_barFull = true;
        // With sheets still pending, the callback of the last one opens the garage instead.
        if (m_sheetsPending == 0) openGarage();
    }
}

void HomePage::loadSheets() {
    // The sheets' pictures decode on the texture loader so that no frame of the bar stalls;
    // their frames join the cache in the listed order as the pictures arrive (the loader
    // completes in request order). The garage opens once the bar is full and all are in.
    m_sheetsPending = static_cast<int>(std::size(kSheets));
    WeakHandle<HomePage> self(this);
    for (const auto& sheet : kSheets) {
        std::string plist = sheet[0], texture = sheet[1];
        TextureCache::getInstance()->addImageAsync(texture, [self, plist, texture](Texture2D*) {
            // Registered even if the page is gone: later scenes read these frames.
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture);
            HomePage* page = self.get();
            if (!page) return;
            if (--page->m_sheetsPending == 0 && page->m_barFull) page->openGarage();
        });
    }
}

void HomePage::openGarage() {
    Director::getInstance()->replaceScene(GameScene::createScene());
}

void HomePage::addSpXing(float x, float y) {
    ProgressTimer* bar = m_progress.get();
    if (!bar) return;
    auto* star = Sprite::create("shouye_3.png");
    // A bar at 4 % puts the star at x 18, one at 100 % at x 450.
    star->setPosition(x * 4.5f, y);
    bar->addChild(star);
    // The star blinks twice in a second and is then removed through myDefine; without that last
    // action the stars would pile up on the bar.
    star->runAction(Sequence::create(Blink::create(1.f, 2), CallFuncN::create([this](Node* n) { myDefine(n); })));
}

void HomePage::myDefine(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}
