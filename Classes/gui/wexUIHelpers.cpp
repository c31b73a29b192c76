/*
 * Gathers the lookups and fallbacks that the kit's widgets rely on. Picture names are tried in the
 * sprite-frame cache first and as files second, so a cached frame wins over a file of the same
 * name. Sound extension, font and text colour come from the shared wexUiGlobalData at the time of
 * the call, so a later change there does not reach labels already made.
 */
#include "gui/wexUIHelpers.h"

#include "gui/wexUiGlobalData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/gfx/Label.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/io/FileUtils.h"

using namespace engine;

void onVoice(const char* path, bool on) {
    if (on != true || !path) return;
    AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void onVoiceBJ(const char* path, bool on) {
    if (!on || !path) return;
    AudioEngine::getInstance()->playBackgroundMusic(path, true);
}

void pauseVoiceBJ() { AudioEngine::getInstance()->pauseBackgroundMusic(); }

void resumeVoiceBJ() { AudioEngine::getInstance()->resumeBackgroundMusic(); }

int wex_PlayEffect(const std::string& name, bool loop, bool) {
    std::string path = name;
    // A dot anywhere in the name counts: "tap" gets the extension, while "ui.v2/tap" is passed on
    // unchanged.
    if (path.find('.') == std::string::npos) path += wexUiGlobalData::getInstance()->getDefaultSoundExtension();
    return AudioEngine::getInstance()->playEffect(path, loop, 1.0f, 0.0f, 1.0f);
}

SpriteFrame* wex_GetSpriteFrame(const std::string& name) {
    if (!name.empty()) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) return frame;
        if (SpriteFrame* frame = Sprite::create(name)->getSpriteFrame()) return frame;
    }
    // What an empty sprite shows: no texture, zero size.
    auto* empty = new SpriteFrame();
    // The frame is handed over autoreleased, so a caller that wants to keep it must retain it.
    empty->autorelease();
    return empty;
}

Sprite* wex_CreateSprite(const std::string& name) {
    Sprite* sprite = nullptr;
    if (SpriteFrame* frame = name.empty() ? nullptr : SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        sprite = Sprite::createWithSpriteFrame(frame);
    else if (!name.empty())
        sprite = Sprite::create(name);
    if (!sprite) sprite = Sprite::create();
    // The name is set even when the picture is missing, so a lookup by node name still finds the
    // sprite.
    sprite->setName(name);
    return sprite;
}

Scale9Sprite* wex_CreateScale9Sprite(const std::string& name, const Size& size) {
    Scale9Sprite* sprite = nullptr;
    if (name.empty()) return nullptr;
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        sprite = Scale9Sprite::createWithSpriteFrameName(name);
    else
        sprite = Scale9Sprite::create(name);
    // A sprite object alone does not prove that the picture was found, so hasPicture decides;
    // wexUIDialog puts an empty background in place of the null.
    if (!sprite || !sprite->hasPicture()) return nullptr;
    if (size.width > 0 && size.height > 0) sprite->setPreferredSize(size);
    return sprite;
}

// The font test is case-sensitive and wants something before the ending: "a.ttf" can be a file,
// but "a.TTF" and a bare ".ttf" are taken as system font names.
Label* wex_CreateLabel(const std::string& text) {
    wexUiGlobalData* ui = wexUiGlobalData::getInstance();
    const std::string& font = ui->getFontName();
    Label* label = nullptr;
    // A font file in the package is loaded as such; any other name is a system font.
    const bool isFile = font.size() > 4 && font.compare(font.size() - 4, 4, ".ttf") == 0 &&
                        FileUtils::getInstance().isFileExist(font);
    if (isFile) label = Label::createWithTTF(text, font, ui->getFontSize());
    else label = Label::createWithSystemFont(text, font, ui->getFontSize());
    if (label) label->setTextColor(Color4B(ui->getTextColor(), 255));
    return label;
}

void wex_ToNodeCenter(Node* node, const Node* parent) {
    if (!node) return;
    Size s = parent ? parent->getContentSize() : Director::getInstance()->getVisibleSize();
    // For a 300x200 parent this gives (150, 100). On a wexUIDialog this two-float form is
    // overridden and moves its background.
    node->setPosition(s.width * 0.5f, s.height * 0.5f);
}

bool isVisibleInScene(const Node* node) {
    if (!node) return false;
    // Only the visible flags are read, so a node that is not in a running scene still counts as
    // visible if no flag in its chain is off.
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
