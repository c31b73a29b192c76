// Each station drawn mid-service on the headless GL surface — the hammer over the car, the
// sponge on the car, the pump counting — and the level-up dialog; saved as
// service_<name>.png in the build folder for a person to look at. Every picture, sheet
// frame and particle file the services name has to be found.
#include <string>

#include "ServicesFixture.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"

using namespace engine;

namespace {

class ServiceScreenshot : public ServicesFixture {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    void save(const std::string& name) {
        ASSERT_TRUE(saveScreenshot(view, std::string(GARAGE_BINARY_DIR) + "/service_" + name + ".png"));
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

TEST_F(ServiceScreenshot, LevelUpDialog) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    garageAt(kWashBay, {.level = 2, .experience = 230});
    driver->advance(1.f);
    save("level_up");
}

}  // namespace
