// Pieces both driving games share: the countdown before the start (3, 2, 1, GO), the click
// sound of their buttons, the body-pattern decal on the player car, and the rule that picks
// the scene to go to once a game is over.
#pragma once

#include <functional>

#include "record/GameData.h"
#include "gui/wexUIHelpers.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace minigame {

/// The four pictures of the countdown, in order.
extern const char* const kCountdownPictures[4];

/// What a game does at the countdown's steps. `third` shows step 3 (the race's
/// addoneAndGo: it calls countdownStep(layer, 3, …)); `go` runs when the GO picture has
/// shrunk (the game's playGame); `remove` takes a finished picture away (the game's myDefine).
struct CountdownHooks {
    std::function<void()> third;
    std::function<void()> go;
    std::function<void(engine::Node*)> remove;
};

/// Shows countdown step 1..4 on `layer`: its sound, and its picture at the screen centre at
/// scale 2 shrinking to nothing in 1 s; then the next step starts (step 2 hands on through
/// hooks.third, step 4 calls hooks.go), and 4 s later the picture is removed through
/// hooks.remove. Step 1 starts the whole sequence; the game starts 4 s after it.
void countdownStep(engine::Node* layer, int step, const CountdownHooks& hooks);

/// The click sound of a game's buttons: "audio/addCoin.wav" at the press, while the input
/// gate (GameData::getButtonTouch) is open. Works with any sprite that has a touchBeganFunc.
template <typename TouchSprite>
void sound(TouchSprite* button) {
    if (!button) return;
    button->touchBeganFunc = [](auto*, auto*) {
        if (GameData::getInstance()->getButtonTouch())
            onVoice("audio/addCoin.wav", GameData::getInstance()->getBackgroudMusicEff());
    };
}

/// The body pattern clipped to the body's outline, added to `car` when the garage car has a
/// pattern (GameData::getHuaWen() not 0); placed by car number. Returns the clipping node,
/// or null when the car has no pattern.
engine::Node* addHuaWenCar(engine::Node* body, engine::Node* car);

/// The garage station that fixes the first service state that has run out: 3 when the car
/// is dirty, else 2 when it is damaged, else 4 when it has no fuel; 0 when none has.
int stationForService();

/// Where a game leads once it is over: the level selection when the car is clean, intact
/// and fuelled; otherwise the garage at stationForService() (stored first). Replaces the
/// running scene. Returns false when the garage scene does not exist in this build (the
/// station is stored all the same and the game stays on screen).
bool leaveForNextScene();

}  // namespace minigame
