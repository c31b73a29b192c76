// Each station drawn mid-service on the headless GL surface — the hammer over the car, the
// sponge on the car, the pump counting — and the level-up dialog; saved as
// service_<name>.png in the build folder for a person to look at. Every picture, sheet
// frame and particle file the services name has to be found.
// The level-up dialog is drawn in each language folder (support/LanguageFolders.h; the
// Chinese frame's name ends in _chinese); the services in English alone, since the words
// they show are the station's, which the station screenshots draw in both.
#include <string>

#include "ServicesFixture.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class ServiceScreenshot : public ServicesFixture {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    void save(const std::string& name) {
        const std::string file = testing_lang::shotPath("service_" + name + ".png", languageFolder());
        ASSERT_TRUE(saveScreenshot(view, file));
        EXPECT_TRUE(missingResources().empty());
    }
    HeadlessGLView* view = nullptr;
};

TEST_F(ServiceScreenshot, Hammer) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    GameScene* g = garageAt(kRepairStation, {.coins = 100, .body = 1});
    driver->advance(2.f);
    g->onRepair();
    driver->advance(2.45f);
    save("hammer");
}

TEST_F(ServiceScreenshot, SpongeOnTheCar) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    GameScene* g = garageAt(kWashBay, {.coins = 100, .clean = 1});
    driver->advance(2.f);
    pressSpongeOntoCar(g);
    driver->step(25);
    save("sponge");
}

TEST_F(ServiceScreenshot, PumpCount) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    GameScene* g = garageAt(kFuelPump, {.coins = 100, .fuel = 2});
    driver->advance(2.f);
    g->onRefuel();
    driver->advance(1.1f);
    save("pump");
}

class ServiceDialogScreenshot : public ServiceScreenshot, public ::testing::WithParamInterface<std::string> {
protected:
    std::string languageFolder() const override { return GetParam(); }
};

TEST_P(ServiceDialogScreenshot, LevelUpDialog) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    garageAt(kWashBay, {.level = 2, .experience = 230});
    driver->advance(1.f);
    save("level_up");
}

INSTANTIATE_TEST_SUITE_P(Languages, ServiceDialogScreenshot, testing_lang::eachFolder(),
                         testing_lang::folderName);

}  // namespace
