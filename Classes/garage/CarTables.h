// The car's layout and paint as data: where each ornament of each car goes and at which
// depth, where the tyres, the front bumper and the clipped overlays sit in the car node,
// where the car rests on screen, and the paint colours. The garage's own car (built, and
// refitted in place by the catalog) and the drawing functions of wexUISp read the same
// rows, so a car looks the same in every scene and after every rebuild.
//
// Cars are numbered 1 to 4. Other numbers have no rows: their pieces stay at the car
// node's origin, their ornaments go behind the body and their paint is black.
#pragma once

#include "engine/base/Math.h"

namespace car_tables {

constexpr int kCars = 4;

/// Where an ornament goes in the car node. `placed` false: it stays at (0, 0).
struct OrnamentPlace {
    bool placed = false;
    engine::Vec2 position;
    int z = -1;
};
/// The place of ornament `ornament` on car `car`. Ornament 0 (none) and numbers a car has
/// no row for are not placed and go behind the body (z -1).
OrnamentPlace ornamentPlace(int car, int ornament);

/// One car's fixed offsets in its car node.
struct CarLayout {
    engine::Vec2 tyreLeft, tyreRight;
    /// Where the clipping nodes of the body pattern and the dirt and crack overlays stand.
    engine::Vec2 overlayClip;
    /// Resting point, as fractions of the design screen.
    engine::Vec2 rest;
    /// The stock front bumper (cars 1 to 3; null frame for none) and the ornaments that
    /// hide it (it is drawn transparent for ornaments in [hiddenFrom, hiddenTo]).
    const char* bumperFrame;
    engine::Vec2 bumperPosition;
    int bumperHiddenFrom, bumperHiddenTo;
};
/// The row of car `car`, or null for a car number without one.
const CarLayout* carLayout(int car);

/// The resting point (as fractions of the design screen) of a car with no row, and of the
/// computer car of the road race.
constexpr engine::Vec2 kDefaultRest{0.5f, 0.33f};

/// True when the stock bumper of `car` is drawn transparent under ornament `ornament`.
bool bumperHidden(int car, int ornament);

/// The paint colour of paint number `paint` (1 to 10; other numbers have a colour of
/// their own per car) on car `car`; black for a car with no column.
engine::Color3B paintColour(int car, int paint);

}  // namespace car_tables
