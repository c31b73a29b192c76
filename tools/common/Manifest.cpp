/*
 * Turns manifest text into a flat list of concrete entries and works out which output files each
 * one stands for. loadManifest hands a file's text to parseManifest, which splits each line into
 * words, collects the attributes and expands the name pattern into one Entry per combination of
 * values. A bad line adds a message to Manifest::errors and parsing goes on with the next, so
 * callers should look at errors before relying on entries. Sheets also go into a list of their
 * own, which the final frame check and outputFiles both consult.
 */
#include "tools/common/Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tools {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Sheet: return "sheet";
        case Kind::Frame: return "frame";
        case Kind::File: return "file";
        case Kind::Charmap: return "charmap";
        case Kind::Particle: return "particle";
        case Kind::Body: return "body";
        case Kind::Sound: return "sound";
        case Kind::Font: return "font";
    }
    return "?";
}

// k is left untouched for an unknown word. The table has to be kept in step with kindName when a
// kind is added.
static bool kindFromName(const std::string& s, Kind& k) {
    static const std::map<std::string, Kind> table = {
        {"sheet", Kind::Sheet}, {"frame", Kind::Frame},       {"file", Kind::File},
        {"charmap", Kind::Charmap}, {"particle", Kind::Particle}, {"body", Kind::Body},
        {"sound", Kind::Sound}, {"font", Kind::Font}};
    auto it = table.find(s);
    if (it == table.end()) return false;
    k = it->second;
    return true;
}

std::string Entry::get(const std::string& key, const std::string& def) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? def : it->second;
}

// def stands in for an absent key only: text that is not a number goes through atoi and gives 0.
int Entry::getInt(const std::string& key, int def) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? def : std::atoi(it->second.c_str());
}

double Entry::getDouble(const std::string& key, double def) const {
    auto it = attrs.find(key);
    return it == attrs.end() ? def : std::atof(it->second.c_str());
}

// w and h may be written even when the result is false: "64x0" stores 64 and 0, then fails the
// positive check.
bool Entry::getSize(const std::string& key, int& w, int& h) const {
    auto it = attrs.find(key);
    if (it == attrs.end()) return false;
    return std::sscanf(it->second.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

// The first sheet of that name wins. The pointer goes into the sheets vector, so it is good only
// until that vector changes or the Manifest goes away.
const SheetInfo* Manifest::sheet(const std::string& name) const {
    for (const auto& s : sheets)
        if (s.name == name) return &s;
    return nullptr;
}

const std::vector<std::string>& languageFolders() {
    static const std::vector<std::string> folders = {"chinese", "english"};
    return folders;
}

bool parseValueSet(const std::string& text, std::vector<int>& out) {
    out.clear();
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        int a = 0, b = 0;
        char tail = 0;
        // The %c catches leftovers: a proper range converts exactly two items, while "1..4x"
        // converts three here and two in the single-number test below, so it is refused.
        if (std::sscanf(item.c_str(), "%d..%d%c", &a, &b, &tail) == 2) {
            if (b < a || b - a > 10000) return false;
            for (int v = a; v <= b; ++v) out.push_back(v);
        } else if (std::sscanf(item.c_str(), "%d%c", &a, &tail) == 1) {
            out.push_back(a);
        } else {
            return false;
        }
    }
    return !out.empty();
}

// Splits a line into words; a value may be double-quoted to hold spaces.
static bool tokenize(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // '#' opens a comment only where a word would start; inside a word, as in a#b, it is kept
        // as text.
        if (i >= line.size() || line[i] == '#') break;
        std::string w;
        bool quoted = false;
        while (i < line.size()) {
            char c = line[i];
            // Quotes toggle anywhere in a word and are dropped, so title="a b" becomes the one
            // word title=a b.
            if (c == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            if (!quoted && (c == ' ' || c == '\t')) break;
            w += c;
            ++i;
        }
        if (quoted) return false;
        words.push_back(w);
    }
    return true;
}

// Values are used up left to right, one per %d: "a_%d_%d" with {1, 3} gives "a_1_3". A %d with no
// value left stays as written.
static std::string substitute(const std::string& pattern, const std::vector<int>& vars) {
    std::string out;
    size_t v = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && v < vars.size()) {
            out += std::to_string(vars[v++]);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

static size_t countPlaceholders(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%' && s[i + 1] == 'd') ++n;
    return n;
}

Manifest parseManifest(const std::string& text) {
    Manifest m;
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) { m.errors.push_back("line " + std::to_string(lineNo) + ": " + what); };
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> words;
        if (!tokenize(line, words)) {
            fail("unbalanced quote");
            continue;
        }
        if (words.empty()) continue;
        Entry e;
        e.line = lineNo;
        if (!kindFromName(words[0], e.kind)) {
            fail("unknown kind '" + words[0] + "'");
            continue;
        }
        if (words.size() < 2) {
            fail("missing name");
            continue;
        }
        e.pattern = words[1];
        bool ok = true;
        for (size_t i = 2; i < words.size(); ++i) {
            // Only the first '=' splits, so a value may contain more of them; a key given twice
            // keeps its last value.
            size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                fail("expected key=value, got '" + words[i] + "'");
                ok = false;
                break;
            }
            e.attrs[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        if (!ok) continue;

        if (e.kind == Kind::Sheet) {
            SheetInfo s;
            s.name = e.pattern;
            s.format = e.getInt("format", 2);
            s.language = e.get("dir") == "lang";
            if (s.format != 2 && s.format != 3) fail("sheet format must be 2 or 3");
            m.sheets.push_back(s);
        }

        // Expand the %d placeholders over their value sets.
        const size_t holes = countPlaceholders(e.pattern);
        std::vector<std::vector<int>> sets;
        if (holes > 0) {
            // A missing over= reads as empty text, yields no sets and is caught by the count check
            // below.
            std::stringstream ss(e.get("over"));
            std::string part;
            while (std::getline(ss, part, ';')) {
                std::vector<int> vals;
                if (!parseValueSet(part, vals)) {
                    fail("bad value set '" + part + "'");
                    ok = false;
                    break;
                }
                sets.push_back(vals);
            }
            if (ok && sets.size() != holes) {
                fail("pattern has " + std::to_string(holes) + " %d but over= gives " + std::to_string(sets.size()) + " sets");
                ok = false;
            }
        } else if (e.has("over")) {
            fail("over= on a name without %d");
            ok = false;
        }
        if (!ok) continue;

        // idx works like an odometer with the last set turning fastest: over=1..2;5,6 gives (1,5),
        // (1,6), (2,5), (2,6). parseValueSet never succeeds with an empty set, so index 0 exists
        // in each. With no sets the body runs once and adds the plain name.
        std::vector<size_t> idx(sets.size(), 0);
        while (true) {
            Entry x = e;
            for (size_t k = 0; k < sets.size(); ++k) x.vars.push_back(sets[k][idx[k]]);
            x.name = substitute(e.pattern, x.vars);
            m.entries.push_back(std::move(x));
            bool done = true;
            for (size_t k = sets.size(); k-- > 0;) {
                if (++idx[k] < sets[k].size()) {
                    done = false;
                    break;
                }
                idx[k] = 0;
            }
            if (done) break;
        }
    }
    // Frames are checked after the whole text is read, so a frame may come before its sheet.
    // e.line is used because lineNo now stands at the last line; a pattern gives one message per
    // expanded frame.
    for (const auto& e : m.entries) {
        if (e.kind == Kind::Frame) {
            const std::string s = e.get("sheet");
            if (!m.sheet(s)) m.errors.push_back("line " + std::to_string(e.line) + ": frame " + e.name + " names unknown sheet '" + s + "'");
        }
    }
    return m;
}

Manifest loadManifest(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        Manifest m;
        m.errors.push_back("cannot read " + path);
        return m;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parseManifest(ss.str());
}

// Only "lang" multiplies the path, one per language folder; any other dir value gives the bare
// name.
static void addPlaced(std::vector<std::string>& out, const std::string& dir, const std::string& name) {
    if (dir == "lang") {
        for (const auto& l : languageFolders()) out.push_back(l + "/" + name);
    } else {
        out.push_back(name);
    }
}

std::vector<std::string> outputFiles(const Entry& e, const Manifest& m) {
    std::vector<std::string> out;
    switch (e.kind) {
        case Kind::Sheet: {
            const SheetInfo* s = m.sheet(e.name);
            const std::string dir = s && s->language ? "lang" : "root";
            addPlaced(out, dir, e.name + ".plist");
            addPlaced(out, dir, e.name + ".png");
            break;
        }
        case Kind::Frame:
            if (e.has("also")) addPlaced(out, e.get("also"), e.name);
            break;
        default:
            addPlaced(out, e.get("dir", "root"), e.name);
            break;
    }
    return out;
}

}  // namespace tools
