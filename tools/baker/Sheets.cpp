/*
 * Packs named frames into one texture with a plist that says where each frame lies, and draws a
 * labelled contact sheet of frames for viewing. packSheet trims the frames, decides which to turn,
 * places them on shelves, copies the pixels, and last writes the plist from the same records, so
 * picture and text agree. Those records point into its own copy of the frames, and the packing
 * order points into the records, so neither list may change once the pointers are taken.
 */
#include "tools/baker/Sheets.h"

#include <algorithm>
#include <cstdio>

#include "tools/baker/Canvas.h"
#include "tools/common/Plist.h"

namespace baker {

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest rectangle holding every non-transparent pixel, widened by a pixel where
// needed so that the offset from the source centre is a whole number.
Rect trimRect(const tools::Image& img) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* row = img.rgba.data() + size_t(y) * img.width * 4;
        for (int x = 0; x < img.width; ++x)
            if (row[x * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    Rect r;
    if (x1 < 0) {  // fully transparent: keep a small centred piece
        r.w = std::min(img.width, 2);
        r.h = std::min(img.height, 2);
        r.x = (img.width - r.w) / 2;
        r.y = (img.height - r.h) / 2;
    } else {
        r = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // The doubled centre offset must be even, or halving it for the plist would lose half a pixel.
    // In a width of 10, x = 2 and w = 5 give -1, so w becomes 6 and the result 0. The test is != 0
    // because % gives -1 for negative odd numbers. Growing left stays inside the image: a rect
    // that touches the right edge yields x here, and an odd x is at least 1.
    if ((2 * r.x + r.w - img.width) % 2 != 0) {
        if (r.x + r.w < img.width) ++r.w;
        else { --r.x; ++r.w; }
    }
    if ((2 * r.y + r.h - img.height) % 2 != 0) {
        if (r.y + r.h < img.height) ++r.h;
        else { --r.y; ++r.h; }
    }
    return r;
}

// One frame's place in the texture. src keeps the unturned size; stored_w and stored_h give the
// size it takes up in the texture, swapped when rotated.
struct Placed {
    const SheetFrame* frame;
    Rect src;      ///< trimmed rect in the frame
    bool rotated;  ///< stored turned 90 degrees clockwise
    int x = 0, y = 0;
    int stored_w() const { return rotated ? src.h : src.w; }
    int stored_h() const { return rotated ? src.w : src.h; }
};

std::string rectStr(int x, int y, int w, int h) {
    char b[96];
    std::snprintf(b, sizeof b, "{{%d,%d},{%d,%d}}", x, y, w, h);
    return b;
}
std::string pairStr(int a, int b) {
    char s[64];
    std::snprintf(s, sizeof s, "{%d,%d}", a, b);
    return s;
}

}  // namespace

PackedSheet packSheet(std::vector<SheetFrame> frames, int format, const std::string& textureFile) {
    // The list is a copy, so the caller's order is kept. Sorting by name makes the result
    // independent of input order as long as names differ.
    std::sort(frames.begin(), frames.end(), [](const SheetFrame& a, const SheetFrame& b) { return a.name < b.name; });
    PackedSheet out;
    std::vector<Placed> placed;
    for (const auto& f : frames) {
        // A frame is turned when it is over 40 high and more than 1.3 times as high as wide: 30x50
        // is turned, since 50 > 39, but 30x40 is not.
        Placed p{&f, f.trim ? trimRect(f.image) : Rect{0, 0, f.image.width, f.image.height}, false};
        // Tall frames are stored on their side.
        p.rotated = p.src.h > p.src.w * 13 / 10 && p.src.h > 40;
        if (p.src.w != f.image.width || p.src.h != f.image.height) ++out.trimmed;
        if (p.rotated) ++out.rotated;
        placed.push_back(p);
    }
    // Shelf packing, tallest first.
    std::vector<Placed*> order;
    for (auto& p : placed) order.push_back(&p);
    // Stable, so pieces of equal height stay in name order and the packing is repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Placed* a, const Placed* b) { return a->stored_h() > b->stored_h(); });
    int widest = 0;
    long area = 0;
    for (auto* p : order) {
        widest = std::max(widest, p->stored_w());
        area += long(p->stored_w() + 2) * (p->stored_h() + 2);
    }
    // Doubles until the widest piece fits with padding and a square of this width has 15% to spare
    // over the padded area: 300000 pixels need 345000, which takes 512 to 1024. Only the width is
    // capped; the height follows from the shelves.
    int texW = 512;
    while (texW < widest + 4 || long(texW) * texW < area * 1.15) texW *= 2;
    texW = std::min(std::max(texW, widest + 4), 4096);
    // Two pixels, because neighbours each write a one-pixel border into the gap between them.
    const int pad = 2;
    int x = pad, y = pad, shelfH = 0;
    for (auto* p : order) {
        // With texW 512, a piece 300 wide moves x from 2 to 304; one of 250 would then need 556
        // with padding, so it starts a new shelf.
        if (x + p->stored_w() + pad > texW) {
            x = pad;
            y += shelfH + pad;
            shelfH = 0;
        }
        p->x = x;
        p->y = y;
        x += p->stored_w() + pad;
        shelfH = std::max(shelfH, p->stored_h());
    }
    const int texH = y + shelfH + pad;

    tools::Image& tex = out.texture;
    tex.width = texW;
    tex.height = texH;
    tex.rgba.assign(size_t(texW) * texH * 4, 0);
    for (const auto& p : placed) {
        const tools::Image& img = p.frame->image;
        for (int sy = 0; sy < p.src.h; ++sy)
            for (int sx = 0; sx < p.src.w; ++sx) {
                // Turned clockwise: the source's top row becomes the region's rightmost column.
                const int dx = p.rotated ? p.src.h - 1 - sy : sx;
                // In a piece 2 wide and 3 high, source (0, 0) lands at (2, 0) and (1, 0) at (2,
                // 1).
                const int dy = p.rotated ? sx : sy;
                const uint8_t* s = img.rgba.data() + (size_t(p.src.y + sy) * img.width + p.src.x + sx) * 4;
                uint8_t* d = tex.rgba.data() + (size_t(p.y + dy) * texW + p.x + dx) * 4;
                std::copy(s, s + 4, d);
            }
        // Each region's edge pixels are repeated once into the padding around it, so that a
        // linearly filtered sample at the edge of a frame drawn at a fractional position
        // blends with its own colour, not with the transparent gap (no seam between tiles
        // laid side by side).
        const int w = p.stored_w(), h = p.stored_h();
        if (w == 0 || h == 0) continue;
        auto px = [&](int x, int y) { return tex.rgba.data() + (size_t(y) * texW + x) * 4; };
        for (int dy = 0; dy < h; ++dy) {
            std::copy(px(p.x, p.y + dy), px(p.x, p.y + dy) + 4, px(p.x - 1, p.y + dy));
            std::copy(px(p.x + w - 1, p.y + dy), px(p.x + w - 1, p.y + dy) + 4, px(p.x + w, p.y + dy));
        }
        // Runs after the side columns and from -1 to w, so the corners are copied from the border
        // just written.
        for (int dx = -1; dx <= w; ++dx) {
            std::copy(px(p.x + dx, p.y), px(p.x + dx, p.y) + 4, px(p.x + dx, p.y - 1));
            std::copy(px(p.x + dx, p.y + h - 1), px(p.x + dx, p.y + h - 1) + 4, px(p.x + dx, p.y + h));
        }
    }

    std::string& x_ = out.plist;
    x_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    for (const auto& p : placed) {
        const tools::Image& img = p.frame->image;
        // Offset of the trimmed centre from the frame centre. Both halvings are exact because
        // trimRect made them so, and an untrimmed frame gives 0. y is flipped to point up: in a
        // frame 10 high, y = 0 and h = 4 give 3.
        const int ox = (2 * p.src.x + p.src.w - img.width) / 2;
        const int oy = (img.height - 2 * p.src.y - p.src.h) / 2;
        x_ += "        <key>" + tools::xmlEscape(p.frame->name) + "</key>\n        <dict>\n";
        auto kv = [&](const char* k, const std::string& v) {
            x_ += std::string("            <key>") + k + "</key>\n            <string>" + v + "</string>\n";
        };
        auto kb = [&](const char* k, bool v) {
            x_ += std::string("            <key>") + k + "</key>\n            " + (v ? "<true/>" : "<false/>") + "\n";
        };
        // Both key sets give the size before turning, so a reader has to swap width and height
        // when the rotated flag is set. Any format other than 2 gets the second set.
        if (format == 2) {
            kv("frame", rectStr(p.x, p.y, p.src.w, p.src.h));
            kv("offset", pairStr(ox, oy));
            kb("rotated", p.rotated);
            kv("sourceColorRect", rectStr(p.src.x, p.src.y, p.src.w, p.src.h));
            kv("sourceSize", pairStr(img.width, img.height));
        } else {
            x_ += "            <key>aliases</key>\n            <array/>\n";
            kv("spriteOffset", pairStr(ox, oy));
            kv("spriteSize", pairStr(p.src.w, p.src.h));
            kv("spriteSourceSize", pairStr(img.width, img.height));
            kv("textureRect", rectStr(p.x, p.y, p.src.w, p.src.h));
            kb("textureRotated", p.rotated);
        }
        x_ += "        </dict>\n";
    }
    x_ += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    x_ += "        <key>format</key>\n        <integer>" + std::to_string(format) + "</integer>\n";
    x_ += "        <key>realTextureFileName</key>\n        <string>" + tools::xmlEscape(textureFile) + "</string>\n";
    x_ += "        <key>size</key>\n        <string>" + pairStr(texW, texH) + "</string>\n";
    x_ += "        <key>textureFileName</key>\n        <string>" + tools::xmlEscape(textureFile) + "</string>\n";
    x_ += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

tools::Image contactSheet(const std::string& title, const std::vector<SheetFrame>& framesIn) {
    std::vector<const SheetFrame*> frames;
    for (const auto& f : framesIn) frames.push_back(&f);
    std::sort(frames.begin(), frames.end(), [](auto* a, auto* b) { return a->name < b->name; });
    const int cols = 8, cellW = 230, cellH = 200, top = 50;
    // Rounds up: 17 frames take 3 rows.
    const int rows = int((frames.size() + cols - 1) / cols);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * cellW, top + rows * cellH);
    cairo_t* cr = cairo_create(s);
    setColor(cr, hex("#f2f2f2"));
    cairo_paint(cr);
    text(cr, title + "  (" + std::to_string(frames.size()) + " frames)", cols * cellW / 2.0, 25, cols * cellW * 0.8, 34,
         hex("#202020"));
    for (size_t i = 0; i < frames.size(); ++i) {
        const double cx = (i % cols) * cellW, cy = top + (i / cols) * cellH;
        // Checkerboard behind each frame shows its transparency.
        for (int yy = 0; yy < 160; yy += 16)
            for (int xx = 0; xx < 210; xx += 16) {
                cairo_rectangle(cr, cx + 10 + xx, cy + 5 + yy, 16, 16);
                setColor(cr, ((xx + yy) / 16) % 2 ? hex("#d8d8d8") : hex("#ffffff"));
                cairo_fill(cr);
            }
        const tools::Image& img = frames[i]->image;
        cairo_surface_t* fs = fromImage(img);
        // Only shrinks: 412x100 gives k = 0.5, while small frames stay at full size.
        const double k = std::min({1.0, 206.0 / img.width, 156.0 / img.height});
        cairo_save(cr);
        // Translating before scaling keeps the centring offset in sheet pixels; the restore below
        // undoes both, or they would add up from cell to cell.
        cairo_translate(cr, cx + 10 + (210 - img.width * k) / 2, cy + 5 + (160 - img.height * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, fs, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(fs);
        char dims[32];
        std::snprintf(dims, sizeof dims, " %dx%d", img.width, img.height);
        text(cr, frames[i]->name + dims, cx + cellW / 2.0, cy + 180, cellW - 8, 18, hex("#101010"));
    }
    cairo_destroy(cr);
    tools::Image out = toImage(s);
    cairo_surface_destroy(s);
    return out;
}

}  // namespace baker
