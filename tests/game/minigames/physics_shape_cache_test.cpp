/*
 * Checks the way from a plist file of body shapes to a physics body on a node. Loading turns a
 * file into cached definitions, lookup finds one by name, and building makes a new body from it
 * each time. The cache is one shared instance, so each test starts and ends by emptying it. The
 * failure tests pin what remains after a load goes wrong: a file refused as a whole changes
 * nothing, while an unknown fixture type keeps what was read before it. The last test steps a real
 * physics world with degenerate shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "minigames/PhysicsShapeCache.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/HeadlessDriver.h"

using namespace engine;

namespace {

std::string data(const std::string& name) { return std::string(GARAGE_TEST_DATA) + "/game/minigames/" + name; }

// Empties the shared cache on both sides of a test, so definitions do not leak into the next one.
// The log is cleared as well, because several tests count its messages, and its echo is off only
// while a test runs.
class ShapeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        cache->removeAllShapes();
        logging::clear();
        logging::setEchoToStderr(false);
    }
    void TearDown() override {
        cache->removeAllShapes();
        AutoreleasePool::current().drain();  // bodies made outside any frame
        logging::setEchoToStderr(true);
    }
    PhysicsShapeCache* cache = PhysicsShapeCache::getInstance();
};

}  // namespace

TEST_F(ShapeCacheTest, ReadsEveryFieldAsExportToolsWriteThemAndDividesLengthsByTheScaleFactor) {
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 2.f));
    BodyDef* def = cache->getBodyDef("car3");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->anchorPoint, Vec2(0.5f, 0.5f)) << "the anchor is a fraction: not scaled";
    EXPECT_TRUE(def->isDynamic);
    EXPECT_TRUE(def->affectedByGravity);
    EXPECT_FALSE(def->allowsRotation);
    EXPECT_FLOAT_EQ(def->linearDamping, 0.1f);
    EXPECT_FLOAT_EQ(def->velocityLimit, 1000.f);
    EXPECT_FLOAT_EQ(def->angularVelocityLimit, 3.5f);
    ASSERT_EQ(def->fixtures.size(), 2u);

    FixtureData* poly = def->fixtures[0];
    EXPECT_EQ(poly->fixtureType, FixtureData::Polygon);
    EXPECT_FLOAT_EQ(poly->density, 2.f);
    EXPECT_FLOAT_EQ(poly->friction, 0.8f);
    EXPECT_EQ(poly->tag, 7);
    EXPECT_EQ(poly->group, -3) << "a whole number written as a real";
    // The casts compare the bit patterns, so a mask with the top bit set matches whether the field
    // is signed or not.
    EXPECT_EQ(static_cast<uint32_t>(poly->categoryMask), 0xFFFFFFFFu) << "all 32 bits kept";
    EXPECT_EQ(static_cast<uint32_t>(poly->collisionMask), 0x80000000u);
    ASSERT_EQ(poly->polygons.size(), 2u);
    ASSERT_EQ(poly->polygons[0]->numVertices, 3);
    EXPECT_EQ(poly->polygons[0]->vertices[0], Vec2(20, -5)) << "{ 40 , -10 } at scale 2";
    EXPECT_EQ(poly->polygons[1]->vertices[1], Vec2(10.25f, 0));
    EXPECT_EQ(poly->center, Vec2(0, 0));

    FixtureData* circle = def->fixtures[1];
    EXPECT_EQ(circle->fixtureType, FixtureData::Circle);
    // Radius and centre are lengths and are divided like the vertices; the damping, limits,
    // density and friction are not.
    EXPECT_FLOAT_EQ(circle->radius, 15.f);
    EXPECT_EQ(circle->center, Vec2(5, 5));
    EXPECT_TRUE(circle->polygons.empty());
}

TEST_F(ShapeCacheTest, TheOneArgumentLoaderUsesTheContentScaleFactor) {
    Director::getInstance()->setContentScaleFactor(4.f);
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist")));
    // The factor belongs to the shared Director, so it is put back. The lookup afterwards still
    // gives 40 / 4 = 10 and -10 / 4 = -2.5, which shows that the division happens at loading and
    // not at lookup.
    Director::getInstance()->setContentScaleFactor(1.f);
    EXPECT_EQ(cache->getBodyDef("car3")->fixtures[0]->polygons[0]->vertices[0], Vec2(10, -2.5f));
}

TEST_F(ShapeCacheTest, FilesThatCannotBeUsedReturnFalseAndChangeNothing) {
    // This car3 has one fixture while the one in car3.plist has two. The fixture count in the loop
    // therefore reveals whether a refused load replaced it.
    ASSERT_TRUE(cache->addShapesWithFile(data("car3_v2.plist"), 1.f));
    struct Case {
        const char* file;
        float scale;
        bool logsFormat;
    } cases[] = {
        {"missing.plist", 1.f, false},
        {"format2.plist", 1.f, true},
        {"no_metadata.plist", 1.f, true},
        {"car3.plist", 0.f, false},
        {"car3.plist", -1.f, false},
        {"car3.plist", NAN, false},
    };
    for (const Case& c : cases) {
        logging::clear();
        EXPECT_FALSE(cache->addShapesWithFile(data(c.file), c.scale)) << c.file;
        EXPECT_EQ(cache->getBodyCount(), 1u) << c.file;
        EXPECT_EQ(cache->getBodyDef("car3")->fixtures.size(), 1u) << c.file << ": the old definition stays";
        // Only a file that was read but has the wrong format logs this message; a missing file and
        // a bad scale return false without it.
        EXPECT_EQ(logging::matching("format not supported!").size(), c.logsFormat ? 1u : 0u) << c.file;
    }
    logging::clear();
    EXPECT_FALSE(cache->addShapesWithFile(data("missing.plist"), 1.f));
    EXPECT_TRUE(logging::matching("physics-cache").empty()) << "a missing file is the file reader's to report";
}

TEST_F(ShapeCacheTest, AnEmptyBodiesDictionaryIsSuccessAndLoadingTwiceKeepsTheSecondDefinition) {
    EXPECT_TRUE(cache->addShapesWithFile(data("empty_bodies.plist"), 1.f));
    EXPECT_EQ(cache->getBodyCount(), 0u);

    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 1.f));
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 1.f));
    // The file defines car3 and car3.a, so a second load that added instead of replacing would
    // give 4.
    EXPECT_EQ(cache->getBodyCount(), 2u);
    ASSERT_TRUE(cache->addShapesWithFile(data("car3_v2.plist"), 1.f));
    EXPECT_EQ(cache->getBodyCount(), 2u);
    EXPECT_FALSE(cache->getBodyDef("car3")->isDynamic) << "the second file's car3";
    EXPECT_EQ(cache->getBodyDef("car3")->fixtures.size(), 1u);
}

TEST_F(ShapeCacheTest, LookupFallsBackToTheNameBeforeTheLastFullStop) {
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 1.f));  // car3 and car3.a
    BodyDef* car3 = cache->getBodyDef("car3");
    BodyDef* car3a = cache->getBodyDef("car3.a");
    ASSERT_NE(car3, nullptr);
    ASSERT_NE(car3a, nullptr);
    struct Case {
        const char* name;
        BodyDef* expected;
    } cases[] = {
        {"car3", car3}, {"car3.png", car3}, {"car3.a.png", car3a}, {"car3.a", car3a},
        {"car4", nullptr}, {"car4.png", nullptr}, {"", nullptr}, {".png", nullptr},
    };
    // Comparing pointers shows which definition was found, not just that there was one. An exact
    // match comes first: car3.a is found as itself and is not cut down to car3.
    for (const Case& c : cases) EXPECT_EQ(cache->getBodyDef(c.name), c.expected) << c.name;

    cache->removeAllShapes();
    ASSERT_TRUE(cache->addShapesWithFile(data("car3_v2.plist"), 1.f));  // car3 only
    // Only one ending is removed. car3.a.png becomes car3.a, which is not cached now, and the
    // search stops there although car3 exists.
    EXPECT_EQ(cache->getBodyDef("car3.a.png"), nullptr) << "looks for car3.a, not car3";
}

TEST_F(ShapeCacheTest, ABodyIsBuiltWithOneShapePerPolygonCarryingItsFixturesSettings) {
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 2.f));
    PhysicsBody* body = cache->createBodyWithName("car3.png");
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->isGravityEnabled());
    EXPECT_FALSE(body->isRotationEnabled());
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(body->getVelocityLimit(), 1000.f);
    EXPECT_FLOAT_EQ(body->getAngularVelocityLimit(), 3.5f);

    const auto& shapes = body->getShapes();
    ASSERT_EQ(shapes.size(), 3u) << "two polygons, then the circle";
    // Both polygons come from the same fixture, so they must carry identical settings. The contact
    // test mask has no value of its own in these checks: it equals the fixture's tag, 7.
    for (int i = 0; i < 2; ++i) {
        PhysicsShape* s = shapes[i];
        EXPECT_EQ(s->getType(), PhysicsShape::Type::POLYGON);
        EXPECT_FLOAT_EQ(s->getDensity(), 2.f);
        EXPECT_FLOAT_EQ(s->getRestitution(), 0.25f);
        EXPECT_FLOAT_EQ(s->getFriction(), 0.8f);
        EXPECT_EQ(s->getGroup(), -3);
        EXPECT_EQ(s->getCategoryBitmask(), 0xFFFFFFFFu);
        EXPECT_EQ(s->getCollisionBitmask(), 0x80000000u);
        EXPECT_EQ(s->getContactTestBitmask(), 7u);
        EXPECT_EQ(s->getTag(), 7);
    }
    EXPECT_EQ(shapes[0]->getPoints().size(), 3u);
    EXPECT_EQ(shapes[1]->getPoints().size(), 4u);
    EXPECT_EQ(shapes[2]->getType(), PhysicsShape::Type::CIRCLE);
    EXPECT_FLOAT_EQ(shapes[2]->getRadius(), 15.f);
    EXPECT_EQ(shapes[2]->getOffset(), Vec2(5, 5));
    EXPECT_EQ(shapes[2]->getTag(), 8);
    EXPECT_EQ(shapes[2]->getCategoryBitmask(), 2u);
    // Masses of all three shapes add up: 2 × (200 + 102.5) + 1 × π·15².
    EXPECT_NEAR(body->getMass(), 2 * (20 * 20 / 2.f + 10.25f * 10) + M_PI * 225, 0.01);

    EXPECT_NE(cache->createBodyWithName("car3"), body) << "every call builds a new body";
    EXPECT_EQ(cache->createBodyWithName("car4"), nullptr);
}

TEST_F(ShapeCacheTest, SetBodyOnSpriteReplacesTheBodyOnlyWhenTheNameIsKnown) {
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 1.f));
    RefPtr<Node> sprite(Node::create());
    PhysicsBody* present = PhysicsBody::createCircle(3);
    sprite->setPhysicsBody(present);
    // With an unknown name the present body must stay, so the lookup has to succeed before
    // anything on the node is changed.
    EXPECT_FALSE(cache->setBodyOnSprite("car9", sprite));
    EXPECT_EQ(sprite->getPhysicsBody(), present);
    EXPECT_TRUE(cache->setBodyOnSprite("car3.png", sprite));
    EXPECT_NE(sprite->getPhysicsBody(), present);
    EXPECT_EQ(sprite->getPhysicsBody()->getShapes().size(), 3u);
    EXPECT_FALSE(cache->setBodyOnSprite("car3", nullptr));
}

TEST_F(ShapeCacheTest, AnUnknownFixtureTypeStopsLoadingAndKeepsWhatWasRead) {
    EXPECT_FALSE(cache->addShapesWithFile(data("unknown_type.plist"), 1.f));  // "polygon", lower case
    BodyDef* def = cache->getBodyDef("box1");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->fixtures.size(), 2u);
    // The fixture keeps the type Polygon although its type was not recognised, so the type alone
    // does not show that it is usable. Having no polygons is what makes it add no shape.
    EXPECT_EQ(def->fixtures[1]->fixtureType, FixtureData::Polygon);
    EXPECT_TRUE(def->fixtures[1]->polygons.empty());
    EXPECT_EQ(def->fixtures[1]->tag, 7) << "its common keys were read";
    EXPECT_EQ(cache->createBodyWithName("box1")->getShapes().size(), 1u) << "the unknown fixture adds no shape";
}

TEST_F(ShapeCacheTest, ABodyWithAMissingKeyIsNotStoredAndTheLoadFails) {
    ASSERT_TRUE(cache->addShapesWithFile(data("car3_v2.plist"), 1.f));
    BodyDef* before = cache->getBodyDef("car3");
    for (const char* file : {"missing_body_key.plist", "missing_fixture_key.plist", "circle_without_circle.plist"}) {
        logging::clear();
        EXPECT_FALSE(cache->addShapesWithFile(data(file), 1.f)) << file;
        // The same pointer means the old definition itself is still there, not an equal copy. A
        // body must therefore be read completely before it takes the place of one with the same
        // name.
        EXPECT_EQ(cache->getBodyDef("car3"), before) << file << ": the earlier definition stays";
        EXPECT_EQ(logging::matching("lacks").size(), 1u) << file;
    }
}

TEST_F(ShapeCacheTest, RemovalDropsTheBodiesAFileNamesAndSkipsOthers) {
    ASSERT_TRUE(cache->addShapesWithFile(data("car3.plist"), 1.f));
    // The load reports failure yet leaves box1 behind, which brings the count to three: car3,
    // car3.a and box1.
    ASSERT_TRUE(cache->addShapesWithFile(data("unknown_type.plist"), 1.f) == false);  // adds box1
    // This reference keeps the definition alive after the cache lets go of it, so its emptied
    // fixture list can be inspected below.
    RefPtr<BodyDef> held(cache->getBodyDef("car3"));
    EXPECT_FALSE(cache->removeShapesWithFile(data("missing.plist")));
    EXPECT_FALSE(cache->removeShapesWithFile(data("format2.plist")));
    EXPECT_EQ(cache->getBodyCount(), 3u);

    EXPECT_TRUE(cache->removeShapesWithFile(data("car3_v2.plist")));  // names car3 only
    EXPECT_EQ(cache->getBodyDef("car3"), nullptr);
    EXPECT_NE(cache->getBodyDef("car3.a"), nullptr);
    EXPECT_TRUE(held->fixtures.empty()) << "a removed definition is emptied";
    EXPECT_TRUE(cache->removeShapesWithFile(data("car3_v2.plist"))) << "names no longer cached are skipped";

    EXPECT_TRUE(cache->removeAllShapes());
    EXPECT_EQ(cache->getBodyCount(), 0u);
}

TEST_F(ShapeCacheTest, BadGeometryGivesInertShapesThatAPhysicsWorldSurvives) {
    ASSERT_TRUE(cache->addShapesWithFile(data("bad_geometry.plist"), 1.f));
    PhysicsBody* body = cache->createBodyWithName("bad");
    ASSERT_NE(body, nullptr);
    const auto& shapes = body->getShapes();
    ASSERT_EQ(shapes.size(), 7u) << "five polygons and two circles, each a shape";
    // Shapes that cannot be used still take their place in the list, so the indices match the
    // order of the file. Only the fifth, the bow tie, is usable.
    const bool usable[] = {false, false, false, false, true, false, false};
    for (size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->isUsable(), usable[i]) << "shape " << i;
    EXPECT_EQ(shapes[4]->getPoints().size(), 4u) << "the bow tie collides as its hull";

    HeadlessDriver driver;
    Scene* scene = Scene::createWithPhysics();
    Director::getInstance()->runWithScene(scene);
    scene->getPhysicsWorld()->setGravity(Vec2(0, -1500));
    Node* n = Node::create();
    n->setPosition(Vec2(100, 100));
    n->setPhysicsBody(body);
    scene->addChild(n);
    // Half a second at 60 frames a second. The body has to fall under gravity and keep a finite
    // position: an unusable shape whose mass or inertia reached the solver could turn the position
    // into NaN.
    driver.step(30);
    EXPECT_TRUE(std::isfinite(n->getPositionY()));
    EXPECT_LT(n->getPositionY(), 100.f);
}
