/*
 * Turns one manifest entry into the contents of a resource: a strip of glyph cells, a particle
 * emitter plist, a physics body plist or a WAV sound. The four public functions do not depend on
 * each other. Those for particles, bodies and sounds follow one path: pick a preset by a name from
 * the entry, build the result in local objects, and fill out at the end. An unknown name returns
 * false with why set and leaves out untouched. Sounds are mixed as doubles in the buffer of a
 * Synth and turned into 16-bit samples last.
 */
#include "tools/baker/Outputs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "tools/baker/Canvas.h"
#include "tools/common/Plist.h"

namespace baker {

// Cuts a string into one piece per code point by reading the length from the lead byte: 0xC3 >> 5
// is 6, so two bytes; 0xE2 >> 4 is 14, so three. The input must be valid UTF-8. A sequence cut off
// at the end of the string gives a shorter last piece, because substr stops at the end.
static std::vector<std::string> utf8Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool makeCharmap(const tools::Entry& e, tools::Image& out, std::string& why) {
    int cw = 0, ch = 0;
    if (!e.getSize("cell", cw, ch)) {
        why = "charmap needs cell=WxH";
        return false;
    }
    const std::vector<std::string> glyphs = utf8Chars(e.get("glyphs"));
    if (glyphs.empty()) {
        why = "charmap needs glyphs=";
        return false;
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cw * int(glyphs.size()), ch);
    cairo_t* cr = cairo_create(s);
    const Rgb fill = hex(e.get("color", "#ffffff"));
    const Rgb edge = hex(e.get("edge", "#3a2a10"));
    const double outline = std::max(1.0, ch * e.getDouble("outline", 0.1));
    // Cell i is centred at cw * (i + 0.5), so with cw = 40 the first two glyphs sit at x = 20 and
    // 60.
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyph(cr, glyphs[i], cw * (i + 0.5), ch * 0.5, ch * 0.8, fill, outline, edge);
    cairo_destroy(cr);
    // The pixels must be read before the surface is destroyed; s is a reference of its own, so it
    // outlives the context.
    out = toImage(s);
    cairo_surface_destroy(s);
    return true;
}

// --- particles ---------------------------------------------------------------------------

static tools::Image particleTexture(const std::string& style) {
    // Each branch leaves a path and a white source on the context, and the one cairo_fill below
    // paints it. Any name other than star and square gives the round dot.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(s);
    if (style == "star") {
        starPath(cr, 16, 16, 15, 6, 5);
        radial(cr, 16, 16, 16, Rgb{1, 1, 1}, 1, Rgb{1, 1, 1}, 0.6);
    } else if (style == "square") {
        cairo_rectangle(cr, 6, 10, 20, 12);
        setColor(cr, Rgb{1, 1, 1});
    } else {
        circle(cr, 16, 16, 16);
        radial(cr, 16, 16, 16, Rgb{1, 1, 1}, 1, Rgb{1, 1, 1}, 0);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    tools::Image img = toImage(s);
    cairo_surface_destroy(s);
    return img;
}

// Fills a table with defaults, lets the chosen style override some of them, then writes the table
// as a plist. Overrides go through operator[], so a misspelt key adds an extra entry instead of
// failing. The map is sorted by key, which keeps the order of the output fixed.
bool makeParticle(const tools::Entry& e, std::vector<uint8_t>& out, std::string& why) {
    // Emitter settings per look; every key a particle editor writes is present.
    std::map<std::string, double> v = {
        {"maxParticles", 60}, {"angle", 90}, {"angleVariance", 20}, {"duration", -1},
        {"blendFuncSource", 770}, {"blendFuncDestination", 1},
        {"startColorRed", 1}, {"startColorGreen", 1}, {"startColorBlue", 1}, {"startColorAlpha", 1},
        {"startColorVarianceRed", 0}, {"startColorVarianceGreen", 0}, {"startColorVarianceBlue", 0}, {"startColorVarianceAlpha", 0},
        {"finishColorRed", 1}, {"finishColorGreen", 1}, {"finishColorBlue", 1}, {"finishColorAlpha", 0},
        {"finishColorVarianceRed", 0}, {"finishColorVarianceGreen", 0}, {"finishColorVarianceBlue", 0}, {"finishColorVarianceAlpha", 0},
        {"startParticleSize", 24}, {"startParticleSizeVariance", 8}, {"finishParticleSize", 8}, {"finishParticleSizeVariance", 4},
        {"sourcePositionx", 0}, {"sourcePositiony", 0}, {"sourcePositionVariancex", 10}, {"sourcePositionVariancey", 10},
        {"rotationStart", 0}, {"rotationStartVariance", 0}, {"rotationEnd", 0}, {"rotationEndVariance", 0},
        {"emitterType", 0}, {"gravityx", 0}, {"gravityy", 0}, {"speed", 100}, {"speedVariance", 30},
        {"radialAcceleration", 0}, {"radialAccelVariance", 0}, {"tangentialAcceleration", 0}, {"tangentialAccelVariance", 0},
        {"rotationIsDir", 0}, {"maxRadius", 100}, {"maxRadiusVariance", 0}, {"minRadius", 0}, {"minRadiusVariance", 0},
        {"rotatePerSecond", 0}, {"rotatePerSecondVariance", 0}, {"particleLifespan", 1}, {"particleLifespanVariance", 0.3}};
    const std::string style = e.get("style");
    std::string texStyle = "dot";
    if (style == "shine") {  // a ring of white-gold sparkles around the car
        v["maxParticles"] = 80; v["angleVariance"] = 180; v["speed"] = 260; v["speedVariance"] = 80;
        v["startColorBlue"] = 0.7; v["sourcePositionVariancex"] = 200; v["sourcePositionVariancey"] = 60;
        v["particleLifespan"] = 0.7; v["startParticleSize"] = 40; v["rotationEnd"] = 360;
        texStyle = "star";
    } else if (style == "bubbles") {  // soap bubbles floating up from the sponge
        v["maxParticles"] = 50; v["speed"] = 80; v["gravityy"] = 60; v["angleVariance"] = 40;
        v["startColorRed"] = 0.85; v["startColorGreen"] = 0.95; v["startColorAlpha"] = 0.8;
        v["blendFuncDestination"] = 771; v["startParticleSize"] = 36; v["finishParticleSize"] = 50;
        v["sourcePositionVariancex"] = 60; v["particleLifespan"] = 1.6;
    } else if (style == "confetti") {  // coloured paper falling
        v["maxParticles"] = 150; v["angle"] = 270; v["angleVariance"] = 30; v["speed"] = 120; v["gravityy"] = -200;
        v["startColorVarianceRed"] = 1; v["startColorVarianceGreen"] = 1; v["startColorVarianceBlue"] = 1;
        // The default finish alpha is 0, which the other styles keep; confetti holds its alpha at
        // 1 to the end.
        v["finishColorAlpha"] = 1; v["blendFuncDestination"] = 771; v["sourcePositionVariancex"] = 640;
        v["startParticleSize"] = 18; v["finishParticleSize"] = 18; v["rotationEnd"] = 720; v["rotationEndVariance"] = 360;
        v["particleLifespan"] = 2.5;
        texStyle = "square";
    } else if (style == "sparks") {  // orange sparks off the hammer
        v["maxParticles"] = 70; v["angleVariance"] = 70; v["speed"] = 420; v["speedVariance"] = 120; v["gravityy"] = -900;
        v["startColorGreen"] = 0.7; v["startColorBlue"] = 0.2; v["finishColorGreen"] = 0.3; v["finishColorBlue"] = 0;
        v["startParticleSize"] = 14; v["finishParticleSize"] = 4; v["particleLifespan"] = 0.5; v["rotationIsDir"] = 1;
    } else if (style == "glow") {  // the halo orbiting the active tab
        v["maxParticles"] = 30; v["emitterType"] = 1; v["maxRadius"] = 40; v["minRadius"] = 0; v["rotatePerSecond"] = 180;
        v["startColorGreen"] = 0.9; v["startColorBlue"] = 0.5; v["startParticleSize"] = 30; v["particleLifespan"] = 0.8;
    } else if (style == "burst") {  // a short burst where a life icon breaks
        // The only style with a limited duration; the others keep the default of -1.
        v["maxParticles"] = 60; v["angleVariance"] = 180; v["speed"] = 300; v["duration"] = 0.3;
        v["startColorGreen"] = 0.3; v["startColorBlue"] = 0.3; v["startParticleSize"] = 26; v["particleLifespan"] = 0.6;
    } else {
        why = "unknown particle style '" + style + "'";
        return false;
    }
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n<dict>\n";
    char buf[64];
    for (const auto& kv : v) {
        std::snprintf(buf, sizeof buf, "%g", kv.second);
        // The tag depends on the key, not on the value: rfind with position 0 is a prefix test
        // that catches both blendFunc keys. %g prints 60 as 60 and 0.3 as 0.3, so whole values
        // suit an integer tag.
        const bool integral = kv.first == "maxParticles" || kv.first == "emitterType" || kv.first.rfind("blendFunc", 0) == 0;
        x += "    <key>" + kv.first + "</key>\n    <" + (integral ? "integer" : "real") + ">" + buf + "</" +
             (integral ? "integer" : "real") + ">\n";
    }
    std::string imageData;
    // A texture named in the entry is only referenced, and the image data stays empty. Otherwise
    // the picture for texStyle is embedded and a file name is derived: shine.plist gives
    // shine_texture.png.
    std::string file = e.get("texture");
    if (file.empty()) {
        // Embedded texture: base64 of the gzip of a PNG.
        std::vector<uint8_t> png, gz;
        tools::encodePng(particleTexture(texStyle), png, 9);
        tools::gzipCompress(png, gz);
        imageData = tools::base64Encode(gz);
        file = e.name.substr(0, e.name.rfind('.')) + "_texture.png";
    }
    x += "    <key>textureFileName</key>\n    <string>" + tools::xmlEscape(file) + "</string>\n";
    x += "    <key>textureImageData</key>\n    <string>" + imageData + "</string>\n";
    x += "</dict>\n</plist>\n";
    out.assign(x.begin(), x.end());
    return true;
}

// --- physics bodies ----------------------------------------------------------------------

struct Fixture {
    // Filled when circle is false; otherwise cx, cy and r describe the fixture and this stays
    // empty.
    std::vector<std::vector<std::pair<double, double>>> polygons;
    bool circle = false;
    double cx = 0, cy = 0, r = 0;
};

static std::string pt(double x, double y) {
    char b[64];
    std::snprintf(b, sizeof b, "{%g,%g}", x, y);
    return b;
}

bool makeBody(const tools::Entry& e, std::vector<uint8_t>& out, std::string& why) {
    // Outlines in pixels of the artwork, relative to the picture's centre, y up. Cars: the
    // lower body, the cabin (convex pieces) and a circle per wheel; barricades: the box,
    // and the stone as two convex pieces.
    const std::string shape = e.get("shape");
    std::vector<Fixture> fx;
    bool dynamic = true, gravity = true;
    // The defaults describe a car: category 2, colliding with category 4. The box and the stone
    // are category 4 with mask 7, and 7 & 2 is not zero, so each side's mask accepts the other. A
    // car's mask does not cover another car, since 4 & 2 is 0.
    int category = 2, collision = 4, contact = 4;
    auto car = [&](std::vector<std::pair<double, double>> lower, std::vector<std::pair<double, double>> cabin, double w0x,
                   double w1x, double wy, double r) {
        fx.push_back(Fixture{{lower, cabin}});
        Fixture a;
        a.circle = true; a.cx = w0x; a.cy = wy; a.r = r;
        fx.push_back(a);
        // The vector holds a copy of the first wheel, so changing only cx makes the second one
        // with the same height and radius.
        a.cx = w1x;
        fx.push_back(a);
    };
    // The cabin starts at the y where the lower body ends, here 22, so the pieces join without a
    // gap. The wheels reach below the body: -95 - 58 = -153, against -115 for its lower edge. The
    // other three cars follow the same pattern.
    if (shape == "car1") car({{-344, -115}, {346, -115}, {346, 22}, {-344, 22}}, {{-137, 22}, {213, 22}, {68, 112}, {-52, 112}}, -213, 195, -95, 58);
    else if (shape == "car2") car({{-323, -186}, {327, -186}, {327, 50}, {-323, 50}}, {{-311, 50}, {207, 50}, {87, 162}, {-273, 162}}, -200, 210, -170, 60);
    else if (shape == "car3") car({{-342, -194}, {344, -194}, {344, 5}, {-342, 5}}, {{-32, 5}, {220, 5}, {120, 162}, {-22, 164}}, -210, 200, -185, 60);
    else if (shape == "car4") car({{-385, -100}, {389, -100}, {389, 36}, {-385, 36}}, {{-163, 36}, {147, 36}, {67, 90}, {-93, 90}}, -190, 215, -75, 58);
    else if (shape == "box") {
        fx.push_back(Fixture{{{{-58, -53}, {58, -53}, {58, 53}, {-58, 53}}}});
        dynamic = gravity = false;
        category = 4; collision = 7; contact = 7;
    } else if (shape == "stone") {
        fx.push_back(Fixture{{{{-63, -47}, {64, -47}, {59, 8}, {-58, 8}}, {{-58, 8}, {59, 8}, {35, 40}, {-14, 46}}}});
        dynamic = gravity = false;
        category = 4; collision = 7; contact = 7;
    } else {
        why = "unknown body shape '" + shape + "'";
        return false;
    }
    const std::string body = e.get("bodies");
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                    "<plist version=\"1.0\">\n<dict>\n    <key>bodies</key>\n    <dict>\n";
    x += "        <key>" + tools::xmlEscape(body) + "</key>\n        <dict>\n";
    x += "            <key>anchorpoint</key>\n            <string>{0.5,0.5}</string>\n";
    x += std::string("            <key>is_dynamic</key>\n            ") + (dynamic ? "<true/>" : "<false/>") + "\n";
    x += std::string("            <key>affected_by_gravity</key>\n            ") + (gravity ? "<true/>" : "<false/>") + "\n";
    x += "            <key>allows_rotation</key>\n            <false/>\n";
    x += "            <key>linear_damping</key>\n            <real>0</real>\n";
    x += "            <key>angular_damping</key>\n            <real>0</real>\n";
    x += "            <key>velocity_limit</key>\n            <real>1000</real>\n";
    x += "            <key>angular_velocity_limit</key>\n            <real>0</real>\n";
    x += "            <key>fixtures</key>\n            <array>\n";
    for (const auto& f : fx) {
        x += "                <dict>\n";
        x += "                    <key>density</key>\n                    <real>0.5</real>\n";
        x += "                    <key>restitution</key>\n                    <real>0</real>\n";
        x += std::string("                    <key>friction</key>\n                    <real>") + (dynamic ? "0" : "0.5") + "</real>\n";
        x += "                    <key>tag</key>\n                    <integer>0</integer>\n";
        x += "                    <key>group</key>\n                    <integer>0</integer>\n";
        x += "                    <key>category_mask</key>\n                    <integer>" + std::to_string(category) + "</integer>\n";
        x += "                    <key>collision_mask</key>\n                    <integer>" + std::to_string(collision) + "</integer>\n";
        x += "                    <key>contact_test_mask</key>\n                    <integer>" + std::to_string(contact) + "</integer>\n";
        if (f.circle) {
            x += "                    <key>fixture_type</key>\n                    <string>CIRCLE</string>\n";
            x += "                    <key>circle</key>\n                    <dict>\n";
            // int cuts off a fraction, while pt keeps one in the position; the radii above are
            // whole numbers.
            x += "                        <key>radius</key>\n                        <real>" + std::to_string(int(f.r)) + "</real>\n";
            x += "                        <key>position</key>\n                        <string>" + pt(f.cx, f.cy) + "</string>\n";
            x += "                    </dict>\n";
        } else {
            x += "                    <key>fixture_type</key>\n                    <string>POLYGON</string>\n";
            x += "                    <key>polygons</key>\n                    <array>\n";
            for (const auto& poly : f.polygons) {
                x += "                        <array>\n";
                // Corners are written in table order, which runs counter-clockwise (y up) for
                // every outline above.
                for (const auto& p : poly) x += "                            <string>" + pt(p.first, p.second) + "</string>\n";
                x += "                        </array>\n";
            }
            x += "                    </array>\n";
        }
        x += "                </dict>\n";
    }
    x += "            </array>\n        </dict>\n    </dict>\n";
    x += "    <key>metadata</key>\n    <dict>\n        <key>format</key>\n        <integer>1</integer>\n    </dict>\n";
    x += "</dict>\n</plist>\n";
    out.assign(x.begin(), x.end());
    return true;
}

// --- sounds ------------------------------------------------------------------------------

namespace {

// Sample rate for both the synthesis and the WAV header. Times and pitches are derived from it,
// but the hiss smoothing factors and the drill's 800-sample fade work per sample and would sound
// different at another rate.
constexpr int kRate = 22050;

// A mono mixing buffer. Each voice adds its samples to s, so voices may overlap and their sum may
// pass 1; makeSound clamps it when writing.
struct Synth {
    std::vector<double> s;
    uint32_t noise = 12345;
    // A linear congruential generator: unsigned overflow wraps as intended, and the low 8 bits are
    // skipped because they repeat soonest. The result lies from -1 to just under 1. With the fixed
    // seed and a new Synth per sound, each bake gives the same noise.
    double rnd() {
        noise = noise * 1664525u + 1013904223u;
        return ((noise >> 8) & 0xffff) / 32768.0 - 1.0;
    }
    void ensure(size_t n) {
        if (s.size() < n) s.resize(n, 0.0);
    }
    // ph counts cycles, not radians, and only its fraction matters. The square wave is held at 0.6
    // while the others reach 1. An unknown kind falls through to a sine.
    static double wave(const std::string& kind, double ph) {
        const double f = ph - std::floor(ph);
        if (kind == "square") return f < 0.5 ? 0.6 : -0.6;
        if (kind == "saw") return 2 * f - 1;
        if (kind == "tri") return 4 * std::fabs(f - 0.5) - 1;
        return std::sin(2 * M_PI * f);
    }
    // A note from f0 sweeping to f1, with a short attack and an exponential decay.
    void tone(double at, double dur, double f0, double f1, double gain, const std::string& kind = "sine", double decay = 4) {
        const size_t a = size_t(at * kRate), n = size_t(dur * kRate);
        ensure(a + n);
        // The phase is summed from the momentary frequency, so a sweep has no jumps. Halfway from
        // 1200 to 1900 Hz, one sample adds 1550 / 22050, about 0.07 cycles.
        double ph = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / n;
            ph += (f0 + (f1 - f0) * t) / kRate;
            // The attack lasts 5 ms, about 110 samples, and starts from zero to avoid a click. t
            // is the fraction of the note, so the decay does not depend on its length: decay 4
            // leaves exp(-4), about 2%, at the end.
            const double env = std::min(1.0, i / (0.005 * kRate)) * std::exp(-decay * t);
            s[a + i] += gain * env * wave(kind, ph);
        }
    }
    // Noise through a one-pole low-pass filter: smooth near 1 lets most of it through, a small
    // value such as 0.08 leaves a dull rumble. There is no attack ramp. A zero length skips the
    // loop, so nothing is divided by n = 0.
    void hiss(double at, double dur, double gain, double smooth, double decay = 3) {
        const size_t a = size_t(at * kRate), n = size_t(dur * kRate);
        ensure(a + n);
        double lp = 0;
        for (size_t i = 0; i < n; ++i) {
            lp += (rnd() - lp) * smooth;
            s[a + i] += gain * lp * std::exp(-decay * double(i) / n);
        }
    }
};

// 0 gives 440 Hz, 12 gives 880 and -12 gives 220.
double noteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Values of -100 or less are rests: nothing sounds, but the step still passes because the start
// time comes from the index. Notes last 95% of a step, which leaves a short gap between them.
void melody(Synth& sy, const std::vector<int>& notes, double step, double gain, const std::string& kind, double at = 0) {
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i] > -100) sy.tone(at + i * step, step * 0.95, noteHz(notes[i]), noteHz(notes[i]), gain, kind, 2.5);
}

// A loop of whole bars: the last note ends before the loop point, so it repeats cleanly.
void music(Synth& sy, double bpm, const std::vector<int>& lead, const std::vector<int>& bass, const std::string& kind) {
    // Two lead notes per beat: at 120 bpm a step is 0.25 s.
    const double step = 60.0 / bpm / 2;
    melody(sy, lead, step, 0.28, kind);
    // Each bass note starts four lead steps after the one before and is lowered by 24 semitones,
    // two octaves.
    for (size_t i = 0; i < bass.size(); ++i) sy.tone(i * step * 4, step * 3.8, noteHz(bass[i] - 24), noteHz(bass[i] - 24), 0.3, "tri", 1.5);
    for (size_t i = 0; i < lead.size(); i += 2) sy.hiss(i * step, 0.05, 0.25, 0.9, 8);
    sy.ensure(size_t(lead.size() * step * kRate));
    // The length comes from the lead alone, rests included: 32 steps of 0.25 s are 176400 samples.
    // The silence after the last note is kept, so the beat carries on across the loop point.
    sy.s.resize(size_t(lead.size() * step * kRate));
}

}  // namespace

// Runs the voices of the preset named by synth, then writes the mixed buffer as a WAV file.
bool makeSound(const tools::Entry& e, std::vector<uint8_t>& out, std::string& why) {
    Synth sy;
    const std::string k = e.get("synth");
    if (k == "blip") sy.tone(0, 0.09, 1200, 1900, 0.5, "square", 5);
    else if (k == "click") { sy.hiss(0, 0.03, 0.6, 0.8, 10); sy.tone(0, 0.04, 2200, 1800, 0.3, "sine", 8); }
    else if (k == "chime") melody(sy, {15, 19, 22, 27}, 0.09, 0.35, "sine");
    else if (k == "beep") sy.tone(0, 0.28, 660, 660, 0.5, "square", 3);
    else if (k == "beep-go") sy.tone(0, 0.6, 988, 988, 0.5, "square", 2);
    else if (k == "crash") { sy.hiss(0, 0.7, 1.0, 0.25, 4); sy.tone(0, 0.4, 120, 50, 0.6, "saw", 5); }
    else if (k == "clank") { sy.tone(0, 0.3, 1530, 1500, 0.35, "sine", 9); sy.tone(0, 0.3, 2370, 2300, 0.25, "sine", 11); sy.hiss(0, 0.05, 0.5, 0.6, 10); }
    else if (k == "jump") sy.tone(0, 0.22, 300, 820, 0.5, "tri", 2);
    else if (k == "register") { melody(sy, {12, 16, 19, 24}, 0.06, 0.35, "square"); sy.tone(0.26, 0.35, 2640, 2640, 0.35, "sine", 6); }
    else if (k == "tick") sy.tone(0, 0.06, 1000, 1000, 0.5, "square", 10);
    else if (k == "pickup") { sy.tone(0, 0.08, 988, 988, 0.4, "square", 3); sy.tone(0.08, 0.2, 1319, 1319, 0.4, "square", 4); }
    else if (k == "fanfare") melody(sy, {3, 3, 3, 8, -200, 3, 8, 12}, 0.12, 0.35, "saw");
    else if (k == "fail") melody(sy, {7, 6, 5, 4, 3}, 0.18, 0.35, "tri");
    else if (k == "pour") {
        sy.hiss(0, 1.4, 0.6, 0.08, 1);
        for (int i = 0; i < 9; ++i) sy.tone(0.1 + i * 0.14, 0.09, 180 + 25 * (i % 3), 120, 0.3, "sine", 6);
    } else if (k == "success") melody(sy, {3, 7, 10, 15, 19, 22, 27}, 0.08, 0.35, "square");
    else if (k == "boing") {
        sy.ensure(size_t(0.45 * kRate));
        double ph = 0;
        for (size_t i = 0; i < sy.s.size(); ++i) {
            const double t = double(i) / sy.s.size();
            ph += (600 - 420 * t + 40 * std::sin(t * 60)) / kRate;
            sy.s[i] += 0.5 * std::exp(-2.5 * t) * std::sin(2 * M_PI * ph);
        }
    } else if (k == "drill") {
        sy.ensure(size_t(0.55 * kRate));
        double ph = 0;
        for (size_t i = 0; i < sy.s.size(); ++i) {
            ph += 180.0 / kRate;
            const double am = 0.6 + 0.4 * std::sin(2 * M_PI * 30 * i / kRate);
            // The last 800 samples fade out in a straight line, so 400 before the end the factor
            // is 0.5.
            sy.s[i] += 0.4 * am * Synth::wave("saw", ph) * std::min(1.0, (sy.s.size() - i) / 800.0);
        }
    } else if (k == "wash") {
        // Two seconds of foam: noise whose end is cross-faded into its start, so it loops.
        const size_t n = size_t(2.0 * kRate), fade = size_t(0.2 * kRate);
        // The extra fade samples continue the noise past the loop's end; they are what gets
        // blended into its start.
        std::vector<double> raw(n + fade);
        double lp = 0;
        for (auto& x : raw) { lp += (sy.rnd() - lp) * 0.15; x = lp * 0.8; }
        sy.ensure(n);
        for (size_t i = 0; i < n; ++i) sy.s[i] = raw[i];
        for (size_t i = 0; i < fade; ++i) {
            const double t = double(i) / fade;
            // At i = 0 this is raw[n], the direct successor of raw[n - 1], which ends the loop, so
            // the jump back is smooth. As t grows, the start's own samples take over.
            sy.s[i] = raw[i] * t + raw[n + i] * (1 - t);
        }
        // The last pop ends at 1.78 s, so none crosses the loop point.
        for (int b = 0; b < 10; ++b) {
            const double at = 0.1 + b * 0.18;
            sy.tone(at, 0.06, 700 + 90 * (b % 4), 1300, 0.22, "sine", 5);
        }
        sy.s.resize(n);
    } else if (k == "music") {
        music(sy, 120, {3, -200, 7, 10, 12, 10, 7, -200, 5, -200, 8, 12, 15, 12, 8, -200,
                        3, -200, 7, 10, 12, 15, 17, 15, 12, 10, 8, 7, 5, 7, 3, -200},
              {3, 8, 3, 10}, "square");
    } else if (k == "race-music") {
        music(sy, 150, {10, 10, 13, 10, 15, 10, 13, 10, 8, 8, 12, 8, 13, 8, 12, 8,
                        10, 10, 13, 10, 15, 17, 18, 17, 15, 13, 12, 10, 8, 10, 12, 13},
              {10, 8, 10, 8, 10, 8, 6, 8}, "saw");
    } else {
        why = "unknown synth '" + k + "'";
        return false;
    }
    // 16-bit PCM mono WAV.
    const uint32_t dataBytes = uint32_t(sy.s.size() * 2);
    out.clear();
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // 36 counts what follows this field apart from the samples: 4 for WAVE, 24 for the fmt chunk
    // and 8 for the data header.
    u32(36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    for (double x : sy.s) {
        // Clamping comes before scaling, since a summed 1.3 would become 41600 and not fit
        // int16_t. The factor 32000 stays below the limit of 32767.
        const int v = int(std::lround(std::max(-1.0, std::min(1.0, x)) * 32000));
        u16(uint16_t(int16_t(v)));
    }
    return true;
}

}  // namespace baker
