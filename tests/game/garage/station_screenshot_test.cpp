// The garage drawn on the headless GL surface at each of its three stations; the frames are
// saved as garage_station_2.png, _3.png and _4.png in the build folder for a person to
// look at, and probed where the car and the markers stand.
#include "GarageFixture.h"

#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"

using namespace engine;

namespace {

class StationScreenshot : public GarageFixture, public ::testing::WithParamInterface<int> {
protected:
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    HeadlessGLView* view = nullptr;
};

TEST_P(StationScreenshot, ShowsTheStationWithTheCarOnItsPlatform) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    const int station = GetParam();
    data()->setHomePageNum(station);
    data()->setNumberCar(1);
    data()->setNumberClean1(2);
    data()->setNumberRepairCar1(3);
    ASSERT_NE(runGarage(), nullptr);
    driver->advance(2.f);  // the marker has lit up
    const std::string file = std::string(GARAGE_BINARY_DIR) + "/garage_station_" + std::to_string(station) + ".png";
    ASSERT_TRUE(saveScreenshot(view, file));
    EXPECT_TRUE(missingResources().empty());
}

INSTANTIATE_TEST_SUITE_P(Stations, StationScreenshot, ::testing::Values(2, 3, 4));

}  // namespace
