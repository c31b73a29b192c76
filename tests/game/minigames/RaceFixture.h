// The road race in the headless driver over the baked set (see BakedSceneFixture).
#pragma once

#include "support/BakedSceneFixture.h"

#include "minigames/FKSprite.h"
#include "minigames/RoadRace.h"
#include "engine/physics/PhysicsBody.h"

class RaceFixture : public BakedSceneFixture {
protected:
    /// Builds the race and runs it through the countdown to the first racing frame.
    RoadRace* startRace() {
        run(RoadRace::createScene());
        RoadRace* race = layer<RoadRace>();
        if (!race) return nullptr;
        for (int i = 0; i < 400 && race->getSpawnFrame() == 0; ++i) driver->step();
        return race;
    }
    RoadRace* race() { return layer<RoadRace>(); }
    /// Frames until `done` (at most `limit`); true when it came.
    template <typename F>
    bool stepUntil(F done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            driver->step();
        }
        return done();
    }
    /// The player car's height above its resting place.
    float carY() { return race()->getCarNode()->convertToWorldSpace(engine::Vec2::ZERO).y; }
    void tapScreen() { driver->tap(engine::Vec2(640.f, 300.f)); }
};
