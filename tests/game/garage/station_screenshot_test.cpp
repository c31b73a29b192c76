// The garage drawn on the headless GL surface at each of its three stations; the frames are
// saved as garage_station_2.png, _3.png and _4.png in the build folder for a person to
// look at. The platform under the car is probed dim at the first frame and lit later.
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include "GarageFixture.h"

#include <array>
#include <tuple>
#include <vector>

#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class StationScreenshot : public GarageFixture,
                          public ::testing::WithParamInterface<std::tuple<int, std::string>> {
protected:
    std::string languageFolder() const override { return std::get<1>(GetParam()); }
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    HeadlessGLView* view = nullptr;
};

TEST_P(StationScreenshot, ShowsTheStationWithTheCarOnItsPlatform) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    const int station = std::get<0>(GetParam());
    data()->setHomePageNum(station);
    data()->setNumberCar(1);
    data()->setNumberClean1(2);
    data()->setNumberRepairCar1(3);
    ASSERT_NE(runGarage(), nullptr);
    // The platform between the tyres, below the body (the view is 1280 x 720, y down).
    auto platform = [this] {
        std::vector<unsigned char> px;
        int w = 0, h = 0;
        EXPECT_TRUE(view->readPixels(px, w, h));
        const unsigned char* p = &px[(size_t(720 - 90) * size_t(w) + 640) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> dim = platform();
    driver->advance(2.f);  // the marker has lit up
    const std::array<int, 3> lit = platform();
    EXPECT_GT(lit[2] - dim[2], 40) << "the platform is a light blue that shows once it is lit: " << dim[2] << " -> " << lit[2];
    const std::string file =
        testing_lang::shotPath("garage_station_" + std::to_string(station) + ".png", languageFolder());
    ASSERT_TRUE(saveScreenshot(view, file));
    EXPECT_TRUE(missingResources().empty());
}

INSTANTIATE_TEST_SUITE_P(Stations, StationScreenshot,
                         ::testing::Combine(::testing::Values(2, 3, 4), testing_lang::eachFolder()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
                         });

}  // namespace
