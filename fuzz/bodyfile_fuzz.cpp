// Body-file loader on arbitrary bytes: parse, cache, build every body, put the bodies in a
// physics world and step it. Must never crash, whatever the numbers and shapes.
#include <cstddef>
#include <cstdint>

#include "minigames/PhysicsShapeCache.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/HeadlessDriver.h"

namespace {

engine::HeadlessDriver* g_driver = nullptr;  // lives for the whole run

// Builds the driver and the physics scene on the first call and hands back the same scene for each
// later input; the extra retain keeps it alive between them.
engine::Scene* stage() {
    static engine::Scene* scene = [] {
        engine::logging::setEchoToStderr(false);
        g_driver = new engine::HeadlessDriver();
        engine::Scene* s = engine::Scene::createWithPhysics();
        s->retain();
        engine::Director::getInstance()->runWithScene(s);
        // The entry point below advances the world itself, by four steps of 1/60 s per input.
        s->getPhysicsWorld()->setAutoStep(false);
        s->getPhysicsWorld()->setGravity(engine::Vec2(0, -1500));
        return s;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Scene* scene = stage();
    engine::ValueMap map = engine::FileUtils::getInstance().getValueMapFromData(
        reinterpret_cast<const char*>(data), size, "fuzz.plist");
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
    cache->addShapesWithDictionary(map, 2.f, "fuzz.plist");

    engine::Node* ground = engine::Node::create();
    ground->setPhysicsBody(engine::PhysicsBody::createEdgeBox(engine::Size(2000, 100), engine::PhysicsMaterial(), 20));
    scene->addChild(ground);
    int placed = 0;
    const engine::Value& bodies = map["bodies"];
    for (const auto& entry : bodies.asValueMap()) {
        // Caps the work per input at 16 bodies. They stand in a row 40 apart: the first at x 40,
        // the sixteenth at x 640, and the seventeenth entry ends the loop.
        if (++placed > 16) break;
        engine::Node* n = engine::Node::create();
        n->setPosition(engine::Vec2(40.f * placed, 120.f));
        cache->setBodyOnSprite(entry.first + ".png", n);
        scene->addChild(n);
    }
    for (int i = 0; i < 4; ++i) scene->getPhysicsWorld()->step(1.f / 60.f);
    // Nodes and shapes go before the next input, so that a failure depends on one input alone; the
    // drain then lets go of autoreleased objects, as no main loop runs here to do it.
    scene->removeAllChildren();
    cache->removeAllShapes();
    engine::AutoreleasePool::current().drain();
    return 0;
}
