/*
 * Builds the kit's settings on first use and keeps the effects switch the same in the member, the
 * key-value store and the audio engine's volume. The constructor sends the stored switch through
 * the same setter that later changes use.
 */
#include "gui/wexUiGlobalData.h"

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace {
const char* const kFontFile = "fonts/jianti.ttf";
const char* const kSystemFont = "DengXian";
const char* const kMusicEffKey = "enableMusicEff";

std::unique_ptr<wexUiGlobalData>& instance() {
    static std::unique_ptr<wexUiGlobalData> data;
    return data;
}
}  // namespace

wexUiGlobalData* wexUiGlobalData::getInstance() {
    auto& data = instance();
    if (!data) data.reset(new wexUiGlobalData());
    return data.get();
}

void wexUiGlobalData::destroyInstance() { instance().reset(); }

wexUiGlobalData::wexUiGlobalData() {
    m_fontName = FileUtils::getInstance().isFileExist(kFontFile) ? kFontFile : kSystemFont;
    // With nothing stored the switch starts as true, and the setter writes that back, so building
    // the settings also creates the key.
    setEnableMusicEff(UserDefault::getInstance()->getBoolForKey(kMusicEffKey, true));
}

void wexUiGlobalData::setEnableMusicEff(bool on) {
    m_musicEff = on;
    UserDefault::getInstance()->setBoolForKey(kMusicEffKey, on);
    AudioEngine::getInstance()->setEffectsVolume(on ? 1.0f : 0.0f);
}
