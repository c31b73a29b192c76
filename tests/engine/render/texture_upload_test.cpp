// Texture life on the GPU: upload on first draw, pictures over the GPU limit drawn empty,
// GL textures freed with their Texture2D, and textures from the asynchronous loader.
#include "support/RenderFixture.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLRenderer.h"

namespace engine::test {
namespace {

class TextureUpload : public RenderTest {};

TEST_F(TextureUpload, UploadsOnFirstDrawAndFreesWithTheTexture) {
    GLRenderer* r = view->getRenderer();
    const size_t before = r->getTextureCount();
    {
        RefPtr<Texture2D> t = solidTexture(16, 16, {255, 0, 0, 255});
        EXPECT_EQ(t->getBackendHandle(), 0u);
        auto* s = Sprite::createWithTexture(t.get());
        s->setPosition(100, 100);
        scene->addChild(s);
        frame();
        EXPECT_NE(t->getBackendHandle(), 0u);
        EXPECT_EQ(r->getTextureCount(), before + 1);
        s->removeFromParent();
    }
    frame();  // the texture went with its sprite; a new one at maybe the same address draws anew
    EXPECT_EQ(r->getTextureCount(), before);
    auto* s = Sprite::createWithTexture(solidTexture(16, 16, {0, 255, 0, 255}));
    s->setPosition(100, 100);
    scene->addChild(s);
    frame();
    EXPECT_PIXEL(at(100, 100), {0, 255, 0, 255});
}

TEST_F(TextureUpload, TextureOutlivingItsViewUploadsAgainInTheNextOne) {
    RefPtr<Texture2D> t = solidTexture(16, 16, {0, 0, 255, 255});
    auto* s = Sprite::createWithTexture(t.get());
    s->setPosition(100, 100);
    scene->addChild(s);
    frame();
    EXPECT_NE(t->getBackendHandle(), 0u);

    // The first view and its context go; the texture's GL name goes with them.
    driver.reset();
    EXPECT_EQ(t->getBackendHandle(), 0u);
    view = HeadlessGLView::create(1280, 720);
    ASSERT_NE(view, nullptr);
    driver = std::make_unique<HeadlessDriver>(1.f / 60.f, view);
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto* again = Sprite::createWithTexture(solidTexture(16, 16, {255, 0, 0, 255}));  // takes name 1 first
    again->setPosition(300, 100);
    scene->addChild(again);
    auto* same = Sprite::createWithTexture(t.get());
    same->setPosition(100, 100);
    scene->addChild(same);
    frame();
    EXPECT_PIXEL(at(300, 100), {255, 0, 0, 255});
    EXPECT_PIXEL(at(100, 100), {0, 0, 255, 255});
}

TEST_F(TextureUpload, PictureOverTheGpuLimitIsLoggedAndDrawnEmpty) {
    GLRenderer* r = view->getRenderer();
    r->setTextureSizeLimit(64);
    EXPECT_EQ(r->getMaxTextureSize(), 64);
    logging::clear();
    auto* big = Sprite::createWithTexture(solidTexture(65, 10, {255, 0, 0, 255}));
    big->getTexture()->setPath("big.png");
    big->setPosition(100, 100);
    auto* fits = Sprite::createWithTexture(solidTexture(64, 64, {0, 0, 255, 255}));
    fits->setPosition(300, 100);
    scene->addChild(big);
    scene->addChild(fits);
    frame();
    frame();
    EXPECT_PIXEL(at(100, 100), {0, 0, 0, 255});
    EXPECT_PIXEL(at(300, 100), {0, 0, 255, 255});
    EXPECT_EQ(logging::matching("texture 'big.png' is 65x10").size(), 1u);
    r->setTextureSizeLimit(0);
    EXPECT_GE(r->getMaxTextureSize(), 2048);
}

TEST_F(TextureUpload, TextureFromTheAsyncLoaderDrawsOnTheMainThread) {
    // A picture on disk, loaded on the loader thread, shown when the completion runs.
    const std::string dir = std::string(GARAGE_BINARY_DIR) + "/engine_render_data";
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    RefPtr<Texture2D> src = solidTexture(8, 8, {255, 128, 0, 255});
    ASSERT_TRUE(src->getImage()->saveToFile(dir + "/async_orange.png"));
    FileUtils::getInstance().addSearchPath(dir);

    auto* s = Sprite::create();
    s->setPosition(200, 200);
    s->setScale(4.f);
    scene->addChild(s);
    TextureCache::getInstance()->addImageAsync("async_orange.png", [s](Texture2D* t) {
        ASSERT_NE(t, nullptr);
        s->setTexture(t);
    });
    TextureCache::getInstance()->waitForQuiescence();
    frame();  // the queue drains at the frame's start, before the visit
    EXPECT_PIXEL(at(200, 200), {255, 128, 0, 255});
    TextureCache::getInstance()->removeTextureForKey("async_orange.png");
}

}  // namespace
}  // namespace engine::test
