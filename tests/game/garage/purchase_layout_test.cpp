// The purchase confirmation's layout over the baked set: the item's picture, shown large in
// the middle of the panel, leaves the dialog's title above it readable, whatever the item.
#include "CatalogFixture.h"
#include "support/InkBox.h"

using namespace engine;

namespace {

class PurchaseLayout : public CatalogFixture {};

TEST_F(PurchaseLayout, TheItemPictureStaysClearOfTheTitleAndThePricePlate) {
    struct Item {
        int tab;
        const char* name;
        const char* picture;
    };
    // A paint, a tyre, a body pattern and an ornament of car 1.
    const Item items[] = {{1, "color14", "decoration14.png"},
                          {2, "color7", "decoration7.png"},
                          {3, "color0", "decoration0.png"},
                          {4, "color73", "decoration73.png"}};
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        data()->setLevelNum(30);
        data()->setTotalMoney(100000);
        GameScene* g = runGarage();
        press(g, it.tab, it.name);
        Node* dialog = g->getOfferSlot();
        ASSERT_NE(dialog, nullptr);
        Sprite* picture = findIn(dialog, it.picture);
        Sprite* title = findIn(dialog, "goumai_5_4.png");
        Sprite* plate = findIn(dialog, "tankuang_2_6.png");
        ASSERT_TRUE(picture && title && plate);
        const Rect box = inkbox::of(picture);
        EXPECT_GT(box.size.width, 60.f) << "the picture is drawn large";
        EXPECT_FALSE(inkbox::overlap(box, inkbox::of(title)))
            << "picture top " << box.getMaxY() << ", title bottom " << inkbox::of(title).getMinY();
        EXPECT_FALSE(inkbox::overlap(box, inkbox::of(plate)));
    }
}

}  // namespace
