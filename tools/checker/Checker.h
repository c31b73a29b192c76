// Compares a baked resource folder with the manifest: every file present and readable,
// pictures decodable (scrambled ones restored first), sheets complete and inside their
// textures, particle, body and sound files well formed, and every character of the
// pictures' words in a face they are drawn with (tools/common/Glyphs.h). Also reads the
// engine's list of missing resources written after a run.
#pragma once

#include <string>
#include <vector>

#include "tools/common/Manifest.h"

namespace tools {

struct CheckReport {
    std::vector<std::string> problems;  ///< one line each: "path: what is wrong"
    int filesChecked = 0;
    int framesChecked = 0;
};

CheckReport checkResources(const Manifest& m, const std::string& root);

/// Every non-empty line of the engine's log of missing names is a problem.
CheckReport checkMissingLog(const std::string& path);

}  // namespace tools
