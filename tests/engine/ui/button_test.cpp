// Push buttons in the headless driver: event types with the sender, the picture for each
// state, release outside → CANCELED, disabled buttons, missing pictures.
#include <algorithm>

#include "UiFixture.h"
#include "engine/io/MissingResources.h"
#include "engine/ui/Button.h"

namespace engine::test {
namespace {

// Drives one 100 x 50 button through simulated touches and checks both what it reports and what it
// draws. Touches enter through the driver; the results come back as strings the button's listener
// appends to the shared log, and as the texture of the last draw command in a fresh visit of the
// scene. No pixels are read, so the pictures for the normal, pressed and disabled states are told
// apart by texture pointer.
struct ButtonTest : UiTest {
    ui::Button* button = nullptr;

    // The base set-up runs first because it creates the scene the button is added to. The frames
    // are registered before the button, which names them as PLIST pictures.
    void SetUp() override {
        UiTest::SetUp();
        flatFrame("btn_n.png", 100, 50, Color4B(255, 0, 0, 255));
        flatFrame("btn_p.png", 100, 50, Color4B(0, 255, 0, 255));
        flatFrame("btn_d.png", 100, 50, Color4B(0, 0, 255, 255));
        button = ui::Button::create("btn_n.png", "btn_p.png", "btn_d.png", ui::Widget::TextureResType::PLIST);
        button->setName("color86");
        button->setPosition(640, 360);  // covers x 590..690, y 335..385
        button->addTouchEventListener(log.callback());
        scene->addChild(button);
    }

    // Stands for the button's picture only while the button is the last thing drawn; null when the
    // visit records no command.
    Texture2D* drawnTexture() {
        RenderQueue q;
        scene->visit(q, AffineTransform::identity(), true);
        return q.commands().empty() ? nullptr : q.commands().back().texture;
    }
    // Each flatFrame call makes a texture of its own, so equal pointers mean the same picture. The
    // name must already be registered.
    Texture2D* frameTexture(const char* name) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name)->getTexture();
    }
};

TEST_F(ButtonTest, TapReportsBeganThenEndedWithTheButtonAsSender) {
    EXPECT_EQ(button->getContentSize(), Size(100, 50));
    std::vector<Ref*> senders;
    // Setting a listener replaces the previous one: the log gets nothing from this tap, so the
    // list checked below holds the drag's events alone.
    button->addTouchEventListener([&](Ref* sender, ui::Widget::TouchEventType) { senders.push_back(sender); });
    driver.tap(Vec2(600, 340));
    EXPECT_EQ(senders, (std::vector<Ref*>{button, button}));

    button->addTouchEventListener(log.callback());
    // Both ends lie inside the button, so the touch finishes as ENDED; the 3 steps give the three
    // MOVED events.
    driver.drag(Vec2(620, 360), Vec2(660, 370), 3);
    EXPECT_EQ(log.events, (Events{"color86 BEGAN", "color86 MOVED", "color86 MOVED", "color86 MOVED",
                                  "color86 ENDED"}));
    EXPECT_EQ(driver.find("color86"), button);
}

TEST_F(ButtonTest, ShowsThePressedPictureWhileHeldOverIt) {
    EXPECT_EQ(drawnTexture(), frameTexture("btn_n.png"));
    driver.press(Vec2(640, 360));
    EXPECT_EQ(button->getDisplayedState(), ui::Button::State::PRESSED);
    EXPECT_EQ(drawnTexture(), frameTexture("btn_p.png"));
    // The touch stays held here, so moving back inside can show the pressed picture again without
    // a new press.
    driver.move(Vec2(900, 360));  // off the button: back to normal
    EXPECT_EQ(drawnTexture(), frameTexture("btn_n.png"));
    driver.move(Vec2(650, 360));
    EXPECT_EQ(drawnTexture(), frameTexture("btn_p.png"));
    driver.release(Vec2(650, 360));
    EXPECT_EQ(drawnTexture(), frameTexture("btn_n.png"));
}

TEST_F(ButtonTest, ReleasedOutsideOrCancelledEndsCanceled) {
    driver.drag(Vec2(640, 360), Vec2(900, 360), 2);
    EXPECT_EQ(log.phases(), (Events{"color86 BEGAN", "color86 CANCELED"}));
    log.events.clear();
    driver.press(Vec2(640, 360));
    driver.cancel();
    EXPECT_EQ(log.phases(), (Events{"color86 BEGAN", "color86 CANCELED"}));
    log.events.clear();
    // The right edge is at x 690, so this tap misses by 10.
    driver.tap(Vec2(700, 360));  // beside the button: nothing
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ButtonTest, DisabledButtonTakesNoTouchesAndShowsTheDisabledPicture) {
    button->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(drawnTexture(), frameTexture("btn_d.png"));
    driver.tap(Vec2(640, 360));
    EXPECT_TRUE(log.events.empty());
    button->setEnabled(true);
    // Changes the picture alone; the button stays enabled.
    button->setBright(false);
    EXPECT_EQ(drawnTexture(), frameTexture("btn_d.png"));
    button->setBright(true);
    driver.tap(Vec2(640, 360));
    EXPECT_EQ(log.phases(), (Events{"color86 BEGAN", "color86 ENDED"}));
}

TEST_F(ButtonTest, ATouchOnAButtonDoesNotReachWhatIsBehindIt) {
    auto* behind = ui::Button::create("btn_n.png", "", "", ui::Widget::TextureResType::PLIST);
    behind->setName("behind");
    behind->setPosition(640, 360);
    behind->addTouchEventListener(log.callback());
    // Same place and size as the first button, with a lower z order, so both lie under the tap.
    scene->addChild(behind, -1);
    driver.tap(Vec2(640, 360));
    EXPECT_EQ(log.phases(), (Events{"color86 BEGAN", "color86 ENDED"}));
    log.events.clear();
    button->setSwallowTouches(false);
    driver.tap(Vec2(640, 360));
    // Without swallowing, each phase reaches the front button first, then the one behind.
    EXPECT_EQ(log.phases(), (Events{"color86 BEGAN", "behind BEGAN", "color86 ENDED", "behind ENDED"}));
}

TEST_F(ButtonTest, MissingPicturesGiveAnEmptyButtonAndFallBackToNormal) {
    clearMissingResources();
    auto* empty = ui::Button::create("no_such_button.png");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    auto missed = missingResources();
    EXPECT_NE(std::find(missed.begin(), missed.end(), "no_such_button.png"), missed.end());

    auto* onlyNormal = ui::Button::create("btn_n.png", "", "", ui::Widget::TextureResType::PLIST);
    onlyNormal->setPosition(200, 200);
    scene->addChild(onlyNormal);
    // Leaves onlyNormal as the scene's only child, so drawnTexture can only report its picture.
    scene->removeChild(button);
    onlyNormal->setEnabled(false);
    EXPECT_EQ(drawnTexture(), frameTexture("btn_n.png"));
}

TEST_F(ButtonTest, ButtonPutBackAfterRemovalWithCleanUpTakesTouchesAgain) {
    // Holds a reference while the button has no parent, so it survives the step before it is added
    // again.
    RefPtr<ui::Button> keep(button);
    button->removeFromParent();
    driver.step();
    scene->addChild(button);
    driver.tap(Vec2(640, 360));
    EXPECT_EQ(log.phases(), (Events{"color86 BEGAN", "color86 ENDED"}));
}

TEST_F(ButtonTest, ListenerMayRemoveTheButton) {
    // Removes the button from inside its own callback, while the touch is still being delivered.
    button->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) button->removeFromParent();
    });
    driver.tap(Vec2(640, 360));
    driver.step();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace engine::test
