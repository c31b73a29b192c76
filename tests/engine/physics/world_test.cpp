/*
 * Steps a physics world frame by frame and checks how bodies fall, rest, filter each other by bit
 * masks, report contacts, turn, jump and slow down. A test sets gravity, hangs bodies on nodes
 * with addNode, runs frames and reads mostly the node's position, so the hand-over of motion from
 * body to node is covered too. Contact listeners are registered on the scene before the frames
 * that should trigger them. The expected numbers rest on steps of 1/60 second and on a ground
 * whose top lies at y = 0.
 */
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/IntervalActions.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// The moving body of these tests: dynamic unless told otherwise, with density 1, so the default 40
// by 40 box has mass 1600.
PhysicsBody* box(float w = 40, float h = 40) { return PhysicsBody::createBox(Size(w, h), PhysicsMaterial(1, 0, 0.5f)); }

}  // namespace

TEST_F(PhysicsFixture, ADynamicBoxFallsAndComesToRestOnAnEdgeBox) {
    world->setGravity(Vec2(0, -1500));
    addGround();
    Node* n = addNode(box(), Vec2(100, 300));
    // Half a second of free fall covers about 1500 * 0.5 * 0.5 / 2 = 187 units, so the box is
    // still in the air near 112.
    frames(30);
    EXPECT_LT(n->getPositionY(), 300.f) << "it falls";
    frames(240);
    EXPECT_NEAR(n->getPositionY(), 20.f, 1.f) << "half its height above the ground's top";
    EXPECT_NEAR(n->getPhysicsBody()->getVelocity().y, 0.f, 1.f);
    EXPECT_NEAR(n->getPositionX(), 100.f, 0.01f);
}

TEST_F(PhysicsFixture, CollisionMasksDecideWhichPairsCollide) {
    // A pair collides only if each side's category shares a bit with the other's collision mask.
    // In the first row 2 & 7 and 4 & 4 are both nonzero. In the third the ground accepts the box,
    // but the box's mask of 0 refuses everything, and one refusal is enough.
    struct Case {
        uint32_t boxCategory, boxCollision, groundCategory, groundCollision;
        bool collides;
    } cases[] = {
        {2, 4, 4, 7, true},     // the race car against the ground
        {2, 4, 4, 5, false},    // the lane-run car against an object: 2 & 5 == 0
        {1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
        {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u, true},  // the top bit counts
    };
    world->setGravity(Vec2(0, -1500));
    addGround();  // a plain floor far below so that whatever falls through stays finite
    // Relies on addGround having just appended its node as the scene's last child, so this must
    // run before another node is added.
    scene->getChildren().back()->setPositionY(-1000);
    for (const Case& c : cases) {
        auto* groundBody = PhysicsBody::createBox(Size(400, 20));
        groundBody->setDynamic(false);
        groundBody->setCategoryBitmask(c.groundCategory);
        groundBody->setCollisionBitmask(c.groundCollision);
        Node* ground = addNode(groundBody, Vec2(0, -10));
        auto* b = box();
        b->setCategoryBitmask(c.boxCategory);
        b->setCollisionBitmask(c.boxCollision);
        Node* n = addNode(b, Vec2(0, 100));
        // A box that is not stopped falls about 750 units from 100, which passes -100 clearly but
        // does not reach the floor near -1000.
        frames(60);
        if (c.collides)
            EXPECT_NEAR(n->getPositionY(), 20.f, 1.f) << c.boxCategory << "/" << c.boxCollision;
        else
            EXPECT_LT(n->getPositionY(), -100.f) << c.boxCategory << "/" << c.boxCollision;
        // Both nodes must go before the next case, or the old ground could hold up the next box.
        ground->removeFromParent();
        n->removeFromParent();
    }
}

TEST_F(PhysicsFixture, ContactTestMasksReportPairsToTheListenerWhetherOrNotTheyCollide) {
    // A report needs both contact masks to meet the other side's category, apart from the
    // collision masks. In the last row the car asks (4 & 4), but 2 & 1 is 0 on the other side, so
    // nothing is reported although the two collide.
    struct Case {
        uint32_t carCategory, carCollision, carContact, otherCategory, otherCollision, otherContact;
        bool reported, collides;
    } cases[] = {
        {2, 4, 4, 4, 7, 7, true, true},    // race car and ground
        {2, 4, 4, 4, 5, 7, true, false},   // lane-run car and an object: reported, passes through
        {2, 4, 0, 4, 7, 7, false, true},   // the car does not ask
        {2, 4, 4, 4, 7, 1, false, true},   // the other side's contact mask misses the car
    };
    world->setGravity(Vec2(0, -1500));
    std::vector<std::pair<int, int>> reports;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& c) {
        reports.emplace_back(c.getShapeA()->getBody()->getNode()->getTag(),
                             c.getShapeB()->getBody()->getNode()->getTag());
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    for (const Case& c : cases) {
        // One listener serves all the cases, so the reports of the previous one must be dropped
        // first.
        reports.clear();
        auto* groundBody = PhysicsBody::createEdgeBox(Size(400, 20), PhysicsMaterial(1, 0, 0.5f), 0);
        groundBody->setCategoryBitmask(c.otherCategory);
        groundBody->setCollisionBitmask(c.otherCollision);
        groundBody->setContactTestBitmask(c.otherContact);
        Node* ground = addNode(groundBody, Vec2(0, -10));
        ground->setTag(10);
        auto* b = box();
        b->setCategoryBitmask(c.carCategory);
        b->setCollisionBitmask(c.carCollision);
        b->setContactTestBitmask(c.carContact);
        Node* car = addNode(b, Vec2(0, 60));
        car->setTag(9);
        frames(60);
        if (c.reported) {
            // Must stop the test here, because front() on an empty vector is undefined.
            ASSERT_FALSE(reports.empty());
            auto [a, bTag] = reports.front();
            // Which shape comes as A is left open, so both orders pass.
            EXPECT_TRUE((a == 9 && bTag == 10) || (a == 10 && bTag == 9));
            EXPECT_EQ(reports.size(), 1u) << "one report per meeting";
        } else {
            EXPECT_TRUE(reports.empty());
        }
        // The car rests at 20 when the pair collides and is hundreds of units below zero when it
        // does not.
        EXPECT_EQ(car->getPositionY() > 0.f, c.collides);
        ground->removeFromParent();
        car->removeFromParent();
    }
}

TEST_F(PhysicsFixture, AListenerAnsweringFalseLetsThePairPassThrough) {
    world->setGravity(Vec2(0, -1500));
    auto* slab = PhysicsBody::createBox(Size(400, 40));
    slab->setDynamic(false);
    slab->setCategoryBitmask(4);
    slab->setCollisionBitmask(7);
    slab->setContactTestBitmask(7);
    addNode(slab, Vec2(0, -20));
    auto* b = box();
    b->setCategoryBitmask(2);
    b->setCollisionBitmask(4);
    b->setContactTestBitmask(4);
    Node* n = addNode(b, Vec2(0, 60));
    int calls = 0;
    auto* listener = EventListenerPhysicsContact::create();
    // The comma expression counts the call and then answers false.
    listener->onContactBegin = [&](PhysicsContact&) { return ++calls, false; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    frames(60);
    EXPECT_EQ(calls, 1) << "asked once, then ignored until they part";
    EXPECT_LT(n->getPositionY(), -100.f);
}

TEST_F(PhysicsFixture, GravityOffFloatsAndVelocityStillMovesIt) {
    world->setGravity(Vec2(0, -1500));
    auto* b = box();
    b->setGravityEnable(false);
    Node* n = addNode(b, Vec2(50, 200));
    frames(60);
    EXPECT_FLOAT_EQ(n->getPositionY(), 200.f);
    b->setVelocity(Vec2(60, 0));
    frames(60);
    // 60 units per second for 60 frames adds 60 to the starting 50.
    EXPECT_NEAR(n->getPositionX(), 110.f, 0.5f);
    EXPECT_FLOAT_EQ(n->getPositionY(), 200.f);
}

TEST_F(PhysicsFixture, RotationOffKeepsTheAngleWhereRotationOnTipsOver) {
    world->setGravity(Vec2(0, -1500));
    addGround();
    // A narrow post under the box's right half: the box tips over it unless it cannot turn.
    auto* post = PhysicsBody::createBox(Size(10, 100));
    post->setDynamic(false);
    // The post covers x from 110 to 120 and its top is at 100. The box starts 10 above that with
    // its centre at x = 100, left of the post, so its weight turns it about the post's edge.
    addNode(post, Vec2(115, 50));
    float angles[2];
    for (bool rotation : {true, false}) {
        auto* b = box(60, 20);
        b->setRotationEnable(rotation);
        Node* n = addNode(b, Vec2(100, 130));
        frames(120);
        // The bool is the index: angles[1] is with rotation, angles[0] without.
        angles[rotation] = n->getRotation();
        n->removeFromParent();
    }
    EXPECT_GT(std::fabs(angles[1]), 10.f) << "with rotation the box tips";
    EXPECT_FLOAT_EQ(angles[0], 0.f) << "without rotation it keeps its angle";
}

TEST_F(PhysicsFixture, AJumpFromTheGroundPeaksAtVSquaredOverTwoGAndLandsForTheNextJump) {
    world->setGravity(Vec2(0, -1500));
    addGround(4, 7, 7);
    auto* b = box();
    b->setCategoryBitmask(2);
    b->setCollisionBitmask(4);
    b->setContactTestBitmask(4);
    // Starts 5 above its resting height of 20, so that the first landing is a real contact and
    // gets counted.
    Node* n = addNode(b, Vec2(0, 25));
    int landings = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) { return ++landings, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    frames(30);
    EXPECT_EQ(landings, 1);
    const float rest = n->getPositionY();
    // 640000 / 3000 is about 213.3, so the 1% allowed below is about 2.1 units. One step per frame
    // that applied gravity before moving would peak about 6.7 too low and fail.
    const float expectedPeak = 800.f * 800.f / (2 * 1500.f);
    for (int jump = 0; jump < 2; ++jump) {
        b->setVelocity(Vec2(0, 800));
        float peak = rest;
        // The flight lasts 2 * 800 / 1500 = 1.07 seconds, about 64 frames, so 120 frames cover the
        // landing and the settling. Stepping one frame at a time lets the peak be sampled.
        for (int i = 0; i < 120; ++i) {
            frames(1);
            peak = std::max(peak, n->getPositionY());
        }
        EXPECT_NEAR(peak - rest, expectedPeak, expectedPeak * 0.01f) << "jump " << jump;
        EXPECT_NEAR(n->getPositionY(), rest, 1.f) << "landed again";
        EXPECT_NEAR(b->getVelocity().y, 0.f, 1.f);
        EXPECT_EQ(landings, jump + 2) << "each landing is a new contact";
    }
}

TEST_F(PhysicsFixture, DampingAndVelocityLimitSlowTheBody) {
    world->setGravity(Vec2(0, 0));
    auto* limited = box();
    limited->setVelocityLimit(100);
    auto* damped = box();
    damped->setLinearDamping(1.f);
    Node* a = addNode(limited, Vec2(0, 0));
    // 500 apart, so the two bodies do not touch and each shows its own effect only.
    Node* d = addNode(damped, Vec2(0, 500));
    limited->setVelocity(Vec2(1000, 0));
    damped->setVelocity(Vec2(100, 0));
    frames(60);
    // The first step moves at the speed set, then the limit holds it at 100 per second.
    EXPECT_NEAR(a->getPositionX(), 1000.f / 60.f + 59 * 100.f / 60.f, 0.5f);
    // Each step divides the speed by 1 + 1/60; after 60 steps 100 has become about 37.1.
    EXPECT_NEAR(damped->getVelocity().x, 100.f / std::pow(1.f + 1.f / 60.f, 60.f), 0.5f);
    EXPECT_LT(d->getPositionX(), 100.f);
}
