// A colour layer over the whole screen that claims and swallows every touch: the cover the
// scenes put up while something runs that taps must not disturb (a slide, a spin, a video,
// a service) and the dimmed back of their dialogs and notices.
#pragma once

#include "engine/core/Scene.h"

/// A full-screen layer of `color`, anchored at its centre and standing at the screen
/// centre, with a swallowing single-touch listener that claims every touch.
engine::LayerColor* createTouchBlocker(const engine::Color4B& color = engine::Color4B(0, 0, 0, 0));
