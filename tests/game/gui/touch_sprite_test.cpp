// MySprite and MySpritel under real touches in the headless driver.

#include <algorithm>
#include <string>
#include <vector>

#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "UiFixture.h"
#include "engine/core/Node.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Clicks, touch hooks and the listener behind all append to one log, so comparing it with an
// expected list checks the order of events and the absence of extra ones, not just that something
// fired. Tests that loop over cases clear the log between them.
class TouchSpriteTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Both sprite factories below load this picture, so it has to exist before a test body
        // runs. Its 100 x 60 size is what the touch offsets in the tests are measured against.
        writePicture("button.png", 100, 60, Color4B(40, 160, 220, 255));
    }

    // A 100 x 60 MySprite centred at `at` that logs its clicks as `name`.
    MySprite* mySprite(const std::string& name, Vec2 at, Node* parent = nullptr, int z = 0) {
        // The name is captured by copy because the click comes long after the caller's string may
        // be gone.
        MySprite* s = MySprite::create("button.png", [this, name](Ref*) { log.push_back(name + " click"); });
        s->setName(name);
        s->setPosition(at);
        (parent ? parent : scene)->addChild(s, z);
        return s;
    }
    MySpritel* mySpritel(const std::string& name, Vec2 at, Node* parent = nullptr, int z = 0) {
        MySpritel* s = MySpritel::create("button.png", [this, name](Ref*) { log.push_back(name + " click"); });
        s->setName(name);
        s->setPosition(at);
        (parent ? parent : scene)->addChild(s, z);
        return s;
    }
    // A full-screen listener behind everything that records the touches it is given.
    void catcherBehind() {
        Node* back = Node::create();
        back->setContentSize(Size(1280, 720));
        // Sprites are added at z 0 or above, so at -100 this node is offered a touch only after
        // they have declined it or let it through.
        scene->addChild(back, -100);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            log.push_back("behind began");
            // Claims the touch. No other handler is set, so later moves and releases leave no
            // entry in the log.
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back);
    }
    // A template because the two sprite classes are hooked through their own members of the same
    // names. The hooks return nothing, so they observe a touch without deciding whether it is
    // claimed.
    template <typename S>
    void hookAll(S* s, const std::string& name) {
        s->touchBeganFunc = [this, name](Touch*, Event*) { log.push_back(name + " began"); };
        s->touchMovedFunc = [this, name](Touch*, Event*) { log.push_back(name + " moved"); };
        s->touchEndedFunc = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
    }

    Log log;
};

const Vec2 kCentre(640, 360);

TEST_F(TouchSpriteTest, MySpriteShowsThePressAndClicksOnlyWhenReleasedOnIt) {
    struct Case {
        const char* what;
        Vec2 releaseAt;
        Log expected;
    };
    // The sprite reaches 50 x 30 points from its centre, or 45 x 27 at the pressed scale of 0.9,
    // so an offset of (40, 20) is on it either way and (200, 0) is well outside.
    const std::vector<Case> cases = {
        {"released on it", kCentre + Vec2(40, 20), {"s began", "s moved", "s ended", "s click"}},
        {"released outside", kCentre + Vec2(200, 0), {"s began", "s moved", "s ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        MySprite* s = mySprite("s", kCentre);
        hookAll(s, "s");
        driver->press(kCentre);
        driver->step();
        EXPECT_EQ(s->getOpacity(), 200);
        EXPECT_FLOAT_EQ(s->getScale(), 0.9f);
        driver->move(c.releaseAt);
        driver->release(c.releaseAt);
        // Opacity is back as soon as the release is handled, before another frame runs; the scale
        // needs the frames below.
        EXPECT_EQ(s->getOpacity(), 255);
        float largest = 0.f;
        // The scale overshoots on its way back, from 0.9 up to 1.05 and then down to 1.0. Sampling
        // after each frame catches the peak, which a look at the end alone would miss.
        for (int frame = 0; frame < 20; ++frame) {
            driver->step();
            largest = std::max(largest, s->getScale());
        }
        EXPECT_FLOAT_EQ(largest, 1.05f);
        EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
        EXPECT_EQ(log, c.expected);
        // Each case makes its own sprite at the same place, so the old one must go or it would
        // compete for the next press.
        s->removeFromParent();
    }
}

TEST_F(TouchSpriteTest, MySpriteScaledByItsSceneEndsAtOneAfterARelease) {
    MySprite* s = mySprite("s", kCentre);
    s->setScale(0.5f);
    // At scale 0.5 the picture covers 50 x 30 points around its centre.
    driver->press(kCentre + Vec2(20, 10));
    driver->step();
    // The pressed scale is absolute: 0.9, not 0.9 x 0.5 = 0.45. In the same way the release ends
    // at 1.0 and the 0.5 set above is lost.
    EXPECT_FLOAT_EQ(s->getScale(), 0.9f);
    driver->release(kCentre);
    driver->advance(0.3f);
    EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
    EXPECT_EQ(log, (Log{"s click"}));
}

TEST_F(TouchSpriteTest, DeclinedTouchesReachWhatIsBehind) {
    struct Case {
        const char* what;
        bool spritel;
        bool disable;
        bool hideParent;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"disabled MySprite", false, true, false, {"behind began"}},
        {"disabled MySpritel", true, true, false, {"behind began"}},
        {"MySpritel in a hidden parent", true, false, true, {"behind began"}},
        // MySprite does not look at its ancestors' visibility.
        {"MySprite in a hidden parent", false, false, true, {"s click"}},
    };
    catcherBehind();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // Each case gets its own parent, so hiding it leaves the sprite's own visible flag alone,
        // and removing it takes the sprite along.
        Node* parent = Node::create();
        scene->addChild(parent);
        Node* s = c.spritel ? static_cast<Node*>(mySpritel("s", kCentre, parent)) : mySprite("s", kCentre, parent);
        if (c.disable) {
            if (c.spritel) static_cast<MySpritel*>(s)->setEnabled(false);
            else static_cast<MySprite*>(s)->setEnabled(false);
        }
        if (c.hideParent) parent->setVisible(false);
        driver->tap(kCentre);
        // The log also shows who did not get the touch: "s click" on its own means the sprite kept
        // it from the catcher, while "behind began" on its own means the sprite never clicked.
        EXPECT_EQ(log, c.expected);
        parent->removeFromParent();
    }
}

TEST_F(TouchSpriteTest, CalledBeginFiresOnceAtThePress) {
    MySprite* a = mySprite("a", Vec2(300, 360));
    MySpritel* b = mySpritel("b", Vec2(900, 360));
    // This moves the click from the release to the press. The log is checked after both, so a
    // second click at the release would fail the test.
    a->setCalledBegin();
    b->setCalledBegin();
    for (Node* s : {static_cast<Node*>(a), static_cast<Node*>(b)}) {
        log.clear();
        driver->press(s->getPosition());
        EXPECT_EQ(log, (Log{s->getName() + " click"}));
        driver->release(s->getPosition());
        driver->step();
        EXPECT_EQ(log, (Log{s->getName() + " click"}));
    }
}

TEST_F(TouchSpriteTest, VisibilityDecidesTheEnabledFlag) {
    MySprite* a = mySprite("a", Vec2(300, 360));
    MySpritel* b = mySpritel("b", Vec2(900, 360));
    a->setEnabled(false);
    b->setEnabled(false);
    // The sprites were not hidden before this, yet showing them again still overrides the explicit
    // setEnabled(false). Code that disables a sprite has to do so after its last setVisible(true).
    a->setVisible(true);
    b->setVisible(true);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(b->isEnabled());
    // The taps show that the flag set through visibility really lets touches in, not only that the
    // getter reports it.
    driver->tap(a->getPosition());
    driver->tap(b->getPosition());
    EXPECT_EQ(log, (Log{"a click", "b click"}));

    a->setVisible(false);
    b->setVisible(false);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(TouchSpriteTest, MySpritelTintsGreyWhilePressedAndEndsWhite) {
    struct Case {
        const char* what;
        bool changeColor;
        Vec2 releaseAt;
        Color3B whilePressed;
    };
    // The sprite starts red, so ending white shows that a release resets the colour instead of
    // restoring the one set before. That happens even with the tint off, where the press itself
    // leaves the red alone.
    const std::vector<Case> cases = {
        {"released on it", true, kCentre, Color3B::GRAY},
        {"released outside", true, Vec2(10, 10), Color3B::GRAY},
        {"grey tint off", false, kCentre, Color3B::RED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MySpritel* s = mySpritel("s", kCentre);
        s->setColor(Color3B::RED);
        s->setEndableChangeColor(c.changeColor);
        driver->press(kCentre);
        EXPECT_EQ(s->getColor(), c.whilePressed);
        driver->release(c.releaseAt);
        EXPECT_EQ(s->getColor(), Color3B::WHITE);
        s->removeFromParent();
    }
}

TEST_F(TouchSpriteTest, MySpritelReturnsToTheScaleLastSetAfterARelease) {
    MySpritel* s = mySpritel("s", kCentre);
    s->setScale(0.8f);
    // changeScale alters only what is shown. The normal scale stays at the 0.8 given to setScale,
    // and the tap returns to that.
    s->changeScale(1.5f);
    EXPECT_FLOAT_EQ(s->getScale(), 1.5f);
    driver->tap(kCentre);
    EXPECT_FLOAT_EQ(s->getScale(), 0.8f);

    // The pressed scale is used as given: 1.1, not 0.8 x 1.1 = 0.88.
    s->setEnableChangeScale(true, 1.1f);
    driver->press(kCentre);
    EXPECT_FLOAT_EQ(s->getScale(), 1.1f);
    driver->release(kCentre);
    EXPECT_FLOAT_EQ(s->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(s->getNormalScale(), 0.8f);
}

TEST_F(TouchSpriteTest, ResponseScaleGrowsOrShrinksTheHitAreaAboutTheCentre) {
    // The picture is 100 x 60 centred at kCentre.
    struct Case {
        float responseScale;
        Vec2 offset;
        bool hits;
    };
    // The half extents of 50 x 30 are multiplied by the response scale: 75 x 45 at 1.5 and 25 x 15
    // at 0.5. Offsets sit a point or so to either side of these edges, so (74, 44) hits and (76,
    // 0) misses.
    const std::vector<Case> cases = {
        {1.0f, Vec2(49, 29), true},  {1.0f, Vec2(51, 0), false}, {1.5f, Vec2(74, 44), true},
        {1.5f, Vec2(76, 0), false},  {0.5f, Vec2(24, 14), true}, {0.5f, Vec2(26, 0), false},
        {0.5f, Vec2(0, -16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.responseScale << " at " << c.offset.x << "," << c.offset.y);
        log.clear();
        MySpritel* s = mySpritel("s", kCentre);
        s->setResponseScale(c.responseScale);
        driver->tap(kCentre + c.offset);
        EXPECT_EQ(log, c.hits ? Log{"s click"} : Log{});
        s->removeFromParent();
    }
}

TEST_F(TouchSpriteTest, OnlyTheFrontMostSpriteThatAcceptsGetsTheTouch) {
    MySprite* back = mySprite("back", kCentre, nullptr, 0);
    // Shifted by 30, the front sprite covers x 620 to 720 and the back one 590 to 690, so the taps
    // at x 660 land on both.
    MySpritel* front = mySpritel("front", kCentre + Vec2(30, 0), nullptr, 1);
    driver->tap(kCentre + Vec2(20, 0));
    EXPECT_EQ(log, (Log{"front click"}));

    log.clear();
    front->setEnabled(false);
    driver->tap(kCentre + Vec2(20, 0));
    EXPECT_EQ(log, (Log{"back click"}));

    // Without swallowing the front sprite lets the touch go on to the one behind.
    log.clear();
    front->setEnabled(true);
    front->setSwallTouchs(false);
    driver->tap(kCentre + Vec2(20, 0));
    EXPECT_EQ(log, (Log{"front click", "back click"}));
    (void)back;
}

TEST_F(TouchSpriteTest, ACancelledTouchLeavesThePressedLookUntilALaterTouchEnds) {
    MySprite* s = mySprite("s", kCentre);
    driver->press(kCentre);
    driver->cancel();
    // Gives a restoring animation time to run, which shows that a cancel starts none and that the
    // look stays pressed.
    driver->advance(0.3f);
    EXPECT_EQ(s->getOpacity(), 200);
    EXPECT_FLOAT_EQ(s->getScale(), 0.9f);
    EXPECT_TRUE(log.empty());
    // The sprite still takes touches while stuck in the pressed look, and this release brings
    // opacity and scale back.
    driver->tap(kCentre);
    driver->advance(0.3f);
    EXPECT_EQ(s->getOpacity(), 255);
    EXPECT_FLOAT_EQ(s->getScale(), 1.0f);
    EXPECT_EQ(log, (Log{"s click"}));
}

TEST_F(TouchSpriteTest, MySpriteLosesItsListenerOffTheStageButMySpritelKeepsIt) {
    MySprite* a = mySprite("a", Vec2(300, 360));
    MySpritel* b = mySpritel("b", Vec2(900, 360));
    // Leaving the scene drops its reference, so the test holds one of its own until the sprites
    // are added again.
    a->retain();
    b->retain();
    a->removeFromParentAndCleanup(false);
    b->removeFromParentAndCleanup(false);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    EXPECT_FALSE(dispatcher->hasListenersForTarget(a));
    EXPECT_TRUE(dispatcher->hasListenersForTarget(b));
    scene->addChild(a);
    scene->addChild(b);
    a->release();
    b->release();
    driver->tap(a->getPosition());
    driver->tap(b->getPosition());
    // Being added again does not give the MySprite a new listener, so only the MySpritel clicks.
    EXPECT_EQ(log, (Log{"b click"}));
}

// A sprite taken off the stage while it holds a touch: the touch ends unseen, and no later
// touch (its Touch object perhaps at the same address) is delivered to the sprite as if
// it still held it. A MySpritel put back takes a new touch of its own.
TEST_F(TouchSpriteTest, ASpriteTakenOffTheStageDuringATouchKeepsNoStaleClaim) {
    for (bool spritel : {false, true}) {
        SCOPED_TRACE(spritel ? "MySpritel" : "MySprite");
        log.clear();
        // Clears the sprite and the catcher of the previous round; a leftover catcher would log
        // "behind began" twice.
        scene->removeAllChildren();
        catcherBehind();
        Node* s = spritel ? static_cast<Node*>(mySpritel("s", Vec2(300, 360)))
                          : static_cast<Node*>(mySprite("s", Vec2(300, 360)));
        if (spritel) hookAll(static_cast<MySpritel*>(s), "s");
        else hookAll(static_cast<MySprite*>(s), "s");
        // Keeps the sprite alive between its removal in the middle of the touch and its return to
        // the scene.
        RefPtr<Node> keep(s);
        driver->press(Vec2(300, 360));
        s->removeFromParentAndCleanup(false);
        driver->release(Vec2(300, 360));
        scene->addChild(s);
        driver->press(Vec2(900, 100));  // elsewhere: the catcher behind takes it
        driver->move(Vec2(905, 100));
        driver->release(Vec2(905, 100));
        // The catcher logs only beginnings, so a move or release wrongly delivered to the sprite
        // would stand out as "s moved" or "s ended".
        EXPECT_EQ(log, (Log{"s began", "behind began"}));
        log.clear();
        driver->tap(Vec2(300, 360));
        if (spritel) EXPECT_EQ(log, (Log{"s began", "s ended", "s click"}));
        else EXPECT_EQ(log, (Log{"behind began"}));  // a MySprite lost its listener for good
    }
}

TEST_F(TouchSpriteTest, AClickThatRemovesItsOwnSpriteIsSafe) {
    for (bool spritel : {false, true}) {
        SCOPED_TRACE(spritel ? "MySpritel" : "MySprite");
        int clicks = 0;
        // The test retains nothing, so the callback may give up the last lasting reference to the
        // sprite while the tap is still being handled.
        auto remove = [&clicks](Ref* sender) {
            ++clicks;
            static_cast<Node*>(sender)->removeFromParent();
        };
        Node* s = spritel ? static_cast<Node*>(MySpritel::create("button.png", remove))
                          : MySprite::create("button.png", remove);
        s->setPosition(kCentre);
        scene->addChild(s);
        driver->tap(kCentre);
        // Runs one more frame after the removal, so work left over for the sprite would show up
        // here.
        driver->step();
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

TEST_F(TouchSpriteTest, MySpritelNamesAFrameWithALeadingHash) {
    // A hash with no name after it gives null, as an empty string does, so callers must check the
    // result for these.
    EXPECT_EQ(MySpritel::create("#", nullptr), nullptr);
    EXPECT_EQ(MySpritel::create("", nullptr), nullptr);

    addFrame("a", 40, 24);
    MySpritel* frame = MySpritel::create("#a", nullptr);
    ASSERT_NE(frame, nullptr);
    // The resource name is kept without the leading hash.
    EXPECT_EQ(frame->getResourceName(), "a");
    EXPECT_EQ(frame->getContentSize(), Size(40, 24));

    // A two-character file name is a file, not a frame.
    writePicture("ab", 8, 8);
    MySpritel* file = MySpritel::create("ab", nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(8, 8));

    // A missing picture still makes a sprite: empty, and never hit.
    MySpritel* missing = MySpritel::create("nothing.png", [this](Ref*) { log.push_back("missing click"); });
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(0, 0));
    missing->setPosition(kCentre);
    scene->addChild(missing);
    driver->tap(kCentre);
    // The tap is exactly on the sprite's position, and a 0 x 0 sprite still does not take it.
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchSpriteTest, MySpriteFromAFrameAndItsRect) {
    addFrame("btn_frame", 50, 30);
    MySprite* s = MySprite::createWithSpriteFrameName("btn_frame", nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(50, 30));
    s->setPosition(200, 100);
    // The position is the centre, so the rect's corner is half the size away from it: 200 - 25 =
    // 175 and 100 - 15 = 85.
    EXPECT_EQ(s->rect(), Rect(175, 85, 50, 30));
    s->activate();  // no callback: nothing happens
}

}  // namespace
