// Car art: bodies (light neutral tones for the overlay paint), the layers stacked with
// them (under-body with glass, additive highlight, mirror), bumpers, tyres, ornaments,
// patterns, dirt and crack overlays, smoke, and the catalog previews built from them.
#include <algorithm>
#include <cmath>

#include "tools/baker/Art.h"

namespace baker {

using Pts = std::vector<std::pair<double, double>>;

// Declared ahead because decoration() draws small pattern tiles with it before its definition
// further down.
void drawPattern(cairo_t* cr, int p, double w, double h);

const CarShape& carShape(int car) {
    // Coordinates are picture pixels with y down and the nose at the right. Wheel centres are the
    // picture's middle plus the tyre offset with its y turned over: for car 1, 352 - 213 = 139 and
    // 134.5 + 95 = 229.5. Point order matters to the drawing code: the third outline point places
    // the tail light, a window's first point its door line and handle, its last point the bottom
    // of the glass gradient, and the last window carries the mirror.
    static const CarShape shapes[4] = {
        // 1: coupe, 704 x 269. Wheel centres come from the tyre offsets (-213,-95), (195,-95).
        {704, 269,
         {{18, 250}, {8, 205}, {10, 160}, {30, 128}, {140, 112}, {215, 62}, {300, 24}, {420, 22}, {500, 58},
          {565, 102}, {650, 118}, {690, 140}, {700, 190}, {694, 236}, {668, 252}, {360, 256}},
         {{{232, 66}, {300, 36}, {368, 33}, {368, 102}, {222, 106}}, {{383, 33}, {430, 33}, {495, 66}, {545, 102}, {383, 102}}},
         {{139, 229.5}, {547, 229.5}}, 58},
        // 2: off-roader, 666 x 400; tyres (-200,-170), (210,-170).
        {666, 400,
         {{20, 376}, {10, 300}, {12, 120}, {22, 62}, {60, 40}, {420, 38}, {470, 60}, {540, 150}, {630, 175}, {656, 215},
          {660, 300}, {652, 362}, {625, 380}, {330, 386}},
         {{{40, 72}, {160, 68}, {160, 160}, {36, 160}}, {{176, 68}, {300, 66}, {300, 160}, {176, 160}},
          {{316, 66}, {428, 66}, {496, 160}, {316, 160}}},
         {{133, 370}, {543, 370}}, 60},
        // 3: pickup, 700 x 400; tyres (-210,-185), (200,-185).
        // The bonnet runs high to the nose, where the grille guards at (330, 23) stand.
        {700, 400,
         {{14, 382}, {8, 300}, {10, 205}, {30, 196}, {165, 195}, {300, 195}, {318, 150}, {330, 52}, {350, 36}, {470, 38},
          {510, 70}, {560, 118}, {660, 126}, {692, 140}, {698, 220}, {698, 300}, {684, 372}, {650, 392}, {340, 394}},
         {{{346, 62}, {425, 60}, {425, 160}, {346, 160}}, {{440, 60}, {466, 62}, {540, 160}, {440, 160}}},
         {{140, 385}, {550, 385}}, 60},
        // 4: racer, 786 x 240; tyres (-190,-75), (215,-75).
        {786, 240,
         {{12, 206}, {8, 150}, {14, 96}, {60, 84}, {230, 80}, {300, 44}, {380, 30}, {460, 36}, {540, 80}, {690, 120},
          {760, 140}, {782, 170}, {776, 202}, {740, 216}, {400, 220}},
         {{{306, 54}, {380, 40}, {455, 46}, {520, 82}, {300, 84}}},
         {{203, 195}, {608, 195}}, 58},
    };
    // A number outside 1 to 4 gets car 1's shape, so callers always hold a valid reference, and to
    // a static table, so it never dangles.
    return shapes[(car >= 1 && car <= 4) ? car - 1 : 0];
}

// Rows are paints 1 to 10 and columns are cars, so car 3 with paint 2 reads table[1][2],
// "#e4732b". The eleventh row answers for any other paint number, and an unknown car uses car 1's
// column.
Rgb paintColour(int car, int paint) {
    static const char* table[11][4] = {
        {"#b71fd7", "#f03364", "#fd421c", "#0048ff"}, {"#e4a42b", "#1f75d7", "#e4732b", "#f8268a"},
        {"#1ab55d", "#ec7741", "#ffc238", "#f7c017"}, {"#e8309e", "#cd3fd9", "#0ebbc8", "#1ab55d"},
        {"#1f75d7", "#1ab55d", "#df44b0", "#b71fd7"}, {"#8a98d0", "#e4a42b", "#1481ff", "#ff971f"},
        {"#f03364", "#e4309e", "#c7d078", "#2289f2"}, {"#e4a42b", "#c7d078", "#8a98d0", "#c7d078"},
        {"#fd421c", "#8a98d0", "#1ab55d", "#1f75d7"}, {"#1481ff", "#e4a42b", "#0048ff", "#fd421c"},
        {"#b71fd7", "#f03364", "#fd421c", "#f8268a"}};
    const int p = (paint >= 1 && paint <= 10) ? paint - 1 : 10;
    const int c = (car >= 1 && car <= 4) ? car - 1 : 0;
    return hex(table[p][c]);
}

// Adds one closed polygon to the current path without drawing it or clearing what is there, so
// drawHighlight() can gather all windows before a single clip.
static void polyPath(cairo_t* cr, const Pts& p) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < p.size(); ++i) {
        if (i == 0) cairo_move_to(cr, p[i].first, p[i].second);
        else cairo_line_to(cr, p[i].first, p[i].second);
    }
    cairo_close_path(cr);
}

// The body in light neutral greys: shading survives the overlay paint and mid grey shows
// the paint colour best. Windows and wheel arches are cut out.
static void drawBody(cairo_t* cr, const CarShape& s) {
    // Everything is drawn in the shape's own pixels with no scaling here; a caller wanting another
    // size scales the context first, as drawCarPicture() does. The saved state ends the clip that
    // keeps the shading, lights and arch rims inside the outline.
    cairo_save(cr);
    smoothPath(cr, s.outline);
    // The path has to survive the clip, because the gradient fill two lines down uses the same
    // outline.
    cairo_clip_preserve(cr);
    vgrad(cr, 0, hex("#e4e6ea"), s.h, hex("#7c8088"));
    cairo_fill(cr);
    // Shoulder highlight and lower sill shadow.
    cairo_rectangle(cr, 0, s.h * 0.42, s.w, s.h * 0.05);
    setColor(cr, Rgb{1, 1, 1}, 0.35);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, s.h * 0.80, s.w, s.h * 0.2);
    setColor(cr, hex("#4a4e56"), 0.45);
    cairo_fill(cr);
    // Door lines and handles.
    const double doorTop = s.windows.back().back().second + 6;
    // doorTop lies 6 below the last corner of the last window, and every handle uses it, so the
    // handles line up across the doors. For car 1 it is 102 + 6 = 108, which puts all handles at y
    // 126.
    setColor(cr, hex("#5a5e66"), 0.9);
    cairo_set_line_width(cr, 3);
    for (const auto& win : s.windows) {
        // Each door line stands 6 left of its window's first corner: x 226 and 377 for car 1. The
        // lines are collected in the loop and stroked together after it.
        const double x = win.front().first - 6;
        cairo_move_to(cr, x, win.front().second);
        cairo_line_to(cr, x, s.h * 0.84);
    }
    cairo_stroke(cr);
    for (const auto& win : s.windows) {
        roundRect(cr, win.front().first + 14, doorTop + 18, 34, 8, 4);
        setColor(cr, hex("#3c4048"));
        cairo_fill(cr);
    }
    // Head light at the front (right), tail light at the back.
    const auto& front = *std::max_element(s.outline.begin(), s.outline.end());
    // Pairs compare by x first, so `front` is the rightmost outline point, the nose. For car 1
    // that is (700, 190), giving a lamp centred at (682, 182), 22 wide to each side and 13.2 high.
    cairo_save(cr);
    cairo_translate(cr, front.first - 18, front.second - 8);
    cairo_scale(cr, 1.0, 0.6);
    circle(cr, 0, 0, 22);
    // The path keeps its squashed shape after the restore, as cairo does not save the path with
    // the state. Restoring first lets the gradient below stay round and in plain picture
    // coordinates.
    cairo_restore(cr);
    radial(cr, front.first - 14, front.second - 10, 26, Rgb{1, 1, 1}, 1, hex("#d8dde4"), 1);
    cairo_fill(cr);
    // Placed by the third outline point, at the tail: (10, 160) for car 1, so the lamp runs from y
    // 150 to 176. Points added to the front of an outline would move it.
    roundRect(cr, 6, s.outline[2].second - 10, 22, 26, 6);
    setColor(cr, hex("#8a2a2a"));
    cairo_fill(cr);
    // Wheel-arch rims.
    for (const auto& wc : s.wheel) {
        circle(cr, wc.first, wc.second, s.wheelR + 12);
        setColor(cr, hex("#50545c"));
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // Outline edge.
    smoothPath(cr, s.outline);
    // Stroked after the clip is gone, otherwise the outer half of the line would be lost.
    setColor(cr, hex("#3a3e46"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Cut glass and arches.
    cairo_save(cr);
    // CLEAR wipes pixels to transparent whatever the source colour is, leaving holes through which
    // the under-body layer shows. It wipes anything already on the target, so drawCarPicture()
    // draws the body in a group of its own.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (const auto& win : s.windows) {
        polyPath(cr, win);
        cairo_fill(cr);
    }
    for (const auto& wc : s.wheel) {
        circle(cr, wc.first, wc.second, s.wheelR + 8);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    for (const auto& win : s.windows) {
        // The window frames come after the cutting, which would otherwise take away their inner
        // half. The restore above has already put the normal operator back.
        polyPath(cr, win);
        setColor(cr, hex("#2c3036"));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
}

// Behind the body: dark glass with head rests, wheel wells and the chassis.
static void drawUnder(cairo_t* cr, const CarShape& s) {
    for (const auto& win : s.windows) {
        polyPath(cr, win);
        // The glass is filled and then stroked 10 wide in the same gradient, so it reaches 5
        // beyond the window on every side. That overlap hides any seam between this layer and the
        // hole in the body.
        cairo_set_line_width(cr, 10);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        vgrad(cr, win.front().second, hex("#3f5a73"), win.back().second, hex("#1a2634"));
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
        double cx = 0, by = 0;
        for (const auto& p : win) { cx += p.first; by = std::max(by, p.second); }
        // The head rest is centred on the mean x of the window's corners and hangs from its lowest
        // corner. Car 1's second window has a mean of 2236 / 5 = 447.2 and a bottom of 102, so the
        // rest spans x 431.2 to 463.2 and y 58 to 98.
        cx /= win.size();
        roundRect(cr, cx - 16, by - 44, 32, 40, 10);
        setColor(cr, hex("#10161e"), 0.8);
        cairo_fill(cr);
    }
    for (const auto& wc : s.wheel) {
        // Two more than the radius drawBody() cuts out, so the dark well fills the whole arch with
        // a small overlap.
        circle(cr, wc.first, wc.second, s.wheelR + 10);
        setColor(cr, hex("#15171b"));
        cairo_fill(cr);
    }
    // The chassis bar runs from one wheel centre to the other, 139 to 547 for car 1, so its ends
    // lie behind the tyres. The back wheel has to come first in the table, or the width would be
    // negative.
    roundRect(cr, s.wheel[0].first, s.h * 0.86, s.wheel[1].first - s.wheel[0].first, s.h * 0.1, 8);
    setColor(cr, hex("#24272d"));
    cairo_fill(cr);
    roundRect(cr, 0, s.h * 0.88, 40, 12, 6);
    setColor(cr, hex("#6b6f76"));
    cairo_fill(cr);
}

static void drawHighlight(cairo_t* cr, const CarShape& s) {
    cairo_save(cr);
    // All windows form one path and so one clip: the glare bars run on from window to window at
    // the same slant. The restore after them lifts the clip for the roof glint.
    for (const auto& win : s.windows) polyPath(cr, win);
    cairo_clip(cr);
    cairo_set_line_width(cr, 22);
    // A bar leans right by 0.9 of the height on its way up, so the first one starts a full height
    // left of the picture. Starting at 0 would leave the upper left of the glass without bars.
    for (double x = -s.h; x < s.w; x += 90) {
        cairo_move_to(cr, x, s.h);
        cairo_line_to(cr, x + s.h * 0.9, 0);
    }
    setColor(cr, Rgb{0.85, 0.92, 1.0}, 0.45);
    cairo_stroke(cr);
    cairo_restore(cr);
    // A glint along the roof line.
    const auto& top = *std::min_element(s.outline.begin(), s.outline.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    // `top` is the outline point with the smallest y; the comparison is spelled out because pairs
    // would otherwise compare by x. Car 1 gives (420, 22), so the glint runs from (340, 30) to
    // (480, 29).
    cairo_move_to(cr, top.first - 80, top.second + 8);
    cairo_line_to(cr, top.first + 60, top.second + 7);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, Rgb{1, 1, 1}, 0.6);
    cairo_stroke(cr);
}

static void drawMirror(cairo_t* cr, const CarShape& s) {
    const Pts& win = s.windows.back();
    double fx = 0, fy = 0;
    // Finds the rightmost corner of the foremost window, where the mirror is fixed. For car 1 this
    // is (545, 102): the housing starts at (515, 78) and the small foot at (529, 98).
    for (const auto& p : win)
        if (p.first > fx) { fx = p.first; fy = p.second; }
    roundRect(cr, fx - 30, fy - 24, 34, 22, 8);
    vgrad(cr, fy - 24, hex("#9aa0a8"), fy, hex("#3c4046"));
    cairo_fill_preserve(cr);
    setColor(cr, hex("#22252a"));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_rectangle(cr, fx - 16, fy - 4, 8, 10);
    setColor(cr, hex("#2a2d33"));
    cairo_fill(cr);
}

void drawTyre(cairo_t* cr, int style, double cx, double cy, double r) {
    static const char* rims[10] = {"#c9ced6", "#e0b640", "#2b2d31", "#d63a3a", "#3a7bd6",
                                   "#e8e8e8", "#40c070", "#ff8a20", "#9a5cd6", "#f2d24a"};
    // Styles 1 to 10 map to entries 0 to 9. Adding 10 before the remainder keeps style 0 in range
    // as well: it wraps to the last rim.
    const Rgb rim = hex(rims[(style - 1 + 10) % 10]);
    circle(cr, cx, cy, r);
    setColor(cr, hex("#1c1d20"));
    cairo_fill(cr);
    // Tread blocks.
    cairo_set_line_width(cr, r * 0.1);
    setColor(cr, hex("#34363b"));
    for (int i = 0; i < 24; ++i) {
        // 24 blocks at pi / 12 apart close the full circle.
        const double a = i * M_PI / 12;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.86, cy + std::sin(a) * r * 0.86);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.99, cy + std::sin(a) * r * 0.99);
    }
    cairo_stroke(cr);
    circle(cr, cx, cy, r * 0.66);
    radial(cr, cx - r * 0.2, cy - r * 0.2, r * 0.8, lighter(rim, 0.5), 1, darker(rim, 0.3), 1);
    cairo_fill(cr);
    // The style number also sets the spokes: 4 to 9 of them, in three widths. Style 6 gets 4
    // spokes 0.08 r wide, style 10 gets 8 spokes 0.10 r wide.
    const int spokes = 4 + style % 6;
    cairo_set_line_width(cr, r * (0.08 + 0.02 * (style % 3)));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, darker(rim, 0.45));
    for (int i = 0; i < spokes; ++i) {
        // The turn of 0.3 radians keeps the spokes clear of angle 0, where the valve mark is
        // drawn.
        const double a = i * 2 * M_PI / spokes + 0.3;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.18, cy + std::sin(a) * r * 0.18);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.6, cy + std::sin(a) * r * 0.6);
    }
    cairo_stroke(cr);
    circle(cr, cx, cy, r * 0.17);
    setColor(cr, lighter(rim, 0.3));
    cairo_fill_preserve(cr);
    setColor(cr, darker(rim, 0.5));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A valve mark makes the turning visible.
    circle(cr, cx + r * 0.52, cy, r * 0.05);
    setColor(cr, hex("#111111"));
    cairo_fill(cr);
}

void drawCarPicture(cairo_t* cr, int car, Rgb paint, double x, double y, double w, double h, bool silhouette) {
    const CarShape& s = carShape(car);
    const double hb = s.h + s.wheelR;  // body plus the tyres below it
    // The smaller of the two ratios keeps the whole car inside the rectangle, and the translation
    // centres what is left over. Car 1 is 704 wide and 269 + 58 = 327 high here; in 200 x 100 the
    // width decides, k is about 0.284, and the car is 200 x 92.9 with about 3.6 free above and
    // below.
    const double k = std::min(w / s.w, h / hb);
    cairo_save(cr);
    cairo_translate(cr, x + (w - s.w * k) / 2, y + (h - hb * k) / 2);
    cairo_scale(cr, k, k);
    // The outer group gathers the finished car on its own transparent layer, so the silhouette can
    // use the car's shape alone and nothing already on the target is touched by the steps within.
    cairo_push_group(cr);
    drawUnder(cr, s);
    // The inner group holds only the body. Drawn straight over the under-body, the clearing in
    // drawBody() would erase the glass and the overlay would tint it.
    cairo_push_group(cr);
    drawBody(cr, s);
    // Paint over the grey body where it is opaque (an approximation of the overlay blend).
    cairo_set_operator(cr, CAIRO_OPERATOR_OVERLAY);
    smoothPath(cr, s.outline);
    // The paint fills the entire outline, the cut windows and arches included, because overlay on
    // a transparent pixel leaves the plain paint colour. The mask made next takes those areas away
    // again.
    setColor(cr, paint, 0.95);
    cairo_fill(cr);
    // Popping the group also restores the state saved when it was pushed, so the overlay operator
    // ends here and the next drawBody() starts with the normal one.
    cairo_pattern_t* body = cairo_pop_group(cr);
    cairo_push_group(cr);
    drawBody(cr, s);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_set_source(cr, body);
    // The second, unpainted body serves only for its alpha: the painted one shows where the grey
    // one is opaque, which reopens the windows and arches.
    cairo_mask(cr, mask);
    // Each popped group belongs to this function and has to be destroyed once. Doing it now is
    // fine although `body` is still the source, since the context holds its own reference.
    cairo_pattern_destroy(body);
    cairo_pattern_destroy(mask);
    drawHighlight(cr, s);
    // The tyres go on last, to cover the edges of the arches and the dark wells.
    for (const auto& wc : s.wheel) drawTyre(cr, 1, wc.first, wc.second, s.wheelR);
    cairo_pattern_t* whole = cairo_pop_group(cr);
    if (silhouette) {
        // The car is used as a mask for one dark colour, so only its shape remains. This branch
        // returns early and therefore frees the group and restores the state itself.
        setColor(cr, hex("#23262d"), 0.92);
        cairo_mask(cr, whole);
        cairo_pattern_destroy(whole);
        cairo_restore(cr);
        return;
    }
    cairo_set_source(cr, whole);
    cairo_paint(cr);
    cairo_pattern_destroy(whole);
    cairo_restore(cr);
}

// --- ornaments -------------------------------------------------------------------------

static void ornament(cairo_t* cr, const std::string& kind, double w, double h, Rgb c, int variant) {
    // Draws one piece into a w x h box from the origin, with nearly all measures as fractions of
    // the box, so the same code serves full-size pieces and catalog tiles. A kind that matches no
    // branch draws nothing.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const Rgb edge = darker(c, 0.55);
    // Strokes the path still current and uses it up, so each piece is filled with
    // cairo_fill_preserve before it. A plain fill would leave nothing to outline.
    auto finish = [&](double lw = 3) {
        cairo_set_line_width(cr, lw);
        setColor(cr, edge);
        cairo_stroke(cr);
    };
    if (kind == "none") return;
    if (kind == "front") {  // bumper cover with grille, lip and fog light; the nose is at the right
        // At (270, -31) on car 1 the lower left of the piece is over the front wheel arch:
        // the cover stops short of it.
        smoothPath(cr, {{w * 0.05, h * 0.45}, {w * 0.6, h * 0.3}, {w * 0.93, h * 0.38}, {w * 0.98, h * 0.7},
                        {w * 0.9, h * 0.93}, {w * 0.5, h * 0.9}, {w * 0.42, h * 0.55}});
        vgrad(cr, 0, lighter(c, 0.3), h, darker(c, 0.3));
        cairo_fill_preserve(cr);
        finish();
        // The kits differ in their grille (2 to 4 slats) and in a fog light; a dark kit has
        // a bright trim along its upper edge.
        static const int slatsOf[6] = {3, 3, 4, 2, 3, 5};
        // The slats share a band 0.36 h high whatever their number. Four stand 0.09 h apart and
        // are 0.07 h high, two stand 0.18 h apart and are 0.12 h high, so a gap always remains. A
        // variant outside 0 to 5 uses the first count, 3.
        const int slats = slatsOf[(variant >= 0 && variant < 6) ? variant : 0];
        for (int i = 0; i < slats; ++i) {
            roundRect(cr, w * 0.45, h * (0.46 + i * 0.36 / slats), w * 0.42, h * 0.2 / slats + h * 0.02, 3);
            setColor(cr, hex("#1b1d22"));
            cairo_fill(cr);
        }
        // The channels run from 0 to 1, so the sum runs from 0 to 3. "#5c6168" sums to about 1.15
        // and gets the trim; the stock bumper's "#8e939b" sums to about 1.74 and does not.
        if (c.r + c.g + c.b < 1.2) {
            cairo_move_to(cr, w * 0.1, h * 0.45);
            cairo_curve_to(cr, w * 0.4, h * 0.34, w * 0.7, h * 0.32, w * 0.92, h * 0.4);
            cairo_set_line_width(cr, h * 0.035);
            setColor(cr, hex("#d8dce2"));
            cairo_stroke(cr);
        }
        if (variant != 4) {
            circle(cr, w * 0.3, h * 0.45, h * 0.08);
            radial(cr, w * 0.3, h * 0.45, h * 0.08, Rgb{1, 1, 0.9}, 1, hex("#f0d070"), 1);
            cairo_fill(cr);
        }
        cairo_move_to(cr, w * 0.5, h * 0.93);
        cairo_line_to(cr, w * 0.97, h * 0.93);
        cairo_set_line_width(cr, h * 0.08);
        setColor(cr, darker(c, 0.6));
        cairo_stroke(cr);
    } else if (kind == "underglow") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h * 0.75);
        cairo_scale(cr, w / 2, h * 0.25);
        circle(cr, 0, 0, 1);
        cairo_restore(cr);
        // The glow is an ellipse, but its gradient is set after the scale is undone: it fades by
        // true distance and is fully transparent at w / 2, the ellipse's two ends.
        radial(cr, w / 2, h * 0.75, w / 2, lighter(c, 0.4), 0.9, c, 0.0);
        cairo_fill(cr);
        roundRect(cr, w * 0.1, h * 0.6, w * 0.8, h * 0.12, h * 0.06);
        setColor(cr, lighter(c, 0.6));
        cairo_fill(cr);
    } else if (kind == "spoiler" || kind == "gtwing") {
        const double wingH = kind == "gtwing" ? h * 0.32 : h * 0.26;
        for (double sx : {0.3, 0.62}) {
            cairo_rectangle(cr, w * sx, wingH * 0.8, w * 0.06, h - wingH);
            setColor(cr, darker(c, 0.4));
            cairo_fill(cr);
        }
        smoothPath(cr, {{w * 0.02, wingH * 0.9}, {w * 0.3, h * 0.04}, {w * 0.98, h * 0.02}, {w * 0.97, wingH * 1.1},
                        {w * 0.4, wingH * 1.2}});
        vgrad(cr, 0, lighter(c, 0.35), wingH * 1.2, darker(c, 0.2));
        cairo_fill_preserve(cr);
        finish();
        // Odd variants get an end plate. Of car 1's wings these are 9, 11 and 13.
        if (variant % 2) {
            roundRect(cr, w * 0.9, 0, w * 0.08, wingH * 1.6, 4);
            setColor(cr, darker(c, 0.3));
            cairo_fill(cr);
        }
    } else if (kind == "roofbox") {
        roundRect(cr, w * 0.05, h * 0.1, w * 0.9, h * 0.55, h * 0.25);
        vgrad(cr, 0, lighter(c, 0.35), h * 0.65, darker(c, 0.2));
        cairo_fill_preserve(cr);
        finish();
        for (double sx : {0.2, 0.75}) {
            cairo_rectangle(cr, w * sx, h * 0.65, w * 0.05, h * 0.33);
            setColor(cr, hex("#2a2c30"));
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 0, h * 0.72, w, h * 0.08);
        setColor(cr, hex("#3a3c40"));
        cairo_fill(cr);
    } else if (kind == "bullbar" || kind == "grille") {
        cairo_set_line_width(cr, w * 0.1);
        setColor(cr, c);
        cairo_move_to(cr, w * 0.2, h * 0.95);
        cairo_line_to(cr, w * 0.2, h * 0.15);
        cairo_curve_to(cr, w * 0.3, h * 0.02, w * 0.7, h * 0.02, w * 0.8, h * 0.15);
        cairo_line_to(cr, w * 0.8, h * 0.95);
        cairo_stroke_preserve(cr);
        // The same bent tube is stroked again, thinner and lighter, which reads as a shine along
        // its middle; the first stroke has to preserve the path for it.
        cairo_set_line_width(cr, w * 0.04);
        setColor(cr, lighter(c, 0.5));
        cairo_stroke(cr);
        cairo_set_line_width(cr, w * 0.07);
        setColor(cr, darker(c, 0.15));
        // A grille gets four cross bars, at 0.31, 0.47, 0.63 and 0.79 of the height; a bull bar
        // gets two, at 0.43 and 0.71.
        for (int i = 1; i < (kind == "grille" ? 5 : 3); ++i) {
            const double y = h * (0.15 + i * (kind == "grille" ? 0.16 : 0.28));
            cairo_move_to(cr, w * 0.2, y);
            cairo_line_to(cr, w * 0.8, y);
        }
        cairo_stroke(cr);
    } else if (kind == "sparetyre") {
        drawTyre(cr, 1, w / 2, h / 2, std::min(w, h) * 0.48);
        // Variant 0 is a bare tyre; any higher one has a coloured cover with a star, leaving only
        // the outer rubber in sight.
        if (variant > 0) {
            circle(cr, w / 2, h / 2, std::min(w, h) * 0.42);
            vgrad(cr, 0, lighter(c, 0.3), h, darker(c, 0.25));
            cairo_fill_preserve(cr);
            finish(3);
            starPath(cr, w / 2, h / 2, h * 0.2, h * 0.09, 5);
            setColor(cr, Rgb{1, 1, 1}, 0.9);
            cairo_fill(cr);
        }
    } else if (kind == "stripe") {
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, w * 0.02, h * (0.25 + i * 0.22));
            cairo_line_to(cr, w * 0.98, h * (0.2 + i * 0.22));
        }
        cairo_set_line_width(cr, h * 0.12);
        setColor(cr, c, 0.9);
        cairo_stroke(cr);
    } else if (kind == "gears") {
        // A brass frame over the side windows, open so the glass shows through; its four
        // turning gears sit in its upper half.
        roundRect(cr, w * 0.05, h * 0.08, w * 0.9, h * 0.6, 18);
        cairo_set_line_width(cr, 10);
        setColor(cr, hex("#a8823a"));
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 3);
        setColor(cr, hex("#5a4020"));
        cairo_stroke(cr);
        cairo_rectangle(cr, w * 0.05, h * 0.08, w * 0.9, h * 0.14);
        vgrad(cr, 0, hex("#d8b26a"), h * 0.22, hex("#8a6a2a"));
        cairo_fill(cr);
        for (int i = 0; i < 6; ++i) {
            circle(cr, w * (0.12 + i * 0.15), h * 0.15, 4);
            setColor(cr, hex("#5a4020"));
            cairo_fill(cr);
        }
    } else if (kind == "gear") {
        const double r = std::min(w, h) / 2;
        // An inner radius of 0.78 r turns the ten-pointed star into short teeth.
        starPath(cr, w / 2, h / 2, r, r * 0.78, 10);
        vgrad(cr, 0, lighter(c, 0.35), h, darker(c, 0.3));
        cairo_fill_preserve(cr);
        finish(2);
        circle(cr, w / 2, h / 2, r * 0.3);
        setColor(cr, darker(c, 0.5));
        cairo_fill(cr);
        // One bright mark on a single side of the hub, from 0.3 r to 0.7 r out, breaks the
        // symmetry so that a turn can be seen.
        cairo_rectangle(cr, w / 2 - r * 0.08, h / 2 - r * 0.7, r * 0.16, r * 0.4);
        setColor(cr, lighter(c, 0.6));
        cairo_fill(cr);
    } else if (kind == "flame" || kind == "tribal") {
        for (int i = 0; i < 5; ++i) {
            const double y = h * (0.25 + i * 0.12);
            cairo_move_to(cr, w * 0.05, y + h * 0.1);
            cairo_curve_to(cr, w * 0.4, y - h * 0.1, w * 0.55, y + h * 0.15, w * (0.75 + 0.04 * (i % 3)), y - h * 0.05);
            cairo_curve_to(cr, w * 0.6, y + h * 0.2, w * 0.3, y + h * 0.2, w * 0.05, y + h * 0.16);
            cairo_close_path(cr);
        }
        // All five tongues are in one path, so the gradient runs once over the whole piece and the
        // outline is drawn in one go.
        if (kind == "flame") vgrad(cr, 0, hex("#ffe04a"), h, c);
        else setColor(cr, c, 0.92);
        cairo_fill_preserve(cr);
        finish(2);
    } else if (kind == "stars") {
        for (int i = 0; i < 5; ++i) {
            starPath(cr, w * (0.12 + i * 0.19), h * (0.5 + 0.2 * std::sin(i * 1.7)), h * (0.22 + 0.06 * (i % 2)),
                     h * 0.1, 5, i * 0.3);
        }
        setColor(cr, c, 0.95);
        cairo_fill_preserve(cr);
        finish(2);
    } else if (kind == "ladder") {
        cairo_set_line_width(cr, w * 0.12);
        setColor(cr, c);
        cairo_move_to(cr, w * 0.25, h * 0.02);
        cairo_line_to(cr, w * 0.25, h * 0.98);
        cairo_move_to(cr, w * 0.75, h * 0.02);
        cairo_line_to(cr, w * 0.75, h * 0.98);
        cairo_stroke(cr);
        cairo_set_line_width(cr, w * 0.07);
        setColor(cr, darker(c, 0.25));
        for (int i = 1; i < 6; ++i) {
            cairo_move_to(cr, w * 0.25, h * i / 6.0);
            cairo_line_to(cr, w * 0.75, h * i / 6.0);
        }
        cairo_stroke(cr);
    } else if (kind == "step") {
        roundRect(cr, w * 0.02, h * 0.25, w * 0.96, h * 0.5, h * 0.2);
        vgrad(cr, 0, lighter(c, 0.5), h, darker(c, 0.3));
        cairo_fill_preserve(cr);
        finish(2);
        for (int i = 1; i < 12; ++i) {
            cairo_rectangle(cr, w * i / 12.0, h * 0.38, w * 0.03, h * 0.24);
        }
        setColor(cr, darker(c, 0.4));
        cairo_fill(cr);
    } else if (kind == "rooflights" || kind == "basket" || kind == "cargo") {
        // Roof pieces stand behind the cab, so they show above its roof line: top of the frame.
        const double top = kind == "cargo" ? h * 0.1 : h * 0.04;
        double left = w * 0.04, width = w * 0.92;
        if (kind == "cargo") {
            // The box sits on the bed in the right part; an arm reaches back to the left edge.
            left = w * 0.36;
            width = w * 0.6;
            // The arm ends at 0.4 w while the box begins at 0.36 w. The box is drawn afterwards
            // and covers the overlap, so no gap can show at the joint.
            roundRect(cr, 0, h * 0.45, w * 0.4, h * 0.1, 4);
            setColor(cr, darker(c, 0.45));
            cairo_fill(cr);
            cairo_rectangle(cr, w * 0.03, h * 0.3, w * 0.03, h * 0.4);
            cairo_fill(cr);
        }
        roundRect(cr, left, top, width, h * 0.5, 10);
        vgrad(cr, top, lighter(c, 0.35), top + h * 0.5, darker(c, 0.3));
        cairo_fill_preserve(cr);
        finish(3);
        if (kind == "rooflights") {
            for (int i = 0; i < 4; ++i) {
                circle(cr, w * (0.17 + i * 0.22), top + h * 0.22, h * 0.14);
                radial(cr, w * (0.17 + i * 0.22), top + h * 0.22, h * 0.14, Rgb{1, 1, 0.92}, 1, hex("#f4c84a"), 1);
                cairo_fill(cr);
            }
        } else {
            cairo_set_line_width(cr, 3);
            setColor(cr, darker(c, 0.5));
            for (int i = 1; i < 8; ++i) {
                cairo_move_to(cr, left + width * i / 8, top + 4);
                cairo_line_to(cr, left + width * i / 8, top + h * 0.5 - 4);
            }
            cairo_stroke(cr);
        }
    } else if (kind == "beacon") {
        roundRect(cr, w * 0.1, h * 0.2, w * 0.8, h * 0.7, h * 0.3);
        radial(cr, w / 2, h * 0.5, w * 0.6, lighter(c, 0.7), 1, c, 1);
        cairo_fill_preserve(cr);
        finish(2);
    } else if (kind == "diffuser") {
        roundRect(cr, w * 0.05, h * 0.2, w * 0.9, h * 0.55, 10);
        vgrad(cr, 0, hex("#4a4d54"), h, hex("#1a1c20"));
        cairo_fill(cr);
        for (int i = 0; i < 2; ++i) {
            circle(cr, w * (0.15 + i * 0.16), h * 0.55, h * 0.17);
            radial(cr, w * (0.15 + i * 0.16), h * 0.55, h * 0.17, hex("#101010"), 1, c, 1);
            cairo_fill_preserve(cr);
            finish(3);
        }
        if (variant == 2) {
            cairo_move_to(cr, 0, h * 0.55);
            cairo_curve_to(cr, -w * 0.05, h * 0.3, w * 0.02, h * 0.4, w * 0.08, h * 0.5);
            setColor(cr, hex("#ff9a20"));
            cairo_set_line_width(cr, 8);
            cairo_stroke(cr);
        }
    } else if (kind == "fin") {
        smoothPath(cr, {{w * 0.1, h * 0.95}, {w * 0.45, h * 0.1}, {w * 0.6, h * 0.04}, {w * 0.7, h * 0.2},
                        {w * 0.9, h * 0.95}});
        vgrad(cr, 0, lighter(c, 0.35), h, darker(c, 0.3));
        cairo_fill_preserve(cr);
        finish(3);
        // Even variants have a dark opening in the fin: of car 4's two fins, number 4 has it and
        // number 5 is solid.
        if (variant % 2 == 0) {
            roundRect(cr, w * 0.38, h * 0.3, w * 0.26, h * 0.2, 8);
            setColor(cr, hex("#15171b"));
            cairo_fill(cr);
        }
    } else if (kind == "emblem") {
        circle(cr, w / 2, h / 2, std::min(w, h) * 0.42);
        vgrad(cr, 0, lighter(c, 0.4), h, darker(c, 0.2));
        cairo_fill_preserve(cr);
        finish(3);
        starPath(cr, w / 2, h / 2, std::min(w, h) * 0.26, std::min(w, h) * 0.11, 5);
        setColor(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    }
}

// Which ornament kind, colour and variant each car's ornament number shows, following
// where the car places it (front pieces at the nose, wings at the tail, decals on the side).
struct OrnSpec {
    // Both pointers refer to string literals, so an OrnSpec can be returned and copied freely with
    // nothing to free.
    const char* kind;
    const char* colour;
};
// Turns a car and its ornament number into what ornament() needs. The number itself is later
// passed on as the variant, so pieces of one kind still differ in detail. Numbers not listed for
// the car end at "none", for which ornament() draws nothing.
static OrnSpec ornamentSpec(int car, int value) {
    static const char* palette[] = {"#c8ccd2", "#d83a3a", "#2c2e33", "#e0b640", "#3a7bd6", "#40c070", "#ff8a20",
                                    "#9a5cd6", "#e8e8e8", "#1fb0c0", "#f05a9a", "#7a8a9a", "#ffd040", "#8a5a2a"};
    // Both colour tables are indexed before the number is checked, so it has to be zero or more.
    // Car 2's number 6 takes palette[6], an orange spare tyre cover; car 1's number 2 takes
    // metal[2], a near-black front.
    const char* col = palette[value % 14];
    // Parts of the car that are not painted (bumper kits, bull bars, grille guards, ladders,
    // steps, bed boxes, diffusers) come in the tones that go with every paint: chrome,
    // black, gunmetal, satin and graphite. The decorations keep their colours.
    static const char* metal[] = {"#c8ccd2", "#c8ccd2", "#2a2c31", "#5c6168", "#9aa0a8", "#3e4248"};
    const char* part = metal[value % 6];
    switch (car) {
        case 1:
            if (value >= 1 && value <= 5) return {"front", part};
            if (value == 6) return {"underglow", "#30a0ff"};
            if (value == 7) return {"underglow", "#ff40c0"};
            if (value == 8 || value == 9) return {"spoiler", col};
            if (value == 10) return {"roofbox", col};
            if (value >= 11 && value <= 13) return {"gtwing", col};
            break;
        case 2:
            if (value >= 1 && value <= 4) return {"bullbar", part};
            if (value >= 5 && value <= 7) return {"sparetyre", col};
            if (value == 8) return {"stripe", "#e83a3a"};
            if (value == 9) return {"gears", col};
            if (value == 10) return {"flame", "#e83a20"};
            if (value == 11) return {"tribal", "#202228"};
            if (value == 12) return {"stars", "#ffd040"};
            break;
        case 3:
            if (value >= 1 && value <= 2) return {"grille", part};
            if (value == 3 || value == 4) return {"ladder", part};
            if (value == 5 || value == 8) return {"step", value == 5 ? "#2a2c31" : "#c8ccd2"};
            if (value == 6) return {"rooflights", "#3a3c42"};
            if (value == 7) return {"basket", "#3a3c42"};
            if (value == 9 || value == 10) return {"cargo", value == 9 ? "#9aa0a8" : "#2a2c31"};
            break;
        case 4:
            if (value >= 1 && value <= 3) return {"diffuser", part};
            if (value == 4 || value == 5) return {"fin", col};
            break;
        default: break;
    }
    return {"none", "#000000"};
}

static Rgb rgbOf(const char* s) { return hex(s); }

// Catalog preview: an 80 x 80 tile for barcode b, from the catalog's item tables.
static void decoration(cairo_t* cr, int b, double w, double h) {
    // The barcode is looked up among paints, tyres, patterns and ornaments in turn, and the first
    // match draws and returns. No barcode appears in two tables, so their order does not change
    // the result; a new entry has to keep that so.
    panel(cr, 2, 2, w - 4, h - 4, 14, hex("#f4f6fa"), hex("#8a96a8"), 3);
    // Runs a drawing step between save and restore, so the clip, scale or shift one tile needs
    // does not reach whatever is drawn next on the context.
    auto inner = [&](auto fn) {
        cairo_save(cr);
        fn();
        cairo_restore(cr);
    };
    // Paint barcodes per car (positions 1..10 of the paint list).
    static const int paint[4][10] = {{10, 11, 12, 13, 14, 15, 60, 61, 62, 63},
                                     {16, 17, 18, 19, 20, 21, 22, 64, 65, 66},
                                     {23, 24, 25, 26, 27, 28, 29, 67, 68, 69},
                                     {30, 31, 32, 33, 34, 35, 36, 70, 71, 72}};
    // The row gives the car and the column the paint. Barcode 64 is in the second row, eighth
    // place: car 2 with paint 8, drawn in "#c7d078".
    for (int c = 0; c < 4; ++c)
        for (int p = 0; p < 10; ++p)
            if (paint[c][p] == b) {
                // Car 3's second item shows picture 23: draw it with that item's paint.
                const int shown = (b == 23) ? 2 : p + 1;
                // The paint's number sits on a chip in the top left corner: the lock badge
                // (0.78, 0.58 of the item, 27 x 30 at its scale) covers the right half of the
                // swatch and the price tag the bottom fifth, and neither reaches the chip.
                inner([&] {
                    circle(cr, w / 2, h * 0.46, w * 0.3);
                    // The light centre lies up and left of the circle's own centre, which makes
                    // the swatch look like a ball.
                    radial(cr, w * 0.42, h * 0.38, w * 0.36, lighter(paintColour(c + 1, shown), 0.5), 1,
                           paintColour(c + 1, shown), 1);
                    cairo_fill(cr);
                    circle(cr, w * 0.19, h * 0.19, w * 0.14);
                    setColor(cr, hex("#2c3038"));
                    cairo_fill_preserve(cr);
                    setColor(cr, Rgb{1, 1, 1});
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                    text(cr, std::to_string(shown), w * 0.19, h * 0.19, w * 0.18, h * 0.17, Rgb{1, 1, 1});
                    drawCarPicture(cr, c + 1, paintColour(c + 1, shown), w * 0.1, h * 0.7, w * 0.8, h * 0.22, false);
                });
                return;
            }
    struct Pair { int barcode, value; };
    // Barcodes come in two separate blocks, 5 to 9 and 96 to 100, so the style is listed and not
    // computed from the number.
    static const Pair tyres[] = {{5, 2}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {96, 6}, {97, 7}, {98, 8}, {99, 9}, {100, 10}};
    for (const auto& t : tyres)
        if (t.barcode == b) {
            drawTyre(cr, t.value, w / 2, h / 2, w * 0.36);
            return;
        }
    static const Pair patterns[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {91, 6}, {92, 7}, {93, 8}, {94, 9}, {95, 10}};
    for (const auto& p : patterns)
        if (p.barcode == b) {
            inner([&] {
                roundRect(cr, w * 0.15, h * 0.2, w * 0.7, h * 0.6, 8);
                cairo_clip_preserve(cr);
                setColor(cr, hex("#9aa2ae"));
                cairo_fill(cr);
                // Shows an enlarged cut of a pattern made for 800 x 410. In an 80 x 80 tile the
                // factors are 0.154 and about 0.258, and the shift is in pattern units because it
                // follows the scale. The grey panel then shows x 278 to 642 and y 182 to 368 of
                // the pattern, the region where its marks lie; without the enlargement they would
                // be too small to tell apart.
                cairo_scale(cr, w * 0.7 / 800.0 * 2.2, h * 0.6 / 410.0 * 2.2);
                cairo_translate(cr, -200, -120);
                drawPattern(cr, p.value, 800, 410);
            });
            return;
        }
    struct Orn { int barcode, car, value; };
    static const Orn orns[] = {{37, 1, 2},  {73, 1, 3},  {74, 1, 4},  {75, 1, 5},  {39, 1, 6},  {40, 1, 7},  {41, 1, 8},
                               {42, 1, 9},  {43, 1, 10}, {80, 1, 11}, {81, 1, 12}, {82, 1, 13}, {45, 2, 2},  {76, 2, 3},
                               {77, 2, 4},  {46, 2, 5},  {47, 2, 6},  {48, 2, 7},  {86, 2, 10}, {87, 2, 9},  {88, 2, 8},
                               {89, 2, 11}, {90, 2, 12}, {49, 3, 2},  {50, 3, 3},  {51, 3, 4},  {52, 3, 5},  {53, 3, 6},
                               {54, 3, 7},  {83, 3, 8},  {84, 3, 9},  {85, 3, 10}, {55, 4, 1},  {56, 4, 2},  {57, 4, 3},
                               {58, 4, 4},  {59, 4, 5},  {38, 1, 1},  {44, 2, 1},  {78, 3, 1}};
    for (const auto& o : orns)
        if (o.barcode == b) {
            // Uses the same lookup as the full-size ornament, so the tile matches the fitted
            // piece. Barcode 87, for example, is car 2's number 9, the "gears" frame.
            const OrnSpec s = ornamentSpec(o.car, o.value);
            inner([&] {
                cairo_translate(cr, w * 0.14, h * 0.2);
                ornament(cr, s.kind, w * 0.72, h * 0.6, rgbOf(s.colour), o.value);
            });
            return;
        }
    // The stock item (first of every list) and numbers no list uses: a "standard" badge.
    inner([&] {
        circle(cr, w / 2, h / 2, w * 0.3);
        // Of the numbers 0 to 100 only 79 is missing from the four tables above; it gets the green
        // badge, and any other number that arrives here a grey one.
        setColor(cr, b == 79 ? hex("#6aa84f") : hex("#b0b8c4"));
        cairo_fill(cr);
        cairo_move_to(cr, w * 0.36, h * 0.5);
        cairo_line_to(cr, w * 0.47, h * 0.61);
        cairo_line_to(cr, w * 0.66, h * 0.39);
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColor(cr, Rgb{1, 1, 1});
        cairo_stroke(cr);
    });
}

// The marks lie mainly in the lower half of the w x h picture. Positions come from fixed
// arithmetic and not from random numbers, so every bake gives the same picture. A number without a
// case, such as 0, draws nothing.
void drawPattern(cairo_t* cr, int p, double w, double h) {
    static const char* cols[11] = {"#000000", "#ffffff", "#202020", "#ffd23a", "#ff3a3a", "#3ac0ff",
                                   "#ffffff", "#ff8a1a", "#40e070", "#b050ff", "#ff60b0"};
    const Rgb c = hex(cols[p % 11]);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (p) {
        case 1:  // twin racing stripes
            cairo_rectangle(cr, 0, h * 0.55, w, h * 0.07);
            cairo_rectangle(cr, 0, h * 0.66, w, h * 0.04);
            setColor(cr, c, 0.9);
            cairo_fill(cr);
            break;
        case 2:  // chequers
            // Squares of 24 pixels, whatever the size of the picture: 40 columns reach 960 across
            // and four rows make a band 96 high. A wider picture would need more columns.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 40; ++x)
                    if ((x + y) % 2 == 0) cairo_rectangle(cr, x * 24, h * 0.55 + y * 24, 24, 24);
            setColor(cr, c, 0.85);
            cairo_fill(cr);
            break;
        case 3:  // lightning bolt
            cairo_move_to(cr, w * 0.05, h * 0.6);
            for (int i = 1; i <= 8; ++i) cairo_line_to(cr, w * (0.05 + i * 0.11), h * (i % 2 ? 0.52 : 0.72));
            cairo_line_to(cr, w * 0.95, h * 0.8);
            // The way back along the lower edge: the same zigzag in reverse order, 0.02 w to the
            // left and 0.08 h lower. Run forwards, the outline would cross itself and not form a
            // band.
            for (int i = 8; i >= 1; --i) cairo_line_to(cr, w * (0.03 + i * 0.11), h * (i % 2 ? 0.6 : 0.8));
            cairo_close_path(cr);
            setColor(cr, c, 0.95);
            cairo_fill_preserve(cr);
            setColor(cr, hex("#6a4a00"));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            break;
        case 4:  // flames from the front
            for (int i = 0; i < 6; ++i) {
                const double y = h * (0.55 + i * 0.06);
                cairo_move_to(cr, w, y);
                // Each tongue starts at the right edge, where the nose is, and its tip reaches
                // back to 0.2, 0.25 or 0.3 of the width in turn. The bends are in pixels and do
                // not grow with the height.
                cairo_curve_to(cr, w * 0.7, y - 40, w * 0.5, y + 20, w * (0.2 + 0.05 * (i % 3)), y - 10);
                cairo_curve_to(cr, w * 0.5, y + 30, w * 0.7, y + 30, w, y + 26);
                cairo_close_path(cr);
            }
            vgrad(cr, h * 0.5, hex("#ffe040"), h * 0.95, c, 0.95);
            cairo_fill(cr);
            break;
        case 5:  // bubbles
            for (int i = 0; i < 40; ++i)
                circle(cr, std::fmod(i * 97.0, w), h * (0.45 + std::fmod(i * 0.137, 0.5)), 8 + (i * 7) % 18);
            // The remainders scatter the bubbles. Number 10 is at x 970 - 800 = 170 in a picture
            // 800 wide, at 0.45 + 0.37 = 0.82 of the height, with radius 8 + 70 % 18 = 24.
            setColor(cr, c, 0.8);
            cairo_fill(cr);
            break;
        case 6:  // stars
            for (int i = 0; i < 14; ++i)
                starPath(cr, std::fmod(i * 131.0, w), h * (0.5 + std::fmod(i * 0.173, 0.42)), 22, 9, 5, i);
            setColor(cr, c, 0.9);
            cairo_fill(cr);
            break;
        case 7:  // tiger stripes
            for (int i = 0; i < 14; ++i) {
                const double x = i * 60.0;
                cairo_move_to(cr, x, h * 0.45);
                cairo_curve_to(cr, x + 30, h * 0.6, x - 10, h * 0.75, x + 20, h * 0.95);
            }
            cairo_set_line_width(cr, 16);
            setColor(cr, c, 0.9);
            cairo_stroke(cr);
            break;
        case 8:  // waves
            for (int k = 0; k < 3; ++k) {
                cairo_move_to(cr, 0, h * (0.58 + k * 0.1));
                // The wave is made of 10-pixel steps with an amplitude of 14 and a length of about
                // 251 pixels (2 pi x 40). Adding k shifts each line's phase, so the three do not
                // run parallel.
                for (double x = 0; x <= w; x += 10) cairo_line_to(cr, x, h * (0.58 + k * 0.1) + 14 * std::sin(x / 40 + k));
            }
            cairo_set_line_width(cr, 10);
            setColor(cr, c, 0.9);
            cairo_stroke(cr);
            break;
        case 9:  // camouflage
            for (int i = 0; i < 30; ++i) {
                cairo_save(cr);
                cairo_translate(cr, std::fmod(i * 83.0, w), h * (0.45 + std::fmod(i * 0.211, 0.5)));
                cairo_scale(cr, 1.8, 1.0);
                circle(cr, 0, 0, 14 + (i * 5) % 12);
                cairo_restore(cr);
                // Neighbouring patches alternate in colour, so each has to be filled inside the
                // loop; the patterns of a single colour collect one path and fill it once.
                setColor(cr, i % 2 ? c : darker(c, 0.5), 0.85);
                cairo_fill(cr);
            }
            break;
        case 10:  // hearts
            for (int i = 0; i < 12; ++i) {
                const double x = std::fmod(i * 151.0, w), y = h * (0.5 + std::fmod(i * 0.19, 0.4));
                cairo_move_to(cr, x, y + 14);
                cairo_curve_to(cr, x - 30, y - 6, x - 12, y - 24, x, y - 8);
                cairo_curve_to(cr, x + 12, y - 24, x + 30, y - 6, x, y + 14);
                cairo_close_path(cr);
            }
            setColor(cr, c, 0.9);
            cairo_fill(cr);
            break;
        default: break;
    }
    cairo_restore(cr);
}

static void dirt(cairo_t* cr, double w, double h) {
    // Mud splashes, heavier towards the bottom where the wheels throw it.
    for (int i = 0; i < 90; ++i) {
        const double x = std::fmod(i * 137.5, w);
        const double t = std::fmod(i * 0.618, 1.0);
        // The square root pushes evenly spread values towards 1, which is downwards here. A middle
        // t of 0.5 gives 0.71 and so a height of about 0.79 h: half of the splashes lie below that
        // line.
        const double y = h * (0.35 + 0.62 * std::sqrt(t));
        // Splashes also grow towards the bottom through t, from a radius of 6 up to less than
        // 42.4.
        const double r = 6 + std::fmod(i * 13.0, 26.0) * (0.4 + t);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 1.4, 1.0);
        circle(cr, 0, 0, r);
        cairo_restore(cr);
        setColor(cr, i % 3 ? hex("#6b4a2a") : hex("#8a6a3a"), 0.75);
        cairo_fill(cr);
    }
    for (int i = 0; i < 300; ++i) {
        // Fine specks of radius 1.5 to 4.5 fill in between the splashes and start a little higher,
        // at 0.3 h.
        circle(cr, std::fmod(i * 53.3, w), h * (0.3 + std::fmod(i * 0.377, 0.7)), 1.5 + (i % 4));
        setColor(cr, hex("#5a3c1e"), 0.8);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, h * 0.86, w, h * 0.14);
    vgrad(cr, h * 0.8, hex("#6b4a2a"), h, hex("#4a3018"), 0.85);
    cairo_fill(cr);
}

static void cracks(cairo_t* cr, double w, double h) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double centres[5][2] = {{0.28, 0.62}, {0.55, 0.72}, {0.78, 0.6}, {0.4, 0.85}, {0.66, 0.9}};
    for (int k = 0; k < 5; ++k) {
        const double cx = w * centres[k][0], cy = h * centres[k][1];
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.6, 1.0);
        circle(cr, 0, 0, 26);
        cairo_restore(cr);
        radial(cr, cx, cy, 40, hex("#202226"), 0.7, hex("#202226"), 0.0);
        cairo_fill(cr);
        for (int i = 0; i < 7; ++i) {
            // Seven rays 0.9 radians apart go almost exactly once round the centre; adding k turns
            // each star of cracks differently.
            double a = i * 0.9 + k, x = cx, y = cy;
            cairo_move_to(cr, x, y);
            for (int s = 0; s < 5; ++s) {
                // Bends the ray at each joint by -0.5 to 0.5 radians in steps of 0.25, by a fixed
                // rule that gives the same cracks every time. With k 0, i 1 and s 0 the term is 3
                // % 5 - 2 = 1, so the angle goes from 0.9 to 1.15.
                a += ((s * 7 + i * 3 + k) % 5 - 2) * 0.25;
                x += std::cos(a) * (18 + s * 4);
                y += std::sin(a) * (12 + s * 3);
                cairo_line_to(cr, x, y);
            }
        }
        cairo_set_line_width(cr, 3.5);
        setColor(cr, hex("#15161a"), 0.95);
        // The path is kept for a second, thin pale stroke on top, which reads as light caught in
        // the broken edge.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        setColor(cr, Rgb{1, 1, 1}, 0.5);
        cairo_stroke(cr);
    }
    // Long scratches.
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, w * (0.1 + i * 0.2), h * (0.55 + i * 0.05));
        cairo_line_to(cr, w * (0.3 + i * 0.2), h * (0.6 + i * 0.06));
    }
    cairo_set_line_width(cr, 2);
    setColor(cr, hex("#f0f0f0"), 0.7);
    cairo_stroke(cr);
}

static void smoke(cairo_t* cr, int frame, double w, double h) {
    // Five frames make one cycle: frames 1 to 5 give 0 to 0.8, and a frame 6 would equal frame 1,
    // so the sequence loops without a jump.
    const double t = (frame - 1) / 5.0;
    for (int i = 0; i < 5; ++i) {
        // The stage of each puff, from 0 at the bottom to just under 1 at the top. The five puffs
        // are 0.2 apart, so every frame has one at each stage. From stage 0 to 0.8 a puff rises
        // from 0.9 h to 0.3 h, grows from 0.08 w to about 0.21 w and thins from 0.95 to about
        // 0.49.
        const double k = std::fmod(t + i * 0.2, 1.0);
        const double x = w * (0.3 + 0.25 * std::sin(i * 2.1 + k * 2)), y = h * (0.9 - 0.75 * k);
        const double r = w * (0.08 + 0.16 * k);
        circle(cr, x, y, r);
        radial(cr, x - r * 0.3, y - r * 0.3, r * 1.3, hex("#d0d2d6"), 0.95 * (1 - k * 0.6), hex("#6a6e74"), 0.0);
        cairo_fill(cr);
    }
}

// Adds the car kinds to the table by name; a name already in it would be replaced.
void addCarArt(ArtTable& t) {
    // This and the next three layers are drawn at the shape's own size and ignore the entry's, so
    // car 1's pictures have to be 704 x 269. They share one origin and stack without offsets.
    // Without a car number var(0) is 0, which carShape() answers with car 1.
    t["car-body"] = [](const Art& a, cairo_t* cr) { drawBody(cr, carShape(a.var(0))); };
    t["car-under"] = [](const Art& a, cairo_t* cr) { drawUnder(cr, carShape(a.var(0))); };
    t["car-light"] = [](const Art& a, cairo_t* cr) { drawHighlight(cr, carShape(a.var(0))); };
    t["car-mirror"] = [](const Art& a, cairo_t* cr) { drawMirror(cr, carShape(a.var(0))); };
    // The radius comes from the width alone, less 2 for a clear margin, so a picture 116 wide
    // holds a tyre of radius 56. Without a number style 1 is drawn.
    t["tyre"] = [](const Art& a, cairo_t* cr) { drawTyre(cr, a.var(0, 1), a.w / 2, a.h / 2, a.w / 2 - 2); };
    t["bumper"] = [](const Art& a, cairo_t* cr) {
        const int car = a.e.getInt("car", 1);
        // The stock bumper is variant 0: with car 1's front piece that means three slats and a fog
        // light.
        ornament(cr, car == 1 ? "front" : "grille", a.w, a.h, hex("#8e939b"), 0);
    };
    t["ornament"] = [](const Art& a, cairo_t* cr) {
        // Explicit car= and value= win over the entry's own numbers, which serve only when the
        // attribute is absent.
        const int car = a.e.has("car") ? a.e.getInt("car") : a.var(0);
        const int value = a.e.has("value") ? a.e.getInt("value") : a.var(1);
        const OrnSpec s = ornamentSpec(car, value);
        // kind= and color= override the table one by one. An entry that gives a kind for a number
        // the table does not know is drawn in black unless it names a color= too.
        ornament(cr, a.e.get("kind", s.kind), a.w, a.h, a.color("color", s.colour), value);
    };
    t["pattern"] = [](const Art& a, cairo_t* cr) { drawPattern(cr, a.var(0), a.w, a.h); };
    t["dirt"] = [](const Art& a, cairo_t* cr) { dirt(cr, a.w, a.h); };
    t["cracks"] = [](const Art& a, cairo_t* cr) { cracks(cr, a.w, a.h); };
    t["smoke"] = [](const Art& a, cairo_t* cr) { smoke(cr, a.var(0, 1), a.w, a.h); };
    t["deco"] = [](const Art& a, cairo_t* cr) { decoration(cr, a.var(0), a.w, a.h); };
    t["car-picture"] = [](const Art& a, cairo_t* cr) {
        const int car = a.e.getInt("car", 1);
        const bool silhouette = a.e.getInt("silhouette") != 0;
        // Shown in the car's first paint with a margin of 4 on each side; the silhouette uses the
        // same placing, so both versions cover the same area.
        drawCarPicture(cr, car, paintColour(car, 1), 4, 4, a.w - 8, a.h - 8, silhouette);
        // The locked car's "?": centred mark-y above the picture's bottom edge (the pictures
        // stand on their bottom edge), mark-h high.
        if (silhouette) {
            // Without attributes a picture 100 high gets a mark 50 high centred at 100 - 55 = 45
            // from the top. It is drawn after the car, so it lies over the dark shape.
            const double markH = a.e.getDouble("mark-h", a.h * 0.5);
            // A dark edge keeps it readable where it rises above a low roof.
            text(cr, "?", a.w / 2, a.h - a.e.getDouble("mark-y", a.h * 0.55), a.w * 0.2, markH, hex("#f5f5f5"), 5,
                 hex("#23262d"));
        }
    };
}

}  // namespace baker
