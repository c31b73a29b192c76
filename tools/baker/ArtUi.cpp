// Interface art: panels, buttons, ribbons, text pictures, icons, bars, tabs and the small
// marks of the level panel, the catalog and the dialogs.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/baker/Art.h"

namespace baker {

// Picks the key for the picture's language: lang 0 reads zhKey, every other value reads enKey. The
// shared "text" entry is read only when e.has does not report that key, so a caption common to all
// languages can be given once under "text".
std::string Art::text(const std::string& zhKey, const std::string& enKey) const {
    const std::string key = lang == 0 ? zhKey : enKey;
    if (e.has(key)) return e.get(key);
    return e.get("text");
}

// Icons drawn in a square of side s centred at (cx, cy).
void icon(cairo_t* cr, const std::string& name, double cx, double cy, double s, Rgb c) {
    // The state is saved because the branches change line width, colour, caps and, for the arrows,
    // the transform; the restore at the end undoes it all for the caller. Cairo does not save the
    // current path, so callers should arrive with no open path, or the first arc would be joined
    // to it. A name that matches no branch draws nothing.
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Every branch measures in r, half the side, so the shapes scale with s. The colour c matters
    // only to the branches that read it; coin, star, tick, lock, heart and others have fixed
    // colours.
    const double r = s / 2;
    if (name == "coin") {
        coinIcon(cr, cx, cy, r * 0.9);
    } else if (name == "exp") {
        expIcon(cr, cx, cy, r * 0.95);
    } else if (name == "star") {
        starPath(cr, cx, cy, r, r * 0.45, 5);
        radial(cr, cx, cy, r, Rgb{1, 1, 0.9}, 1, hex("#ffc020"), 1);
        cairo_fill(cr);
    } else if (name == "tick") {
        // The white rim is stroked on the same path as the green disc, which is why the fill
        // preserves it. Centred on 0.92 r and 0.12 r wide, the rim ends at 0.98 r, just inside the
        // square.
        circle(cr, cx, cy, r * 0.92);
        setColor(cr, hex("#3aa84a"));
        cairo_fill_preserve(cr);
        setColor(cr, Rgb{1, 1, 1});
        cairo_set_line_width(cr, r * 0.12);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - r * 0.45, cy);
        cairo_line_to(cr, cx - r * 0.1, cy + r * 0.35);
        cairo_line_to(cr, cx + r * 0.5, cy - r * 0.35);
        cairo_set_line_width(cr, r * 0.2);
        cairo_stroke(cr);
    } else if (name == "lock") {
        // With y pointing down, the arc from pi to 2 pi is the upper half of the circle. The
        // shackle is drawn before the body so that its ends, at cy - 0.15 r, are covered by the
        // body, whose top is at cy - 0.2 r.
        cairo_arc(cr, cx, cy - r * 0.15, r * 0.38, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, r * 0.16);
        setColor(cr, hex("#8a8f98"));
        cairo_stroke(cr);
        roundRect(cr, cx - r * 0.6, cy - r * 0.2, r * 1.2, r * 0.95, r * 0.15);
        vgrad(cr, cy - r * 0.2, hex("#ffd35a"), cy + r * 0.75, hex("#c08a10"));
        cairo_fill(cr);
        circle(cr, cx, cy + r * 0.2, r * 0.12);
        setColor(cr, hex("#5a3a00"));
        cairo_fill(cr);
    } else if (name == "lock-badge") {
        // A padlock whose body is a plate for the level digits drawn on it (no keyhole):
        // the body spans nearly the whole width and is centred 35 % up the square.
        cairo_arc(cr, cx, cy - r * 0.25, r * 0.5, M_PI, 2 * M_PI);
        // As with the plain lock, the shackle comes first and its ends disappear under the plate,
        // which starts 0.03 r above them.
        cairo_set_line_width(cr, r * 0.2);
        setColor(cr, hex("#8a8f98"));
        cairo_stroke(cr);
        roundRect(cr, cx - r * 0.94, cy - r * 0.28, r * 1.88, r * 1.2, r * 0.2);
        vgrad(cr, cy - r * 0.28, hex("#ffc83a"), cy + r * 0.92, hex("#b07a10"));
        cairo_fill_preserve(cr);
        setColor(cr, hex("#7a5200"));
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
    } else if (name == "clock") {
        // The face is white with a rim in c, and the hands are a fixed dark colour so they show on
        // the white whatever c is. Both hands start from the centre as separate subpaths and share
        // one stroke.
        circle(cr, cx, cy, r * 0.9);
        setColor(cr, Rgb{1, 1, 1});
        cairo_fill_preserve(cr);
        setColor(cr, c);
        cairo_set_line_width(cr, r * 0.14);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - r * 0.55);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * 0.4, cy + r * 0.1);
        cairo_set_line_width(cr, r * 0.12);
        setColor(cr, hex("#222222"));
        cairo_stroke(cr);
    } else if (name == "fuel") {
        roundRect(cr, cx - r * 0.55, cy - r * 0.7, r * 0.85, r * 1.5, r * 0.12);
        setColor(cr, c);
        cairo_fill(cr);
        roundRect(cr, cx - r * 0.42, cy - r * 0.55, r * 0.6, r * 0.4, r * 0.06);
        setColor(cr, Rgb{1, 1, 1}, 0.9);
        cairo_fill(cr);
        // The hose is stroked with the source colour still set from the window above, white at
        // 0.9, not with c. Reordering these steps would change its colour.
        cairo_move_to(cr, cx + r * 0.3, cy - r * 0.3);
        cairo_line_to(cr, cx + r * 0.6, cy - r * 0.1);
        cairo_line_to(cr, cx + r * 0.6, cy + r * 0.5);
        cairo_set_line_width(cr, r * 0.12);
        cairo_stroke(cr);
    } else if (name == "wrench") {
        cairo_move_to(cr, cx - r * 0.55, cy + r * 0.55);
        cairo_line_to(cr, cx + r * 0.3, cy - r * 0.3);
        cairo_set_line_width(cr, r * 0.28);
        setColor(cr, c);
        cairo_stroke(cr);
        cairo_arc(cr, cx + r * 0.4, cy - r * 0.4, r * 0.35, M_PI * 0.9, M_PI * 2.6);
        cairo_set_line_width(cr, r * 0.22);
        cairo_stroke(cr);
    } else if (name == "drop" || name == "wash") {
        // The outline runs clockwise from the tip: down the right side, round the lower half
        // circle (0 to pi passes through the bottom when y points down), and back up the left side
        // to the tip. The arc adds a short straight join by itself where the curve ends 0.05 r
        // below the arc's start.
        cairo_move_to(cr, cx, cy - r * 0.85);
        cairo_curve_to(cr, cx + r * 0.2, cy - r * 0.4, cx + r * 0.7, cy, cx + r * 0.6, cy + r * 0.35);
        cairo_arc(cr, cx, cy + r * 0.3, r * 0.6, 0, M_PI);
        cairo_curve_to(cr, cx - r * 0.7, cy, cx - r * 0.2, cy - r * 0.4, cx, cy - r * 0.85);
        vgrad(cr, cy - r, hex("#a8e4ff"), cy + r, hex("#1a7ad0"));
        cairo_fill(cr);
    } else if (name == "car") {
        // The car gets a box s wide and 0.6 s high. Starting it 0.6 r above cy keeps it centred,
        // since 0.6 s is 1.2 r.
        drawCarPicture(cr, 1, c, cx - r, cy - r * 0.6, s, s * 0.6, false);
    } else if (name == "camera") {
        roundRect(cr, cx - r * 0.8, cy - r * 0.45, r * 1.1, r * 0.9, r * 0.15);
        setColor(cr, c);
        cairo_fill(cr);
        // The lens is a triangle whose point faces the body, 0.05 r clear of its right edge at cx
        // + 0.3 r. It is filled with c, still set from the body; the white triangle after it lies
        // on the body.
        cairo_move_to(cr, cx + r * 0.35, cy);
        cairo_line_to(cr, cx + r * 0.85, cy - r * 0.4);
        cairo_line_to(cr, cx + r * 0.85, cy + r * 0.4);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, cx - r * 0.4, cy - r * 0.22);
        cairo_line_to(cr, cx - r * 0.05, cy);
        cairo_line_to(cr, cx - r * 0.4, cy + r * 0.22);
        cairo_close_path(cr);
        setColor(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    } else if (name == "music-on" || name == "music-off") {
        circle(cr, cx - r * 0.35, cy + r * 0.4, r * 0.22);
        circle(cr, cx + r * 0.35, cy + r * 0.3, r * 0.22);
        setColor(cr, c);
        cairo_fill(cr);
        // One open line draws both stems and the beam: up from the left note, across, and down to
        // the right note. It stays in c, set for the note heads.
        cairo_move_to(cr, cx - r * 0.15, cy + r * 0.4);
        cairo_line_to(cr, cx - r * 0.15, cy - r * 0.6);
        cairo_line_to(cr, cx + r * 0.55, cy - r * 0.7);
        cairo_line_to(cr, cx + r * 0.55, cy + r * 0.3);
        cairo_set_line_width(cr, r * 0.14);
        cairo_stroke(cr);
        // The off state is the same note with a red slash over it, so the slash has to be drawn
        // last.
        if (name == "music-off") {
            cairo_move_to(cr, cx - r * 0.8, cy - r * 0.8);
            cairo_line_to(cr, cx + r * 0.8, cy + r * 0.8);
            cairo_set_line_width(cr, r * 0.18);
            setColor(cr, hex("#e03a3a"));
            cairo_stroke(cr);
        }
    } else if (name == "thumb") {
        starPath(cr, cx, cy, r * 0.85, r * 0.38, 5);
        setColor(cr, hex("#ffc83a"));
        cairo_fill_preserve(cr);
        setColor(cr, hex("#a06a00"));
        cairo_set_line_width(cr, r * 0.08);
        cairo_stroke(cr);
    } else if (name == "wheel") {
        // Eight wedges of 45 degrees, yellow for even i and red for odd. Each is filled on its own
        // because the colour changes; the rim and the white hub are drawn afterwards and cover the
        // wedges' outer edges and their meeting point.
        for (int i = 0; i < 8; ++i) {
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, r * 0.85, i * M_PI / 4, (i + 1) * M_PI / 4);
            cairo_close_path(cr);
            setColor(cr, i % 2 ? hex("#ff5a5a") : hex("#ffd24a"));
            cairo_fill(cr);
        }
        circle(cr, cx, cy, r * 0.85);
        setColor(cr, hex("#7a3a00"));
        cairo_set_line_width(cr, r * 0.1);
        cairo_stroke(cr);
        circle(cr, cx, cy, r * 0.18);
        setColor(cr, Rgb{1, 1, 1});
        cairo_fill(cr);
    } else if (name == "arrow-right" || name == "arrow-left" || name == "up" || name == "down" || name == "play") {
        // These shapes are defined once, pointing right around the origin, and turned into place.
        // With y pointing down a positive angle turns clockwise, so -pi/2 points up and pi/2
        // points down. From here on coordinates are relative to (cx, cy), not absolute as in the
        // other branches.
        cairo_translate(cr, cx, cy);
        if (name == "arrow-left") cairo_rotate(cr, M_PI);
        if (name == "up") cairo_rotate(cr, -M_PI / 2);
        if (name == "down") cairo_rotate(cr, M_PI / 2);
        if (name == "play") {
            cairo_move_to(cr, -r * 0.45, -r * 0.6);
            cairo_line_to(cr, r * 0.65, 0);
            cairo_line_to(cr, -r * 0.45, r * 0.6);
        } else {
            cairo_move_to(cr, -r * 0.7, -r * 0.25);
            cairo_line_to(cr, 0, -r * 0.25);
            cairo_line_to(cr, 0, -r * 0.7);
            cairo_line_to(cr, r * 0.8, 0);
            cairo_line_to(cr, 0, r * 0.7);
            cairo_line_to(cr, 0, r * 0.25);
            cairo_line_to(cr, -r * 0.7, r * 0.25);
        }
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill_preserve(cr);
        setColor(cr, darker(c, 0.6));
        // The outline is never thinner than 1.5, so small arrows keep a visible edge; the 0.07 r
        // term takes over once r passes about 21.4, an icon some 43 wide.
        cairo_set_line_width(cr, std::max(1.5, r * 0.07));
        cairo_stroke(cr);
    } else if (name == "close") {
        cairo_move_to(cr, cx - r * 0.45, cy - r * 0.45);
        cairo_line_to(cr, cx + r * 0.45, cy + r * 0.45);
        cairo_move_to(cr, cx + r * 0.45, cy - r * 0.45);
        cairo_line_to(cr, cx - r * 0.45, cy + r * 0.45);
        cairo_set_line_width(cr, r * 0.22);
        setColor(cr, c);
        cairo_stroke(cr);
    } else if (name == "heart" || name == "heart-broken") {
        // Two mirrored curves run from the bottom point to the notch at cy - 0.4 r and back. The
        // broken heart shares this outline and differs only in a grey outer colour and a crack.
        cairo_move_to(cr, cx, cy + r * 0.8);
        cairo_curve_to(cr, cx - r * 1.3, cy - r * 0.1, cx - r * 0.6, cy - r * 1.0, cx, cy - r * 0.4);
        cairo_curve_to(cr, cx + r * 0.6, cy - r * 1.0, cx + r * 1.3, cy - r * 0.1, cx, cy + r * 0.8);
        cairo_close_path(cr);
        radial(cr, cx - r * 0.3, cy - r * 0.4, r * 1.2, hex("#ff9aa8"), 1, name == "heart" ? hex("#e02040") : hex("#6a6a70"), 1);
        cairo_fill(cr);
        if (name == "heart-broken") {
            // The zigzag starts at the notch and ends at the bottom point, the two places where
            // the halves of the outline meet, so it splits the whole heart. Move these ends
            // together with the curves.
            cairo_move_to(cr, cx, cy - r * 0.4);
            cairo_line_to(cr, cx - r * 0.15, cy);
            cairo_line_to(cr, cx + r * 0.12, cy + r * 0.2);
            cairo_line_to(cr, cx, cy + r * 0.8);
            cairo_set_line_width(cr, r * 0.12);
            setColor(cr, Rgb{1, 1, 1});
            cairo_stroke(cr);
        }
    } else if (name == "flag") {
        cairo_move_to(cr, cx - r * 0.6, cy + r * 0.9);
        cairo_line_to(cr, cx - r * 0.6, cy - r * 0.9);
        cairo_set_line_width(cr, r * 0.12);
        setColor(cr, hex("#444444"));
        cairo_stroke(cr);
        // A chequered cloth of 4 by 3 cells, each 0.35 r by 0.3 r, spanning from cx - 0.55 r to cx
        // + 0.85 r. The parity of x + y picks the colour, so the cell at the top of the pole is
        // dark.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                cairo_rectangle(cr, cx - r * 0.55 + x * r * 0.35, cy - r * 0.85 + y * r * 0.3, r * 0.35, r * 0.3);
                setColor(cr, (x + y) % 2 ? Rgb{1, 1, 1} : Rgb{0.1, 0.1, 0.1});
                cairo_fill(cr);
            }
    } else if (name == "gift") {
        roundRect(cr, cx - r * 0.7, cy - r * 0.2, r * 1.4, r * 0.95, r * 0.1);
        setColor(cr, hex("#e04a6a"));
        cairo_fill(cr);
        cairo_rectangle(cr, cx - r * 0.12, cy - r * 0.2, r * 0.24, r * 0.95);
        setColor(cr, hex("#ffd24a"));
        cairo_fill(cr);
    } else if (name == "trophy") {
        cairo_move_to(cr, cx - r * 0.6, cy - r * 0.7);
        cairo_line_to(cr, cx + r * 0.6, cy - r * 0.7);
        cairo_curve_to(cr, cx + r * 0.6, cy + r * 0.1, cx + r * 0.2, cy + r * 0.2, cx, cy + r * 0.25);
        cairo_curve_to(cr, cx - r * 0.2, cy + r * 0.2, cx - r * 0.6, cy + r * 0.1, cx - r * 0.6, cy - r * 0.7);
        radial(cr, cx - r * 0.2, cy - r * 0.4, r, hex("#fff4a0"), 1, hex("#e0a000"), 1);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - r * 0.1, cy + r * 0.2, r * 0.2, r * 0.4);
        cairo_rectangle(cr, cx - r * 0.4, cy + r * 0.6, r * 0.8, r * 0.2);
        setColor(cr, hex("#c08800"));
        cairo_fill(cr);
    } else if (name == "back") {
        // Calls itself with another name, so both share one arrow shape. The inner call has its
        // own save and restore and leaves this call's state as it was.
        icon(cr, "arrow-left", cx, cy, s, c);
    }
    cairo_restore(cr);
}

// Draws a button as a panel with an icon, a caption or both. The pressed picture has the same
// outer size, but its panel is 4 smaller on each side and darker, so swapping the two pictures
// makes the button appear to sink. At 200 x 60 the panel goes from 196 x 56 to 188 x 48.
static void drawButton(const Art& a, cairo_t* cr) {
    const Rgb base = a.color("color", "#3aa84a");
    const bool pressed = a.e.getInt("pressed") != 0;
    const double inset = pressed ? 4 : 0;
    panel(cr, 2 + inset, 2 + inset, a.w - 4 - 2 * inset, a.h - 4 - 2 * inset, a.e.getDouble("radius", a.h * 0.3),
          pressed ? darker(base, 0.2) : base, darker(base, 0.45), 4);
    const std::string ic = a.e.get("icon");
    const std::string t = a.text();
    if (!ic.empty() && !t.empty()) {
        // The icon takes a square area at the left end and the caption the rest. At 200 x 60 the
        // icon is centred at 30, and the caption at 124 with a room of 134, that is from 57 to
        // 191, clear of the icon's right edge near 49. The icon is white here; "iconcolor" is read
        // only for an icon standing alone.
        icon(cr, ic, a.h * 0.5 + inset, a.h / 2, a.h * 0.62, Rgb{1, 1, 1});
        text(cr, t, (a.w + a.h * 0.8) / 2, a.h / 2, a.w - a.h * 1.1, a.h * 0.55, Rgb{1, 1, 1}, 4, darker(base, 0.55));
    } else if (!ic.empty()) {
        icon(cr, ic, a.w / 2, a.h / 2, std::min(a.w, a.h) * 0.62, a.color("iconcolor", "#ffffff"));
    } else {
        text(cr, t, a.w / 2, a.h / 2, a.w * 0.84, a.h * 0.6, Rgb{1, 1, 1}, 4, darker(base, 0.55));
    }
}

// Draws a disc lit from the upper left. The pressed picture keeps its size and shows its state by
// a weaker highlight and a darker edge. With both icon and caption, the icon moves up to 0.4 of
// the height and the caption goes below it.
static void drawRoundButton(const Art& a, cairo_t* cr) {
    const Rgb base = a.color("color", "#2f9be8");
    // The 3 taken off the radius leaves room for the border: half of its width of 5 lies outside
    // the circle, so at 100 x 100 the radius is 47 and the border ends at 49.5.
    const double r = std::min(a.w, a.h) / 2 - 3;
    const bool pressed = a.e.getInt("pressed") != 0;
    circle(cr, a.w / 2, a.h / 2, r);
    radial(cr, a.w / 2 - r * 0.3, a.h / 2 - r * 0.4, r * 1.5, lighter(base, pressed ? 0.1 : 0.45), 1,
           darker(base, pressed ? 0.4 : 0.2), 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 5);
    setColor(cr, darker(base, 0.5));
    cairo_stroke(cr);
    const std::string t = a.text();
    const std::string ic = a.e.get("icon");
    if (!ic.empty() && !t.empty()) {
        icon(cr, ic, a.w / 2, a.h * 0.4, r * 0.9, Rgb{1, 1, 1});
        text(cr, t, a.w / 2, a.h * 0.74, r * 1.6, r * 0.5, Rgb{1, 1, 1}, 3, darker(base, 0.55));
    } else if (!ic.empty()) {
        icon(cr, ic, a.w / 2, a.h / 2, r * 1.15, Rgb{1, 1, 1});
    } else {
        text(cr, t, a.w / 2, a.h / 2, r * 1.6, r * 0.8, Rgb{1, 1, 1}, 4, darker(base, 0.55));
    }
}

// A title ribbon in the rectangle (x, y, w, h): a band with folded ends and its words.
static void ribbon(cairo_t* cr, double x, double y, double w, double h, Rgb base, const std::string& words) {
    cairo_save(cr);
    // Moving the origin to (x, y) lets the rest use fractions of w and h alone. The closing
    // restore removes the shift, so drawPanel can place a ribbon anywhere on a panel.
    cairo_translate(cr, x, y);
    // The two notched tails form one path and are filled together in a darker shade. They reach
    // inward to 0.12 w while the band starts at 0.08 w, so the band must be drawn after them to
    // hide their inner edges.
    cairo_move_to(cr, 0, h * 0.2);
    cairo_line_to(cr, w * 0.12, h * 0.2);
    cairo_line_to(cr, w * 0.12, h * 0.95);
    cairo_line_to(cr, 0, h * 0.95);
    cairo_line_to(cr, w * 0.05, h * 0.58);
    cairo_close_path(cr);
    cairo_move_to(cr, w, h * 0.2);
    cairo_line_to(cr, w * 0.88, h * 0.2);
    cairo_line_to(cr, w * 0.88, h * 0.95);
    cairo_line_to(cr, w, h * 0.95);
    cairo_line_to(cr, w * 0.95, h * 0.58);
    cairo_close_path(cr);
    setColor(cr, darker(base, 0.3));
    cairo_fill(cr);
    roundRect(cr, w * 0.08, h * 0.05, w * 0.84, h * 0.78, h * 0.18);
    vgrad(cr, 0, lighter(base, 0.3), h, darker(base, 0.15));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 3);
    setColor(cr, darker(base, 0.5));
    cairo_stroke(cr);
    // The words sit at 0.44 h because that is the middle of the band, which runs from 0.05 h to
    // 0.83 h, not the middle of the whole rectangle.
    text(cr, words, w / 2, h * 0.44, w * 0.72, h * 0.56, Rgb{1, 1, 1}, 4, darker(base, 0.6));
    cairo_restore(cr);
}

static void drawRibbon(const Art& a, cairo_t* cr) { ribbon(cr, 0, 0, a.w, a.h, a.color("color", "#e0503a"), a.text()); }

// Long one-line messages read better on two lines: split at the space (or, for Chinese,
// after the full-width comma nearest the middle, else at the character nearest it).
static std::string wrapTwo(const std::string& s) {
    // "|" marks the line break, so a message that already has one keeps the break it was given.
    if (s.find('|') != std::string::npos) return s;
    // Any byte of 0x80 or above, which in UTF-8 means any non-ASCII character, sends the message
    // down the Chinese path, even when the rest is Latin text.
    const bool cjk = std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (cjk) {
        // Sizes are bytes, not characters: 24 bytes are eight Chinese characters at three bytes
        // each.
        if (s.size() <= 24) return s;
        const std::string comma = "\xEF\xBC\x8C";  // U+FF0C
        size_t mid = std::string::npos;
        for (size_t at = s.find(comma); at != std::string::npos; at = s.find(comma, at + 1)) {
            // The split point lies after the comma, so the comma stays on the first line. A comma
            // at the very end is passed over, as it would leave the second line empty. The casts
            // to int allow negative distances, which size_t would wrap round. On a tie the earlier
            // comma wins.
            const size_t after = at + comma.size();
            if (after < s.size() && (mid == std::string::npos || std::abs(int(after) - int(s.size() / 2)) <
                                                                     std::abs(int(mid) - int(s.size() / 2))))
                mid = after;
        }
        if (mid == std::string::npos) {
            // The middle byte may fall inside a character, so the split moves forward past
            // continuation bytes (10xxxxxx). For eleven three-byte characters the middle of 33 is
            // 16; bytes 16 and 17 are skipped and the split at 18 gives six characters and five.
            mid = s.size() / 2;
            while (mid < s.size() && (static_cast<unsigned char>(s[mid]) & 0xC0) == 0x80) ++mid;
        }
        return s.substr(0, mid) + "|" + s.substr(mid);
    }
    if (s.size() <= 18) return s;
    size_t best = std::string::npos;
    // Keeps the space closest to the middle. In "Wash the car before racing", 26 long, the spaces
    // are at 4, 8, 12 and 19 and the middle is 13, so 12 wins and the lines are "Wash the car" and
    // "before racing".
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == ' ' && (best == std::string::npos || std::abs(int(i) - int(s.size() / 2)) < std::abs(int(best) - int(s.size() / 2))))
            best = i;
    // The break replaces the space, hence best + 1. Text without a space is returned whole, since
    // words are not cut.
    return best == std::string::npos ? s : s.substr(0, best) + "|" + s.substr(best + 1);
}

// Draws a line of text with an optional plate behind it and an optional icon at its left. The
// plate comes first so that the icon and the words lie on top of it.
static void drawLabel(const Art& a, cairo_t* cr) {
    if (a.e.getInt("plate")) {
        roundRect(cr, 2, 2, a.w - 4, a.h - 4, std::min(a.h * 0.3, 18.0));
        setColor(cr, a.color("plate-color", "#fff8e6"), 0.95);
        cairo_fill_preserve(cr);
        setColor(cr, a.color("plate-edge", "#c8a060"));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    const std::string ic = a.e.get("icon");
    double left = 0;
    if (!ic.empty()) {
        icon(cr, ic, a.h * 0.55, a.h / 2, a.h * 0.7, a.color("iconcolor", "#2f9be8"));
        // The icon spans from 0.2 to 0.9 of the height, and left is its right edge. The text is
        // centred in what remains: at 300 x 60, left is 54, the centre is 177 and the room is 0.9
        // of 246. Without an icon left stays 0 and the text is centred in the picture.
        left = a.h * 0.9;
    }
    const double outline = a.e.getDouble("outline", 4);
    // The text fills a band of the picture: by default its middle 80 %, or a band of
    // height texth centred at texty (fractions of the height, from the top).
    const double band = a.h * a.e.getDouble("texth", 0.8);
    // Only a band at least 48 high is split in two, as two lines must share its height. With the
    // default 0.8, a picture 100 high has a band of 80 and may wrap; one 50 high has a band of 40
    // and stays on one line.
    const std::string words = band >= 48 ? wrapTwo(a.text()) : a.text();
    text(cr, words, (a.w + left) / 2, a.h * a.e.getDouble("texty", 0.5), (a.w - left) * 0.9, band,
         a.color("color", "#5a3a10"), outline, a.color("edge", "#ffffff"));
}

// Draws the background of a dialog: the panel, then an optional paler inner area, then the words
// on top, either as a ribbon title or as plain text at texty.
static void drawPanel(const Art& a, cairo_t* cr) {
    panel(cr, 2, 2, a.w - 4, a.h - 4, a.e.getDouble("radius", 26), a.color("color", "#fff3d6"), a.color("border", "#b07a30"),
          a.e.getDouble("borderw", 6));
    if (a.e.getInt("inner")) {
        roundRect(cr, a.w * 0.06, a.h * 0.18, a.w * 0.88, a.h * 0.66, 18);
        setColor(cr, a.color("inner-color", "#ffffff"), 0.7);
        cairo_fill(cr);
    }
    // ribbon=1: the panel's words are its title, on a ribbon drawn where the dialogs with a
    // ribbon of their own put it (centred 0.9 up the panel, 320 x 70).
    const std::string t = a.text();
    if (a.e.getInt("ribbon")) {
        // The offsets are half of 320 and half of 70, so changing the ribbon's size means changing
        // them too. The ribbon does not scale with the panel, and its rectangle stays inside the
        // picture only from a height of 350 up. With no words no ribbon is drawn.
        if (!t.empty()) ribbon(cr, a.w / 2 - 160, a.h * 0.1 - 35, 320, 70, a.color("ribbon-color", "#2f7fd0"), t);
    } else if (!t.empty()) {
        const double ty = a.e.getDouble("texty", 0.5);
        text(cr, t, a.w / 2, a.h * ty, a.w * 0.84, a.h * a.e.getDouble("texth", 0.3), a.color("textcolor", "#5a3a10"), 0);
    }
}

// Draws one named icon, by default a star, in the largest centred square times "scale". An
// optional disc goes under it, and an optional caption is drawn last, over the icon's lower part.
static void drawIcon(const Art& a, cairo_t* cr) {
    if (a.e.getInt("disc")) {
        const Rgb base = a.color("disc-color", "#ffffff");
        circle(cr, a.w / 2, a.h / 2, std::min(a.w, a.h) / 2 - 2);
        radial(cr, a.w * 0.4, a.h * 0.35, a.w * 0.7, lighter(base, 0.4), 1, darker(base, 0.15), 1);
        cairo_fill(cr);
    }
    icon(cr, a.e.get("icon", "star"), a.w / 2, a.h / 2, std::min(a.w, a.h) * a.e.getDouble("scale", 0.9),
         a.color("color", "#2f9be8"));
    const std::string t = a.text();
    if (!t.empty()) text(cr, t, a.w / 2, a.h * 0.82, a.w * 0.9, a.h * 0.3, Rgb{1, 1, 1}, 3);
}

// A bar a progress display reveals from the left. strip=N draws it as a strip N high
// along the bottom of the picture, the rest left clear for what stands over its upper part.
static void drawBar(const Art& a, cairo_t* cr) {
    const Rgb c = a.color("color", "#3ad04a");
    // Without strip, h is the full height and y is 0, so the bar fills the picture. With a picture
    // 40 high and strip=12, y is 28 and the bar is 10 high from 29, with a radius of 5 for fully
    // round ends.
    const double h = a.e.getDouble("strip", a.h), y = a.h - h;
    roundRect(cr, 1, y + 1, a.w - 2, h - 2, (h - 2) / 2);
    vgrad(cr, y, lighter(c, 0.45), a.h, darker(c, 0.2));
    cairo_fill(cr);
    // The pale gloss is drawn over the bar and measured in the strip's height, so it stays in the
    // upper half of a thin strip too.
    roundRect(cr, h * 0.3, y + h * 0.15, a.w - h * 0.6, h * 0.25, h * 0.12);
    setColor(cr, Rgb{1, 1, 1}, 0.45);
    cairo_fill(cr);
}

// Draws a pill-shaped well with a border. The shape is inset by 2, half the border's width of 4,
// so the border's outer edge just meets the edge of the picture.
static void drawSlot(const Art& a, cairo_t* cr) {
    roundRect(cr, 2, 2, a.w - 4, a.h - 4, (a.h - 4) / 2);
    setColor(cr, a.color("color", "#3a2a1a"), 0.85);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    setColor(cr, a.color("border", "#f0c060"));
    cairo_stroke(cr);
}

static void drawKnob(const Art& a, cairo_t* cr) {
    const Rgb c = a.color("color", "#ffffff");
    roundRect(cr, 1, 1, a.w - 2, a.h - 2, a.w * 0.4);
    vgrad(cr, 0, lighter(c, 0.4), a.h, darker(c, 0.25));
    cairo_fill_preserve(cr);
    setColor(cr, darker(c, 0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Captions of a set of tabs are drawn at one size (the text size of the picture's language,
// textpx-zh / textpx-en) and shrink only when a caption is wider than its room.
static double captionSize(const Art& a, double zh, double en) {
    // The arguments zh and en are only defaults for a picture that does not set its own size. A
    // set of tabs stays even only if its pictures all use the same value.
    return a.lang == 0 ? a.e.getDouble("textpx-zh", zh) : a.e.getDouble("textpx-en", en);
}

// A tab of the level panel: icon on the left, caption to its right, the gauge's well below.
static void drawTab(const Art& a, cairo_t* cr) {
    const bool active = a.e.getInt("active") != 0;
    const Rgb base = a.color("color", "#2f7fd0");
    panel(cr, 3, 3, a.w - 6, a.h - 6, 18, active ? lighter(base, 0.25) : base, active ? hex("#ffe060") : darker(base, 0.5),
          active ? 6 : 4);
    // Icon in the left quarter, caption in the room from 0.4 of the width to the edge, a
    // clear gap between them.
    const double iconS = a.h * 0.4, iconX = a.w * 0.2, textL = a.w * 0.4, textR = a.w - 10;
    icon(cr, a.e.get("icon", "car"), iconX, a.h * 0.38, iconS, a.color("iconcolor", "#ffffff"));
    const double px = captionSize(a, 24, 20);
    // The size is passed as px / 0.86, so the default 24 becomes about 27.9. drawCatalogTab
    // divides by the same number, which keeps textpx values comparable between the two kinds of
    // tab.
    text(cr, a.text(), (textL + textR) / 2, a.h * 0.38, textR - textL, px / 0.86, Rgb{1, 1, 1}, 3, darker(base, 0.6));
    // Well for the gauge at (0.46, 0.255) of the tab.
    roundRect(cr, a.w * 0.46 - 58, a.h * (1 - 0.255) - 9, 116, 18, 9);
    setColor(cr, hex("#10243a"), 0.7);
    cairo_fill(cr);
}

// A catalog tab, standing at the left edge of the wash bay: icon above, caption below.
static void drawCatalogTab(const Art& a, cairo_t* cr) {
    const bool sel = a.e.getInt("active") != 0;
    const Rgb base = sel ? hex("#ff9a2a") : hex("#5a6a80");
    // Starting at -20 pushes the left border and the left corners, of radius 18, outside the
    // picture, so the tab looks cut off flat at the screen side. The width of a.w + 17 brings the
    // right edge to a.w - 3, which leaves room for the border.
    roundRect(cr, -20, 3, a.w + 17, a.h - 6, 18);
    vgrad(cr, 0, lighter(base, 0.3), a.h, darker(base, 0.2));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    setColor(cr, darker(base, 0.5));
    cairo_stroke(cr);
    icon(cr, a.e.get("icon", "star"), a.w * 0.5, a.h * 0.34, a.h * 0.4, a.color("iconcolor", "#ffffff"));
    const double px = captionSize(a, 20, 18);
    text(cr, a.text(), a.w * 0.5, a.h * 0.78, a.w * 0.86, px / 0.86, Rgb{1, 1, 1}, 3, darker(base, 0.6));
}

// A workshop row: filled segments for the attribute level (frame n shows n - 1 of 5).
static void drawLevelRow(const Art& a, cairo_t* cr) {
    // Frame 1 gives no filled segment and frame 6 gives all five.
    const int filled = a.var(0, 1) - 1;
    roundRect(cr, 2, 2, a.w - 4, a.h - 4, a.h * 0.4);
    setColor(cr, hex("#1e2a3a"), 0.9);
    cairo_fill(cr);
    // The segments take the width from 0.42 to 0.97, leaving the left part of the row free. At a
    // width of 200 each step is 22, and the margin of 2 on both sides makes a segment 18 wide with
    // gaps of 4.
    const double x0 = a.w * 0.42, segW = (a.w * 0.55) / 5;
    for (int i = 0; i < 5; ++i) {
        roundRect(cr, x0 + i * segW + 2, a.h * 0.22, segW - 4, a.h * 0.56, 4);
        if (i < filled) vgrad(cr, 0, hex("#8aff6a"), a.h, hex("#2aa83a"));
        else setColor(cr, hex("#4a5566"));
        cairo_fill(cr);
    }
}

// A disc that fades from opaque at the centre to clear at the rim. Both ends of the gradient use
// the same colour, so only the opacity changes and no other tint appears on the way out.
static void drawGlow(const Art& a, cairo_t* cr) {
    const double r = std::min(a.w, a.h) / 2;
    circle(cr, a.w / 2, a.h / 2, r);
    radial(cr, a.w / 2, a.h / 2, r, a.color("color", "#ffffff"), 1, a.color("color", "#ffffff"), 0);
    cairo_fill(cr);
}

static void drawRays(const Art& a, cairo_t* cr) {
    const double r = std::min(a.w, a.h) / 2;
    const int n = a.e.getInt("rays", 16);
    // Each ray fills half of its step, leaving an equal gap: 16 rays are 22.5 degrees apart and
    // 11.25 wide. All the wedges go into one path, so a single fill with one gradient fades them
    // together towards the rim. With rays=0 the loop, and its division by n, never runs.
    for (int i = 0; i < n; ++i) {
        cairo_move_to(cr, a.w / 2, a.h / 2);
        cairo_arc(cr, a.w / 2, a.h / 2, r, i * 2 * M_PI / n, (i + 0.5) * 2 * M_PI / n);
        cairo_close_path(cr);
    }
    radial(cr, a.w / 2, a.h / 2, r, a.color("color", "#fff2a0"), 0.95, a.color("color", "#fff2a0"), 0.0);
    cairo_fill(cr);
}

// Registers each drawer under its kind name. The drawers are static, so this table is how code
// outside reaches them, and a new kind needs an entry here. They share one signature, taking the
// settings from Art and drawing on the given context.
void addUiArt(ArtTable& t) {
    t["button"] = drawButton;
    t["round-button"] = drawRoundButton;
    t["ribbon"] = drawRibbon;
    t["label"] = drawLabel;
    t["panel"] = drawPanel;
    t["icon"] = drawIcon;
    t["bar"] = drawBar;
    t["slot"] = drawSlot;
    t["knob"] = drawKnob;
    t["tab"] = drawTab;
    t["catalog-tab"] = drawCatalogTab;
    t["level-row"] = drawLevelRow;
    t["glow"] = drawGlow;
    t["rays"] = drawRays;
    // A kind that draws nothing, for a picture that has to exist but show no art of its own.
    t["empty"] = [](const Art&, cairo_t*) {};
}

}  // namespace baker
