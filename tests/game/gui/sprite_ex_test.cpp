// wexUISpriteEx under real touches: frames, zoom, the slide cancel, sounds, call-backs.

#include <algorithm>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "gui/wexUISpriteEx.h"
#include "engine/core/InstantActions.h"
#include "engine/gfx/Label.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;
// Drives touch buttons with presses, moves and releases and checks the frame shown, the scale, the
// sounds and the callbacks. The fixture registers two frames of equal size, and its helper places
// a button at this point whose callbacks log "begin" on press and "click" on a completed touch. A
// cancelled touch therefore leaves "begin" alone in the log. The sound shared by all buttons is
// class-wide state, so it is reset around each test.
const Vec2 kCentre(640, 360);

// At 120 x 80 around the centre, a button covers x 580 to 700 and y 320 to 400. The touch points
// in the tests are chosen against these edges.
class SpriteExTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        normal = addFrame("btn_up.png", 120, 80, Color4B(0, 200, 0, 255));
        pressed = addFrame("btn_down.png", 120, 80, Color4B(0, 90, 0, 255));
        // This setting is static and outlives the button objects. It is reset here and again in
        // TearDown() so that a sound set by one test can't be heard in the next.
        wexUISpriteEx::setTouchMusic("");
    }
    void TearDown() override {
        wexUISpriteEx::setTouchMusic("");
        UiFixture::TearDown();
    }

    // The garage's form: normal and pressed frames, an end-of-touch call-back.
    wexUISpriteEx* button() {
        wexUISpriteEx* b = wexUISpriteEx::create("btn_up.png", "btn_down.png");
        b->setPosition(kCentre);
        b->setBeginTouchCallback(CallFuncN::create([this, b](Node* n) {
            // The callback must be handed the button itself, which code sharing one callback among
            // several buttons relies on.
            EXPECT_EQ(n, b);
            log.push_back("begin");
        }));
        b->setEndTouchCallback(CallFuncN::create([this, b](Node* n) {
            EXPECT_EQ(n, b);
            log.push_back("click");
        }));
        scene->addChild(b);
        return b;
    }

    // Press at a, one move event per point of `path`, release at the last point.
    void slide(Vec2 a, const std::vector<Vec2>& path) {
        driver->press(a);
        driver->step();
        for (const Vec2& p : path) {
            driver->move(p);
            driver->step();
        }
        // With an empty path the release happens at the press point, since calling back() on an
        // empty vector is undefined.
        driver->release(path.empty() ? a : path.back());
        driver->step();
    }

    SpriteFrame* normal = nullptr;
    SpriteFrame* pressed = nullptr;
    Log log;
};

TEST_F(SpriteExTest, PressedFrameShowsFromPressToReleaseWhateverTheOutcome) {
    wexUISpriteEx* b = button();
    EXPECT_TRUE(b->isFrameDisplayed(normal));
    // The first release is 10 points away and clicks. The second jumps to the corner of the
    // screen, which cancels the click, so the log ends with a lone "begin". The frame goes back to
    // normal in both.
    for (Vec2 releaseAt : {kCentre + Vec2(10, 0), Vec2(20, 20)}) {
        driver->press(kCentre);
        // No frame is stepped between the event and the check, so the picture must change within
        // the touch handling itself.
        EXPECT_TRUE(b->isFrameDisplayed(pressed));
        driver->move(releaseAt);
        EXPECT_TRUE(b->isFrameDisplayed(pressed));
        driver->release(releaseAt);
        EXPECT_TRUE(b->isFrameDisplayed(normal));
    }
    EXPECT_EQ(log, (Log{"begin", "click", "begin"}));
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);  // this form does not zoom
}

TEST_F(SpriteExTest, ASingleMoveLongerThanTheAllowedDistanceCancelsTheClick) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        bool clicks;
    };
    // The limit applies to each move, not to the total: 30 points pass, 31 at once cancel, and 31
    // made of 10, 10 and 11 still click. In the last case no move exceeds 25 points, but +70 lies
    // beyond the button's half width of 60. Leaving cancels for good, so coming back to +25 before
    // the release doesn't restore the click.
    const std::vector<Case> cases = {
        {"30 points in one move", {kCentre + Vec2(30, 0)}, true},
        {"31 points in one move, back on the button", {kCentre + Vec2(31, 0), kCentre}, false},
        {"31 points in small moves", {kCentre + Vec2(10, 0), kCentre + Vec2(20, 0), kCentre + Vec2(31, 0)}, true},
        {"leaves the button and comes back", {kCentre + Vec2(25, 0), kCentre + Vec2(50, 0), kCentre + Vec2(70, 0),
                                              kCentre + Vec2(50, 0), kCentre + Vec2(25, 0)}, false},
    };
    wexUISpriteEx* b = button();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One button serves all the cases, so a cancelled touch must not spoil the next one.
        log.clear();
        slide(kCentre, c.path);
        EXPECT_EQ(log, c.clicks ? (Log{"begin", "click"}) : (Log{"begin"}));
        EXPECT_TRUE(b->isFrameDisplayed(normal));
    }
}

TEST_F(SpriteExTest, ClickSoundIsTheButtonsOwnElseTheClassWideOneElseNone) {
    writeSound("audio/click.wav");
    writeSound("audio/own.wav");
    wexUISpriteEx* b = button();

    driver->tap(kCentre);
    EXPECT_TRUE(effectsPlayed().empty());

    // The class-wide name has no extension and gets the default one, as the recorded path shows.
    wexUISpriteEx::setTouchMusic("audio/click");
    driver->tap(kCentre);
    EXPECT_EQ(effectsPlayed(), (Log{"audio/click.wav"}));

    // From here the button's own sound replaces the class-wide one; the two are not played
    // together.
    b->setTouchSound("audio/own.wav");
    driver->tap(kCentre);
    driver->tap(Vec2(5, 5));  // not on the button: no sound
    EXPECT_EQ(effectsPlayed(), (Log{"audio/click.wav", "audio/own.wav"}));
    EXPECT_FALSE(audio->callsOf("playEffect").back().loop);

    // The mute wins over both sounds, so the count stays at two.
    b->setPlaySound(false);
    driver->tap(kCentre);
    EXPECT_EQ(effectsPlayed().size(), 2u);
}

TEST_F(SpriteExTest, ZoomGrowsFromTheRestingScaleAndReturnsToIt) {
    wexUISpriteEx* b = wexUISpriteEx::create("btn_up.png");
    b->setPosition(kCentre);
    scene->addChild(b);
    // Created from a single frame, the button has no pressed picture and zooms instead.
    EXPECT_TRUE(b->isZoomOnTouchDown());
    b->setScale(0.5f);
    driver->press(kCentre);
    driver->advance(0.2f);
    // The zoom starts from the scale set by the caller, going from 0.5 to 0.7, while
    // getNormalScale() keeps reporting 0.5. If the resting scale were read back in mid-zoom, the
    // button would grow with repeated taps.
    EXPECT_FLOAT_EQ(b->getScale(), 0.7f);
    EXPECT_FLOAT_EQ(b->getNormalScale(), 0.5f);
    driver->release(kCentre);
    driver->advance(0.2f);
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);

    // A tap quicker than the zoom still comes back to the resting scale.
    driver->tap(kCentre);
    driver->advance(0.3f);
    EXPECT_FLOAT_EQ(b->getScale(), 0.5f);
}

TEST_F(SpriteExTest, DeclinedTouchesGoOnToWhatIsBehind) {
    wexUISpriteEx* b = button();
    Node* back = Node::create();
    scene->addChild(back, -1);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("behind");
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, back);

    // A disabled button must decline the touch altogether, otherwise the node at z -1 would never
    // see it.
    b->setTouchEnable(false);
    driver->tap(kCentre);
    b->setTouchEnable(true);
    Node* parent = Node::create();
    scene->addChild(parent);
    // The extra reference keeps the button alive between its two parents. It is given up only
    // after the new parent holds one.
    b->retain();
    b->removeFromParentAndCleanup(false);
    parent->addChild(b);
    b->release();
    // The button's own visible flag stays true; only its parent is hidden, and that alone must
    // make it decline.
    parent->setVisible(false);
    driver->tap(kCentre);
    EXPECT_EQ(log, (Log{"behind", "behind"}));

    // Back on: one listener, however often touch was switched, so one click per tap.
    parent->setVisible(true);
    // Set before touch is switched off and on, so this also checks that the setting outlasts the
    // switch.
    b->setSwallowTouches(false);
    b->setTouchEnable(false);
    b->setTouchEnable(true);
    log.clear();
    driver->tap(kCentre);
    // Both nodes claim the press, the button first because it is in front, and "click" follows on
    // release. A listener registered twice would repeat "begin" and "click".
    EXPECT_EQ(log, (Log{"begin", "behind", "click"}));
}

TEST_F(SpriteExTest, ListenerFollowsTheStage) {
    wexUISpriteEx* b = button();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    EXPECT_TRUE(dispatcher->hasListenersForTarget(b));
    b->retain();
    b->removeFromParentAndCleanup(false);
    // Taking the button off the stage drops its listener even without cleanup, and adding it back
    // must register one again for the tap below to work.
    EXPECT_FALSE(dispatcher->hasListenersForTarget(b));
    scene->addChild(b);
    b->release();
    driver->tap(kCentre);
    EXPECT_EQ(log, (Log{"begin", "click"}));
}

TEST_F(SpriteExTest, NodeAndTextFormsTakeTheirChildsSize) {
    Node* content = Node::create();
    content->setContentSize(Size(70, 30));
    wexUISpriteEx* fromNode = wexUISpriteEx::createWitNode(content);
    EXPECT_EQ(fromNode->getContentSize(), Size(70, 30));
    EXPECT_EQ(content->getParent(), fromNode);
    // The child is centred in the button, whose size was taken from it: half of 70 x 30 is (35,
    // 15).
    EXPECT_EQ(content->getPosition(), Vec2(35, 15));
    EXPECT_TRUE(fromNode->isZoomOnTouchDown());

    wexUISpriteEx* text = wexUISpriteEx::createWithString("OK");
    Label* label = text->getStringLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), text);
    EXPECT_EQ(text->getContentSize(), label->getContentSize());
    text->setString("Cancel");
    EXPECT_EQ(label->getString(), "Cancel");

    Node* badge = Node::create();
    wexUISpriteEx* withChild = wexUISpriteEx::create("btn_up.png", badge);
    // Here the size comes from the 120 x 80 frame and the extra child is centred on it, at (60,
    // 40).
    EXPECT_EQ(badge->getPosition(), Vec2(60, 40));
    // The way a button is created decides whether it zooms: this form doesn't, although it has
    // only one frame.
    EXPECT_FALSE(wexUISpriteEx::createWithSpriteFrameName("btn_up.png")->isZoomOnTouchDown());
    (void)withChild;

    // An empty button is never hit.
    wexUISpriteEx* empty = wexUISpriteEx::create();
    empty->setPosition(kCentre);
    empty->setEndTouchCallback(CallFuncN::create([this](Node*) { log.push_back("empty click"); }));
    scene->addChild(empty);
    driver->tap(kCentre);
    EXPECT_TRUE(log.empty());
}

TEST_F(SpriteExTest, GreyOnlyTurnsOn) {
    wexUISpriteEx* b = button();
    b->setEnableGray(false, false);
    EXPECT_FALSE(b->isGreyscale());
    b->setEnableGray(true, false);
    EXPECT_TRUE(b->isGreyscale());
    // Passing false is no way back: once grey, the button stays grey, so a caller that needs the
    // colours again can't get them through this call.
    b->setEnableGray(false, false);
    EXPECT_TRUE(b->isGreyscale());
}

}  // namespace
