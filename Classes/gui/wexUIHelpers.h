// The UI kit's free helpers shared by every scene: switch-gated sound playback, picture
// and label factories that never hand back a null node for a missing picture, centring,
// and the visibility test the touch sprites use.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/base/Math.h"

namespace engine {
class Label;
class Node;
class Scale9Sprite;
class Sprite;
class SpriteFrame;
}  // namespace engine

// --- sound
/// Plays the file once as an effect when `on` is true; otherwise does nothing.
void onVoice(const char* path, bool on);
/// Starts the file as looping background music when `on` is true. A false switch leaves
/// running music alone: pause it with pauseVoiceBJ.
void onVoiceBJ(const char* path, bool on);
void pauseVoiceBJ();
void resumeVoiceBJ();
/// Plays an effect, adding the kit's default extension (".wav") to a name that holds no
/// ".". Consults no switch: the kit mutes effects through the effects volume. The third
/// argument is unused. Returns the effect's handle, 0 when nothing plays.
int wex_PlayEffect(const std::string& name, bool loop = false, bool unused = false);

// --- pictures and labels
/// The cached frame of that name, else the frame of the picture file, else the frame of
/// an empty sprite. Never null.
engine::SpriteFrame* wex_GetSpriteFrame(const std::string& name);
/// A sprite from the cached frame, else the file, else an empty sprite; its node name is
/// `name`. Never null.
engine::Sprite* wex_CreateSprite(const std::string& name);
/// A nine-slice sprite from the cached frame, else the file; null when neither exists.
/// A size with both sides above 0 becomes its preferred size.
engine::Scale9Sprite* wex_CreateScale9Sprite(const std::string& name, const engine::Size& size);
/// A label in the kit's font, size and text colour.
engine::Label* wex_CreateLabel(const std::string& text);

// --- layout
/// Centres `node` on `parent`'s content size, or on the visible screen when parent is null.
void wex_ToNodeCenter(engine::Node* node, const engine::Node* parent);
/// False for null, and as soon as the node or any ancestor up to the root is hidden.
bool isVisibleInScene(const engine::Node* node);
