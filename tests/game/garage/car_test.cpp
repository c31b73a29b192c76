// The car drawn from the record: ornaments in front of or behind the body with the
// bumper hidden or shown, car 2's turning parts, the overlays' and the smoke's strength,
// the computer car, the fixed offsets of each car, and the bounding boxes.
#include <climits>

#include "GarageFixture.h"

#include "engine/gfx/ClippingNode.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "garage/wexUISp.h"
#include "gui/Common.h"

using namespace engine;

namespace {

// Checks the car's pieces against fixed expected values, both inside a running garage and as loose
// sprites from wexUISp. A test first writes the car, its parts or its service states into the
// GameData record, then builds the pieces, since the build is what reads the record. Tests that go
// through runGarage read the finished nodes back from the GameScene; the others call the wexUISp
// functions directly and look at what they return. Time moves only when the headless driver steps
// or advances, so animation states are checked at known moments.
class Car : public GarageFixture {
protected:
    void SetUp() override {
        // The base SetUp has to run first: it destroys the GameData instance, so a home page
        // number set before it would be lost.
        GarageFixture::SetUp();
        data()->setHomePageNum(2);
    }
    // Changes the record only. A car already on screen keeps its old ornament until the garage is
    // run again or its carzhuangShi is called.
    void fit(int car, int ornament) {
        data()->setCarNum(car);
        data()->setZhuangShi(ornament);
    }
    // Returns the picture inside a clipping node, taken as its first child, or null when the clip
    // is missing, empty or holds something other than a sprite there. The stencil is reached
    // separately through getStencil.
    static Sprite* overlaySprite(ClippingNode* clip) {
        return clip && !clip->getChildren().empty() ? dynamic_cast<Sprite*>(clip->getChildren().front()) : nullptr;
    }
};

TEST_F(Car, FrontOrnamentsHideTheBumperAndRearOnesSitBehindTheBody) {
    struct Case {
        int car, ornament;
        Vec2 at;
        int z;
        // In the rows below, z 10 goes with a bumper of opacity 0 and z -1 with one of opacity
        // 255. Car 4 has no bumper at all, hence -1 in its rows.
        int bumperOpacity;  // -1: no bumper piece
    };
    // Rows at (0, 0) cover ornament values without an offset of their own, such as 0 for car 1 or
    // 7 for car 3. They must still produce a sprite with the matching name, placed behind the
    // body.
    const Case cases[] = {
        {1, 3, {270, -31}, 10, 0},  {1, 6, {-100, -100}, -1, 255}, {1, 0, {0, 0}, -1, 255},
        {2, 4, {300, -65}, 10, 0},  {2, 5, {-350, 0}, -1, 255},     {3, 2, {330, 23}, 10, 0},
        {3, 3, {-360, -60}, -1, 255}, {3, 7, {0, 0}, -1, 255},     {4, 2, {-288, -85}, -1, -1},
        {4, 5, {2, 35}, -1, -1},    {4, 9, {0, 0}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.car) + " ornament " + std::to_string(c.ornament));
        fit(c.car, c.ornament);
        GameScene* g = runGarage();
        ASSERT_NE(g, nullptr);
        Sprite* ornament = g->getOrnament();
        ASSERT_NE(ornament, nullptr);
        EXPECT_EQ(ornament->getParent(), g->getCarNode());
        EXPECT_EQ(ornament->getPosition(), c.at);
        EXPECT_EQ(ornament->getLocalZOrder(), c.z);
        EXPECT_EQ(ornament->getResourceName(),
                  "zhuangshi_" + std::to_string(c.car) + "_" + std::to_string(c.ornament) + ".png");
        if (c.bumperOpacity < 0) EXPECT_EQ(g->getBumper(), nullptr);
        else {
            // A hidden bumper is still a node in the garage, so the test demands the piece first
            // and then reads its opacity.
            ASSERT_NE(g->getBumper(), nullptr);
            EXPECT_EQ(g->getBumper()->getOpacity(), c.bumperOpacity);
        }
    }
}

TEST_F(Car, CarTwoOrnamentNineTurnsItsPartsOnceAndLosesThemForOrnamentEight) {
    fit(2, 9);
    GameScene* g = runGarage();
    // The parts are children of the ornament, so their positions are measured in its space, from
    // its centre rather than from the car's origin.
    const Vec2 centre = perVec2(0.5f, 0.5f, g->getOrnament());
    const Vec2 offsets[4] = {{-76, 11}, {-31, 49}, {76, 14}, {54, 95}};
    for (int i = 0; i < 4; ++i) {
        Sprite* part = g->getOrnamentPart(i);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getParent(), g->getOrnament());
        EXPECT_EQ(part->getPosition(), centre + offsets[i]);
    }
    // By 2.3 s the turn must have ended: no action is left running and the rotation stays at 360,
    // one full turn, instead of being reset to 0.
    driver->advance(2.3f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g->getOrnamentPart(i)->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(g->getOrnamentPart(i)->getRotation(), 360.f);
    }
    // Refitting the ornament in the garage drops the parts of the earlier fit.
    data()->setZhuangShi(8);
    // This is the garage's own method, which replaces the ornament in place; wexUISp::carzhuangShi
    // only builds a sprite. The part pointers must become null along with the old ornament, or
    // later code would reach parts that no longer belong to the fit.
    g->carzhuangShi();
    driver->step();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g->getOrnamentPart(i), nullptr);
    EXPECT_EQ(g->getOrnament()->getPosition(), Vec2(-60, 95));
    EXPECT_EQ(g->getOrnament()->getChildrenCount(), 0u);
}

TEST_F(Car, OutsideTheGarageTheOrnamentsAnimateForever) {
    // The sprites need a running scene as their parent, because their actions advance only with
    // the scene the driver steps.
    Director::getInstance()->runWithScene(Scene::create());
    Scene* scene = Director::getInstance()->getRunningScene();
    fit(2, 9);
    Sprite* gears = wexUISp::carzhuangShi(1);
    scene->addChild(gears);
    ASSERT_EQ(gears->getChildrenCount(), 4u);
    // The fourth part sits at (54, 59) from the centre here, but at (54, 95) when the garage
    // builds the same ornament. The two sets of offsets are separate, so changing one does not
    // change the other.
    EXPECT_EQ(gears->getChildren()[3]->getPosition(), perVec2(0.5f, 0.5f, gears) + Vec2(54, 59));
    fit(2, 10);
    Sprite* flames = wexUISp::carzhuangShi(1);
    scene->addChild(flames);
    EXPECT_EQ(flames->getAnchorPoint(), Vec2(0.53f, 0.12f));
    fit(3, 9);
    Sprite* bed = wexUISp::carzhuangShi(1);
    scene->addChild(bed);
    ASSERT_EQ(bed->getChildrenCount(), 2u);
    EXPECT_EQ(bed->getChildren()[0]->getPosition(), perVec2(0.5f, 0.5f, bed) + Vec2(-180, 0));
    // The second light starts invisible, which sets the two lights half a cycle apart.
    EXPECT_EQ(bed->getChildren()[1]->getOpacity(), 0);
    driver->advance(5.f);
    // One action still running after 5 s tells the endless version from the garage's single turn,
    // which has none left after 2.3 s.
    for (Node* part : gears->getChildren()) EXPECT_EQ(part->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(flames->getNumberOfRunningActions(), 1u);
    // The flames rock about their anchor near the foot of the picture, staying within about 2
    // degrees either way; the extra 0.01 absorbs float error.
    EXPECT_NEAR(flames->getRotation(), 0.f, 2.01f);
    for (Node* light : bed->getChildren()) EXPECT_EQ(light->getNumberOfRunningActions(), 1u);
    // The two lights alternate: one fully shown when the other is gone (at 5 s and 6 s).
    driver->advance(1.f);
    EXPECT_NEAR(int(bed->getChildren()[0]->getOpacity()) + int(bed->getChildren()[1]->getOpacity()), 255, 2);
}

TEST_F(Car, OverlaysAndSmokeFollowTheServiceStates) {
    // Worked through: clean 6 gives 250 - 300 = -50, which wraps to 206, and repair -1 gives 300,
    // which wraps to 44. INT_MAX is 255 modulo 256, so it acts like -1 and also gives 44.
    // Multiplying it by 50 does not fit an int, so the reduction must not rely on signed int
    // arithmetic.
    struct Case {
        int clean, repair;
        int dirt, cracks;
    };
    // 250 - 50 x state, modulo 256, for any state a damaged record may hold.
    const Case cases[] = {{5, 5, 0, 0},         {0, 0, 250, 250},       {3, 2, 100, 150},
                          {6, -1, 206, 44},     {INT_MAX, INT_MIN, 44, 250}, {1000000, -1000000, 122, 122}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clean << ", " << c.repair);
        data()->setNumberClean1(c.clean);
        data()->setNumberRepairCar1(c.repair);
        GameScene* g = runGarage();
        EXPECT_EQ(overlaySprite(g->getDirtOverlay())->getOpacity(), c.dirt);
        EXPECT_EQ(overlaySprite(g->getCrackOverlay())->getOpacity(), c.cracks);
        // The smoke takes its strength from the repair state, as the cracks do, and not from the
        // clean state.
        EXPECT_EQ(g->getCarSmoke()->getOpacity(), c.cracks);
        // Dirt lies under the cracks, and the tyres at z 3 cover both.
        EXPECT_EQ(g->getDirtOverlay()->getLocalZOrder(), 1);
        EXPECT_EQ(g->getCrackOverlay()->getLocalZOrder(), 2);
        EXPECT_FLOAT_EQ(g->getDirtOverlay()->getAlphaThreshold(), 0.05f);
        EXPECT_FALSE(g->getDirtOverlay()->isInverted());
    }
}

TEST_F(Car, EachCarsPiecesStandAtItsFixedOffsets) {
    struct Case {
        int car;
        Vec2 left, right, clip, rest;
    };
    const Case cases[] = {
        {1, {-213, -95}, {195, -95}, {-352, -121}, {0.5f, 0.33f}},
        {2, {-200, -170}, {210, -170}, {-333, -180}, {0.5f, 0.44f}},
        {3, {-210, -185}, {200, -185}, {-350, -180}, {0.5f, 0.46f}},
        {4, {-190, -75}, {215, -75}, {-393, -108}, {0.5f, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("car " + std::to_string(c.car));
        data()->setCarNum(c.car);
        data()->setTire(7);
        data()->setHomePageNum(3);
        GameScene* g = runGarage();
        // At home page 3 the car's first frame is drawn at its rest point plus perVec2(1, 0.05),
        // whereas setPositionCar, checked further down, returns the rest point alone.
        EXPECT_EQ(g->getCarNode()->getPosition(), perVec2(c.rest.x, c.rest.y) + perVec2(1.f, 0.05f));
        EXPECT_EQ(g->getTireLeft()->getPosition(), c.left);
        EXPECT_EQ(g->getTireRight()->getPosition(), c.right);
        // The 7 comes from the record's tyre; the 1 before it is the same for all four cars.
        EXPECT_EQ(g->getTireLeft()->getResourceName(), "tire_1_7.png");
        EXPECT_EQ(g->getTireLeft()->getLocalZOrder(), 3);
        for (ClippingNode* clip : {g->getDirtOverlay(), g->getCrackOverlay()}) EXPECT_EQ(clip->getPosition(), c.clip);
        EXPECT_EQ(g->getBodyPattern()->getParent()->getPosition(), c.clip);
        // The overlay and its stencil stand on the body's bottom centre.
        const Size body = g->getCarBody()->getContentSize();
        // For car 2, with a 666 x 400 body, this is (333, -20). Added to the clip's (-333, -180)
        // it gives (0, -200) in the car node, the bottom centre of a body centred on the origin.
        // The clip offset and this position therefore have to change together.
        EXPECT_EQ(overlaySprite(g->getDirtOverlay())->getPosition(), Vec2(0.5f * body.width, -0.05f * body.height));
        EXPECT_EQ(g->getDirtOverlay()->getStencil()->getAnchorPoint(), Vec2(0.5f, 0.f));
        EXPECT_EQ(wexUISp::setPositionCar(1), perVec2(c.rest.x, c.rest.y));
    }
    // There is no car 5: the rest point falls back to car 1's and the tyre stays at the origin.
    data()->setCarNum(5);
    EXPECT_EQ(wexUISp::setPositionCar(1), perVec2(0.5f, 0.33f));
    EXPECT_EQ(wexUISp::addCarTireLeft(1)->getPosition(), Vec2::ZERO);
}

TEST_F(Car, ModeTwoDrawsCarOneWithItsStockPartsButTheRecordsOverlays) {
    // The record is filled with values unlike car 1's stock parts, so a mode 2 function that still
    // read it would show the wrong frame name or offset.
    data()->setCarNum(3);
    data()->setZhuangShi(5);
    data()->setTire(7);
    data()->setNumberClean1(1);
    Sprite* ornament = wexUISp::carzhuangShi(2);
    EXPECT_EQ(ornament->getResourceName(), "zhuangshi_1_1.png");
    EXPECT_EQ(ornament->getPosition(), Vec2(270, -31));
    EXPECT_EQ(ornament->getLocalZOrder(), 10);
    EXPECT_EQ(wexUISp::addCarBodyTire(2)->getResourceName(), "bisai_1_4.png");
    Sprite* body = wexUISp::addCarBody(2);
    EXPECT_EQ(body->getResourceName(), "1bisai_1_1.png");
    EXPECT_EQ(wexUISp::addCarBodyMirror(2)->getResourceName(), "bisai_1_3.png");
    Sprite* tyre = wexUISp::addCarTireRight(2);
    EXPECT_EQ(tyre->getResourceName(), "tire_1_1.png");
    EXPECT_EQ(tyre->getPosition(), Vec2(195, -95));
    EXPECT_EQ(wexUISp::setPositionCar(2), perVec2(0.5f, 0.33f));
    // The highlight and the overlays stay the record's car's.
    Sprite* light = wexUISp::addCarBodyLight();
    EXPECT_EQ(light->getResourceName(), "bisai_3_2.png");
    EXPECT_EQ(light->getBlendFunc(), BlendFunc::additive());
    ClippingNode* dirt = wexUISp::addZangDongXiCar(body);
    // The clip offset is car 3's although the body passed in is car 1's, because the overlay looks
    // the car up in the record. The opacity follows the record too: 250 - 50 x 1 = 200.
    EXPECT_EQ(dirt->getPosition(), Vec2(-350, -180));
    EXPECT_EQ(overlaySprite(dirt)->getOpacity(), 200);
}

TEST_F(Car, PaintReadsTheRecordsBodyFileAndCanShineFirst) {
    data()->setCarNum(2);
    data()->setCarColorSc1(4);
    RefPtr<Sprite> body(wexUISp::addCarBody(1));
    Texture2D* sheet = body->getTexture();
    wexUISp::setImageColor(true, wexUISp::setCarColorScence(), body.get());
    // A texture of its own over the whole (scrambled) file, the size of the sheet's frame.
    ASSERT_NE(body->getTexture(), nullptr);
    EXPECT_NE(body->getTexture(), sheet);
    // The new texture matches the old frame's size, so swapping it leaves the body's content size,
    // and whatever is placed by it, unchanged.
    EXPECT_EQ(body->getTexture()->getContentSize(), Size(666, 400));
    EXPECT_EQ(body->getContentSize(), Size(666, 400));
    ASSERT_EQ(body->getChildrenCount(), 1u);
    auto* shine = dynamic_cast<ParticleSystem*>(body->getChildren().front());
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getLocalZOrder(), 15);
    EXPECT_EQ(shine->getPosition(), Vec2(333, 200));
    EXPECT_FLOAT_EQ(shine->getDuration(), 1.f);
    // Without the shine nothing is added; a car without a body file keeps its picture.
    wexUISp::setImageColor(false, Color3B(1, 2, 3), body.get());
    // The one child is the shine left by the first call.
    EXPECT_EQ(body->getChildrenCount(), 1u);
    data()->setCarNum(9);
    // Taken after the second paint, which may have set another texture, so the comparison below
    // sees only what the call for car 9 does.
    Texture2D* painted = body->getTexture();
    wexUISp::setImageColor(false, Color3B(1, 2, 3), body.get());
    EXPECT_EQ(body->getTexture(), painted);
}

TEST_F(Car, SmokeLoopsItsSixFramesBackToTheFirst) {
    GameScene* g = runGarage();
    Sprite* smoke = g->getCarSmoke();
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getParent(), g->getCarBody());
    // Being a child of the body at a negative z, the smoke moves with the car and is drawn behind
    // the body's picture.
    EXPECT_EQ(smoke->getLocalZOrder(), -1);
    EXPECT_EQ(smoke->getPosition(), perVec2(0.95f, 0.8f, g->getCarBody()));
    auto frame = [](int i) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName("yanwu_" + std::to_string(i) + ".png");
    };
    driver->advance(0.35f);
    EXPECT_TRUE(smoke->isFrameDisplayed(frame(4)));
    driver->advance(0.3f);  // the second round has begun
    EXPECT_TRUE(smoke->isFrameDisplayed(frame(1)));
    // The three checks fit 0.1 s a frame and 0.6 s a round: 0.35 s falls in frame 4, 0.65 s in
    // frame 1 of the second round, and 1.1 s in its frame 6.
    driver->advance(0.45f);
    EXPECT_TRUE(smoke->isFrameDisplayed(frame(6)));
}

TEST_F(Car, BoundingBoxesMergeTheTreeAtWorldOrigins) {
    Director::getInstance()->runWithScene(Scene::create());
    Node* root = Node::create();
    root->setPosition(100, 50);
    Director::getInstance()->getRunningScene()->addChild(root);
    Node* a = Node::create();
    a->setContentSize(Size(40, 20));
    a->setPosition(10, 10);
    root->addChild(a);
    Node* b = Node::create();
    b->setContentSize(Size(10, 10));
    b->setPosition(-30, 60);
    a->addChild(b);
    // root: the point (100, 50); a: (110, 60) 40 x 20; b: (80, 120) 10 x 10.
    EXPECT_EQ(wexUISp::getBoundingBoxRecursive(root), Rect(80, 50, 70, 80));
    // Starting from a leaves the root's point out: x 80 to 150 and y 60 to 130 give 70 x 70.
    EXPECT_EQ(wexUISp::getContentSizeRecursive(a), Size(70, 70));
    root->setScale(2.f);
    const Rect scaled = wexUISp::getBoundingBoxNode(b, 0.5f, 2.f);
    // The two factors scale b's own 10 x 10 to 5 x 20. The root's scale of 2 does not enter the
    // size.
    EXPECT_EQ(scaled.size, Size(5, 20));
}

}  // namespace
