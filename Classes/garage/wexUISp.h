// wexUISp: the car drawing shared by every scene that shows the player's car (the garage,
// the showroom, the mini-games): class-wide functions that each build one piece of the
// car from the player record, for the caller to add to its own car node; the paint that
// recolours the body; and the bounding boxes the wash check uses.
//
// A car is a plain node holding, from back to front: the ornament when it sits behind,
// the under-body, the painted body (with its smoke behind it), the additive glass
// highlight, the body pattern and the dirt and crack overlays (each clipped to the body's
// outline), the mirror, the stock front bumper, the ornament when it sits in front and the
// two tyres. Positions come from garage/CarTables.h.
//
// `mode` 2 draws the computer car of the road race: car 1 with ornament 1 and tyre 1,
// whatever the record says. Any other mode draws the record's car (callers pass 1).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/Math.h"

namespace engine {
class ClippingNode;
class Image;
class Node;
class ProgressTimer;
class Sprite;
}  // namespace engine

class MySprite;

class wexUISp {
public:
    /// The mode that draws the road race's computer car.
    static constexpr int kComputerCar = 2;

    // --- pieces; each returns a new, positioned piece with its local z set, so a plain
    // addChild(piece) puts it at its depth.
    /// The ornament, placed and animated: car 2's ornament 9 carries four turning parts,
    /// its ornament 10 rocks, car 3's ornaments 9 and 10 carry an alternating light bar.
    static engine::Sprite* carzhuangShi(int mode);
    /// The under-body (glass, wheel wells, chassis).
    static engine::Sprite* addCarBodyTire(int mode);
    /// The body as the sheet draws it, unpainted: paint it with setImageColor.
    static engine::Sprite* addCarBody(int mode);
    static engine::Sprite* addCarBodyMirror(int mode);
    /// The glass highlight of the record's car, drawn additively.
    static engine::Sprite* addCarBodyLight();
    static engine::Sprite* addCarTireLeft(int mode);
    static engine::Sprite* addCarTireRight(int mode);
    /// The stock front bumper of the record's car (cars 1 to 3), transparent under the
    /// ornaments that replace it; null for a car without one.
    static engine::Sprite* addCarBumper(int mode);
    /// The dirt overlay of the record's car, clipped to `body`: opacity 250 - 50 x
    /// cleanliness. The caller adds it to the car node at z 1.
    static engine::ClippingNode* addZangDongXiCar(engine::Sprite* body);
    /// The crack overlay, clipped to `body`: opacity 250 - 50 x body condition; z 2.
    static engine::ClippingNode* addLieWenCar(engine::Sprite* body);
    /// The exhaust smoke for `body`, at (0.95 w, 0.8 h) of it, as strong as the car is
    /// damaged, looping six frames. The caller adds it to the body at z -1.
    static engine::Sprite* addCarYanWu(engine::Sprite* body);
    /// Where the car node rests on the screen, in design points.
    static engine::Vec2 setPositionCar(int mode);

    /// `overlay` clipped to the outline of `body` (alpha above 0.05), both anchored at
    /// their bottom centre, the clipping node standing at car `car`'s overlay offset (at
    /// the origin for a car without a row). The body pattern and both overlays are built
    /// this way.
    static engine::ClippingNode* clipToBody(engine::Sprite* overlay, engine::Sprite* body, int car);
    /// The opacity an overlay or the smoke shows for a service state: 250 - 50 x state,
    /// modulo 256 (states outside 0 to 5 wrap).
    static uint8_t stateOpacity(int state);

    // --- paint
    /// The paint colour of the record's car and paint number.
    static engine::Color3B setCarColorScence();
    /// Paints `body` with `colour`: the record's car's body picture "game/%dbisai_1_1.png"
    /// is read whole, recoloured and becomes the body's frame. With `shine` a one-second
    /// sparkle is added to the body first. A missing picture leaves the body as it is.
    static void setImageColor(bool shine, const engine::Color3B& colour, engine::Sprite* body);
    /// Recolours `image` in place (see recolourPixels) and gives `sprite` a new frame over
    /// a texture made from it. Pure white leaves the pixels as they are.
    static void setCarColor(engine::Image* image, const engine::Color3B& colour, engine::Sprite* sprite);

    /// The overlay blend of channel `v` with paint channel `c`:
    ///   v >= 128: 255 x (1 - 2 x (1 - v/255) x (1 - c/255)), the quotients in single
    ///             precision, the rest in double;
    ///   v < 128:  2 x v x c / 255 in double;
    /// truncated toward zero.
    static uint8_t overlayBlend(uint8_t v, uint8_t c);
    /// The blend of every value v (0 to 255) with `c`.
    static void overlayTable(uint8_t c, uint8_t table[256]);
    /// Blends the red, green and blue of every pixel whose alpha is not 0 with `colour`;
    /// alpha is kept. Pixels are RGBA, 4 bytes each; only whole pixels inside `length`
    /// bytes are touched, however large width x height is.
    static void recolourPixels(unsigned char* pixels, size_t length, int width, int height,
                               const engine::Color3B& colour);

    // --- geometry
    /// The node's bounding box with its origin at the node's origin in world space, merged
    /// with the same rectangle of every node below it. Null is a programming error.
    static engine::Rect getBoundingBoxRecursive(engine::Node* node);
    /// getBoundingBoxRecursive with the width scaled by the node's scale and `sx`, the
    /// height by its scale and `sy`; the origin stays.
    static engine::Rect getBoundingBoxNode(engine::Node* node, float sx, float sy);
    static engine::Size getContentSizeRecursive(engine::Node* node);

    // --- the level panel of the showroom and the level selection (wexUISpLevel.cpp)
    /// The garage's level panel without its level-up dialog: the same pieces, tabs that play
    /// their own click sound and lead to the showroom or the garage. The caller adds it.
    static engine::Node* starSprite();
    static MySprite* wexSpModels(float x, float y);
    static MySprite* wexSpRepair(float x, float y);
    static MySprite* wexSpDecoration(float x, float y);
    static MySprite* wexSpStartGame(float x, float y);
    /// The experience bar; applies the level rule without a dialog and without touching
    /// the upgrade flag.
    static engine::ProgressTimer* wexSpExp(float x, float y);
    static engine::ProgressTimer* wexSpProgress(float units, float fx, float fy, float state, MySprite* tab);
    static engine::ProgressTimer* wexSpProgress1(float fx, float fy, float state, MySprite* tab);
    static engine::Sprite* progressSp(float x, float y, float state);
    static engine::Node* addSpXing(float unused, float x, float y);
    static engine::Sprite* particleSystemSp();
    /// The showroom car's body condition, cleanliness and fuel (0 to 5) for cars 1 to 4;
    /// 0 for any other car.
    static float repairNum();
    static float cleanNum();
    static float gasolineNum();
};
