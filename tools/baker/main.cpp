// resource-baker: makes the complete placeholder resource set from the manifest.
//
//   resource-baker --manifest FILE --out DIR [--contact-sheets DIR] [--jobs N]
//
// Pictures are drawn with cairo, sheets packed and described, character maps, particle,
// body and sound files written and the font copied; entries marked scramble= are stored
// in the scrambled layout with the game's key. Exits non-zero naming every entry it could
// not make, and every character of an entry's words that no face has (with its text).
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "tools/baker/Art.h"
#include "tools/baker/Outputs.h"
#include "tools/baker/Sheets.h"
#include "tools/common/Glyphs.h"
#include "tools/common/Scramble.h"

namespace {

using tools::Entry;
using tools::Kind;

// State shared by the worker threads. bake runs for each entry and collects finished frames in
// sheets; bakeSheet may start only when that stage is over, because it reads those frames without
// a lock. While entries are being baked, sheets changes under mu, as errors does in both stages.
// The manifest and the paths are set before the threads start and are just read from then on.
struct Baker {
    tools::Manifest manifest;
    std::string out, contact;
    std::mutex mu;
    std::vector<std::string> errors;
    std::map<std::string, std::vector<baker::SheetFrame>> sheets;  // "jihe" / "language@chinese"

    // Records the reason and lets the run go on, so one run can report many bad entries; main
    // turns a non-empty list into exit code 1. It locks mu, which is not recursive, so it must not
    // be called with mu already held.
    void fail(const Entry& e, const std::string& why) {
        std::lock_guard<std::mutex> lock(mu);
        errors.push_back("line " + std::to_string(e.line) + " " + e.name + ": " + why);
    }

    // Scrambles when the entry (or sheet) says so for this folder: scramble=1 everywhere,
    // scramble=chinese (or english) only there.
    static bool wantScramble(const std::string& rule, const std::string& folder) {
        // The empty test matters for the root, whose folder name is also empty: without it an
        // entry with no rule would match "" == "" and be scrambled.
        return rule == "1" || (!rule.empty() && rule == folder);
    }

    // bytes is taken by value because scrambling changes it in place.
    bool write(const Entry& e, const std::string& rel, std::vector<uint8_t> bytes, const std::string& scrambleRule,
               const std::string& folder) {
        if (wantScramble(scrambleRule, folder)) tools::scramble(bytes, tools::kGameKey);
        if (!tools::writeFile(out + "/" + rel, bytes)) {
            fail(e, "cannot write " + rel);
            return false;
        }
        return true;
    }

    // Looks up art= in the drawing table and lets the function found there draw on a new surface
    // of the entry's size=. On false the reason is already recorded, so callers just skip the
    // output.
    bool render(const Entry& e, int lang, tools::Image& img) {
        int w = 0, h = 0;
        if (!e.getSize("size", w, h)) {
            fail(e, "needs size=WxH");
            return false;
        }
        const auto& table = baker::artTable();
        auto it = table.find(e.get("art"));
        if (it == table.end()) {
            fail(e, "unknown art '" + e.get("art") + "'");
            return false;
        }
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        baker::Art art{e, lang, double(w), double(h)};
        it->second(art, cr);
        // A cairo context keeps its first error, so one look after the drawing covers the calls
        // made on it. It has to come before cairo_destroy.
        const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        img = baker::toImage(s);
        cairo_surface_destroy(s);
        if (!ok) fail(e, "cairo error");
        return ok;
    }

    void encodeAndWrite(const Entry& e, const tools::Image& img, const std::string& rel, const std::string& folder) {
        std::vector<uint8_t> bytes;
        // The format follows the output name: a lower-case ".jpg" ending gives JPEG, and other
        // names give PNG.
        const bool jpg = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".jpg") == 0;
        const bool ok = jpg ? tools::encodeJpeg(img, bytes) : tools::encodePng(img, bytes, 3);
        if (!ok) {
            fail(e, "cannot encode");
            return;
        }
        write(e, rel, std::move(bytes), e.get("scramble"), folder);
    }

    // The work for one entry (run on a worker thread).
    void bake(const Entry& e) {
        // Three things make an entry come out once per language folder: dir=lang, a frame of the
        // language sheet, or a frame with also=lang. Other entries are made once, with an empty
        // folder name that stands for the root.
        const bool lang = e.get("dir") == "lang" || (e.kind == Kind::Frame && e.get("sheet") == "language") ||
                          (e.kind == Kind::Frame && e.get("also") == "lang");
        const std::vector<std::string> folders = lang ? tools::languageFolders() : std::vector<std::string>{""};
        for (const std::string& folder : folders) {
            baker::takeMissingGlyphs();  // what an earlier entry on this thread left
            bakeIn(e, folder);
            // The list is per thread and bakeIn draws on this same thread, so what is found here
            // belongs to this entry and folder.
            for (const baker::MissingGlyph& m : baker::takeMissingGlyphs())
                fail(e, (folder.empty() ? "" : folder + ": ") + tools::noGlyphMessage(m.text, m.cp));
        }
    }

    // Makes an entry's output for one folder ("" for the root).
    void bakeIn(const Entry& e, const std::string& folder) {
        // Root entries have no folder name and so are drawn with index 1, the same as the english
        // folder.
        const int langIndex = folder == "chinese" ? 0 : 1;
        const std::string prefix = folder.empty() ? "" : folder + "/";
        switch (e.kind) {
            case Kind::Frame: {
                tools::Image img;
                if (!render(e, langIndex, img)) break;
                // The separate file has to be written first, because the image is moved into the
                // sheet below.
                if (e.has("also")) encodeAndWrite(e, img, prefix + e.name, folder);
                // Frames of the language sheet are kept apart by folder, as "language@chinese" for
                // example, while other sheets use their plain name. bakeSheet splits the key again
                // at '@'.
                const std::string sheet = e.get("sheet") + (e.get("sheet") == "language" ? "@" + folder : "");
                // Locking this late lets drawing and encoding run in parallel. Frames are added in
                // the order the threads get here, which need not be the manifest's.
                std::lock_guard<std::mutex> lock(mu);
                sheets[sheet].push_back(baker::SheetFrame{e.name, std::move(img), e.getInt("trim", 1) != 0});
                break;
            }
            case Kind::File: {
                tools::Image img;
                if (render(e, langIndex, img)) encodeAndWrite(e, img, prefix + e.name, folder);
                break;
            }
            case Kind::Charmap: {
                tools::Image img;
                std::string why;
                if (!baker::makeCharmap(e, img, why)) fail(e, why);
                else encodeAndWrite(e, img, prefix + e.name, folder);
                break;
            }
            case Kind::Particle:
            case Kind::Body:
            case Kind::Sound: {
                std::vector<uint8_t> bytes;
                std::string why;
                const bool ok = e.kind == Kind::Particle ? baker::makeParticle(e, bytes, why)
                                : e.kind == Kind::Body   ? baker::makeBody(e, bytes, why)
                                                         : baker::makeSound(e, bytes, why);
                if (!ok) fail(e, why);
                else write(e, prefix + e.name, std::move(bytes), "", folder);
                break;
            }
            case Kind::Font: {
                std::vector<uint8_t> bytes, licence;
                if (!tools::readFile(e.get("src"), bytes) || bytes.empty()) {
                    fail(e, "cannot read font " + e.get("src"));
                    break;
                }
                write(e, prefix + e.name, std::move(bytes), "", folder);
                // The font is written before its licence is read, so a licence that cannot be read
                // still fails the run but does not hold the font back.
                if (e.has("licence")) {
                    if (!tools::readFile(e.get("licence"), licence)) fail(e, "cannot read licence " + e.get("licence"));
                    else write(e, prefix + e.get("licence-name", e.name + ".LICENSE"), std::move(licence), "", folder);
                }
                break;
            }
            // Nothing to do yet: a sheet can be packed only after its frames are drawn, which main
            // leaves to bakeSheet.
            case Kind::Sheet: break;
        }
    }

    void bakeSheet(const std::string& key, std::vector<baker::SheetFrame>& frames) {
        // "language@chinese" gives the name "language" and the folder "chinese"; a key without
        // '@', such as "jihe", is the whole name and goes to the root.
        const std::string name = key.substr(0, key.find('@'));
        const std::string folder = key.find('@') == std::string::npos ? "" : key.substr(key.find('@') + 1);
        const tools::SheetInfo* info = manifest.sheet(name);
        Entry sheetEntry;
        sheetEntry.name = name;
        std::string rule;
        // Finds the sheet's own entry for its scramble rule and for the line number in messages.
        // Without one, the rule stays empty and the texture is stored plain.
        for (const auto& e : manifest.entries)
            if (e.kind == Kind::Sheet && e.name == name) {
                sheetEntry = e;
                rule = e.get("scramble");
            }
        // packSheet gets a copy of the frames, so the untrimmed originals are still there for the
        // contact sheet. Format 2 is used when the manifest has no information on the sheet.
        baker::PackedSheet packed = baker::packSheet(frames, info ? info->format : 2, name + ".png");
        const std::string prefix = folder.empty() ? "" : folder + "/";
        std::vector<uint8_t> png;
        if (!tools::encodePng(packed.texture, png, 3)) {
            fail(sheetEntry, "cannot encode texture");
            return;
        }
        write(sheetEntry, prefix + name + ".png", std::move(png), rule, folder);
        // The empty rule keeps the plist plain even when the texture is scrambled.
        write(sheetEntry, prefix + name + ".plist", std::vector<uint8_t>(packed.plist.begin(), packed.plist.end()), "", folder);
        std::printf("baker: sheet %-18s %3zu frames, %4dx%-4d texture, %d rotated, %d trimmed\n", key.c_str(), frames.size(),
                    packed.texture.width, packed.texture.height, packed.rotated, packed.trimmed);
        if (!contact.empty()) {
            std::vector<uint8_t> bytes;
            const std::string file = name + (folder.empty() ? "" : "-" + folder) + ".png";
            if (tools::encodePng(baker::contactSheet(key, frames), bytes, 3)) tools::writeFile(contact + "/" + file, bytes);
        }
    }
};

// Runs fn for the indices 0 to count - 1 and returns when all are done; main relies on that wait
// between entries and sheets. jobs must be at least 1, or nothing would run.
void runParallel(size_t count, unsigned jobs, const std::function<void(size_t)>& fn) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < jobs; ++t)
        pool.emplace_back([&] {
            // next++ hands out each index once, and a thread takes a new one as soon as it is
            // free, so one slow item does not hold up the rest. With count = 3, a thread that
            // draws 3 stops.
            for (size_t i; (i = next++) < count;) fn(i);
        });
    for (auto& th : pool) th.join();
}

}  // namespace

int main(int argc, char** argv) {
    Baker b;
    std::string manifestPath;
    // hardware_concurrency may return 0 when the number is not known, and at least one worker is
    // needed.
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Testing i + 1 sends an option that comes last without its value to the usage message
        // instead of reading past the arguments.
        if (a == "--manifest" && i + 1 < argc) manifestPath = argv[++i];
        else if (a == "--out" && i + 1 < argc) b.out = argv[++i];
        else if (a == "--contact-sheets" && i + 1 < argc) b.contact = argv[++i];
        else if (a == "--jobs" && i + 1 < argc) jobs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: resource-baker --manifest FILE --out DIR [--contact-sheets DIR] [--jobs N]\n");
            return 2;
        }
    }
    if (manifestPath.empty() || b.out.empty()) {
        std::fprintf(stderr, "usage: resource-baker --manifest FILE --out DIR [--contact-sheets DIR] [--jobs N]\n");
        return 2;
    }
    // Opening the faces on the main thread first reports a font that does not open once, before
    // any picture is drawn.
    if (!baker::fontError().empty()) {
        std::fprintf(stderr, "baker: %s\n", baker::fontError().c_str());
        return 1;
    }
    b.manifest = tools::loadManifest(manifestPath);
    if (!b.manifest.errors.empty()) {
        for (const auto& e : b.manifest.errors) std::fprintf(stderr, "baker: %s: %s\n", manifestPath.c_str(), e.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(b.out, ec);
    if (!b.contact.empty()) std::filesystem::create_directories(b.contact, ec);

    // Largest pictures first so the threads finish together.
    std::vector<const Entry*> work;
    // These pointers refer into the manifest's entries, so that vector must not change until the
    // workers are done.
    for (const auto& e : b.manifest.entries) work.push_back(&e);
    // Entries without a size= count as 0 and go last; the stable sort keeps manifest order among
    // equals.
    auto area = [](const Entry* e) {
        int w = 0, h = 0;
        return e->getSize("size", w, h) ? long(w) * h : 0L;
    };
    std::stable_sort(work.begin(), work.end(), [&](const Entry* x, const Entry* y) { return area(x) > area(y); });
    runParallel(work.size(), jobs, [&](size_t i) { b.bake(*work[i]); });

    std::vector<std::string> keys;
    for (const auto& kv : b.sheets) keys.push_back(kv.first);
    // The keys were copied from the map, so operator[] finds them and inserts nothing. The map
    // itself therefore stays unchanged while the threads work on separate sheets.
    runParallel(keys.size(), jobs, [&](size_t i) { b.bakeSheet(keys[i], b.sheets[keys[i]]); });

    if (!b.errors.empty()) {
        for (const auto& e : b.errors) std::fprintf(stderr, "baker: %s\n", e.c_str());
        return 1;
    }
    std::printf("baker: %zu entries baked into %s\n", b.manifest.entries.size(), b.out.c_str());
    return 0;
}
