// wexUIDialog: showing, hiding, its entrance animation and how it takes touches.

#include <algorithm>
#include <string>
#include <vector>

#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "UiFixture.h"
#include "gui/wexUIDialog.h"
#include "engine/core/IntervalActions.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Runs dialogs through a headless driver at 60 frames a second and checks what happens to the node
// tree, the touches and the background's scale. The fixture writes two plain pictures, then gives
// each test helpers that append a name to a shared log when a button or the scene receives a
// touch. The log therefore shows both who got a touch and in which order, and an empty log means
// the dialog kept it. Tests call show() or hide(), step the driver to let actions run, and then
// read parents, scales and the log.
class DialogTest : public UiFixture {
protected:
    // The base set-up has to come first because it creates the temporary folder that
    // writePicture() writes to.
    void SetUp() override {
        UiFixture::SetUp();
        writePicture("button.png", 100, 60, Color4B(220, 120, 40, 255));
        writePicture("panel.png", 60, 60, Color4B(250, 240, 200, 255));
    }

    // The callback copies the name, so the log entry doesn't depend on the caller's string still
    // being alive when the tap comes.
    MySprite* button(const std::string& name, Vec2 at, Node* parent, int z) {
        MySprite* s = MySprite::create("button.png", [this, name](Ref*) { log.push_back(name); });
        s->setPosition(at);
        parent->addChild(s, z);
        return s;
    }
    // Returning true claims the touch. The listener sits at the scene's own place in the draw
    // order, so "scene" is logged only when no node in front swallowed the touch.
    void backgroundListener() {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            log.push_back("scene");
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    }

    Log log;
};

TEST_F(DialogTest, AVisibleDialogSwallowsTouchesButItsChildrenAndNodesAboveItGetTheirs) {
    backgroundListener();
    button("below", Vec2(300, 360), scene, 0);
    button("above", Vec2(900, 360), scene, 600);
    // The first tap lands on "below", which swallows it, so the scene is not logged. The second
    // hits no button and falls through to the scene.
    driver->tap(Vec2(300, 360));
    driver->tap(Vec2(100, 100));
    EXPECT_EQ(log, (Log{"below", "scene"}));

    log.clear();
    wexUIDialog* dialog = wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178));
    dialog->setBackgroundSize(400, 300);
    MySpritel* inside = MySpritel::create("button.png", [this](Ref*) { log.push_back("child"); });
    inside->setPosition(640, 360);
    dialog->addChild(inside);
    dialog->show(scene);
    driver->step();
    // The panel is 400 x 300 around (640, 360), so it spans x 440 to 840. The taps at x 300 and x
    // 100 miss it and are still swallowed: the whole screen blocks, not just the panel. Only the
    // child and the button at z 600, above the dialog, log anything.
    for (Vec2 p : {Vec2(300, 360), Vec2(100, 100), Vec2(640, 360), Vec2(900, 360)}) driver->tap(p);
    EXPECT_EQ(log, (Log{"child", "above"}));

    // Hidden, the dialog lets touches through again.
    log.clear();
    // Hiding through visibility leaves the dialog in the scene, so this shows that an invisible
    // dialog stops blocking without being removed.
    dialog->setVisible(false);
    driver->tap(Vec2(300, 360));
    EXPECT_EQ(log, (Log{"below"}));
}

TEST_F(DialogTest, ShowWithoutAParentUsesTheRunningSceneAtZ500AndPopsIn) {
    wexUIDialog* dialog = wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178));
    dialog->show(nullptr);
    EXPECT_EQ(dialog->getParent(), scene);
    EXPECT_EQ(dialog->getLocalZOrder(), 500);
    EXPECT_EQ(dialog->getShowParent(), scene);
    EXPECT_EQ(dialog->getContentSize(), Size(1280, 720));
    EXPECT_EQ(dialog->getOpacity(), 178);

    Scale9Sprite* bg = dialog->getBackground();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getPosition(), Vec2(640, 360));
    // The starting scale is set inside show() itself, before any frame has run, so the panel is
    // never drawn at full size first.
    EXPECT_FLOAT_EQ(bg->getScale(), 0.95f);
    float largest = 0.f;
    // Thirty frames are half a second. The largest scale is kept because the overshoot to 1.05 is
    // over by the end, when the panel rests at 1.0.
    for (int frame = 0; frame < 30; ++frame) {
        driver->step();
        largest = std::max(largest, bg->getScale());
    }
    EXPECT_FLOAT_EQ(largest, 1.05f);
    EXPECT_FLOAT_EQ(bg->getScale(), 1.0f);
}

TEST_F(DialogTest, WithoutBackgroundOrShowActionItComesUpAtOnce) {
    wexUIDialog* dialog = wexUIDialog::create();
    EXPECT_EQ(dialog->getBackground(), nullptr);
    dialog->setBgColor(Color4B(10, 20, 30, 0));
    dialog->show(nullptr);
    EXPECT_EQ(dialog->getParent(), scene);
    EXPECT_EQ(dialog->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(dialog->getOpacity(), 0);
    // With no panel to scale and no show action set, nothing is left running on the dialog.
    EXPECT_EQ(dialog->getNumberOfRunningActions(), 0u);
    // Transparent, it still blocks the scene.
    backgroundListener();
    driver->tap(Vec2(100, 100));
    EXPECT_TRUE(log.empty());
}

TEST_F(DialogTest, HideRemovesAtOnceOrAfterTheHideAction) {
    struct Case {
        const char* what;
        bool animate;
        bool hideAction;
        int framesOnParent;  // frames after hide() in which the dialog is still shown
    };
    // With animation off the hide action is ignored and the dialog leaves inside hide(). With
    // animation on but no action it leaves on the next frame. An action of 0.2 s takes 12 frames
    // at 60 a second, and the dialog is gone on the 13th.
    const std::vector<Case> cases = {
        {"animation off", false, true, 0},
        {"no hide action", true, false, 1},
        {"hide action of 0.2 s", true, true, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference keeps the dialog alive once the scene has let go of it, because
        // getParent() is still called after that.
        RefPtr<wexUIDialog> dialog(wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178)));
        dialog->setAnimate(c.animate);
        if (c.hideAction) dialog->setHideAct(ScaleTo::create(0.2f, 0.f));
        dialog->show(scene);
        driver->advance(0.5f);
        dialog->hide();
        int frames = 0;
        // The cap of 100 frames makes a dialog that never leaves fail the count instead of hanging
        // the test.
        while (dialog->getParent() && frames < 100) {
            driver->step();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesOnParent);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

TEST_F(DialogTest, TouchesHideTheDialogOnlyWhenAskedTo) {
    RefPtr<wexUIDialog> dialog(wexUIDialog::createWithBackground("", Color4B(0, 0, 0, 178)));
    // With animation off the removal happens during the tap, so the parent can be checked without
    // another step.
    dialog->setAnimate(false);
    dialog->show(scene);
    driver->tap(Vec2(100, 100));
    EXPECT_EQ(dialog->getParent(), scene);
    dialog->setHideOnTouch(true);
    driver->tap(Vec2(100, 100));
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(DialogTest, ADialogCanBeShownAgainAfterAHide) {
    backgroundListener();
    wexUIDialog* dialog = wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178));
    // hide() drops the parent's reference, so the test holds its own until the release() at the
    // end.
    dialog->retain();
    dialog->setCleanupOnHide(true);
    dialog->setShowAct(ScaleTo::create(0.1f, 2.0f));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->show(scene);
        // In the second round the panel was left at 2.0 by the first, so show() must reset the
        // scale, not merely start the action.
        EXPECT_FLOAT_EQ(dialog->getBackground()->getScale(), 0.95f);
        driver->advance(0.2f);
        EXPECT_FLOAT_EQ(dialog->getBackground()->getScale(), 2.0f);
        // Swallowing the tap in both rounds proves that the touch listener works again after a
        // hide with cleanup.
        driver->tap(Vec2(100, 100));
        EXPECT_TRUE(log.empty());
        dialog->hide();
        driver->advance(0.1f);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
    driver->tap(Vec2(100, 100));
    EXPECT_EQ(log, (Log{"scene"}));
    dialog->release();
}

TEST_F(DialogTest, ShowMovesTheDialogToTheNewParent) {
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    wexUIDialog* dialog = wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178));
    dialog->show(first);
    driver->step();
    // There is no hide() in between: show() itself has to take the dialog off its old parent, and
    // the listener must survive the move.
    dialog->show(second);
    EXPECT_EQ(first->getChildrenCount(), 0u);
    EXPECT_EQ(dialog->getParent(), second);
    EXPECT_TRUE(Director::getInstance()->getEventDispatcher()->hasListenersForTarget(dialog));
}

TEST_F(DialogTest, SetPositionMovesTheBackgroundWhenThereIsOneAndTheGetterReadsIt) {
    wexUIDialog* plain = wexUIDialog::create();
    plain->setPosition(10.f, 20.f);
    EXPECT_EQ(plain->getPosition(), Vec2(10, 20));

    wexUIDialog* framed = wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178));
    framed->setPosition(300.f, 200.f);
    EXPECT_EQ(framed->getBackground()->getPosition(), Vec2(300, 200));
    EXPECT_EQ(framed->getPosition(), Vec2(300, 200));
    // The same through a Node pointer; the layer itself stays where it was.
    Node* asNode = framed;
    // The setter is virtual and reaches the panel even through a Node pointer. The getter is not,
    // so the pointer's type decides whether the panel's position or the layer's own (0, 0) is
    // read.
    asNode->setPosition(50.f, 60.f);
    EXPECT_EQ(framed->getBackground()->getPosition(), Vec2(50, 60));
    EXPECT_EQ(framed->getPosition(), Vec2(50, 60));
    EXPECT_EQ(asNode->getPosition(), Vec2(0, 0));
}

TEST_F(DialogTest, OneShowAndOneHideActionServeSeveralDialogsAsCopies) {
    RefPtr<FiniteTimeAction> pop = ScaleTo::create(0.1f, 2.0f);
    // The wait and the shrink last 0.1 s each, six frames apiece.
    RefPtr<FiniteTimeAction> shrink = Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.1f, 0.5f));
    std::vector<RefPtr<wexUIDialog>> dialogs;
    for (int i = 0; i < 2; ++i) {
        dialogs.emplace_back(wexUIDialog::createWithBackground("panel.png", Color4B(0, 0, 0, 178)));
        dialogs.back()->setShowAct(pop.get());
        dialogs.back()->setHideAct(shrink.get());
    }
    Node* first = Node::create();
    Node* second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    dialogs[0]->show(first);
    driver->step(3);
    // An action has one target at a time. Were the stored one run directly, this second show()
    // would take it from the first dialog, which would then never reach 2.0.
    dialogs[1]->show(second);  // while the first one's entrance is still running
    driver->advance(0.3f);
    for (auto& d : dialogs) EXPECT_FLOAT_EQ(d->getBackground()->getScale(), 2.0f);
    EXPECT_EQ(pop->getTarget(), nullptr);  // the stored action itself never ran

    dialogs[0]->hide();
    dialogs[1]->hide();
    driver->step(9);  // half-way through the shrink of both
    for (auto& d : dialogs) {
        EXPECT_LT(d->getBackground()->getScale(), 2.0f);
        EXPECT_GT(d->getBackground()->getScale(), 0.5f);
    }
    driver->advance(0.2f);
    for (auto& d : dialogs) EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_EQ(shrink->getTarget(), nullptr);

    // Shown again, each plays the entrance from the start.
    dialogs[0]->show(first);
    // The shrink left the panel at 0.5, so 0.95 can only come from a fresh start.
    EXPECT_FLOAT_EQ(dialogs[0]->getBackground()->getScale(), 0.95f);
    driver->advance(0.2f);
    EXPECT_FLOAT_EQ(dialogs[0]->getBackground()->getScale(), 2.0f);
}

}  // namespace
