// The level panel's layout over the baked set: the experience bar, which shows its picture
// from the left edge up to its fill, stays clear of the "Lv" caption and of the level's
// digits, so no fill from 0 to 100 % covers them. In both language folders (the caption's
// words differ) and with one and two digits.
#include "GarageFixture.h"

#include <string>

#include "engine/gfx/LabelAtlas.h"
#include "engine/gfx/ProgressTimer.h"
#include "support/InkBox.h"
#include "support/LanguageFolders.h"

using namespace engine;

namespace {

class LevelPanelLayout : public GarageFixture, public ::testing::WithParamInterface<std::string> {
protected:
    std::string languageFolder() const override { return GetParam(); }

    static ProgressTimer* experienceBar(Node* panel) {
        for (Node* n : panel->getChildren())
            if (auto* bar = dynamic_cast<ProgressTimer*>(n))
                if (bar->getSprite() && bar->getSprite()->getResourceName() == "xuanchejiemian_2_1.png") return bar;
        return nullptr;
    }
    static LabelAtlas* labelShowing(Node* panel, const std::string& text) {
        for (Node* n : panel->getChildren())
            if (auto* label = dynamic_cast<LabelAtlas*>(n); label && label->getString() == text) return label;
        return nullptr;
    }
    static Rect worldBox(Node* n) {
        const Size s = n->getContentSize();
        const Vec2 a = n->convertToWorldSpace(Vec2(0.f, 0.f)), b = n->convertToWorldSpace(Vec2(s.width, s.height));
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
};

TEST_P(LevelPanelLayout, TheExperienceBarAtAnyFillStaysClearOfTheCaptionAndTheDigits) {
    for (int level : {2, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        data()->setLevelNumGX(false);
        data()->setLevelNum(level);
        data()->setTotalExperience(100 * level - 1);  // just short of the next level
        GameScene* g = runGarage();
        ASSERT_NE(g, nullptr);
        Node* panel = g->getLevelPanel();
        ASSERT_NE(panel, nullptr);
        ProgressTimer* bar = experienceBar(panel);
        ASSERT_NE(bar, nullptr);
        EXPECT_GT(bar->getPercentage(), 99.f);
        // A full bar shows the whole picture; a smaller fill shows a part of it from the left.
        Sprite* whole = Sprite::createWithSpriteFrame(bar->getSprite()->getSpriteFrame());
        whole->setPosition(Vec2(bar->getContentSize().width / 2, bar->getContentSize().height / 2));
        bar->addChild(whole);
        const Rect ink = inkbox::of(whole);
        EXPECT_GT(ink.size.width, 100.f) << "the bar runs across its picture";

        Sprite* caption = findPicture("xuanchejiemian_wenzi.png");
        LabelAtlas* digits = labelShowing(panel, std::to_string(level));
        ASSERT_TRUE(caption && digits);
        const Rect captionBox = inkbox::of(caption), digitsBox = worldBox(digits);
        EXPECT_FALSE(inkbox::overlap(ink, captionBox))
            << "bar " << ink.getMinY() << ".." << ink.getMaxY() << ", caption " << captionBox.getMinY() << ".."
            << captionBox.getMaxY();
        EXPECT_FALSE(inkbox::overlap(ink, digitsBox))
            << "bar " << ink.getMinY() << ".." << ink.getMaxY() << ", digits " << digitsBox.getMinY() << ".."
            << digitsBox.getMaxY();
    }
    EXPECT_TRUE(missingResources().empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, LevelPanelLayout, testing_lang::eachFolder(), testing_lang::folderName);

}  // namespace
