// The touch plumbing the kit's sprites share: one listener per helper, the click state.

#include <string>
#include <vector>

#include "UiFixture.h"
#include "gui/wexUITouchHelper.h"
#include "engine/input/EventDispatcher.h"

using namespace engine;

namespace {

class TouchHelperTest : public UiFixture {};

TEST_F(TouchHelperTest, ListeningAgainReplacesTheListenerAndStoppingRemovesIt) {
    Node* owner = Node::create();
    owner->setContentSize(Size(1280, 720));
    scene->addChild(owner);
    int began = 0;
    wexUITouchHelper touch;
    // The comma expression counts the touch and then returns true, so each touch offered here is
    // claimed.
    auto claim = [&](Touch*, Event*) { return ++began, true; };
    touch.listen(owner, true, claim, nullptr, nullptr);
    touch.listen(owner, true, claim, nullptr, nullptr);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // The count is what proves the replacement: with two swallowing listeners on the owner, the
    // first would claim the tap and began would still read 1.
    EXPECT_EQ(dispatcher->listenerCount(), 1u);
    EXPECT_TRUE(touch.listener()->isSwallowTouches());
    driver->tap(Vec2(10, 10));
    EXPECT_EQ(began, 1);
    touch.stopListening();
    EXPECT_FALSE(touch.isListening());
    EXPECT_FALSE(dispatcher->hasListenersForTarget(owner));
}

TEST_F(TouchHelperTest, ActivateNeedsEnabledAndACallbackAndVisibilityDecidesEnabled) {
    wexUITouchHelper touch;
    std::vector<std::string> calls;
    touch.activate(nullptr);  // no callback, not enabled: nothing
    touch.setCallback([&](Ref*) {
        calls.push_back("first");
        // Replacing the callback from inside it is safe; the running one finishes.
        touch.setCallback([&](Ref*) { calls.push_back("second"); });
        calls.push_back("first done");
    });
    // Setting a callback does not enable the helper, so this call still logs nothing.
    touch.activate(nullptr);
    EXPECT_TRUE(calls.empty());
    touch.setEnabled(true);
    touch.activate(nullptr);
    // The first enabled call ran the original callback, which swapped itself out, so this one runs
    // the replacement and logs "second".
    touch.activate(nullptr);
    // Hiding clears the enabled flag, so the next activate adds no fourth entry; showing sets the
    // flag again without a call to setEnabled.
    touch.followVisibility(false);
    touch.activate(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first done", "second"}));
    touch.followVisibility(true);
    EXPECT_TRUE(touch.isEnabled());
}

}  // namespace
