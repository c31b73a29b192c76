/*
 * Shows the splash while two pictures load, then replaces itself with the home page. init sends
 * both requests with one shared callback, and loadingCallBack counts the completions until they
 * reach total.
 */
#include "app/Loading.h"

#include "gui/Common.h"
#include "app/HomePage.h"
#include "engine/core/Director.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"

using namespace engine;

Scene* Loading::createScene() {
    Scene* scene = Scene::create();
    scene->addChild(Loading::create());
    return scene;
}

Loading* Loading::create() { return createAutoreleased<Loading>(); }

bool Loading::init() {
    if (!Layer::init()) return false;

    auto* white = LayerColor::create(Color4B(255, 255, 255, 255), 1280, 720);
    // A layer ignores its anchor by default; turning that off lets the middle anchor centre it.
    white->setIgnoreAnchorPointForPosition(false);
    white->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    white->setPosition(perVec2(0.5f, 0.5f));
    addChild(white);

    auto* splash = Sprite::create("slashscreen.jpg");
    splash->setPosition(perVec2(0.5f, 0.5f));
    addChild(splash);

    // Must equal the number of requests below: if it were higher, the home page would never open.
    total = 2;
    count = 0;
    // The layer may be gone when a load completes (the director shut down first).
    WeakHandle<Loading> self(this);
    auto done = [self](Texture2D* texture) {
        if (Loading* layer = self.get()) layer->loadingCallBack(texture);
    };
    TextureCache::getInstance()->addImageAsync("720.png", done);
    TextureCache::getInstance()->addImageAsync(HomePage::m_installImage, done);
    return true;
}

void Loading::loadingCallBack(Texture2D*) {
    ++count;
    if (count == total) Director::getInstance()->replaceScene(HomePage::createScene());
}
