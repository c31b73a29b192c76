// The painted car body on the GPU: its texture lets its pixels go once uploaded and a lost
// GL context paints it again from its body file in its colour, so the car stays painted.
#include "support/BakedSceneFixture.h"
#include "support/RenderFixture.h"

#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessGLView.h"
#include "garage/wexUISp.h"

using namespace engine;

namespace {

class PaintPixels : public BakedSceneFixture {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(320, 180);
        return view;
    }
    std::vector<unsigned char> picture() { return engine::test::readFrame(view); }
    HeadlessGLView* view = nullptr;
};

TEST_F(PaintPixels, APaintedCarIsStillPaintedAfterALostContext) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    record()->setCarNum(1);
    Scene* scene = Scene::create();
    auto* body = Sprite::create();
    body->setPosition(640, 360);
    scene->addChild(body);
    run(scene);
    wexUISp::setImageColor(false, Color3B::WHITE, body);
    driver->step(1);
    const std::vector<unsigned char> white = picture();

    wexUISp::setImageColor(false, Color3B(31, 117, 215), body);
    driver->step(1);
    const std::vector<unsigned char> painted = picture();
    ASSERT_NE(painted, white) << "the paint shows";
    EXPECT_EQ(body->getTexture()->getPixels(), nullptr) << "its pixels went once on the GPU";

    ASSERT_TRUE(view->loseContext(true));
    EXPECT_EQ(view->getRenderer()->getLastRestore().madeAgain, 1u);
    EXPECT_EQ(picture(), painted);
    ASSERT_TRUE(view->loseContext(false));
    driver->step(1);
    EXPECT_EQ(picture(), painted);
}

}  // namespace
