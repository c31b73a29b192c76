// Drawing helpers over cairo for the baked placeholder art: colours, shapes, gradients,
// smooth outlines and text from real font files, plus the conversion of a cairo surface
// into straight-alpha RGBA. Text takes each character from the face that has it
// (tools/common/Glyphs.h: DejaVu Sans Bold for digits, Latin letters and punctuation, also
// inside Chinese text; Droid Sans Fallback for the rest), all faces at one size on one
// baseline. A character no face has is collected for the caller (takeMissingGlyphs).
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

#include "tools/common/ImageIo.h"

namespace baker {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

/// "#rrggbb" or "rrggbb"; black on bad input.
Rgb hex(const std::string& s);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);  ///< towards white
Rgb darker(Rgb c, double t);   ///< towards black

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundRect(cairo_t* cr, double x, double y, double w, double h, double r);
/// Vertical linear gradient as the current source, from `top` at y0 to `bottom` at y1.
void vgrad(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double alpha = 1.0);
void radial(cairo_t* cr, double cx, double cy, double r, Rgb inner, double ai, Rgb outer, double ao);
/// A closed smooth outline through the points (Catmull-Rom turned into Bezier curves).
void smoothPath(cairo_t* cr, const std::vector<std::pair<double, double>>& pts);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rot = 0);
void circle(cairo_t* cr, double cx, double cy, double r);

/// Glossy rounded panel with a border (dialogs, boards, buttons).
void panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, Rgb border, double borderW = 4);

/// Text centred on (cx, cy), shrunk to fit maxW x maxH; lines split at '|'. Each character
/// comes from the face that has it, at one size, every line on one baseline whatever its
/// faces. outline > 0 strokes a dark edge.
void text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH, Rgb fill,
          double outline = 0, Rgb edge = Rgb{0.1, 0.1, 0.12});
/// One glyph string at a fixed pixel size, its ink centred on (cx, cy); faces as text().
void glyph(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb fill, double outline = 0,
           Rgb edge = Rgb{0.1, 0.1, 0.12});

/// A character that text() or glyph() was asked to draw and no face has.
struct MissingGlyph {
    std::string text;  ///< the whole text it was in
    char32_t cp = 0;
};
/// The characters drawn on this thread since the last call that no face has (each once
/// per text), and forgets them.
std::vector<MissingGlyph> takeMissingGlyphs();
/// "" when this thread's faces opened, else the font files that did not.
const std::string& fontError();

/// Straight-alpha RGBA copy of an ARGB32 surface.
tools::Image toImage(cairo_surface_t* s);
/// An ARGB32 surface holding an RGBA image (premultiplied on the way in).
cairo_surface_t* fromImage(const tools::Image& img);

/// Coin icon (gold disc with a rim and a mark) centred at (cx, cy).
void coinIcon(cairo_t* cr, double cx, double cy, double r);
/// Five-pointed experience star.
void expIcon(cairo_t* cr, double cx, double cy, double r);

}  // namespace baker
