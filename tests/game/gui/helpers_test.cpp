// The kit's sound, picture, label and layout helpers and its global settings.

#include <string>
#include <vector>

#include "UiFixture.h"
#include "gui/wexUIHelpers.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"

using namespace engine;

namespace {

using Paths = std::vector<std::string>;

// The tests share process-wide singletons such as the audio engine, the stored defaults and
// wexUiGlobalData. Where a test needs the kit settings built afresh, it drops the instance itself
// and lets the next getInstance() build another.
class HelpersTest : public UiFixture {};

// The flag belongs to the single call: false records no play at all, true starts one. There is no
// check for a sound already running, so the same path given twice in a row counts as two plays.
TEST_F(HelpersTest, OnVoicePlaysOnlyWithTheSwitchOnAndEveryTime) {
    writeSound("audio/addCoin.wav");
    onVoice("audio/addCoin.wav", false);
    EXPECT_TRUE(audio->callsOf("playEffect").empty());

    onVoice("audio/addCoin.wav", true);
    onVoice("audio/addCoin.wav", true);  // again while the first is still sounding
    auto plays = audio->callsOf("playEffect");
    ASSERT_EQ(plays.size(), 2u);
    for (const auto& c : plays) {
        EXPECT_EQ(relative(c.path), "audio/addCoin.wav");
        EXPECT_FALSE(c.loop);
        EXPECT_FLOAT_EQ(c.pitch, 1.0f);
        EXPECT_FLOAT_EQ(c.pan, 0.0f);
        EXPECT_FLOAT_EQ(c.gain, 1.0f);
    }
}

// The off call must do nothing at all, neither start the second track nor stop the first. The
// first track is therefore started before it, and one looping start with no stop is what may
// remain.
TEST_F(HelpersTest, OnVoiceBJWithTheSwitchOffLeavesRunningMusicAlone) {
    writeSound("audio/background.wav");
    writeSound("audio/saiche.wav");
    onVoiceBJ("audio/background.wav", true);
    onVoiceBJ("audio/saiche.wav", false);
    auto starts = audio->callsOf("playBackgroundMusic");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(relative(starts[0].path), "audio/background.wav");
    EXPECT_TRUE(starts[0].loop);
    EXPECT_TRUE(audio->callsOf("stopBackgroundMusic").empty());
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());

    pauseVoiceBJ();
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    resumeVoiceBJ();
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

// The search for a dot covers the whole path, not just the last part. "audio/click" has none and
// gets ".wav", while "audio.v2/click" has one in its folder name and is played as it stands.
TEST_F(HelpersTest, PlayEffectAddsTheDefaultExtensionOnlyToNamesWithoutADot) {
    struct Case {
        std::string name;
        std::string played;
    };
    const std::vector<Case> cases = {
        {"audio/click", "audio/click.wav"},
        {"audio/click.mp3", "audio/click.mp3"},
        {"audio.v2/click", "audio.v2/click"},
    };
    for (const auto& c : cases) writeSound(c.played);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the record here lets the size check below count the play of this case alone.
        audio->clear();
        EXPECT_GT(wex_PlayEffect(c.name, true, false), 0);
        auto plays = audio->callsOf("playEffect");
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(relative(plays[0].path), c.played);
        EXPECT_TRUE(plays[0].loop);
    }
}

// Switching effects off sets the engine's effects volume to 0 but leaves the play calls going
// through. A muted effect therefore still shows up in the recorded plays.
TEST_F(HelpersTest, EffectsSwitchIsStoredAndMutesThroughTheVolumeNotThePlays) {
    writeSound("audio/click.wav");
    // Nothing stored: the switch is on.
    EXPECT_TRUE(wexUiGlobalData::getInstance()->isEnableMusicEff());
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 1.0f);

    wexUiGlobalData::getInstance()->setEnableMusicEff(false);
    // The default passed here is true, so a false answer can only come from a stored value.
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey("enableMusicEff", true));
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.0f);
    wex_PlayEffect("audio/click");
    EXPECT_EQ(effectsPlayed(), (Paths{"audio/click.wav"}));

    // Built again (a new process): the stored switch is read back and applied.
    AudioEngine::getInstance()->setEffectsVolume(1.0f);
    // The volume was put back to 1 just before, so the 0 found below must come from building the
    // instance again and not from the earlier setter.
    wexUiGlobalData::destroyInstance();
    // This call builds the new instance, which also applies the stored switch to the engine. The
    // volume has to be read after it.
    EXPECT_FALSE(wexUiGlobalData::getInstance()->isEnableMusicEff());
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getEffectsVolume(), 0.0f);
}

TEST_F(HelpersTest, KitFontIsThePackagedFileWhenItExistsElseTheSystemFont) {
    auto* ui = wexUiGlobalData::getInstance();
    EXPECT_EQ(ui->getFontName(), "DengXian");
    EXPECT_FLOAT_EQ(ui->getFontSize(), 30.0f);
    EXPECT_EQ(ui->getTextColor(), Color3B(0, 0, 0));
    EXPECT_EQ(ui->getDefaultSoundExtension(), ".wav");

    // writeSound serves here just to put a file at the font's path; the test compares the name and
    // draws nothing with it.
    writeSound("fonts/jianti.ttf");
    // The instance built above already holds the system font, so it is dropped to have the next
    // one built with the font file in place.
    wexUiGlobalData::destroyInstance();
    EXPECT_EQ(wexUiGlobalData::getInstance()->getFontName(), "fonts/jianti.ttf");
}

TEST_F(HelpersTest, CreateLabelUsesTheKitSettings) {
    wexUiGlobalData::getInstance()->setTextColor(Color3B(200, 10, 20));
    Label* label = wex_CreateLabel("Go");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Go");
    EXPECT_EQ(label->getTextColor(), Color4B(200, 10, 20, 255));
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 30.0f);
    // Zero dimensions set no fixed box, so the width checked next comes from the text itself.
    EXPECT_EQ(label->getDimensions(), Size::ZERO);
    EXPECT_GT(label->getContentSize().width, 0.f);
}

// A picture that can't be found still gives a sprite, 0 x 0 and without a texture, so callers need
// no null check. It keeps the name it was asked for, even an empty one.
TEST_F(HelpersTest, CreateSpriteNeverGivesNullAndNamesTheNodeAndItsPicture) {
    writePicture("pic.png", 30, 20);
    // The frame and the file differ in size on purpose: 12 x 10 shows that the frame was used, 64
    // x 64 would show the file.
    addFrame("both.png", 12, 10);
    writePicture("both.png", 64, 64);  // the cached frame wins over a file of the same name
    struct Case {
        std::string name;
        Size size;
        bool textured;
    };
    const std::vector<Case> cases = {
        {"pic.png", Size(30, 20), true},
        {"both.png", Size(12, 10), true},
        {"nothing.png", Size(0, 0), false},
        {"", Size(0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = wex_CreateSprite(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getName(), c.name);
        // made from the frame object or from the file, the sprite knows what it shows
        EXPECT_EQ(s->getResourceName(), c.name);
        EXPECT_EQ(s->getContentSize(), c.size);
        EXPECT_EQ(s->getTexture() != nullptr, c.textured);
    }
}

// The look-up goes through three stages: the cached frame object itself, then a frame made from
// the file at its full size, then a frame without a texture. The result is not null in the cases
// tried here.
TEST_F(HelpersTest, GetSpriteFrameFallsBackToTheFileThenToAnEmptyFrame) {
    writePicture("pic.png", 30, 20);
    SpriteFrame* cached = addFrame("f", 8, 6);
    EXPECT_EQ(wex_GetSpriteFrame("f"), cached);

    SpriteFrame* fromFile = wex_GetSpriteFrame("pic.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getOriginalSize(), Size(30, 20));
    // either frame names its picture, and a sprite shown with it takes the name
    EXPECT_EQ(cached->getName(), "f");
    EXPECT_EQ(fromFile->getName(), "pic.png");
    Sprite* shown = Sprite::create();
    shown->setSpriteFrame(wex_GetSpriteFrame("f"));
    EXPECT_EQ(shown->getResourceName(), "f");
    // The same sprite is given a second frame to show that its resource name follows the latest
    // one.
    shown->setSpriteFrame(fromFile);
    EXPECT_EQ(shown->getResourceName(), "pic.png");

    for (const char* name : {"nothing.png", ""}) {
        SpriteFrame* empty = wex_GetSpriteFrame(name);
        ASSERT_NE(empty, nullptr) << name;
        EXPECT_EQ(empty->getTexture(), nullptr);
        // A sprite shown with it stays empty.
        Sprite* s = Sprite::create();
        s->setSpriteFrame(empty);
        EXPECT_EQ(s->getContentSize(), Size(0, 0));
    }
}

// Both sides of the asked size must be above zero to take effect: 200 x 0 is dropped as a whole
// and the picture keeps its own 30 x 30. Unlike wex_CreateSprite, a missing picture gives null
// here, so callers must check.
TEST_F(HelpersTest, CreateScale9SpriteAppliesOnlyAFullSizeAndGivesNothingForAMissingPicture) {
    writePicture("panel.png", 30, 30);
    addFrame("panel_frame", 24, 24);
    EXPECT_EQ(wex_CreateScale9Sprite("nothing.png", Size(100, 100)), nullptr);
    EXPECT_EQ(wex_CreateScale9Sprite("", Size(100, 100)), nullptr);

    struct Case {
        std::string name;
        Size asked;
        Size result;
    };
    const std::vector<Case> cases = {
        {"panel.png", Size(200, 80), Size(200, 80)},
        {"panel.png", Size(200, 0), Size(30, 30)},
        {"panel.png", Size(0, 0), Size(30, 30)},
        {"panel_frame", Size(90, 40), Size(90, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* s = wex_CreateScale9Sprite(c.name, c.asked);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->hasPicture());
        EXPECT_EQ(s->getPreferredSize(), c.result);
    }
}

// The node is not a child of the parent it is given; the position is worked out from the argument
// alone. Half of 300 x 100 gives (150, 50), and without a parent half of the 1280 x 720 screen
// gives (640, 360).
TEST_F(HelpersTest, ToNodeCenterUsesTheParentOrTheVisibleScreen) {
    Node* parent = Node::create();
    parent->setContentSize(Size(300, 100));
    Node* n = Node::create();
    wex_ToNodeCenter(n, parent);
    EXPECT_EQ(n->getPosition(), Vec2(150, 50));
    wex_ToNodeCenter(n, nullptr);
    EXPECT_EQ(n->getPosition(), Vec2(640, 360));
}

// Hiding an ancestor leaves the node's own flag untouched, so the answer has to come from walking
// up the parents. A null node counts as not visible.
TEST_F(HelpersTest, VisibleInSceneNeedsEveryAncestorVisible) {
    Node* grand = Node::create();
    Node* parent = Node::create();
    Node* n = Node::create();
    scene->addChild(grand);
    grand->addChild(parent);
    parent->addChild(n);
    EXPECT_FALSE(isVisibleInScene(nullptr));
    EXPECT_TRUE(isVisibleInScene(n));
    grand->setVisible(false);
    EXPECT_FALSE(isVisibleInScene(n));
    // The ancestor is shown again first, so that the next false has the node's own flag as its one
    // cause.
    grand->setVisible(true);
    n->setVisible(false);
    EXPECT_FALSE(isVisibleInScene(n));
    EXPECT_TRUE(isVisibleInScene(parent));
}

}  // namespace
