// The click sound of the mini-games' buttons: a touch-began hook that plays
// "audio/addCoin.wav" through the effect switch while the input gate is open.
#pragma once

class MySprite;
class MySpritel;

/// Replaces the sprite's touchBeganFunc with the click sound. Null does nothing.
void addClickSound(MySprite* button);
void addClickSound(MySpritel* button);
