// A garage standing at one station with a record set up for a service: coins, the three
// service states, the level and experience (already converted, so building the level
// panel changes nothing unless a test asks for it).
#pragma once

#include <algorithm>
#include <string>

#include "GarageFixture.h"
#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/LabelAtlas.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"
#include "gui/MySprite.h"

class ServicesFixture : public GarageFixture {
protected:
    enum Station { kRepairStation = 2, kWashBay = 3, kFuelPump = 4 };

    struct Record {
        int coins = 200;
        int clean = 5, body = 5, fuel = 5;
        int level = 3, experience = 0;
    };

    GameScene* garageAt(Station station, const Record& r) {
        GameData* d = data();
        d->setLevelNumGX(false);
        d->setTotalMoney(r.coins);
        d->setNumberClean1(r.clean);
        d->setNumberRepairCar1(r.body);
        d->setNumberGasolineCar1(r.fuel);
        d->setLevelNum(r.level);
        d->setTotalExperience(r.experience);
        d->setHomePageNum(station);
        return runGarage();
    }

    static bool shows(engine::Sprite* s, const std::string& frame) {
        return s && s->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    /// The texts of the floating charge labels now shown, sorted.
    static std::vector<std::string> chargeLabels() {
        std::vector<std::string> texts;
        for (engine::Node* n : engine::HeadlessDriver::nodesFrontToBack())
            if (auto* label = dynamic_cast<engine::LabelAtlas*>(n); label && label->getName() == "chargeLabel")
                texts.push_back(label->getString());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    /// The opacity the dirt overlay's picture shows.
    static int dirtOpacity(GameScene* g) {
        engine::ClippingNode* clip = g->getDirtOverlay();
        if (!clip) return -1;
        for (engine::Node* child : clip->getChildren()) return child->getOpacity();
        return -1;
    }

    /// A point in the middle of the car, where the sponge touches it.
    static engine::Vec2 onCar(GameScene* g) {
        const engine::Rect box = wexUISp::getBoundingBoxNode(g->getCarNode(), 0.9f, 0.8f);
        return engine::Vec2(box.getMidX(), box.getMidY());
    }
    /// Presses the sponge and drags it onto the car; the finger stays down.
    void pressSpongeOntoCar(GameScene* g) {
        const engine::Vec2 sponge = engine::HeadlessDriver::centerOf(g->getSponge());
        driver->press(sponge);
        driver->step();
        driver->move(onCar(g));
        // The move's frame is the first frame of contact.
    }
    /// The last effect played was `file`.
    bool lastEffectIs(const std::string& file) const {
        const auto plays = audio->callsOf("playEffect");
        const std::string& path = plays.empty() ? std::string() : plays.back().path;
        return path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0;
    }
    bool shineShown(GameScene* g) const { return g->getCarNode() && g->getCarNode()->getChildByName("shine"); }
};
