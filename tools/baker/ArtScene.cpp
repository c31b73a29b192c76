// Scene art: backgrounds, the garage stations and their props, the showroom card, the
// lucky wheel, and the pieces of the road race and the lane run.
#include <cmath>
#include <cstdio>

#include "tools/baker/Art.h"

namespace baker {

// Fills a w by h rectangle from the origin with a vertical gradient. Callers use it first, because
// it covers whatever is already on the surface.
static void sky(cairo_t* cr, double w, double h, const char* top, const char* bottom) {
    cairo_rectangle(cr, 0, 0, w, h);
    vgrad(cr, 0, hex(top), h, hex(bottom));
    cairo_fill(cr);
}

// Samples a sine every 8 units and closes the shape far below, so one fill paints the crest and
// all the ground under it. Y grows downwards, so the crest stays between y - amp (sine 1) and y
// (sine -1). One wave is about 1005 units long (2 pi x 160).
static void hills(cairo_t* cr, double w, double y, double amp, Rgb c, double phase) {
    cairo_move_to(cr, 0, y);
    for (double x = 0; x <= w; x += 8) cairo_line_to(cr, x, y - amp * (0.5 + 0.5 * std::sin(x / 160 + phase)));
    // The extra 2000 only has to reach past the lower edge; the surface cuts off the rest.
    // Whatever should show below the crest must therefore be painted after the hills.
    cairo_line_to(cr, w, y + 2000);
    cairo_line_to(cr, 0, y + 2000);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

// The point (x, y) is the foot of the trunk and s scales everything. The crown's centre is 0.75 s
// up with a radius of 0.4 s, so it spans 0.35 s to 1.15 s and overlaps the top of the trunk, which
// ends at 0.5 s. The whole tree is thus taller than s.
static void tree(cairo_t* cr, double x, double y, double s) {
    cairo_rectangle(cr, x - s * 0.08, y - s * 0.5, s * 0.16, s * 0.5);
    setColor(cr, hex("#7a5030"));
    cairo_fill(cr);
    circle(cr, x, y - s * 0.75, s * 0.4);
    radial(cr, x - s * 0.1, y - s * 0.9, s * 0.5, hex("#7ad06a"), 1, hex("#2f8a3a"), 1);
    cairo_fill(cr);
}

static void homeBackground(const Art& a, cairo_t* cr) {
    sky(cr, a.w, a.h, "#7cc8ff", "#e8f6ff");
    circle(cr, a.w * 0.85, a.h * 0.15, 60);
    setColor(cr, hex("#fff2a0"));
    cairo_fill(cr);
    // The paler hills go first and the nearer, darker ones cover their lower part. The phases 0
    // and 2 keep the two crests from running in parallel.
    hills(cr, a.w, a.h * 0.62, 60, hex("#9ad88a"), 0);
    hills(cr, a.w, a.h * 0.7, 40, hex("#6ac06a"), 2);
    // Garage building.
    cairo_rectangle(cr, a.w * 0.08, a.h * 0.38, a.w * 0.34, a.h * 0.32);
    setColor(cr, hex("#e8e0d0"));
    cairo_fill(cr);
    cairo_move_to(cr, a.w * 0.06, a.h * 0.4);
    cairo_line_to(cr, a.w * 0.25, a.h * 0.26);
    cairo_line_to(cr, a.w * 0.44, a.h * 0.4);
    cairo_close_path(cr);
    setColor(cr, hex("#d0503a"));
    cairo_fill(cr);
    // Door slats, 0.03 high at a pitch of 0.037, so 0.007 of wall shows between them. The last
    // ends at 0.47 + 0.185 + 0.03 = 0.685, just above the foot of the wall at 0.70.
    for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, a.w * 0.13, a.h * (0.47 + i * 0.037), a.w * 0.24, a.h * 0.03);
        setColor(cr, i % 2 ? hex("#8a96a8") : hex("#a8b4c4"));
        cairo_fill(cr);
    }
    // The trees stand at 0.50 to 0.94 of the width, right of the garage, whose roof ends at 0.44.
    // Their size alternates between 90 and 110.
    for (int i = 0; i < 5; ++i) tree(cr, a.w * (0.5 + i * 0.11), a.h * 0.7, 90 + 20 * (i % 2));
    cairo_rectangle(cr, 0, a.h * 0.76, a.w, a.h * 0.24);
    setColor(cr, hex("#5a5e66"));
    cairo_fill(cr);
    // Lane dashes: a pitch of a tenth of the width and a length of half that, so dash and gap are
    // equal.
    for (int i = 0; i < 10; ++i) {
        cairo_rectangle(cr, i * a.w / 10 + 20, a.h * 0.87, a.w / 20, 8);
        setColor(cr, hex("#f0f0f0"));
        cairo_fill(cr);
    }
}

static void splash(const Art& a, cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, a.w, a.h);
    setColor(cr, Rgb{1, 1, 1});
    cairo_fill(cr);
    // The disc and the car are sized from the height alone, so they keep their proportions on a
    // screen of another width. The disc spans 0.12 to 0.72 of the height. The car box is 0.5 of
    // the height wide, hence the shift of 0.25 to centre it.
    circle(cr, a.w / 2, a.h * 0.42, a.h * 0.3);
    radial(cr, a.w / 2, a.h * 0.35, a.h * 0.35, hex("#8ad0ff"), 1, hex("#2f7fd0"), 1);
    cairo_fill(cr);
    drawCarPicture(cr, 2, hex("#f03364"), a.w / 2 - a.h * 0.25, a.h * 0.26, a.h * 0.5, a.h * 0.3, false);
    text(cr, "GARAGE", a.w / 2, a.h * 0.85, a.w * 0.6, a.h * 0.16, hex("#2f5f9f"), 0);
}

static void title(const Art& a, cairo_t* cr) {
    roundRect(cr, a.w * 0.04, a.h * 0.12, a.w * 0.92, a.h * 0.72, a.h * 0.3);
    vgrad(cr, 0, hex("#ffb03a"), a.h, hex("#e0502a"));
    // cairo_fill drops the current path; the preserve form keeps it, so the same outline can be
    // stroked next. The fill goes first, or it would cover the inner half of the border.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 8);
    setColor(cr, hex("#ffffff"));
    cairo_stroke(cr);
    // The icons keep to the rounded ends (each within 0.05 to 0.17 of the width from its
    // edge); the words keep to the middle 0.58, clear of both.
    icon(cr, "wrench", a.w * 0.11, a.h * 0.48, a.h * 0.4, hex("#ffffff"));
    icon(cr, "drop", a.w * 0.89, a.h * 0.48, a.h * 0.4, hex("#ffffff"));
    text(cr, a.text(), a.w / 2, a.h * 0.48, a.w * 0.58, a.h * 0.5, Rgb{1, 1, 1}, 8, hex("#8a2a10"));
}

// The garage bay: back wall, shelves and tools, a concrete floor. The same picture stands
// behind all three stations; what stands on it tells them apart.
static void stationBackground(const Art& a, cairo_t* cr) {
    // The line where wall meets floor. The wall ribs, the roller door, the floor, its tile lines
    // and the yellow strip are all placed from it, so changing this one factor moves them
    // together. The windows and tool boards use fixed heights and have to stay above it.
    const double floorY = a.h * 0.58;
    cairo_rectangle(cr, 0, 0, a.w, floorY);
    vgrad(cr, 0, hex("#6a86a8"), floorY, hex("#a8bcd4"));
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) {
        cairo_rectangle(cr, i * a.w / 8, 0, 4, floorY);
        setColor(cr, hex("#50688a"));
        cairo_fill(cr);
    }
    // Roller door in the middle and windows at the sides.
    cairo_rectangle(cr, a.w * 0.3, a.h * 0.12, a.w * 0.4, floorY - a.h * 0.12);
    setColor(cr, hex("#c8d0da"));
    cairo_fill(cr);
    for (int i = 0; i < 14; ++i) {
        cairo_rectangle(cr, a.w * 0.3, a.h * 0.12 + i * (floorY - a.h * 0.12) / 14, a.w * 0.4, 3);
        setColor(cr, hex("#8a96a6"));
        cairo_fill(cr);
    }
    // Left edges of the two windows. Each is 0.16 wide, so they cover 0.06 to 0.22 and 0.78 to
    // 0.94, mirrored about the middle. The tool boards below start 0.01 further left and are 0.02
    // wider, which keeps them centred under the windows.
    for (double x : {0.06, 0.78}) {
        roundRect(cr, a.w * x, a.h * 0.12, a.w * 0.16, a.h * 0.22, 8);
        vgrad(cr, a.h * 0.12, hex("#dff4ff"), a.h * 0.34, hex("#8ac8f0"));
        cairo_fill_preserve(cr);
        setColor(cr, hex("#3a4a5e"));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    // Tool boards.
    for (double x : {0.05, 0.77}) {
        cairo_rectangle(cr, a.w * x, a.h * 0.38, a.w * 0.18, a.h * 0.16);
        setColor(cr, hex("#d8b078"));
        cairo_fill(cr);
        // The five icons are centred from 0.02 to 0.16 across a board 0.18 wide, which leaves the
        // same margin on both sides.
        for (int i = 0; i < 5; ++i) icon(cr, i % 2 ? "wrench" : "drop", a.w * (x + 0.02 + i * 0.035), a.h * 0.46, 34, hex("#5a5e66"));
    }
    // Floor with tiles in perspective.
    cairo_rectangle(cr, 0, floorY, a.w, a.h - floorY);
    vgrad(cr, floorY, hex("#8a8f98"), a.h, hex("#5a5f68"));
    cairo_fill(cr);
    // Colour and width are set once, and both loops add to a single path that is stroked at the
    // end. With one stroke the half-transparent lines do not darken where they cross.
    setColor(cr, hex("#4a4f58"), 0.6);
    cairo_set_line_width(cr, 2);
    // The same 17 lines are 60 apart at the wall and 200 apart at the front edge, so they fan out
    // towards the viewer.
    for (int i = -8; i <= 8; ++i) {
        cairo_move_to(cr, a.w / 2 + i * 60, floorY);
        cairo_line_to(cr, a.w / 2 + i * 200, a.h);
    }
    for (int i = 1; i < 6; ++i) {
        // Squaring i makes the rows widen towards the viewer: the lines fall at 1, 4, 9, 16 and 25
        // of 36 parts of the floor, with gaps of 1, 3, 5, 7 and 9 parts. Row 6 would be the lower
        // edge itself, so the loop stops before it.
        const double y = floorY + (a.h - floorY) * (i * i) / 36.0;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, a.w, y);
    }
    cairo_stroke(cr);
    // Drawn last and centred on floorY, 6 to each side, so it hides the upper ends of the tile
    // lines and the joint between wall and floor.
    cairo_rectangle(cr, 0, floorY - 6, a.w, 12);
    setColor(cr, hex("#f0c040"));
    cairo_fill(cr);
}

static void platform(const Art& a, cairo_t* cr) {
    // A unit circle under a non-uniform scale gives an ellipse. The path keeps its shape after the
    // restore, while the later stroke uses the unscaled pen and so has an even width all round.
    // Stroking before the restore would stretch the pen with the ellipse.
    cairo_save(cr);
    cairo_translate(cr, a.w / 2, a.h / 2);
    cairo_scale(cr, a.w / 2 - 4, a.h / 2 - 4);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    radial(cr, a.w / 2, a.h / 2, a.w / 2, hex("#9af0ff"), 0.9, hex("#2a9ad0"), 0.5);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex("#e0ffff"));
    cairo_stroke(cr);
    // Seven open chevrons pointing right, 80 apart and joined into one path for a single stroke.
    // The offsets are fixed, from -254 to +250 about the middle, so a picture narrower than about
    // 508 would cut the outer ones.
    for (int i = -3; i <= 3; ++i) {
        cairo_move_to(cr, a.w / 2 + i * 80 - 14, a.h * 0.35);
        cairo_line_to(cr, a.w / 2 + i * 80 + 10, a.h * 0.5);
        cairo_line_to(cr, a.w / 2 + i * 80 - 14, a.h * 0.65);
    }
    cairo_set_line_width(cr, 6);
    setColor(cr, Rgb{1, 1, 1}, 0.8);
    cairo_stroke(cr);
}

// Fuel pump with two display windows where the game puts its counters: (0.42, 0.36) and
// (0.35, 0.23) of the picture, measured from the bottom left.
static void pump(const Art& a, cairo_t* cr) {
    // The body is centred between the two display windows (at 0.42 and 0.35 of the width,
    // where the game puts the counters) and under the button (0.37); one console holds
    // both windows, so their stagger reads as the pump's design.
    const double mid = 0.385;
    // With mid at 0.385 the body runs from 0.01 to 0.76 of the width, which leaves the right
    // quarter free for the hose.
    panel(cr, a.w * (mid - 0.375), a.h * 0.08, a.w * 0.75, a.h * 0.9, 24, hex("#e04040"), hex("#7a1a1a"), 6);
    // The sign on top shows a fuel can between two drops: a root picture carries no words,
    // it is the same in every language.
    roundRect(cr, a.w * (mid - 0.3), a.h * 0.02, a.w * 0.6, a.h * 0.1, 10);
    setColor(cr, hex("#f0f0f0"));
    cairo_fill(cr);
    icon(cr, "fuel", a.w * mid, a.h * 0.07, a.h * 0.085, hex("#c02020"));
    for (double dx : {-0.18, 0.18}) icon(cr, "drop", a.w * (mid + dx), a.h * 0.07, a.h * 0.07, hex("#c02020"));
    // The console is worked out from the same two window positions: it starts 60 left of 0.35 and
    // ends 60 right of 0.42, while a window reaches 48 from its centre, so a margin of 12 remains.
    // The height works alike: 0.13 is 0.36 - 0.23, and 28 against 16 again leaves 12. If a window
    // moves, these numbers must follow.
    roundRect(cr, a.w * 0.35 - 60, a.h * (1 - 0.36) - 28, a.w * 0.07 + 120, a.h * 0.13 + 56, 12);
    setColor(cr, hex("#f4e8e0"));
    cairo_fill_preserve(cr);
    setColor(cr, hex("#7a1a1a"));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Positions count from the bottom, while cairo counts from the top, hence 1 - fy: 0.36 becomes
    // 0.64 of the height. The windows overlap sideways, so they stay apart only while 0.13 of the
    // height exceeds their own 32, that is from a height of about 247.
    for (auto [fx, fy] : {std::pair<double, double>{0.42, 0.36}, {0.35, 0.23}}) {
        roundRect(cr, a.w * fx - 48, a.h * (1 - fy) - 16, 96, 32, 6);
        setColor(cr, hex("#1a2a1a"));
        cairo_fill_preserve(cr);
        setColor(cr, hex("#c0c0c0"));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    // Hose from the side to the nozzle holder.
    cairo_move_to(cr, a.w * (mid + 0.375), a.h * 0.6);
    // The hose leaves from the body's right edge. The control points at 0.98 pull it outwards, and
    // it turns back to end at 0.9.
    cairo_curve_to(cr, a.w * 0.98, a.h * 0.62, a.w * 0.98, a.h * 0.4, a.w * 0.9, a.h * 0.5);
    cairo_set_line_width(cr, 12);
    setColor(cr, hex("#2a2a2a"));
    cairo_stroke(cr);
    // The base comes last, so it covers the foot of the body, which reaches down to 0.98 of the
    // height.
    cairo_rectangle(cr, 0, a.h * 0.94, a.w, a.h * 0.06);
    setColor(cr, hex("#4a4a4a"));
    cairo_fill(cr);
}

// Animation frames chosen by f: each step moves the nozzle 0.1 of the width to the right, turns it
// 0.05 radians and adds a drop. At f = 1 it is unshifted, turned -0.15 and without drops; at f = 3
// it is shifted by 0.2, turned -0.05 and has two.
static void nozzle(const Art& a, cairo_t* cr) {
    const int f = a.var(0, 1);
    const double dx = (f - 1) * a.w * 0.1;
    cairo_save(cr);
    cairo_translate(cr, a.w * 0.3 + dx, a.h * 0.45);
    cairo_rotate(cr, -0.2 + f * 0.05);
    roundRect(cr, -40, -18, 80, 36, 10);
    vgrad(cr, -18, hex("#3a3a3a"), 18, hex("#111111"));
    cairo_fill(cr);
    // The spout starts at 35, inside the body that ends at 40, so no gap shows between them.
    cairo_rectangle(cr, 35, -7, 45, 14);
    setColor(cr, hex("#b0b0b0"));
    cairo_fill(cr);
    cairo_move_to(cr, -20, 18);
    cairo_line_to(cr, -10, 45);
    cairo_line_to(cr, 10, 45);
    cairo_line_to(cr, 0, 18);
    setColor(cr, hex("#222222"));
    cairo_fill(cr);
    cairo_restore(cr);
    // The drops are drawn after the restore, in picture coordinates. That is why dx is added again
    // here, and why the nozzle's turn does not move them.
    for (int i = 0; i < f - 1; ++i) {
        circle(cr, a.w * 0.3 + dx + 90 + i * 8, a.h * 0.5 + i * 12, 5);
        setColor(cr, hex("#f0c020"), 0.9);
        cairo_fill(cr);
    }
}

static void hintRing(const Art& a, cairo_t* cr) {
    const double r = std::min(a.w, a.h) / 2;
    // A pen of 8 on radius r - 6 covers r - 10 to r - 2, so the ring is not cut at the picture's
    // edge. The disc that follows is clear in the middle and grows opaque outwards, which leaves
    // the thing under the ring visible.
    circle(cr, a.w / 2, a.h / 2, r - 6);
    cairo_set_line_width(cr, 8);
    setColor(cr, hex("#fff4a0"), 0.95);
    cairo_stroke(cr);
    circle(cr, a.w / 2, a.h / 2, r - 2);
    radial(cr, a.w / 2, a.h / 2, r, hex("#ffffff"), 0.0, hex("#ffe060"), 0.7);
    cairo_fill(cr);
}

// Body, hub and one light mark, all scaled by r. The teeth repeat every 30 degrees, so a turning
// gear would look nearly still without the single mark, which lies between the hub (0.3 r) and the
// bottom of the teeth (0.8 r).
static void gear(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    starPath(cr, cx, cy, r, r * 0.8, 12);
    vgrad(cr, cy - r, lighter(c, 0.4), cy + r, darker(c, 0.3));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    setColor(cr, darker(c, 0.6));
    cairo_stroke(cr);
    circle(cr, cx, cy, r * 0.3);
    setColor(cr, darker(c, 0.6));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - r * 0.06, cy - r * 0.75, r * 0.12, r * 0.35);
    setColor(cr, lighter(c, 0.7));
    cairo_fill(cr);
}

// Repair machine: a cabinet whose window shows where the gears turn, (0.721, 0.772) and
// (0.493, 0.755) from the bottom left; the repair button sits at (0.5, 0.3).
static void machine(const Art& a, cairo_t* cr) {
    panel(cr, 4, 4, a.w - 8, a.h - 8, 22, hex("#4a7ab0"), hex("#1a3050"), 6);
    // The dark window spans 0.08 to 0.38 from the top. The gear positions, 0.772 and 0.755 from
    // the bottom, become 0.228 and 0.245 from the top, close to its middle.
    roundRect(cr, a.w * 0.12, a.h * 0.08, a.w * 0.76, a.h * 0.3, 14);
    setColor(cr, hex("#1a2430"));
    cairo_fill(cr);
    // The plate for the repair button: 0.55 to 0.85 from the top has its middle at 0.70, which is
    // the button's 0.3 from the bottom.
    roundRect(cr, a.w * 0.2, a.h * 0.55, a.w * 0.6, a.h * 0.3, 16);
    setColor(cr, hex("#2a4a70"));
    cairo_fill(cr);
    // Three lamps in the strip between the window's lower edge (0.38) and the plate (0.55), the
    // middle one green.
    for (int i = 0; i < 3; ++i) {
        circle(cr, a.w * (0.3 + i * 0.2), a.h * 0.45, 8);
        setColor(cr, i == 1 ? hex("#40ff60") : hex("#ffb020"));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, a.w * 0.1, a.h * 0.94, a.w * 0.8, a.h * 0.06);
    setColor(cr, hex("#1a2030"));
    cairo_fill(cr);
}

static void hammer(const Art& a, cairo_t* cr) {
    // Grip near the anchor (0.8, 0.2 from the bottom left), head at the top left.
    cairo_move_to(cr, a.w * 0.82, a.h * 0.84);
    cairo_line_to(cr, a.w * 0.32, a.h * 0.3);
    cairo_set_line_width(cr, a.w * 0.09);
    // The cap style stays set on the context. No other stroke follows in this picture, so only the
    // handle gets round ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, hex("#a0683a"));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, a.w * 0.3, a.h * 0.28);
    // A turn of -45 degrees is anticlockwise on the screen and puts the head across the handle,
    // which runs to the upper left. The gradient is set while the turn is active, so the shading
    // runs across the head and not straight down the picture. The head covers the handle's upper
    // end.
    cairo_rotate(cr, -M_PI / 4);
    roundRect(cr, -a.w * 0.3, -a.h * 0.1, a.w * 0.6, a.h * 0.2, 8);
    vgrad(cr, -a.h * 0.1, hex("#d0d4da"), a.h * 0.1, hex("#6a6e76"));
    cairo_fill(cr);
    cairo_restore(cr);
}

static void wrenchTool(const Art& a, cairo_t* cr) {
    icon(cr, "wrench", a.w * 0.5, a.h * 0.5, std::min(a.w, a.h) * 0.95, hex("#b8c0ca"));
}

static void sponge(const Art& a, cairo_t* cr) {
    roundRect(cr, 6, a.h * 0.15, a.w - 12, a.h * 0.7, 22);
    vgrad(cr, 0, hex("#fff27a"), a.h, hex("#e0b020"));
    cairo_fill(cr);
    // The pores are scattered by remainders instead of random numbers, so each bake gives the same
    // picture. Centres stay 16 from the sides and between 0.25 and 0.75 of the height. Pore 3, for
    // example, has radius 3 and lies at 0.25 + (0.69 mod 0.5) = 0.44. The width must be more than
    // 32.
    for (int i = 0; i < 18; ++i) {
        circle(cr, 16 + std::fmod(i * 37.0, a.w - 32), a.h * (0.25 + std::fmod(i * 0.23, 0.5)), 3 + i % 3);
        setColor(cr, hex("#c89a10"), 0.8);
        cairo_fill(cr);
    }
    // Foam bubbles centred on the sponge's upper edge, with radii alternating between 8 and 12.
    for (int i = 0; i < 4; ++i) {
        circle(cr, a.w * (0.2 + i * 0.2), a.h * 0.15, 8 + i % 2 * 4);
        setColor(cr, Rgb{1, 1, 1}, 0.85);
        cairo_fill(cr);
    }
}

static void bucket(const Art& a, cairo_t* cr) {
    cairo_move_to(cr, a.w * 0.1, a.h * 0.2);
    cairo_line_to(cr, a.w * 0.9, a.h * 0.2);
    cairo_line_to(cr, a.w * 0.8, a.h * 0.96);
    cairo_line_to(cr, a.w * 0.2, a.h * 0.96);
    cairo_close_path(cr);
    vgrad(cr, 0, hex("#4aa8ff"), a.h, hex("#1a5aa8"));
    cairo_fill(cr);
    // The water surface is a unit circle squashed into an ellipse as wide as the bucket's opening,
    // 0.1 to 0.9 of the width. It is drawn over the body to hide the straight upper edge.
    cairo_save(cr);
    cairo_translate(cr, a.w / 2, a.h * 0.2);
    cairo_scale(cr, a.w * 0.4, a.h * 0.07);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColor(cr, hex("#bfe6ff"));
    cairo_fill(cr);
    // With y growing downwards, the angles from pi to 2 pi trace the upper half of the circle, so
    // the handle arches over the opening.
    cairo_arc(cr, a.w / 2, a.h * 0.22, a.w * 0.38, M_PI, 2 * M_PI);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex("#505a66"));
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
        circle(cr, a.w * (0.25 + i * 0.1), a.h * (0.15 - (i % 2) * 0.05), 6 + i % 3 * 3);
        setColor(cr, Rgb{1, 1, 1}, 0.9);
        cairo_fill(cr);
    }
}

static void arrow(const Art& a, cairo_t* cr) {
    const Rgb c = a.color("color", "#ffb020");
    circle(cr, a.w / 2, a.h / 2, std::min(a.w, a.h) / 2 - 3);
    radial(cr, a.w * 0.4, a.h * 0.35, a.w * 0.7, lighter(c, 0.5), 1, darker(c, 0.1), 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    setColor(cr, darker(c, 0.5));
    cairo_stroke(cr);
    // Any direction other than "left" gives the right arrow, so a misspelt value shows up as a
    // right arrow and not as an error.
    icon(cr, a.e.get("dir", "left") == "left" ? "arrow-left" : "arrow-right", a.w / 2, a.h / 2, a.w * 0.7, Rgb{1, 1, 1});
}

static void showroomBackground(const Art& a, cairo_t* cr) {
    sky(cr, a.w, a.h, "#1a2a4a", "#3a5a8a");
    // Five faint light cones. Neighbours share their lower corners (0.22 is 0.02 + 0.2), so the
    // light meets without a gap. They reach down to 0.85, but the floor painted afterwards from
    // 0.7 covers their ends.
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, a.w * (0.1 + i * 0.2), 0);
        cairo_line_to(cr, a.w * (0.02 + i * 0.2), a.h * 0.85);
        cairo_line_to(cr, a.w * (0.22 + i * 0.2), a.h * 0.85);
        cairo_close_path(cr);
        vgrad(cr, 0, hex("#fff8d0"), a.h * 0.85, hex("#fff8d0"), 0.12);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, a.h * 0.7, a.w, a.h * 0.3);
    vgrad(cr, a.h * 0.7, hex("#4a5a70"), a.h, hex("#202a3a"));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, a.w / 2, a.h * 0.78);
    cairo_scale(cr, a.w * 0.35, a.h * 0.06);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColor(cr, hex("#8aa8d0"), 0.35);
    cairo_fill(cr);
}

// The showroom card: a stage the car stands on. Variants: locked, forsale, owned.
static void card(const Art& a, cairo_t* cr) {
    // The variant only changes the colour of the body; a name other than "locked" or "forsale"
    // gets the green of an owned car.
    const std::string v = a.e.get("variant", "owned");
    const Rgb base = v == "locked" ? hex("#5a6070") : v == "forsale" ? hex("#3a7ad0") : hex("#3aa86a");
    // Transparent side margins: the showroom's arrows stand just outside the card body
    // (at 180 and 1095 on the screen) and stay in view under it. A transparent band on top
    // keeps the body below the level panel's tabs (their lower edge is at y 603 on the
    // screen; the card's top at 651).
    const double side = 24, w = a.w - 2 * side, top = a.e.getDouble("top", 0);
    // The inner window starts a tenth of the body's height below the body's top and ends at 0.9 of
    // the whole picture. With a height of 500 and top = 100, it starts at 140 and is 450 - 140 =
    // 310 high. A larger top thus shrinks the window but leaves its lower edge and the ellipse on
    // it in place.
    const double windowTop = top + (a.h - top) * 0.1;
    panel(cr, side, top + 6, w, a.h - top - 12, 40, base, lighter(base, 0.5), 8);
    roundRect(cr, side + w * 0.05, windowTop, w * 0.9, a.h * 0.9 - windowTop, 30);
    vgrad(cr, windowTop, hex("#f4f8ff"), a.h * 0.9, hex("#b8c8dc"));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, a.w / 2, a.h * 0.8);
    cairo_scale(cr, a.w * 0.36, a.h * 0.06);
    circle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColor(cr, hex("#8a9ab0"), 0.6);
    cairo_fill(cr);
}

// A ring around the showroom's card: at scale 1 it lies between the card body and the
// arrows beside it; at scale 5 its opening covers the screen.
static void vignette(const Art& a, cairo_t* cr) {
    const double outer = 46, inner = 62, top = a.e.getDouble("top", 0), h = a.h - top;
    // Both rounded rectangles go into one path, and the even-odd rule fills only the area between
    // them. The default rule would fill the opening too, as both outlines run the same way round.
    // The band is 62 - 46 = 16 wide at the sides and 0.03 of h at the top and bottom.
    roundRect(cr, outer, top, a.w - 2 * outer, h, 50);
    roundRect(cr, inner, top + h * 0.03, a.w - 2 * inner, h * 0.94, 40);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, hex("#ffe080"), 0.9);
    cairo_fill(cr);
}

// The level panel; trough=X,Y,W,H is the empty track under the experience bar's strip.
static void levelPanel(const Art& a, cairo_t* cr) {
    // The panel starts 30 above the picture, so its upper corners and border are cut off and it
    // seems to hang from the screen's edge. Its lower edge lies at -30 + a.h + 26, 4 inside the
    // picture, which leaves room for the border.
    roundRect(cr, 4, -30, a.w - 8, a.h + 26, 30);
    vgrad(cr, 0, hex("#1a3a6a"), a.h, hex("#2a5a9a"), 0.92);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex("#8ac8ff"));
    cairo_stroke(cr);
    double x = 0, y = 0, w = 0, h = 0;
    // The track is drawn only when all four numbers are read. A missing or incomplete value leaves
    // the panel without a track and raises no error. A corner radius of h / 2 gives the track
    // fully round ends.
    if (std::sscanf(a.e.get("trough").c_str(), "%lf,%lf,%lf,%lf", &x, &y, &w, &h) == 4) {
        roundRect(cr, x, y, w, h, h / 2);
        setColor(cr, hex("#0a1a30"), 0.85);
        cairo_fill_preserve(cr);
        setColor(cr, hex("#8ac8ff"), 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

// Lucky wheel disc: segment c centred c x 45 degrees anticlockwise from the top.
static void wheelDisc(const Art& a, cairo_t* cr) {
    // The order of the prizes round the disc. prize() holds the same table and looks up the coins
    // by segment number, so both must change together, or the amount shown would differ from the
    // one on the wheel.
    static const int prizes[8] = {10, 200, 50, 500, 10, 200, 50, 1000};
    static const char* cols[8] = {"#ff6a5a", "#ffd24a", "#5ac8ff", "#b07aff", "#ff6a5a", "#ffd24a", "#5ac8ff", "#40d070"};
    const double cx = a.w / 2, cy = a.h / 2, r = std::min(a.w, a.h) / 2 - 4;
    for (int c = 0; c < 8; ++c) {
        // In cairo -90 degrees points up and angles grow clockwise on the screen, so subtracting
        // 45 per segment goes anticlockwise. Segment 2 gets -180 degrees, which is the left side.
        // Each slice reaches 22.5 degrees to both sides of phi.
        const double phi = (-90.0 - c * 45.0) * M_PI / 180;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, phi - M_PI / 8, phi + M_PI / 8);
        cairo_close_path(cr);
        radial(cr, cx, cy, r, lighter(hex(cols[c]), 0.5), 1, hex(cols[c]), 1);
        cairo_fill_preserve(cr);
        setColor(cr, Rgb{1, 1, 1});
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // After this turn the negative y axis points from the centre along phi, so number and coin
        // are placed by distance alone. Segment 0 is not turned, and segment 2 is turned by -90
        // degrees.
        cairo_rotate(cr, phi + M_PI / 2);
        // The prize stands near the rim, 0.74 to 0.9 of the radius out: the countdown's plate
        // under the middle (C + (0, -127), 210 x 44) reaches 0.71 of it at its corners, so no
        // resting angle puts a number under it.
        text(cr, std::to_string(prizes[c]), 0, -r * 0.82, r * 0.34, r * 0.16, Rgb{1, 1, 1}, 5, hex("#6a2a00"));
        // The coin covers 0.32 to 0.52 of the radius, nearer the centre than the number. The slice
        // is still wide enough for it there.
        coinIcon(cr, 0, -r * 0.42, r * 0.1);
        cairo_restore(cr);
    }
    // The rim is drawn after all slices to cover the outer arcs of their white outlines. r leaves
    // 4 to the edge, exactly half of this pen.
    circle(cr, cx, cy, r);
    cairo_set_line_width(cr, 8);
    setColor(cr, hex("#8a4a10"));
    cairo_stroke(cr);
}

// The frame over the disc, with a hole the disc shows through.
static void wheelBoard(const Art& a, cairo_t* cr) {
    const double cx = a.w / 2, cy = a.h / 2;
    panel(cr, 4, 4, a.w - 8, a.h - 8, 50, hex("#8a3ac0"), hex("#3a1060"), 8);
    // The radii 300, 256 and 258 are fixed and do not follow the picture's size, so the board
    // needs more than 600 in both directions. They leave a gold ring between the hole and the
    // panel.
    circle(cr, cx, cy, 300);
    vgrad(cr, cy - 300, hex("#ffe27a"), cy + 300, hex("#c08a10"));
    cairo_fill(cr);
    cairo_save(cr);
    // The CLEAR operator makes the filled circle fully transparent, cutting through both the gold
    // and the panel. The operator belongs to the saved state; without the restore the next stroke
    // would erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    circle(cr, cx, cy, 256);
    cairo_fill(cr);
    cairo_restore(cr);
    // A pen of 5 on radius 258 covers 255.5 to 260.5, so it overlaps the edge of the cut at 256
    // and hides it.
    circle(cr, cx, cy, 258);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex("#7a4a00"));
    cairo_stroke(cr);
}

static void wheelLights(const Art& a, cairo_t* cr) {
    const bool fast = a.e.getInt("fast") != 0;
    const double cx = a.w / 2, cy = a.h / 2, r = std::min(a.w, a.h) / 2 - 12;
    // 24 lamps, 15 degrees apart. Normally those with an even number are lit; with fast set they
    // all are. The radius leaves 12 to the edge for lamps of radius 9.
    for (int i = 0; i < 24; ++i) {
        const double ang = i * M_PI / 12;
        const bool lit = fast || i % 2 == 0;
        circle(cr, cx + r * std::cos(ang), cy + r * std::sin(ang), 9);
        radial(cr, cx + r * std::cos(ang), cy + r * std::sin(ang), 10, Rgb{1, 1, 1}, 1,
               lit ? hex("#ffe040") : hex("#a07020"), 1);
        cairo_fill(cr);
    }
}

static void pointer(const Art& a, cairo_t* cr) {
    cairo_move_to(cr, a.w * 0.15, a.h * 0.05);
    cairo_line_to(cr, a.w * 0.85, a.h * 0.05);
    cairo_line_to(cr, a.w * 0.5, a.h * 0.95);
    cairo_close_path(cr);
    vgrad(cr, 0, hex("#ff6a5a"), a.h, hex("#b01a1a"));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    setColor(cr, Rgb{1, 1, 1});
    cairo_stroke(cr);
}

static void prize(const Art& a, cairo_t* cr) {
    static const int prizes[8] = {10, 200, 50, 500, 10, 200, 50, 1000};
    const int seg = a.var(0);
    // Segments from 8 up wrap round, so 9 gives 200 like segment 1. seg must not be negative,
    // because the remainder would be negative too and index before the table.
    const int coins = prizes[seg % 8];
    // More coins for a larger prize: 10 gives one, 50 two, 200 three, 500 four and 1000 five.
    const int stack = coins >= 1000 ? 5 : coins >= 500 ? 4 : coins >= 200 ? 3 : coins >= 50 ? 2 : 1;
    // Each further coin is 0.1 of the width to the right and 0.06 of the height up, and overlaps
    // the one before. Five coins of radius 0.2 fill 0.1 to 0.9 of the width.
    for (int i = 0; i < stack; ++i) coinIcon(cr, a.w * (0.3 + 0.1 * i), a.h * (0.6 - 0.06 * i), a.w * 0.2);
    text(cr, "+" + std::to_string(coins), a.w / 2, a.h * 0.22, a.w * 0.9, a.h * 0.3, hex("#ffe040"), 6, hex("#6a2a00"));
}

// --- road race ---------------------------------------------------------------------------

static void roadBackground(const Art& a, cairo_t* cr) {
    // Skyline and trees; the sky itself is the race's colour layer.
    for (int i = 0; i < 14; ++i) {
        // The remainders vary the buildings without random numbers: building 1 is 107 wide and 173
        // high. Widths run from 70 upwards at a spacing of 95, so some buildings overlap and
        // others leave a gap.
        const double bw = 70 + (i * 37) % 60, bh = 120 + (i * 53) % 180;
        cairo_rectangle(cr, i * 95.0, a.h * 0.75 - bh, bw, bh + a.h * 0.25);
        setColor(cr, i % 2 ? hex("#a8b8d0") : hex("#90a4c0"));
        cairo_fill(cr);
        for (int w = 0; w < 4; ++w) {
            // Two columns and two rows: w % 2 picks the column and w / 2 the row. The windows end
            // 56 from the left and 70 from the top, so they fit even the smallest building, 70 by
            // 120.
            cairo_rectangle(cr, i * 95.0 + 12 + (w % 2) * 28, a.h * 0.75 - bh + 16 + (w / 2) * 34, 16, 20);
            setColor(cr, hex("#e8f0ff"), 0.8);
            cairo_fill(cr);
        }
    }
    // The hills fill everything down to the lower edge and hide the feet of the buildings, so they
    // must come after the skyline and before the trees.
    hills(cr, a.w, a.h * 0.82, 30, hex("#8ad07a"), 1);
    for (int i = 0; i < 9; ++i) tree(cr, 60 + i * 150.0, a.h * 0.9, 100);
}

// A road tile 1526 wide: asphalt at the bottom, curb and guard rail above it, the rest open.
static void roadTile(const Art& a, cairo_t* cr) {
    // The upper edge of the asphalt, 150 above the bottom. Curb, posts and rail are all measured
    // upwards from it, so a taller tile only adds open space on top.
    const double roadTop = a.h - 150;
    cairo_rectangle(cr, 0, roadTop, a.w, 150);
    vgrad(cr, roadTop, hex("#5a5e66"), a.h, hex("#3a3e46"));
    cairo_fill(cr);
    // Dashes, curb stripes and posts each divide the tile's width by a whole number, so their
    // spacing continues when tiles stand side by side. A pitch that did not divide the width would
    // show a jump at the seam.
    for (int i = 0; i < 8; ++i) {
        cairo_rectangle(cr, i * a.w / 8 + 30, roadTop + 70, a.w / 16, 10);
        setColor(cr, hex("#f0f0f0"));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, roadTop - 22, a.w, 22);
    setColor(cr, hex("#c8c8c8"));
    cairo_fill(cr);
    for (int i = 0; i < 24; ++i) {
        cairo_rectangle(cr, i * a.w / 24, roadTop - 22, a.w / 48, 22);
        setColor(cr, hex("#d03a3a"));
        cairo_fill(cr);
    }
    for (int i = 0; i < 12; ++i) {
        cairo_rectangle(cr, i * a.w / 12 + 20, roadTop - 80, 10, 58);
        setColor(cr, hex("#7a7e86"));
        cairo_fill(cr);
    }
    // The rail is drawn after the posts and lies across them; they stand on the curb and show 2
    // above the rail.
    cairo_rectangle(cr, 0, roadTop - 78, a.w, 16);
    setColor(cr, hex("#b0b8c4"));
    cairo_fill(cr);
}

static void finishGate(const Art& a, cairo_t* cr) {
    for (double x : {0.08, 0.84}) {
        cairo_rectangle(cr, a.w * x, a.h * 0.1, a.w * 0.08, a.h * 0.9);
        setColor(cr, hex("#e0e0e0"));
        cairo_fill(cr);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            // The banner reaches from 0.05 to 0.95 of the width, over both posts and a little
            // beyond. The row height is fixed at 30, while the columns scale with the picture.
            cairo_rectangle(cr, a.w * 0.05 + x * a.w * 0.09, a.h * 0.08 + y * 30, a.w * 0.09, 30);
            setColor(cr, (x + y) % 2 ? Rgb{1, 1, 1} : Rgb{0.08, 0.08, 0.08});
            cairo_fill(cr);
        }
}

// Pickups and barricades of the road race: type 2 experience, 3 coin, 4 box, 5 stone;
// frame 1 whole, frames 2 to 4 bursting apart.
static void raceObject(const Art& a, cairo_t* cr) {
    const int type = a.var(0, 2), frame = a.var(1, 1);
    // Frames 1 to 4 give a burst of 0, 1/3, 2/3 and 1, so the opacity falls from 1 over about 0.77
    // and 0.53 to 0.3.
    const double burst = (frame - 1) / 3.0;
    const double alpha = 1.0 - burst * 0.7;
    // Everything is drawn opaque into a group and faded once when it is painted. Fading each piece
    // separately would let overlapping pieces show through one another. The push must be matched
    // by the pop at the end, so do not return early between them.
    cairo_push_group(cr);
    if (frame == 1) {
        if (type == 2) expIcon(cr, a.w / 2, a.h / 2, a.w * 0.46);
        if (type == 3) coinIcon(cr, a.w / 2, a.h / 2, a.w * 0.44);
        if (type == 4) {
            roundRect(cr, 4, 4, a.w - 8, a.h - 8, 6);
            vgrad(cr, 0, hex("#e0a860"), a.h, hex("#9a6a2a"));
            cairo_fill(cr);
            cairo_set_line_width(cr, 8);
            setColor(cr, hex("#6a4010"));
            // The frame and the diagonal board share one stroke. A pen of 8 on an inset of 8
            // covers 4 to 12, so the frame's outer edge meets the box's edge at 4.
            cairo_rectangle(cr, 8, 8, a.w - 16, a.h - 16);
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, a.w - 8, a.h - 8);
            cairo_stroke(cr);
        }
        if (type == 5) {
            smoothPath(cr, {{a.w * 0.05, a.h * 0.95}, {a.w * 0.12, a.h * 0.4}, {a.w * 0.4, a.h * 0.08}, {a.w * 0.75, a.h * 0.15},
                            {a.w * 0.95, a.h * 0.6}, {a.w * 0.92, a.h * 0.95}});
            radial(cr, a.w * 0.4, a.h * 0.3, a.w * 0.8, hex("#c8c8c8"), 1, hex("#6a6a6a"), 1);
            cairo_fill(cr);
        }
    } else {
        const Rgb c = type == 2 ? hex("#5ac8ff") : type == 3 ? hex("#ffd24a") : type == 4 ? hex("#c08a4a") : hex("#9a9a9a");
        for (int i = 0; i < 8; ++i) {
            // Eight pieces 45 degrees apart; adding type turns the pattern, so different objects
            // do not burst in the same directions. From frame 2 to 4 the pieces move out from
            // about 0.22 to 0.45 of the width and shrink from about 0.15 to 0.12.
            const double ang = i * M_PI / 4 + type;
            const double d = a.w * (0.1 + 0.35 * burst);
            const double s = a.w * (0.16 - 0.04 * burst);
            cairo_save(cr);
            cairo_translate(cr, a.w / 2 + std::cos(ang) * d, a.h / 2 + std::sin(ang) * d);
            cairo_rotate(cr, ang + burst * 2);
            // Experience and coins burst into four-pointed sparks, boxes and stones into flat
            // chips. The path keeps its turn after the restore, so it can be filled outside the
            // saved state.
            if (type <= 3) starPath(cr, 0, 0, s, s * 0.45, 4);
            else cairo_rectangle(cr, -s / 2, -s / 3, s, s * 0.66);
            cairo_restore(cr);
            setColor(cr, c);
            cairo_fill(cr);
        }
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
}

static void foreground(const Art& a, cairo_t* cr) {
    // Any variant other than "flowers", including an empty one, draws the row of bushes.
    if (a.e.get("variant") == "flowers") {
        for (int i = 0; i < 7; ++i) {
            circle(cr, a.w * (0.1 + i * 0.13), a.h * 0.65, a.h * 0.25);
            setColor(cr, hex("#3a9a3a"));
            cairo_fill(cr);
        }
        for (int i = 0; i < 10; ++i) {
            circle(cr, a.w * (0.08 + i * 0.09), a.h * (0.45 + (i % 3) * 0.1), 10);
            setColor(cr, i % 2 ? hex("#ff6a8a") : hex("#ffe05a"));
            cairo_fill(cr);
        }
    } else {
        for (int i = 0; i < 5; ++i) {
            circle(cr, a.w * (0.15 + i * 0.18), a.h * (0.6 - (i % 2) * 0.12), a.h * 0.38);
            radial(cr, a.w * (0.15 + i * 0.18), a.h * 0.4, a.h * 0.5, hex("#7ad06a"), 1, hex("#2a7a2a"), 1);
            cairo_fill(cr);
        }
    }
}

static void hand(const Art& a, cairo_t* cr) {
    const int f = a.var(0, 1);
    // Frame 2 lowers the whole hand by 0.08 of the height, as if pressing. The palm then ends at
    // 0.98 and still fits the picture.
    const double dy = f == 2 ? a.h * 0.08 : 0;
    // Finger and palm are two outlines in one path, filled together and then stroked together, so
    // the outline also shows where they overlap.
    roundRect(cr, a.w * 0.38, a.h * 0.05 + dy, a.w * 0.2, a.h * 0.5, a.w * 0.1);
    roundRect(cr, a.w * 0.25, a.h * 0.4 + dy, a.w * 0.55, a.h * 0.5, a.w * 0.2);
    setColor(cr, hex("#ffd8b0"));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    setColor(cr, hex("#a06a3a"));
    cairo_stroke(cr);
}

static void ripple(const Art& a, cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        // The radii are 0.18, 0.32 and 0.46 of the width, with opacities 0.9, 0.65 and 0.4, so the
        // rings fade outwards.
        circle(cr, a.w / 2, a.h / 2, a.w * (0.18 + i * 0.14));
        cairo_set_line_width(cr, 5);
        setColor(cr, Rgb{1, 1, 1}, 0.9 - i * 0.25);
        cairo_stroke(cr);
    }
}

static void countdown(const Art& a, cairo_t* cr) {
    circle(cr, a.w / 2, a.h / 2, a.w / 2 - 6);
    radial(cr, a.w * 0.4, a.h * 0.35, a.w * 0.6, hex("#ffd04a"), 1, hex("#ff7a1a"), 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 8);
    setColor(cr, Rgb{1, 1, 1});
    cairo_stroke(cr);
    text(cr, a.e.get("text"), a.w / 2, a.h / 2, a.w * 0.7, a.h * 0.6, Rgb{1, 1, 1}, 8, hex("#8a3a00"));
}

// --- lane run ----------------------------------------------------------------------------

// The lane run's field: grass with the road the tiles' markings scroll over. The tiles
// (560 high) stand centred on it, so the road lies 80 to 640 from the bottom: shoulders,
// then 512 of asphalt from 112 to 624.
static void field(const Art& a, cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, a.w, a.h);
    vgrad(cr, 0, hex("#9ad86a"), a.h, hex("#5aa83a"));
    cairo_fill(cr);
    // Grass dots at positions given by remainders, the same on each bake. They are spread over the
    // whole field, and the road painted next covers those under it.
    for (int i = 0; i < 200; ++i) {
        circle(cr, std::fmod(i * 71.3, a.w), std::fmod(i * 37.7, a.h), 3 + i % 4);
        setColor(cr, hex("#4a9a2a"), 0.6);
        cairo_fill(cr);
    }
    const double roadTop = a.h / 2 - 280;
    cairo_rectangle(cr, 0, roadTop, a.w, 560);
    setColor(cr, hex("#d8c8a0"));
    cairo_fill(cr);
    // The shoulder is 32 at the top and 560 - 32 - 512 = 16 at the bottom. laneTile puts its outer
    // lines at the same distances, 32 from the top and 16 from the bottom of its 560, so the two
    // must change together.
    cairo_rectangle(cr, 0, roadTop + 32, a.w, 512);
    vgrad(cr, roadTop + 32, hex("#5a5e66"), roadTop + 544, hex("#44484f"));
    cairo_fill(cr);
}

// The markings of four lanes 128 apart, centred where the objects stand: 80, 208, 336 and
// 464 from the bottom of a 560-high tile. The rest is transparent: the road is the
// field's, and each tile's objects stand over the next tile, which must not hide them.
static void laneTile(const Art& a, cairo_t* cr) {
    const double bottom = a.h - 16;  // lower edge of lane 0
    for (int k = 1; k < 4; ++k) {
        // For a tile 560 high, bottom is 544 and the dividers lie at 416, 288 and 160, halfway
        // between the lane centres. Ten dashes per width keep the pattern even from one tile to
        // the next.
        const double y = bottom - k * 128;
        for (int i = 0; i < 10; ++i) {
            cairo_rectangle(cr, i * a.w / 10 + 20, y - 4, a.w / 20, 8);
            setColor(cr, hex("#f0f0f0"));
            cairo_fill(cr);
        }
    }
    // Solid lines at the outer edges of the four lanes, 4 x 128 = 512 apart.
    for (double y : {bottom, bottom - 512}) {
        cairo_rectangle(cr, 0, y - 5, a.w, 10);
        setColor(cr, hex("#ffd040"));
        cairo_fill(cr);
    }
}

static void grass(const Art& a, cairo_t* cr) {
    for (int i = 0; i < 40; ++i) {
        const double x = i * a.w / 40;
        cairo_move_to(cr, x, a.h);
        // The tips lie between 0.1 and 0.34 of the height from the top. The remainder runs through
        // 0, 2, 4, 1, 3 and repeats after five blades, which looks irregular enough. Blades are 16
        // wide, so they overlap when the picture is narrower than 640.
        cairo_line_to(cr, x + 8, a.h * (0.1 + 0.3 * ((i * 7) % 5) / 5.0));
        cairo_line_to(cr, x + 16, a.h);
        cairo_close_path(cr);
        setColor(cr, i % 2 ? hex("#3a9a3a") : hex("#5ab84a"));
        cairo_fill(cr);
    }
}

static void laneObject(const Art& a, cairo_t* cr) {
    const int t = a.var(0, 1);
    const double s = std::min(a.w, a.h);
    if (t == 1) icon(cr, "clock", a.w / 2, a.h / 2, s * 0.95, hex("#2f7fd0"));
    if (t == 2) coinIcon(cr, a.w / 2, a.h / 2, s * 0.44);
    if (t == 3) expIcon(cr, a.w / 2, a.h / 2, s * 0.47);
    if (t == 4) icon(cr, "fuel", a.w / 2, a.h / 2, s * 0.95, hex("#e04040"));
    // A cactus: trunk, two arms and a bar that joins them, merged by a single fill so no seams
    // show. A type outside 1 to 5 leaves the picture empty.
    if (t == 5) {
        roundRect(cr, a.w * 0.4, a.h * 0.08, a.w * 0.2, a.h * 0.88, a.w * 0.1);
        roundRect(cr, a.w * 0.15, a.h * 0.35, a.w * 0.14, a.h * 0.35, a.w * 0.07);
        roundRect(cr, a.w * 0.7, a.h * 0.25, a.w * 0.14, a.h * 0.35, a.w * 0.07);
        cairo_rectangle(cr, a.w * 0.2, a.h * 0.6, a.w * 0.6, a.h * 0.08);
        setColor(cr, hex("#3a9a3a"));
        cairo_fill(cr);
    }
}

static void fuelGauge(const Art& a, cairo_t* cr) {
    circle(cr, a.w / 2, a.h / 2, a.w / 2 - 4);
    radial(cr, a.w * 0.4, a.h * 0.35, a.w * 0.6, hex("#f0f4f8"), 1, hex("#9aa4b0"), 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 6);
    setColor(cr, hex("#3a4450"));
    cairo_stroke(cr);
    icon(cr, "fuel", a.w / 2, a.h / 2, a.w * 0.36, hex("#e04040"));
}

static void fuelRing(const Art& a, cairo_t* cr) {
    // A pen of 16 on this radius covers 18 to 2 from the edge, so the ring is not cut.
    circle(cr, a.w / 2, a.h / 2, a.w / 2 - 10);
    cairo_set_line_width(cr, 16);
    setColor(cr, hex("#3ad04a"));
    cairo_stroke(cr);
}

static void gameTile(const Art& a, cairo_t* cr) {
    panel(cr, 4, 4, a.w - 8, a.h - 8, 30, hex("#ffe7b0"), hex("#c07a20"), 6);
}

static void gamePicture(const Art& a, cairo_t* cr) {
    roundRect(cr, 4, 4, a.w - 8, a.h - 8, 20);
    // The clip keeps the scene inside the rounded corners; the preserved path is then used to fill
    // the background. Everything up to the reset is cut to this shape.
    cairo_clip_preserve(cr);
    const bool lane = a.e.get("variant") == "lane";
    vgrad(cr, 0, lane ? hex("#9ad86a") : hex("#8ad0ff"), a.h, lane ? hex("#5aa83a") : hex("#e8f6ff"));
    cairo_fill(cr);
    if (lane) {
        // Four lanes, 0.15 high at a pitch of 0.17. The last ends at 0.12 + 0.51 + 0.15 = 0.78,
        // exactly where the caption strip begins. The coin stands in the first lane and the clock
        // in the second.
        for (int k = 0; k < 4; ++k) {
            cairo_rectangle(cr, 0, a.h * (0.12 + k * 0.17), a.w, a.h * 0.15);
            setColor(cr, hex("#555a62"));
            cairo_fill(cr);
        }
        coinIcon(cr, a.w * 0.7, a.h * 0.2, 14);
        icon(cr, "clock", a.w * 0.85, a.h * 0.37, 28, hex("#2f7fd0"));
        drawCarPicture(cr, 1, hex("#1f75d7"), a.w * 0.1, a.h * 0.3, a.w * 0.4, a.h * 0.22, false);
    } else {
        cairo_rectangle(cr, 0, a.h * 0.55, a.w, a.h * 0.45);
        setColor(cr, hex("#5a5e66"));
        cairo_fill(cr);
        drawCarPicture(cr, 1, hex("#f03364"), a.w * 0.05, a.h * 0.28, a.w * 0.5, a.h * 0.32, false);
        roundRect(cr, a.w * 0.65, a.h * 0.42, a.w * 0.14, a.h * 0.14, 4);
        setColor(cr, hex("#c08a4a"));
        cairo_fill(cr);
        icon(cr, "flag", a.w * 0.88, a.h * 0.35, 50, Rgb{});
    }
    // The caption strip uses the full width, wider than the clipped shape, so the clip has to go
    // first. The reset removes every clip on the context, including one a caller might have set.
    cairo_reset_clip(cr);
    roundRect(cr, 0, a.h * 0.78, a.w, a.h * 0.22, 12);
    setColor(cr, hex("#c05020"), 0.92);
    cairo_fill(cr);
    text(cr, a.text(), a.w / 2, a.h * 0.89, a.w * 0.85, a.h * 0.17, Rgb{1, 1, 1}, 3, hex("#5a1a00"));
}

static void board(const Art& a, cairo_t* cr) {
    panel(cr, 4, 4, a.w - 8, a.h - 8, 24, a.color("color", "#3a5a80"), a.color("border", "#14263a"), 6);
    const std::string t = a.text();
    // The title is optional: with an empty text only the panel is drawn.
    if (!t.empty()) text(cr, t, a.w / 2, a.h * 0.07, a.w * 0.8, a.h * 0.08, Rgb{1, 1, 1}, 3);
}

// Enters the scene drawings under their names. Assigning through the index replaces an entry that
// already has the name, so a name used twice keeps the later drawing and gives no warning.
void addSceneArt(ArtTable& t) {
    t["home-bg"] = homeBackground;
    t["splash"] = splash;
    t["title"] = title;
    t["station-bg"] = stationBackground;
    t["platform"] = platform;
    t["pump"] = pump;
    t["nozzle"] = nozzle;
    t["hint-ring"] = hintRing;
    // gear() takes a centre and a radius so that it can be placed freely; this wrapper fits it to
    // the picture. The 2 taken off the radius leave room for the outline.
    t["gear"] = [](const Art& a, cairo_t* cr) {
        gear(cr, a.w / 2, a.h / 2, std::min(a.w, a.h) / 2 - 2, a.color("color", "#c8ccd2"));
    };
    t["machine"] = machine;
    t["hammer"] = hammer;
    t["wrench-tool"] = wrenchTool;
    t["sponge"] = sponge;
    t["bucket"] = bucket;
    t["arrow"] = arrow;
    t["showroom-bg"] = showroomBackground;
    t["card"] = card;
    t["vignette"] = vignette;
    t["level-panel"] = levelPanel;
    t["wheel-disc"] = wheelDisc;
    t["wheel-board"] = wheelBoard;
    t["wheel-lights"] = wheelLights;
    t["pointer"] = pointer;
    t["prize"] = prize;
    t["road-bg"] = roadBackground;
    t["road-tile"] = roadTile;
    t["finish"] = finishGate;
    t["race-object"] = raceObject;
    t["foreground"] = foreground;
    t["hand"] = hand;
    t["ripple"] = ripple;
    t["countdown"] = countdown;
    t["field"] = field;
    t["lane-tile"] = laneTile;
    t["grass"] = grass;
    t["lane-object"] = laneObject;
    t["fuel-gauge"] = fuelGauge;
    t["fuel-ring"] = fuelRing;
    t["game-tile"] = gameTile;
    t["game-picture"] = gamePicture;
    t["board"] = board;
}

// Builds the table on the first call and returns the same one afterwards; the language makes this
// first initialisation safe between threads. The reference stays valid until the program's static
// objects are destroyed. Scene art is added last, so it wins over a car or interface drawing of
// the same name.
const ArtTable& artTable() {
    static const ArtTable table = [] {
        ArtTable t;
        addCarArt(t);
        addUiArt(t);
        addSceneArt(t);
        return t;
    }();
    return table;
}

}  // namespace baker
