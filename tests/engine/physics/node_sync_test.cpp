// How bodies and nodes stay in step: actions, parents that move, nested bodies, scale,
// bodies leaving mid-step.
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/IntervalActions.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

// A body that forces do not move; it goes only where its node is put.
PhysicsBody* staticBox(const Size& s) {
    auto* b = PhysicsBody::createBox(s);
    b->setDynamic(false);
    return b;
}

void countContacts(Scene* scene, int& counter) {
    auto* listener = EventListenerPhysicsContact::create();
    // The comma expression counts first and then returns true to accept the contact. The counter
    // is held by reference, so it must outlive the listener.
    listener->onContactBegin = [&counter](PhysicsContact&) { return ++counter, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
}

}  // namespace

// The race: a holder with a box body, the car's own body on the car node inside it.
TEST_F(PhysicsFixture, ACarInsideAHolderWithABodyJumpsAndLandsWhileTheHolderStaysPut) {
    world->setGravity(Vec2(0, -1500));
    addGround(4, 7, 7);
    // A box of no size, so the holder's body brings no area of its own. What matters is that it is
    // a dynamic body on a node with another body inside.
    auto* holderBody = PhysicsBody::createBox(Size(0, 0) * 0.35f, PhysicsMaterial(0.5f, 0, 0));
    holderBody->setRotationEnable(false);
    holderBody->getFirstShape()->setMoment(0);
    holderBody->getFirstShape()->setFriction(0);
    Node* holder = addNode(holderBody, Vec2(0, 111.6f));
    holder->setScale(0.35f);

    auto* carBody = PhysicsBody::createBox(Size(400, 200), PhysicsMaterial(0.5f, 0, 0.5f));
    // The car is category 2 and collides with 4, the ground's category; the ground's mask 7
    // includes 2. Both sides accept, so the car lands.
    carBody->setCategoryBitmask(2);
    carBody->setCollisionBitmask(4);
    carBody->setContactTestBitmask(4);
    carBody->setRotationEnable(false);
    carBody->setVelocityLimit(1000);
    // The holder's scale turns the offset 100 into 35, so the car starts near 111.6 + 35 = 146.6
    // and drops to its resting height.
    Node* car = addNode(carBody, Vec2(600, 100), holder);

    frames(90);
    EXPECT_TRUE(holderBody->isCarrier());
    EXPECT_FLOAT_EQ(holder->getPositionY(), 111.6f) << "the holder stays where its node is";
    // The car's box is 200 × 0.35 = 70 high at the holder's scale: it rests 35 above the ground.
    EXPECT_NEAR(car->convertToWorldSpace(car->getAnchorPointInPoints()).y, 35.f, 1.f);

    // Below the velocity limit of 1000, so the jump is not cut short.
    carBody->setVelocity(Vec2(0, 800));
    float top = 0;
    for (int i = 0; i < 90; ++i) {
        frames(1);
        top = std::max(top, carBody->getPosition().y);
    }
    // Height reached is v² / 2g = 640000 / 3000, about 213.3, with 1% allowed for the steps. The
    // flight takes 2 * 800 / 1500, about 1.07 s or 64 frames, so 90 frames include the landing.
    EXPECT_NEAR(top - 35.f, 800.f * 800.f / 3000.f, 800.f * 800.f / 3000.f * 0.01f);
    EXPECT_NEAR(carBody->getPosition().y, 35.f, 1.5f) << "landed (the landing's dent is still closing)";
    EXPECT_FLOAT_EQ(holder->getPositionY(), 111.6f);
}

// The lane run: the holder moves by actions; the car inside goes with it, and objects on a
// scrolling node without a body reach it and are reported.
TEST_F(PhysicsFixture, MovingAHolderByActionsCarriesTheCarAndScrollingObjectsMeetIt) {
    world->setGravity(Vec2(0, -2000));
    auto* holderBody = PhysicsBody::createBox(Size(10, 10));
    holderBody->setGravityEnable(false);
    holderBody->setRotationEnable(false);
    Node* holder = addNode(holderBody, Vec2(200, 300));
    holder->setScale(0.25f);
    auto* carBody = PhysicsBody::createBox(Size(400, 160));
    carBody->setGravityEnable(false);
    carBody->setRotationEnable(false);
    carBody->setCategoryBitmask(2);
    carBody->setCollisionBitmask(4);
    carBody->setContactTestBitmask(4);
    addNode(carBody, Vec2(0, 0), holder);

    frames(5);
    // The move takes 6 of the 20 frames; the rest show that the car stops with its holder. 300 +
    // 128 = 428.
    holder->runAction(MoveBy::create(0.1f, Vec2(0, 128)));
    frames(20);
    EXPECT_NEAR(carBody->getPosition().y, 428.f, 0.01f) << "one lane up with its holder";
    EXPECT_NEAR(carBody->getPosition().x, 200.f, 0.01f);

    int contacts = 0;
    countContacts(scene, contacts);
    Node* field = addNode(nullptr, Vec2(0, 0));
    auto* objBody = staticBox(Size(50, 50));
    objBody->setCategoryBitmask(4);
    // 5 leaves out the car's category 2, so the pair does not collide, while the contact masks 7
    // and 4 still ask for a report.
    objBody->setCollisionBitmask(5);
    objBody->setContactTestBitmask(7);
    addNode(objBody, Vec2(800, 428), field);
    // The car is 400 * 0.25 = 100 wide around x = 200 and the object 50, so they touch once the
    // object has come from 800 to 275, about halfway through. It ends at -200, past the car,
    // having been reported once and not once per step.
    field->runAction(MoveBy::create(1.f, Vec2(-1000, 0)));
    frames(70);
    EXPECT_EQ(contacts, 1);
    EXPECT_NEAR(carBody->getPosition().y, 428.f, 0.01f) << "a pair that only reports does not push";
}

TEST_F(PhysicsFixture, ANonDynamicBodyMovedByActionsPushesADynamicOne) {
    world->setGravity(Vec2(0, 0));
    Node* pusher = addNode(staticBox(Size(40, 40)), Vec2(0, 0));
    auto* b = PhysicsBody::createBox(Size(40, 40));
    Node* pushed = addNode(b, Vec2(100, 0));
    pusher->runAction(MoveBy::create(1.f, Vec2(300, 0)));
    frames(70);
    EXPECT_NEAR(pusher->getPositionX(), 300.f, 0.01f) << "the action, not the physics, moves it";
    // The boxes touch when their centres are 40 apart, so a pusher ending at 300 puts the other at
    // about 340; 5 points are left for overlap.
    EXPECT_GT(pushed->getPositionX(), 335.f) << "the box was pushed ahead of it";
}

TEST_F(PhysicsFixture, SettingADynamicNodesPositionPlacesItsBodyKeepingTheVelocity) {
    world->setGravity(Vec2(0, 0));
    auto* b = PhysicsBody::createBox(Size(10, 10));
    Node* n = addNode(b, Vec2(0, 0));
    b->setVelocity(Vec2(60, 0));
    frames(10);
    n->setPosition(Vec2(500, 500));
    frames(60);
    // The speed of 60 survives the placement: 60 frames are one second, so 500 + 60 = 560.
    EXPECT_NEAR(n->getPositionX(), 560.f, 0.5f);
    EXPECT_NEAR(n->getPositionY(), 500.f, 0.01f);
}

TEST_F(PhysicsFixture, ShapesFollowTheNodesWorldScale) {
    world->setGravity(Vec2(0, -1500));
    addGround();
    Node* parent = addNode(nullptr, Vec2(0, 0));
    parent->setScale(0.5f);
    auto* b = PhysicsBody::createBox(Size(40, 40));
    Node* n = addNode(b, Vec2(0, 400), parent);
    frames(120);
    // At scale 0.5 the 40-point box is 20 high and rests with its centre at 10. Its mass follows
    // the scaled area, 400 and not 1600.
    EXPECT_NEAR(n->convertToWorldSpace(n->getAnchorPointInPoints()).y, 10.f, 1.f) << "a 20-point box";
    EXPECT_NEAR(b->getMass(), 20.f * 20.f, 0.5f) << "density 1 × the scaled area";
}

TEST_F(PhysicsFixture, RemovingNodesFromAContactListenerIsSafeAndTakesEffectAfterTheStep) {
    world->setGravity(Vec2(0, -1500));
    Node* ground = addGround(4, 7, 7);
    std::vector<Node*> boxes;
    for (int i = 0; i < 5; ++i) {
        auto* b = PhysicsBody::createBox(Size(20, 20));
        b->setCategoryBitmask(2);
        b->setCollisionBitmask(4);
        b->setContactTestBitmask(4);
        // Boxes 20 wide and 30 apart do not touch one another, and equal heights bring them all to
        // the ground in the same step.
        boxes.push_back(addNode(b, Vec2(i * 30.f, 30)));
    }
    int calls = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& c) {
        ++calls;
        for (Node* n : boxes) n->removeFromParent();  // every box goes, as barricades burst
        // The nodes may be freed once removed, so the raw pointers are dropped with them.
        boxes.clear();
        // Shape A may belong to a box that was removed just above; its body must stay usable until
        // the callback has returned.
        c.getShapeA()->getBody()->setVelocity(Vec2(0, 0));
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    frames(60);
    EXPECT_EQ(calls, 1) << "the other boxes left in the same step and are not reported";
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(world->getAllBodies()[0]->getNode(), ground);
}

TEST_F(PhysicsFixture, ABodyJoinsAndLeavesWithItsNodeAndANewBodyReplacesTheOld) {
    Node* n = addNode(PhysicsBody::createBox(Size(10, 10)), Vec2(0, 0));
    // A weak handle does not keep the body alive, so it can show that the replaced one was really
    // released.
    WeakHandle<PhysicsBody> first(n->getPhysicsBody());
    EXPECT_EQ(first->getWorld(), world);
    n->setPhysicsBody(PhysicsBody::createCircle(5));
    frames(1);  // the autorelease pool lets go of the first body
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(world->getAllBodies()[0], n->getPhysicsBody());

    // Holds the node while it has no parent; otherwise removing it could free it before it is
    // added again.
    RefPtr<Node> keep(n);
    n->removeFromParent();
    EXPECT_EQ(n->getPhysicsBody()->getWorld(), nullptr);
    EXPECT_TRUE(world->getAllBodies().empty());
    scene->addChild(n);
    EXPECT_EQ(n->getPhysicsBody()->getWorld(), world);
}

// Uses no fixture because the fixture switches automatic stepping off, and here the world must
// step by itself.
TEST(PhysicsScene, DestroyingTheSceneWithBodiesInItIsClean) {
    HeadlessDriver driver;
    // Counted before any scene exists, so afterwards only the replacement scene may be left over;
    // one leaked box would make the count higher.
    long before = Node::liveNodes();
    {
        Scene* scene = Scene::createWithPhysics();
        for (int i = 0; i < 10; ++i) {
            Node* n = Node::create();
            n->setPhysicsBody(PhysicsBody::createBox(Size(10, 10)));
            scene->addChild(n);
        }
        Director::getInstance()->runWithScene(scene);
        driver.step(10);  // the world steps itself
        EXPECT_LT(scene->getChildren()[0]->getPositionY(), 0.f) << "auto stepping moved the bodies";
        Director::getInstance()->replaceScene(Scene::create());
        driver.step(2);
    }
    EXPECT_EQ(Node::liveNodes(), before + 1);  // the plain scene that replaced it
}

TEST_F(PhysicsFixture, AShapeMovedToAnotherBodyFromAListenerCollidesForItsNewBodyOnly) {
    world->setGravity(Vec2(0, -1500));
    addGround(4, 7, 7);
    // The new owner joins the world first, so it rebuilds the shape before the old one
    // lets go of its pieces.
    auto* second = PhysicsBody::create();
    // Without gravity the second body waits at its height, with no shape yet, until the listener
    // hands it one.
    second->setGravityEnable(false);
    Node* b = addNode(second, Vec2(300, 200));
    auto* first = PhysicsBody::createBox(Size(40, 40));
    first->setContactTestBitmask(4);
    Node* a = addNode(first, Vec2(0, 40));
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        // The listener runs again when the second body lands. By then the first has no shape left
        // to give, so the check keeps it from asking for one.
        if (!first->getShapes().empty()) second->addShape(first->getFirstShape());
        second->setGravityEnable(true);
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    frames(120);
    EXPECT_TRUE(first->getShapes().empty());
    ASSERT_EQ(second->getShapes().size(), 1u);
    EXPECT_LT(a->getPositionY(), -100.f) << "with no shape left the first body falls through";
    // The 40-point box rests with its centre at 20, so the shape now follows its new body down
    // from 200.
    EXPECT_NEAR(b->getPositionY(), 20.f, 1.f) << "the box now rests on the ground as the second body";
}
