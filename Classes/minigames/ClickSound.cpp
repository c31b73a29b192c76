/*
 * Both overloads hang one shared handler on the button; it reads the record at every touch, so a
 * changed input gate or effect switch counts without wiring the button again.
 */
#include "minigames/ClickSound.h"

#include "gui/MySprite.h"
#include "gui/MySpritel.h"
#include "gui/wexUIHelpers.h"
#include "record/GameData.h"

namespace {
void playClick(engine::Touch*, engine::Event*) {
    GameData* data = GameData::getInstance();
    if (data->getButtonTouch()) onVoice("audio/addCoin.wav", data->getBackgroudMusicEff());
}
}  // namespace

void addClickSound(MySprite* button) {
    if (button) button->touchBeganFunc = playClick;
}

void addClickSound(MySpritel* button) {
    if (button) button->touchBeganFunc = playClick;
}
