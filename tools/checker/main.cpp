// resource-check: verifies a baked resource folder against the manifest, and/or the
// engine's log of missing resources after a run.
//
//   resource-check --manifest M --root R       every entry present, decodable, sheets complete
//   resource-check --missing-log FILE          any name in the log is a failure
//
// Prints one line per problem and exits 1 when there is any; usage errors exit 2.
#include <cstdio>
#include <string>

#include "tools/checker/Checker.h"

int main(int argc, char** argv) {
    std::string manifest, root, missingLog;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--manifest" && i + 1 < argc) manifest = argv[++i];
        else if (a == "--root" && i + 1 < argc) root = argv[++i];
        else if (a == "--missing-log" && i + 1 < argc) missingLog = argv[++i];
        else {
            std::fprintf(stderr, "usage: resource-check [--manifest M --root R] [--missing-log FILE]\n");
            return 2;
        }
    }
    if ((manifest.empty() != root.empty()) || (manifest.empty() && missingLog.empty())) {
        std::fprintf(stderr, "usage: resource-check [--manifest M --root R] [--missing-log FILE]\n");
        return 2;
    }
    int problems = 0;
    if (!manifest.empty()) {
        const tools::Manifest m = tools::loadManifest(manifest);
        const tools::CheckReport r = tools::checkResources(m, root);
        for (const auto& p : r.problems) std::printf("resource-check: %s\n", p.c_str());
        std::printf("resource-check: %zu entries, %d files, %d frames checked, %zu problems\n", m.entries.size(),
                    r.filesChecked, r.framesChecked, r.problems.size());
        problems += int(r.problems.size());
    }
    if (!missingLog.empty()) {
        const tools::CheckReport r = tools::checkMissingLog(missingLog);
        for (const auto& p : r.problems) std::printf("resource-check: %s\n", p.c_str());
        std::printf("resource-check: missing-resource log %s: %zu names\n", missingLog.c_str(), r.problems.size());
        problems += int(r.problems.size());
    }
    return problems == 0 ? 0 : 1;
}
