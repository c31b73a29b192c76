// The overdraw cuts on the game's own scenes: each scene's standing frame drawn with the
// cuts and with every command as it came gives the same picture, to the bit, with less
// fill. And frames drawn only where they changed look as if drawn whole, without cuts.
#include "support/BakedSceneFixture.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/HomePage.h"
#include "app/Loading.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/HeadlessGLView.h"
#include "garage/GameScene.h"
#include "minigames/GameTwo.h"
#include "minigames/RoadRace.h"
#include "progression/ChooseClose.h"
#include "progression/StartGame.h"

using namespace engine;

namespace {

struct Picture {
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
};

class SceneCuts : public BakedSceneFixture {
public:
    using BakedSceneFixture::run;

    // Frames for `seconds` of scene time, the texture loader's pictures taken in between.
    void stand(float seconds) {
        for (float t = 0.f; t < seconds; t += driver->dt()) {
            TextureCache::getInstance()->waitForQuiescence();
            driver->step(1);
        }
    }

protected:
    // The scenes run on the logic alone; their frames are drawn on a view of their own.
    void SetUp() override {
        BakedSceneFixture::SetUp();
        view = HeadlessGLView::create(1280, 720);
        ASSERT_NE(view.get(), nullptr) << "no headless GL surface (EGL surfaceless)";
    }
    void TearDown() override {
        view = nullptr;
        BakedSceneFixture::TearDown();
    }

    Picture draw(const RenderQueue& queue, bool cuts, FrameCost& cost) {
        view->getRenderer()->setOverdrawCuts(cuts);
        view->render(queue);
        cost = view->getLastFrameCost();
        Picture p;
        EXPECT_TRUE(view->readPixels(p.rgba, p.width, p.height));
        return p;
    }

    RefPtr<HeadlessGLView> view;
};

struct SceneCase {
    const char* name;
    std::function<void(SceneCuts&)> reach;  // runs the scene and lets it stand
};

TEST_F(SceneCuts, EveryScenesFrameLooksTheSameWithLessFill) {
    auto showroom = [](SceneCuts& t) {
        record()->setCarLeftRight(true);
        record()->setLeftRight(false);
        t.run(StartGame::createScene());
        t.stand(3.f);
    };
    auto garageAt = [](int station) {
        return [station](SceneCuts& t) {
            record()->setHeiBian(true);
            record()->setHomePageNum(station);
            t.run(GameScene::createScene());
            t.stand(3.f);
        };
    };
    const SceneCase cases[] = {
        {"loading", [](SceneCuts& t) { t.run(Loading::createScene()); }},
        {"home page", [](SceneCuts& t) { t.run(HomePage::createScene()); t.stand(0.3f); }},
        {"showroom", showroom},
        {"lucky wheel",
         [&](SceneCuts& t) {
             showroom(t);
             layer<StartGame>()->createOtherDlg();
             t.stand(2.f);
         }},
        {"garage repair", garageAt(2)},
        {"garage wash", garageAt(3)},
        {"garage fuel pump", garageAt(4)},
        {"level selection", [](SceneCuts& t) { t.run(ChooseClose::createScene()); t.stand(3.f); }},
        {"road race", [](SceneCuts& t) { t.run(RoadRace::createScene()); t.stand(6.f); }},
        {"lane run", [](SceneCuts& t) { t.run(GameTwo::createScene()); t.stand(6.f); }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.reach(*this);
        const RenderQueue frame = Director::getInstance()->getRenderQueue();
        FrameCost whole, cut;
        const Picture before = draw(frame, false, whole);
        const Picture after = draw(frame, true, cut);
        ASSERT_EQ(before.rgba.size(), after.rgba.size());
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < before.rgba.size(); i += 4) {
            int d = 0;
            for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(int(before.rgba[i + k]) - int(after.rgba[i + k])));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_EQ(differing, 0u) << "by at most " << worst;
        EXPECT_LE(cut.fill, whole.fill + 1e-9);
        EXPECT_GT(cut.fill, 0.5);  // a whole screen is still drawn
    }
}

TEST_F(SceneCuts, FramesDrawnWhereTheyChangedLookAsIfDrawnWhole) {
    record()->setCarLeftRight(true);
    record()->setLeftRight(false);
    record()->setHeiBian(true);
    record()->setHomePageNum(2);
    const std::pair<const char*, std::function<Scene*()>> scenes[] = {
        {"showroom", [] { return StartGame::createScene(); }},
        {"garage", [] { return GameScene::createScene(); }},
        {"road race", [] { return RoadRace::createScene(); }},
        {"lane run", [] { return GameTwo::createScene(); }},
    };
    // At the design size and at half of it, where pixel centres meet the pictures elsewhere:
    // one view draws each frame only where it changed, the other every command whole.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        RefPtr<HeadlessGLView> kept(HeadlessGLView::create(width, height));
        RefPtr<HeadlessGLView> whole(HeadlessGLView::create(width, height));
        ASSERT_NE(kept.get(), nullptr);
        ASSERT_NE(whole.get(), nullptr);
        whole->getRenderer()->setOverdrawCuts(false);
        for (const auto& [name, make] : scenes) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(width) + "x" + std::to_string(height));
            run(make());
            int partly = 0;
            for (int i = 0; i < 100; ++i) {
                TextureCache::getInstance()->waitForQuiescence();
                driver->step(1);
                const RenderQueue& frame = Director::getInstance()->getRenderQueue();
                kept->render(frame);
                partly += kept->getLastFrameCost().redrawn < 1.;
                if (i % 5 != 4) continue;
                whole->getRenderer()->forgetLastFrame();
                whole->render(frame);
                Picture a, b;
                ASSERT_TRUE(kept->readPixels(a.rgba, a.width, a.height));
                ASSERT_TRUE(whole->readPixels(b.rgba, b.width, b.height));
                ASSERT_TRUE(a.rgba == b.rgba) << "frame " << i;
            }
            EXPECT_GT(partly, 50) << "most frames change in small places only";
        }
    }
}

}  // namespace
