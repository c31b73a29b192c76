// The catalog drawn on the headless GL surface at the wash bay: each tab's list (the
// ornament list scrolled to its end), the purchase confirmation and the shortfall dialog,
// saved as catalog_*.png in the build folder for a person to look at.
// Drawn in each language folder (support/LanguageFolders.h); the Chinese frames' names end in _chinese.
#include "CatalogFixture.h"

#include "engine/render/HeadlessGLView.h"
#include "engine/render/Screenshot.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class CatalogScreenshot : public CatalogFixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::string languageFolder() const override { return GetParam(); }
    GLView* makeView() override {
        view = HeadlessGLView::create(1280, 720);
        return view;
    }
    void save(const std::string& name) {
        driver->advance(1.5f);  // the shine and the marker fades are over
        ASSERT_TRUE(saveScreenshot(view, testing_lang::shotPath("catalog_" + name + ".png", GetParam())))
            << name;
    }
    HeadlessGLView* view = nullptr;
};

TEST_P(CatalogScreenshot, EachTabsListAndTheTwoPurchaseDialogs) {
    ASSERT_NE(view, nullptr) << "no headless GL surface (EGL surfaceless)";
    data()->setHomePageNum(3);
    data()->setLevelNum(8);
    data()->setTotalMoney(700);
    own({11, 6, 0});
    GameScene* g = runGarage();
    save("tab1_paint");
    for (int tab = 2; tab <= 4; ++tab) {
        g->onCatalogTab(tab);
        if (tab == 4) g->getCatalogList(4)->jumpToBottom();
        save("tab" + std::to_string(tab) + (tab == 2 ? "_tyres" : tab == 3 ? "_patterns" : "_ornaments_scrolled"));
    }
    press(g, 4, "color75");  // 650 coins: the confirmation
    ASSERT_NE(g->getOfferSlot(), nullptr);
    save("confirm");
    ASSERT_NE(findIn(g->getOfferSlot(), "goumai_2.png"), nullptr);
    driver->tapNode(findIn(g->getOfferSlot(), "goumai_2.png"));
    press(g, 4, "color39");  // 800 coins: too few
    ASSERT_NE(g->getShortfallSlot(), nullptr);
    save("shortfall");
    EXPECT_TRUE(missingResources().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogScreenshot, testing_lang::eachFolder(), testing_lang::folderName);

}  // namespace
