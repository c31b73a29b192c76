// The wheel over a grey backdrop on the headless surface, once while it turns and once
// with its prize on show, saved in the build folder as game_wheel_turning.png and
// game_wheel_prize.png for a person to look at.
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include <gtest/gtest.h>

#include "ProgressionFixture.h"
#include "gui/MySpritel.h"
#include "progression/LuckyLayer.h"
#include "record/GameData.h"
#include "engine/core/Director.h"
#include "engine/gfx/Sprite.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class LuckyLayerScreenshot : public ProgressionTest, public ::testing::WithParamInterface<std::string> {
protected:
    bool wantsSurface() const override { return true; }
    std::string languageFolder() const override { return GetParam(); }
};

TEST_P(LuckyLayerScreenshot, TurningAndWithItsPrize) {
    scene->addChild(LayerColor::create(Color4B(90, 110, 130, 255)));
    LuckyLayer* wheel = LuckyLayer::create();
    wheel->show(scene);
    wheel->setLocalZOrder(3000);
    driver->step();
    tap(wheel->getSpinButton());
    driver->advance(2.2f);
    screenshot(testing_lang::shotName("game_wheel_turning.png", GetParam()));
    EXPECT_EQ(wheel->getFastLights()->getOpacity(), 255);
    if (GetParam() != "english") return;  // the prize shows no words
    driver->advance(lucky::kDuration);
    ASSERT_NE(wheel->getPrizePicture(), nullptr);
    screenshot(testing_lang::shotName("game_wheel_prize.png", GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Languages, LuckyLayerScreenshot, testing_lang::eachFolder(),
                         testing_lang::folderName);

}  // namespace
