/*
 * Compares a folder of baked resources with the manifest and collects what does not match as lines
 * of text, going on after a problem where it can. checkResources fills a Checker and calls run,
 * which tests the drawn words against the font faces, groups the frames by sheet, and then sends
 * each output file to the check for its kind. The grouping comes first because a sheet's check
 * needs the list of frames its plist must hold. Files are loaded through read, which reports a
 * missing one and counts the rest. checkMissingLog stands apart and turns an engine log into the
 * same kind of report.
 */
#include "tools/checker/Checker.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tools/common/Glyphs.h"
#include "tools/common/ImageIo.h"
#include "tools/common/Plist.h"
#include "tools/common/Scramble.h"

namespace tools {

namespace {

bool endsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The length test comes first, since the unsigned subtraction would wrap round for a string
    // shorter than the suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Refers to the caller's manifest, which must outlive it. checkResources fills the fields by
// position, so their order matters.
struct Checker {
    const Manifest& m;
    std::string root;
    CheckReport r;

    void problem(const std::string& path, const std::string& what) { r.problems.push_back(path + ": " + what); }

    // On false the problem is already recorded and callers can simply return. The counter goes up
    // after loading, so missing files are not in filesChecked.
    bool read(const std::string& rel, std::vector<uint8_t>& bytes) {
        if (!readFile(root + "/" + rel, bytes)) {
            problem(rel, "missing");
            return false;
        }
        ++r.filesChecked;
        return true;
    }

    // Pictures are restored the way the game reads them, then decoded.
    bool picture(const std::string& rel, Image& img) {
        std::vector<uint8_t> bytes;
        if (!read(rel, bytes)) return false;
        // This goes by the bytes and not by the manifest's scramble=, so plain pictures pass
        // straight to the decoder.
        if (isScrambled(bytes)) restore(bytes, kGameKey);
        std::string why;
        const bool ok = endsWith(rel, ".jpg") ? decodeJpeg(bytes, img, &why) : decodePng(bytes, img, &why);
        if (!ok) problem(rel, "not decodable (" + why + ")");
        return ok;
    }

    void sizeMatches(const std::string& rel, const Entry& e, const Image& img) {
        int w = 0, h = 0;
        // An entry without a usable size= has nothing to compare with, and its picture passes.
        if (e.getSize("size", w, h) && (img.width != w || img.height != h))
            problem(rel, "is " + std::to_string(img.width) + "x" + std::to_string(img.height) + ", manifest says " +
                             e.get("size"));
    }

    // An unreadable plist or texture, or a plist without its main parts, ends the check, as later
    // steps need them. Wrong sizes, formats and frames are reported one by one and the check
    // continues.
    void sheet(const Entry& e, const std::string& plistRel, const std::string& textureRel,
               const std::vector<const Entry*>& frames) {
        PlistValue root;
        std::string why;
        std::vector<uint8_t> bytes;
        if (!read(plistRel, bytes)) return;
        if (!parsePlist(std::string(bytes.begin(), bytes.end()), root, &why)) {
            problem(plistRel, "not a property list (" + why + ")");
            return;
        }
        Image tex;
        if (!picture(textureRel, tex)) return;
        const PlistValue* meta = root.find("metadata");
        const PlistValue* dict = root.find("frames");
        if (!meta || !dict || dict->type != PlistValue::Type::Dict) {
            problem(plistRel, "no frames or metadata");
            return;
        }
        const int format = int(meta->num("format"));
        const SheetInfo* info = m.sheet(e.name);
        if (info && format != info->format) problem(plistRel, "format " + std::to_string(format) + ", manifest says " + std::to_string(info->format));
        double sw = 0, sh = 0;
        if (!parsePair(meta->str("size"), sw, sh) || int(sw) != tex.width || int(sh) != tex.height)
            problem(plistRel, "metadata size does not match the texture");
        for (const Entry* f : frames) {
            const PlistValue* fd = dict->find(f->name);
            if (!fd) {
                problem(plistRel, "frame " + f->name + " missing");
                continue;
            }
            ++r.framesChecked;
            double x, y, w, h, srcW, srcH;
            // Format 3 uses other key names than the earlier format for the rectangle, the source
            // size and the turned flag, so each lookup chooses by format.
            const bool rect = parseRect(fd->str(format == 3 ? "textureRect" : "frame"), x, y, w, h);
            const bool src = parsePair(fd->str(format == 3 ? "spriteSourceSize" : "sourceSize"), srcW, srcH);
            const PlistValue* rot = fd->find(format == 3 ? "textureRotated" : "rotated");
            const bool rotated = rot && rot->flag;
            // The rectangle gives the size before turning, while the texture holds the frame on
            // its side. A turned 30 x 10 frame at x = 100 therefore reaches to x = 110 and takes
            // 30 rows.
            const double rw = rotated ? h : w, rh = rotated ? w : h;
            if (!rect || !src) problem(plistRel, "frame " + f->name + " has malformed rectangles");
            else if (x < 0 || y < 0 || x + rw > tex.width || y + rh > tex.height)
                problem(plistRel, "frame " + f->name + " lies outside the texture");
            int ew = 0, eh = 0;
            // This compares the source size, not the rectangle, because trimming makes the
            // rectangle smaller than the size= in the manifest.
            if (src && f->getSize("size", ew, eh) && (int(srcW) != ew || int(srcH) != eh))
                problem(plistRel, "frame " + f->name + " source size differs from the manifest");
        }
    }

    void particle(const std::string& rel, const std::string& folder) {
        std::vector<uint8_t> bytes;
        if (!read(rel, bytes)) return;
        PlistValue p;
        std::string why;
        if (!parsePlist(std::string(bytes.begin(), bytes.end()), p, &why)) {
            problem(rel, "not a property list (" + why + ")");
            return;
        }
        for (const char* k : {"maxParticles", "duration", "emitterType", "particleLifespan", "blendFuncSource", "startParticleSize"})
            if (!p.find(k)) problem(rel, std::string("key ") + k + " missing");
        const std::string data = p.str("textureImageData");
        // An embedded texture takes precedence; textureFileName is looked at only when there is no
        // embedded data.
        if (!data.empty()) {
            std::vector<uint8_t> gz, png;
            Image img;
            // Each step feeds the next, so the first failure ends the chain: base64 to gzip data,
            // gzip data to PNG, PNG to pixels.
            if (!base64Decode(data, gz) || !gzipDecompress(gz, png) || !decodePng(png, img))
                problem(rel, "embedded texture is not base64 of a gzipped PNG");
        } else {
            const std::string tex = p.str("textureFileName");
            // The texture may be in the root or in the particle file's own language folder.
            const bool found = std::filesystem::exists(root + "/" + tex) ||
                               (!folder.empty() && std::filesystem::exists(root + "/" + folder + "/" + tex));
            // The empty name needs its own test, because root + "/" names the folder itself, which
            // exists.
            if (tex.empty() || !found) problem(rel, "texture file '" + tex + "' not found");
        }
    }

    void body(const Entry& e, const std::string& rel) {
        std::vector<uint8_t> bytes;
        if (!read(rel, bytes)) return;
        PlistValue p;
        std::string why;
        if (!parsePlist(std::string(bytes.begin(), bytes.end()), p, &why)) {
            problem(rel, "not a property list (" + why + ")");
            return;
        }
        const PlistValue* meta = p.find("metadata");
        if (!meta || meta->num("format") != 1) problem(rel, "metadata format is not 1");
        const PlistValue* bodies = p.find("bodies");
        // Passing null along gives a plist without "bodies" the same message as one that lacks the
        // named body.
        const PlistValue* b = bodies ? bodies->find(e.get("bodies")) : nullptr;
        if (!b) {
            problem(rel, "body " + e.get("bodies") + " missing");
            return;
        }
        const PlistValue* fx = b->find("fixtures");
        if (!fx || fx->array.empty()) problem(rel, "body " + e.get("bodies") + " has no fixtures");
    }

    void sound(const std::string& rel) {
        std::vector<uint8_t> b;
        if (!read(rel, b)) return;
        // Both read little-endian values: the bytes 0x22 0x56 give 0x5622, which is 22050. They do
        // not check the offset, so they may be used only after the size test below.
        auto u16 = [&](size_t o) { return unsigned(b[o] | (b[o + 1] << 8)); };
        auto u32 = [&](size_t o) { return unsigned(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (unsigned(b[o + 3]) << 24)); };
        // The size is tested first so that the comparisons and fixed offsets stay inside the file.
        // Those offsets expect the plain 44-byte header with the data chunk right after the
        // format, so a file with another chunk in between is reported.
        if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0) {
            problem(rel, "not a RIFF WAVE file");
            return;
        }
        const unsigned rate = u32(24);
        if (u16(20) != 1 || u16(34) != 16 || (rate != 22050 && rate != 44100) || (u16(22) != 1 && u16(22) != 2))
            problem(rel, "not 16-bit PCM at 22050 or 44100 Hz");
        // The stated length has to fit behind the header: 1000 bytes of sound need a file of at
        // least 1044.
        if (std::memcmp(b.data() + 36, "data", 4) != 0 || u32(40) == 0 || u32(40) + 44 > b.size())
            problem(rel, "no sound data");
    }

    void font(const std::string& rel) {
        std::vector<uint8_t> b;
        if (!read(rel, b)) return;
        // The size test also covers the four-byte reads after it. The first four bytes must be one
        // of three marks: 0 1 0 0, "OTTO" or "true".
        const bool ttf = b.size() > 1000 && ((b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || std::memcmp(b.data(), "OTTO", 4) == 0 ||
                                             std::memcmp(b.data(), "true", 4) == 0);
        if (!ttf) problem(rel, "not a TrueType or OpenType font");
    }

    // The words a picture is drawn with (zh=, en=, text=) and a character map's glyphs=:
    // each character must be in a face the baker draws with.
    void words(const Entry& e, const GlyphFaces& faces) {
        const bool picture = e.kind == Kind::Frame || e.kind == Kind::File;
        if (!picture && e.kind != Kind::Charmap) return;
        // Keys the entry lacks are skipped, and a character is reported with its key, so the same
        // one missing from zh= and text= gives two problems.
        for (const char* key : picture ? std::vector<const char*>{"zh", "en", "text"} : std::vector<const char*>{"glyphs"}) {
            if (!e.has(key)) continue;
            const std::string text = e.get(key);
            for (char32_t cp : missingGlyphs(faces, text))
                problem(e.name, std::string(key) + "= " + noGlyphMessage(text, cp));
        }
    }

    void run() {
        const GlyphFaces faces;
        if (!faces.error().empty()) problem("fonts", faces.error());
        for (const auto& e : m.entries) words(e, faces);
        std::map<std::string, std::vector<const Entry*>> framesBySheet;
        std::set<std::string> seen;
        for (const auto& e : m.entries) {
            if (e.kind == Kind::Frame) {
                // The set spans the whole manifest, so one name used in two different sheets is
                // reported too. The repeated frame is still added to its sheet and checked there.
                if (!seen.insert("frame:" + e.name).second) problem(e.name, "listed twice as a frame");
                framesBySheet[e.get("sheet")].push_back(&e);
            }
        }
        for (const auto& e : m.entries) {
            const std::vector<std::string> files = outputFiles(e, m);
            for (const std::string& rel : files) {
                // Only the two language folders count: "chinese/a.plist" gives "chinese", while a
                // file in another subfolder gives an empty name. The particle check uses it to
                // find textures.
                const std::string folder = rel.find('/') != std::string::npos && (rel.rfind("chinese/", 0) == 0 || rel.rfind("english/", 0) == 0)
                                               ? rel.substr(0, rel.find('/'))
                                               : "";
                switch (e.kind) {
                    case Kind::Sheet:
                        // Cutting the six characters of ".plist" gives the texture's name, so
                        // "jihe.plist" leads to "jihe.png". Other names in the list are passed
                        // over, as sheet loads the texture itself.
                        if (endsWith(rel, ".plist")) sheet(e, rel, rel.substr(0, rel.size() - 6) + ".png", framesBySheet[e.name]);
                        break;
                    case Kind::Frame:
                    case Kind::File:
                    case Kind::Charmap: {
                        Image img;
                        // A character map is only decoded, since its entry describes the size of a
                        // cell and not of the picture.
                        if (picture(rel, img) && e.kind != Kind::Charmap) sizeMatches(rel, e, img);
                        break;
                    }
                    case Kind::Particle: particle(rel, folder); break;
                    case Kind::Body: body(e, rel); break;
                    case Kind::Sound: sound(rel); break;
                    case Kind::Font: font(rel); break;
                }
            }
        }
    }
};

}  // namespace

CheckReport checkResources(const Manifest& m, const std::string& root) {
    Checker c{m, root, {}};
    // Errors from loading the manifest go first in the report, and the entries that did load are
    // still checked.
    for (const auto& e : m.errors) c.problem("manifest", e);
    c.run();
    return c.r;
}

// Each line with text in it becomes one problem, so an empty log passes, while a log that cannot
// be opened is a problem itself.
CheckReport checkMissingLog(const std::string& path) {
    CheckReport r;
    std::ifstream f(path);
    if (!f) {
        r.problems.push_back(path + ": cannot read the missing-resource log");
        return r;
    }
    std::string line;
    // Trailing carriage returns and spaces are dropped before the empty test, so a blank line with
    // Windows line ends does not count as a missing resource.
    while (std::getline(f, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) r.problems.push_back(line + ": reported missing by the engine");
    }
    ++r.filesChecked;
    return r;
}

}  // namespace tools
