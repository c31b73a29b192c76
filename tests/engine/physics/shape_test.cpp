/*
 * Checks how points, sizes and radii become usable geometry or an inert shape, and what area, mass
 * and moment follow. The geometry tests query shapes and bodies directly without stepping a world;
 * the last test puts a body of inert shapes into the fixture's world and runs frames. Mass is
 * density times area, with density the first number of PhysicsMaterial, and the expected values
 * rest on that.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "PhysicsFixture.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {
// Shapes and bodies here are made outside any frame: hand them back like a frame's end would.
struct PhysicsShapeGeometry : ::testing::Test {
    void TearDown() override { AutoreleasePool::current().drain(); }
};
}  // namespace

TEST_F(PhysicsShapeGeometry, PolygonsBecomeTheirConvexHullOrInertWhenUnusable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Vec2> points;
        bool usable;
        float area;
    } cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 100},
        {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, 100},
        {"non-convex arrow", {{0, 0}, {10, 5}, {0, 10}, {3, 5}}, true, 50},
        {"self-intersecting bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true, 100},
        {"two points", {{0, 0}, {10, 0}}, false, 0},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, false, 0},
        {"no points", {}, false, 0},
        {"NaN", {{0, 0}, {nan, 0}, {10, 10}}, false, 0},
        {"infinite", {{0, 0}, {INFINITY, 0}, {10, 10}}, false, 0},
        {"huge", {{0, 0}, {1e30f, 0}, {10, 10}}, false, 0},
    };
    for (const Case& c : cases) {
        // The arrow's hull drops the dent at (3, 5) and leaves a triangle of base 10 and height
        // 10, area 50. The bow tie's corners span the whole square, area 100. Density 2 then
        // doubles each area into the mass.
        auto* s = PhysicsShapePolygon::create(c.points.data(), int(c.points.size()), PhysicsMaterial(2, 0, 0));
        EXPECT_EQ(s->isUsable(), c.usable) << c.what;
        EXPECT_NEAR(s->getArea(), c.area, 1e-3f) << c.what;
        EXPECT_NEAR(s->getMass(), 2 * c.area, 1e-3f) << c.what;
    }
    // Bad input must still give an object, since isUsable is called on the result at once.
    EXPECT_EQ(PhysicsShapePolygon::create(nullptr, 5)->isUsable(), false);
    EXPECT_EQ(PhysicsShapePolygon::create(cases[0].points.data(), -1)->isUsable(), false);
    EXPECT_EQ(PhysicsShapeBox::create(Size(0, 10))->isUsable(), false);
    EXPECT_EQ(PhysicsShapeCircle::create(0)->isUsable(), false);
    EXPECT_EQ(PhysicsShapeCircle::create(nan)->isUsable(), false);
    EXPECT_NEAR(PhysicsShapeCircle::create(2, PhysicsMaterial(1, 0, 0))->getMass(), 4 * M_PI, 1e-4);
}

TEST_F(PhysicsShapeGeometry, BodyMassIsTheSumOfItsShapesOrTheDefault) {
    auto* body = PhysicsBody::create();
    EXPECT_FLOAT_EQ(body->getMass(), PhysicsBody::DEFAULT_MASS);
    body->addShape(PhysicsShapeBox::create(Size(10, 10), PhysicsMaterial(1, 0, 0)));
    body->addShape(PhysicsShapeBox::create(Size(10, 10), PhysicsMaterial(3, 0, 0), Vec2(20, 0)));
    // Added with false, this shape must not count: the sum stays 100 * 1 + 100 * 3 = 400, without
    // its own 500.
    body->addShape(PhysicsShapeBox::create(Size(10, 10), PhysicsMaterial(5, 0, 0)), false);
    EXPECT_FLOAT_EQ(body->getMass(), 400.f);
    body->getShapes()[0]->setMoment(0);
    body->getShapes()[1]->setMoment(0);
    EXPECT_FLOAT_EQ(body->getMoment(), PhysicsBody::DEFAULT_MOMENT) << "moments of 0 leave the default";
    // An infinite moment means no torque can turn the body.
    body->setRotationEnable(false);
    EXPECT_TRUE(std::isinf(body->getMoment()));

    auto* broken = PhysicsBody::create();
    const Vec2 line[] = {{0, 0}, {1, 1}};
    broken->addShape(PhysicsShapePolygon::create(line, 2));
    EXPECT_FLOAT_EQ(broken->getMass(), PhysicsBody::DEFAULT_MASS);
    EXPECT_EQ(broken->getShapes().size(), 1u) << "the inert shape stays on the body";
}

TEST_F(PhysicsFixture, ABodyWithOnlyInertShapesFallsThroughEverythingWithoutHarm) {
    world->setGravity(Vec2(0, -1500));
    addGround();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec2 bad[] = {{0, 0}, {nan, nan}, {1e30f, -1e30f}};
    auto* body = PhysicsBody::createPolygon(bad, 3);
    body->addShape(PhysicsShapeCircle::create(-4));
    Node* n = addNode(body, Vec2(0, 50));
    frames(60);
    // One second of free fall at 1500 covers about 750 units, so the node ends far below the
    // ground it ignored.
    EXPECT_LT(n->getPositionY(), -100.f);
    // A NaN taken over from the points would have spread into the position.
    EXPECT_TRUE(std::isfinite(n->getPositionY()));
}
