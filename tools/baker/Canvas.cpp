/*
 * Builds shapes, gradients, icons and text on a cairo context and converts between cairo's
 * premultiplied pixels and straight-alpha RGBA. The shape helpers add to the current path and the
 * gradient helpers set the current source, so a caller combines the two and then fills or strokes,
 * as panel and coinIcon do. Text is cut into runs of characters that share a font face; the runs
 * are measured, placed and added to the path one face at a time. The font faces and the list of
 * missing characters belong to a thread, so takeMissingGlyphs and fontError answer for the calling
 * thread.
 */
#include "tools/baker/Canvas.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/base/Utf8.h"
#include "tools/common/Glyphs.h"

namespace baker {

// Works with or without the '#'; any other length than six digits gives the default black.
// "#fff2a8" becomes 255/255, 242/255 and 168/255, about 1, 0.949 and 0.659.
Rgb hex(const std::string& s) {
    std::string h = s;
    if (!h.empty() && h[0] == '#') h = h.substr(1);
    if (h.size() != 6) return Rgb{};
    const long v = std::strtol(h.c_str(), nullptr, 16);
    return Rgb{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Blends each channel in a straight line from a (t = 0) to b (t = 1) without clamping t. Blending
// 0.4 towards white by 0.25 gives 0.55.
Rgb mix(Rgb a, Rgb b, double t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb lighter(Rgb c, double t) { return mix(c, Rgb{1, 1, 1}, t); }
Rgb darker(Rgb c, double t) { return mix(c, Rgb{0, 0, 0}, t); }

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Corners wider than half the shorter side would overlap, so a 40 x 10 box asked for r = 8
    // gets 5.
    r = std::min(r, std::min(w, h) / 2);
    // Starting a sub-path keeps cairo_arc from drawing a line from an earlier current point to the
    // first corner. The straight sides need no calls, because cairo joins the end of one arc to
    // the start of the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void vgrad(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    // The context took its own reference in cairo_set_source, so this gives up only the local one.
    cairo_pattern_destroy(p);
}

void radial(cairo_t* cr, double cx, double cy, double r, Rgb inner, double ai, Rgb outer, double ao) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, ai);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, ao);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void smoothPath(cairo_t* cr, const std::vector<std::pair<double, double>>& p) {
    const size_t n = p.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].first, p[0].second);
    for (size_t i = 0; i < n; ++i) {
        // The indices wrap round to close the outline: with n = 4 and i = 3 the four points are 2,
        // 3, 0 and 1. Adding n before taking 1 away keeps the unsigned index from going below zero
        // at i = 0.
        const auto& p0 = p[(i + n - 1) % n];
        const auto& p1 = p[i];
        const auto& p2 = p[(i + 1) % n];
        const auto& p3 = p[(i + 2) % n];
        const double t = 1.0 / 6.0;
        // Each control point is offset by a sixth of the vector between its end point's two
        // neighbours, so neighbouring curves share a tangent and meet without a corner. With p0 =
        // (0, 0), p1 = (6, 0) and p2 = (12, 6) the first control point is (8, 1).
        cairo_curve_to(cr, p1.first + (p2.first - p0.first) * t, p1.second + (p2.second - p0.second) * t,
                       p2.first - (p3.first - p1.first) * t, p2.second - (p3.second - p1.second) * t, p2.first,
                       p2.second);
    }
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate, so the step is half the angle between tips, 36 degrees for
        // five points. Taking off a quarter turn puts the first tip straight up when rot is 0.
        const double a = rot - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2) ? inner : outer;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void panel(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, Rgb border, double bw) {
    // A stroke is centred on its path, so insetting by half the border width lands its outer edge
    // on the given box: with x = 0, w = 100 and bw = 4 the path runs from 2 to 98.
    roundRect(cr, x + bw / 2, y + bw / 2, w - bw, h - bw, r);
    vgrad(cr, y, lighter(base, 0.25), y + h, darker(base, 0.12));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, bw);
    setColor(cr, border);
    cairo_stroke(cr);
    // A soft gloss across the upper half.
    roundRect(cr, x + bw * 1.5, y + bw * 1.5, w - bw * 3, (h - bw * 3) * 0.45, std::max(1.0, r - bw));
    vgrad(cr, y, Rgb{1, 1, 1}, y + h * 0.5, Rgb{1, 1, 1}, 0.0);
    // vgrad has one alpha for both stops, while the gloss fades from 0.35 to nothing at half
    // height, so it needs a pattern of its own.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h * 0.5);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
}

namespace {

using tools::Face;

// One FreeType library, its two faces and their cairo faces per thread: FT_Face objects
// must not be shared. They live as long as the process (cairo's font caches may hold the
// cairo faces after a thread ends), reachable from one list.
struct Faces {
    tools::GlyphFaces glyphs;
    // Indexed by the Face value. An entry stays null when its font did not open, and useFace then
    // takes the other one. The cairo faces borrow the FT_Face objects, so glyphs has to outlive
    // them.
    cairo_font_face_t* cairo[2] = {nullptr, nullptr};
    Faces() {
        for (Face f : {Face::Latin, Face::Cjk})
            if (FT_Face ft = glyphs.face(f)) cairo[int(f)] = cairo_ft_font_face_create_for_ft_face(ft, 0);
    }
};

Faces& faces() {
    static std::mutex mu;
    // Holding unique_ptrs keeps the Faces objects in place when the vector grows, so the pointer
    // each thread caches in `mine` stays valid. The lock is needed just for a thread's first call.
    static auto* all = new std::vector<std::unique_ptr<Faces>>();
    thread_local Faces* mine = nullptr;
    if (!mine) {
        std::lock_guard<std::mutex> lock(mu);
        all->push_back(std::make_unique<Faces>());
        mine = all->back().get();
    }
    return *mine;
}

thread_local std::vector<MissingGlyph> t_missing;

void noteMissing(const std::string& text, char32_t cp) {
    for (const MissingGlyph& m : t_missing)
        if (m.cp == cp && m.text == text) return;
    t_missing.push_back(MissingGlyph{text, cp});
}

// A stretch of a line drawn with one face.
struct Run {
    Face face;
    std::string utf8;
};

// Splits a line into runs by the face each character comes from. A character no face has
// is noted against `whole` and drawn as the Latin face's missing-glyph box.
std::vector<Run> runsOf(const std::string& line, const std::string& whole) {
    std::vector<Run> runs;
    for (char32_t cp : engine::utf8ToCodepoints(line)) {
        Face f = faces().glyphs.faceFor(cp);
        if (f == Face::None) {
            noteMissing(whole, cp);
            // None must not reach useFace, which uses the face as an array index.
            f = Face::Latin;
        }
        if (runs.empty() || runs.back().face != f) runs.push_back(Run{f, ""});
        runs.back().utf8 += engine::codepointToUtf8(cp);
    }
    return runs;
}

void useFace(cairo_t* cr, Face f) {
    cairo_font_face_t* const* c = faces().cairo;
    cairo_font_face_t* face = c[int(f)] ? c[int(f)] : c[f == Face::Latin ? 1 : 0];
    if (face) cairo_set_font_face(cr, face);
}

// The width of a line at the current font size.
double advanceOf(cairo_t* cr, const std::vector<Run>& runs) {
    double w = 0;
    for (const Run& r : runs) {
        useFace(cr, r.face);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, r.utf8.c_str(), &ext);
        // Advances count spaces and side gaps, unlike ink widths, so the sum matches how far
        // runsPath moves the current point.
        w += ext.x_advance;
    }
    return w;
}

// Appends a line's outlines to the path from the current point, face after face.
void runsPath(cairo_t* cr, const std::vector<Run>& runs) {
    for (const Run& r : runs) {
        useFace(cr, r.face);
        cairo_text_path(cr, r.utf8.c_str());
    }
}

std::vector<std::string> splitLines(const std::string& s) {
    // Starting with one empty line makes out.back() valid at once and means the result is not
    // empty. Blank pieces are kept: "a||b" gives three lines, and the middle one still takes up
    // height.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '|') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

void strokeAndFill(cairo_t* cr, Rgb fill, double outline, Rgb edge) {
    // The edge goes down first so that the fill covers its inner half, leaving outline / 2 visible
    // around the letters. The final fill also clears the path for the next line.
    if (outline > 0) {
        setColor(cr, edge);
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, fill);
    cairo_fill(cr);
}

}  // namespace

std::vector<MissingGlyph> takeMissingGlyphs() {
    std::vector<MissingGlyph> out;
    out.swap(t_missing);
    return out;
}

const std::string& fontError() { return faces().glyphs.error(); }

void text(cairo_t* cr, const std::string& s, double cx, double cy, double maxW, double maxH, Rgb fill, double outline,
          Rgb edge) {
    if (s.empty()) return;
    cairo_save(cr);
    std::vector<std::vector<Run>> lines;
    for (const std::string& l : splitLines(s)) lines.push_back(runsOf(l, s));
    double size = maxH / lines.size() * 0.86;
    // Shrinks to the width but does not enlarge: at size 43, a widest line of 200 against maxW =
    // 100 brings it to 21.5. The second pass measures again, since font metrics need not scale
    // exactly with size.
    for (int iter = 0; iter < 2; ++iter) {
        cairo_set_font_size(cr, size);
        double widest = 0;
        for (const auto& l : lines) widest = std::max(widest, advanceOf(cr, l));
        if (widest > maxW && widest > 0) size *= maxW / widest;
        else break;
    }
    // The loop can end just after changing size, before cairo has been told, and the measurements
    // below depend on it.
    cairo_set_font_size(cr, size);
    // One baseline for every face: the largest ascent and descent of the faces the text uses.
    double ascent = 0, descent = 0;
    for (Face f : {Face::Latin, Face::Cjk}) {
        bool used = false;
        for (const auto& l : lines)
            for (const Run& r : l) used = used || r.face == f;
        if (!used) continue;
        useFace(cr, f);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        ascent = std::max(ascent, fe.ascent);
        descent = std::max(descent, fe.descent);
    }
    const double lineH = size * 1.12;
    const double total = lineH * lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Centres the block of lines on cy, then centres the ascent-to-descent box within its
        // line. One line at size 50 with cy = 100, ascent 46 and descent 12 has its baseline at
        // 100 + 17 = 117.
        const double baseY = cy - total / 2 + lineH * i + lineH / 2 + (ascent - descent) / 2;
        cairo_move_to(cr, cx - advanceOf(cr, lines[i]) / 2, baseY);
        runsPath(cr, lines[i]);
        strokeAndFill(cr, fill, outline, edge);
    }
    cairo_restore(cr);
}

void glyph(cairo_t* cr, const std::string& s, double cx, double cy, double size, Rgb fill, double outline, Rgb edge) {
    cairo_save(cr);
    cairo_set_font_size(cr, size);
    const std::vector<Run> runs = runsOf(s, s);
    // The ink of every run, placed one after the other from x = 0 on the baseline.
    double x = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Lets the first run with ink set the bounds instead of stretching them from the origin. Runs
    // without ink, such as spaces, still move x along.
    bool any = false;
    for (const Run& r : runs) {
        useFace(cr, r.face);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, r.utf8.c_str(), &ext);
        if (ext.width > 0 || ext.height > 0) {
            const double l = x + ext.x_bearing, t = ext.y_bearing;
            x0 = any ? std::min(x0, l) : l;
            y0 = any ? std::min(y0, t) : t;
            x1 = any ? std::max(x1, l + ext.width) : l + ext.width;
            y1 = any ? std::max(y1, t + ext.height) : t + ext.height;
            any = true;
        }
        x += ext.x_advance;
    }
    // Starts the pen so that the middle of the ink box lands on the centre: ink from 2 to 12 with
    // cx = 50 starts at 43 and covers 45 to 55.
    cairo_move_to(cr, cx - x0 - (x1 - x0) / 2, cy - y0 - (y1 - y0) / 2);
    runsPath(cr, runs);
    strokeAndFill(cr, fill, outline, edge);
    cairo_restore(cr);
}

tools::Image toImage(cairo_surface_t* s) {
    cairo_surface_flush(s);
    tools::Image img;
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    img.rgba.resize(size_t(img.width) * img.height * 4);
    for (int y = 0; y < img.height; ++y) {
        // Rows can be padded, so they are stepped by stride. Reading whole native words puts alpha
        // in the top byte on either byte order.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        uint8_t* out = img.rgba.data() + size_t(y) * img.width * 4;
        for (int x = 0; x < img.width; ++x) {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // Alpha 0 would divide by zero and 255 needs no change. Otherwise the division rounds
            // to nearest: 64 stored at alpha 128 becomes 128.
            if (a != 0 && a != 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            out[x * 4] = uint8_t(r);
            out[x * 4 + 1] = uint8_t(g);
            out[x * 4 + 2] = uint8_t(b);
            out[x * 4 + 3] = uint8_t(a);
        }
    }
    return img;
}

// The caller owns the returned surface and has to destroy it.
cairo_surface_t* fromImage(const tools::Image& img) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < img.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        const uint8_t* in = img.rgba.data() + size_t(y) * img.width * 4;
        for (int x = 0; x < img.width; ++x) {
            const unsigned a = in[x * 4 + 3];
            // The division rounds down, so a channel cannot exceed its alpha, as premultiplied
            // pixels require: 200 at alpha 128 becomes 100.
            const unsigned r = in[x * 4] * a / 255, g = in[x * 4 + 1] * a / 255, b = in[x * 4 + 2] * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

void coinIcon(cairo_t* cr, double cx, double cy, double r) {
    circle(cr, cx, cy, r);
    // Shifting the gradient's centre up and left lights the coin from that side. The far rim is
    // about 1.42 r from there, so beyond 1.3 r it shows the plain outer colour.
    radial(cr, cx - r * 0.3, cy - r * 0.3, r * 1.3, hex("#fff2a8"), 1, hex("#d99a00"), 1);
    cairo_fill_preserve(cr);
    // The rim scales with the coin but keeps at least one unit: r = 5 would give 0.6 and gets 1.
    cairo_set_line_width(cr, std::max(1.0, r * 0.12));
    setColor(cr, hex("#9a6400"));
    cairo_stroke(cr);
    circle(cr, cx, cy, r * 0.68);
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    setColor(cr, hex("#b87a00"), 0.8);
    cairo_stroke(cr);
    glyph(cr, "$", cx, cy, r * 1.1, hex("#a86c00"));
}

void expIcon(cairo_t* cr, double cx, double cy, double r) {
    starPath(cr, cx, cy, r, r * 0.48, 5);
    radial(cr, cx, cy - r * 0.2, r, hex("#fffbd0"), 1, hex("#2f9be8"), 1);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, std::max(1.0, r * 0.1));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, hex("#12508a"));
    cairo_stroke(cr);
}

}  // namespace baker
