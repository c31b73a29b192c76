// A running scene with a physics world stepped by hand at 1/60 s, like the mini-games do.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/HeadlessDriver.h"
#include "support/EngineReset.h"

namespace physics_test {

constexpr float kStep = 1.f / 60.f;

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::createWithPhysics();
        engine::Director::getInstance()->runWithScene(scene);
        world = scene->getPhysicsWorld();
        world->setAutoStep(false);
    }
    void TearDown() override { engine::test::resetEngineState(); }

    /// n frames: the scheduler (actions) runs, then the world steps 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            driver.step(1);
            world->step(kStep);
        }
    }

    /// A node at `pos` carrying `body`, added to `parent` (the scene by default).
    engine::Node* addNode(engine::PhysicsBody* body, const engine::Vec2& pos, engine::Node* parent = nullptr) {
        engine::Node* n = engine::Node::create();
        n->setPosition(pos);
        if (body) n->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(n);
        return n;
    }

    /// A wide static ground whose top surface is at y = 0: an edge box centred at y = -70,
    /// 100 high, with a border of 20, so its top band reaches from y = -40 to y = 0.
    engine::Node* addGround(uint32_t category = 0xFFFFFFFFu, uint32_t collision = 0xFFFFFFFFu,
                            uint32_t contact = 0u) {
        auto* body = engine::PhysicsBody::createEdgeBox(engine::Size(4000, 100), engine::PhysicsMaterial(1, 0, 0.5f), 20);
        body->setCategoryBitmask(category);
        body->setCollisionBitmask(collision);
        body->setContactTestBitmask(contact);
        engine::Node* n = addNode(body, engine::Vec2(0, -70));
        n->setTag(10);
        return n;
    }

    engine::HeadlessDriver driver;
    engine::Scene* scene = nullptr;
    engine::PhysicsWorld* world = nullptr;
};

}  // namespace physics_test
