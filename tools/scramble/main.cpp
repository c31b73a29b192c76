// resource-scramble: writes and restores the scrambled picture layout the game reads
// (payload XORed with the key's low byte, then the 12 bytes "dataencrypto").
//
//   resource-scramble scramble [--key N] FILE [-o OUT]
//   resource-scramble restore  [--key N] FILE [-o OUT]
//
// Without -o the file is rewritten in place. Refuses to scramble a file that already ends
// in the tag and to restore one that does not (exit 1); usage and I/O errors exit 2.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/ImageIo.h"
#include "tools/common/Scramble.h"

static int usage() {
    std::fprintf(stderr,
                 "usage: resource-scramble scramble|restore [--key N] FILE [-o OUT]\n"
                 "  --key N  key whose low byte is used (default %d)\n",
                 tools::kGameKey);
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    if (mode != "scramble" && mode != "restore") return usage();
    int key = tools::kGameKey;
    std::string in, out;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--key" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 0);
            if (!end || *end) return usage();
            key = static_cast<int>(v);
        } else if ((a == "-o" || a == "--out") && i + 1 < argc) {
            out = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (in.empty()) {
            in = a;
        } else {
            return usage();
        }
    }
    if (in.empty()) return usage();
    if (out.empty()) out = in;

    std::vector<uint8_t> bytes;
    if (!tools::readFile(in, bytes)) {
        std::fprintf(stderr, "resource-scramble: cannot read %s\n", in.c_str());
        return 2;
    }
    if (mode == "scramble") {
        if (!tools::scramble(bytes, key)) {
            std::fprintf(stderr, "resource-scramble: %s is already scrambled; not scrambling twice\n", in.c_str());
            return 1;
        }
    } else if (!tools::restore(bytes, key)) {
        std::fprintf(stderr, "resource-scramble: %s is a plain file (no tag); nothing to restore\n", in.c_str());
        return 1;
    }
    if (!tools::writeFile(out, bytes)) {
        std::fprintf(stderr, "resource-scramble: cannot write %s\n", out.c_str());
        return 2;
    }
    return 0;
}
