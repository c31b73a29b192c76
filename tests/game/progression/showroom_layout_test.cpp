// The showroom's layout over the baked set: the card in the middle, in every state and in
// both modes, stays clear of the level panel's tabs above it, so the tabs and their gauges
// show whole.
#include <gtest/gtest.h>

#include <string>

#include "support/InkBox.h"
#include "ProgressionFixture.h"
#include "progression/StartGame.h"

using namespace engine;

namespace {

class ShowroomLayout : public ProgressionTest {};

TEST_F(ShowroomLayout, TheCardStaysBelowTheTabsInEveryStateAndMode) {
    struct State {
        const char* name;
        int car, unlock, buy;
        const char* card;
    };
    const State states[] = {{"locked", 2, 1, 1, "xuanchejiemian_6_1.png"},
                            {"for sale", 3, 2, 1, "xuanchejiemian_6_2.png"},
                            {"owned", 1, 2, 2, "xuanchejiemian_6_3.png"}};
    const char* const tabs[] = {"xuanchejiemian_4_1_1.png", "xuanchejiemian_4_3.png", "xuanchejiemian_4_2.png",
                                "xuanchejiemian_4_4.png"};
    for (bool browsing : {false, true}) {
        for (const State& s : states) {
            SCOPED_TRACE(std::string(s.name) + (browsing ? ", browsing" : ", normal"));
            openShowroom(s.car, s.unlock, s.buy, browsing, false);
            const auto cards = inkbox::showing(s.card);
            ASSERT_EQ(cards.size(), 1u);
            const Rect card = inkbox::of(cards[0]);
            EXPECT_GT(card.size.height, 400.f) << "the card is drawn";
            for (const char* tab : tabs) {
                const auto shown = inkbox::showing(tab);
                ASSERT_EQ(shown.size(), 1u) << tab;
                const Rect box = inkbox::of(shown[0]);
                EXPECT_FALSE(inkbox::overlap(card, box))
                    << tab << ": card top " << card.getMaxY() << ", tab bottom " << box.getMinY();
            }
        }
    }
}

}  // namespace
