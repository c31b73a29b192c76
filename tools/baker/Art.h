// The placeholder art: one drawing function per "art=" kind of the manifest, drawn with
// cairo into a surface of the entry's size. Language-dependent pictures are drawn once
// per language folder with the entry's zh= or en= text.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <cairo.h>

#include "tools/baker/Canvas.h"
#include "tools/common/Manifest.h"

namespace baker {

struct Art {
    const tools::Entry& e;
    int lang;  ///< 0 Chinese, 1 English (root pictures use 1)
    double w, h;

    /// The picture's words in its language: zh= / en=, or text= for both.
    std::string text(const std::string& zhKey = "zh", const std::string& enKey = "en") const;
    Rgb color(const std::string& key, const std::string& def) const { return hex(e.get(key, def)); }
    int var(size_t i, int def = 0) const { return e.var(i, def); }
};

using ArtFn = std::function<void(const Art&, cairo_t*)>;
using ArtTable = std::map<std::string, ArtFn>;

void addCarArt(ArtTable& t);
void addUiArt(ArtTable& t);
void addSceneArt(ArtTable& t);

/// The full table, built once.
const ArtTable& artTable();

// Shared car geometry, used by the car layers, the showroom pictures and the previews.
struct CarShape {
    double w = 0, h = 0;
    std::vector<std::pair<double, double>> outline;
    std::vector<std::vector<std::pair<double, double>>> windows;
    std::pair<double, double> wheel[2];
    double wheelR = 58;
};
const CarShape& carShape(int car);
/// Draws the whole car (under-body, body in `paint`, glass, tyres) into the rectangle
/// (x, y, w, h) of `cr`, keeping its aspect ratio. silhouette draws it as a dark shape.
void drawCarPicture(cairo_t* cr, int car, Rgb paint, double x, double y, double w, double h, bool silhouette);
/// One tyre of style 1..10 centred at (cx, cy).
void drawTyre(cairo_t* cr, int style, double cx, double cy, double r);
/// A named icon (coin, exp, star, tick, lock, clock, fuel, wrench, drop, car, camera,
/// music-on, music-off, thumb, wheel, arrow-left/right, up, down, play, close, heart,
/// heart-broken, flag, gift, trophy) in a square of side s centred at (cx, cy).
void icon(cairo_t* cr, const std::string& name, double cx, double cy, double s, Rgb c);
/// Paint colour of a car's paint number, as the game's paint table gives it.
Rgb paintColour(int car, int paint);

}  // namespace baker
