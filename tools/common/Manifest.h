// The resource manifest: one line per resource the game loads, read by the baker (what to
// make), the checker (what must be there) and the tests (nothing the game names is
// missing from it).
//
// Line format:  KIND NAME key=value key="value with spaces" ...
// KIND is sheet, frame, file, charmap, particle, body, sound or font. A NAME holding %d is
// a pattern: "over=A;B" gives one value set per %d (each a list of numbers and a..b
// ranges, comma separated) and the entry is expanded over every combination, the values
// kept in Entry::vars. '#' starts a comment.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tools {

enum class Kind { Sheet, Frame, File, Charmap, Particle, Body, Sound, Font };

const char* kindName(Kind k);

struct Entry {
    Kind kind = Kind::File;
    std::string name;                         ///< expanded name ("tire_1_3.png")
    std::string pattern;                      ///< the name as written ("tire_1_%d.png")
    std::vector<int> vars;                    ///< the values put in for each %d
    std::map<std::string, std::string> attrs;
    int line = 0;

    bool has(const std::string& key) const { return attrs.count(key) != 0; }
    std::string get(const std::string& key, const std::string& def = "") const;
    int getInt(const std::string& key, int def = 0) const;
    double getDouble(const std::string& key, double def = 0) const;
    /// "WxH" attribute; false when absent or malformed.
    bool getSize(const std::string& key, int& w, int& h) const;
    int var(size_t i, int def = 0) const { return i < vars.size() ? vars[i] : def; }
};

struct SheetInfo {
    std::string name;   ///< "jihe"
    int format = 2;     ///< plist format 2 or 3
    bool language = false;
};

struct Manifest {
    std::vector<Entry> entries;
    std::vector<SheetInfo> sheets;
    std::vector<std::string> errors;  ///< "line N: what"; empty when the file parsed

    const SheetInfo* sheet(const std::string& name) const;
};

/// The language folders every language-dependent resource is made in.
const std::vector<std::string>& languageFolders();

Manifest parseManifest(const std::string& text);
/// Reads and parses a file; a read failure is reported in errors.
Manifest loadManifest(const std::string& path);

/// Paths, relative to the resource root, of the files an entry produces (frames produce
/// none of their own unless they carry also=root|lang; sheets produce plist and texture).
std::vector<std::string> outputFiles(const Entry& e, const Manifest& m);

/// Expands "1..4,7" into {1,2,3,4,7}; false on malformed text.
bool parseValueSet(const std::string& text, std::vector<int>& out);

}  // namespace tools
