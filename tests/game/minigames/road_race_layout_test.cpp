// The road race's layout over the baked set: once the player car has settled on the ground
// body, its tyres stand on the road tiles (on their near side), not on the verge below them.
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "support/InkBox.h"

using namespace engine;

namespace {

class RoadRaceLayout : public RaceFixture {};

// Sprites below `root` whose picture is a tyre.
void tyresBelow(Node* root, std::vector<Sprite*>& out) {
    for (Node* child : root->getChildren()) {
        if (auto* s = dynamic_cast<Sprite*>(child); s && s->getResourceName().rfind("tire_", 0) == 0) out.push_back(s);
        tyresBelow(child, out);
    }
}

TEST_F(RoadRaceLayout, ThePlayerCarsTyresStandOnTheRoad) {
    for (int car = 1; car <= 4; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        record()->setCarNum(car);
        record()->setNumberCar(car);
        ASSERT_NE(startRace(), nullptr);
        driver->advance(0.5f);  // the car falls onto the ground body and rests
        std::vector<Sprite*> tyres;
        tyresBelow(race()->getCarNode(), tyres);
        ASSERT_EQ(tyres.size(), 2u);
        const auto tiles = inkbox::showing("game/jiedao_1_2.png");
        ASSERT_FALSE(tiles.empty());
        const float roadEdge = inkbox::of(tiles.front()).getMinY();
        for (Sprite* tyre : tyres) {
            tyre->setRotation(0.f);  // a spinning tyre is round: measured upright
            const float bottom = inkbox::of(tyre).getMinY();
            EXPECT_GE(bottom, roadEdge - 2.f) << "tyre bottom " << bottom << ", road's lower edge " << roadEdge;
            EXPECT_LE(bottom, roadEdge + 40.f) << "on the near side of the road";
        }
    }
}

}  // namespace
