/*
 * Masks a byte buffer with a one-byte XOR and marks it with a trailing tag; the tag test keeps
 * scramble from running twice and restore from running on unmarked data.
 */
#include "tools/common/Scramble.h"

#include <cstring>

namespace tools {

bool isScrambled(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= kScrambleTagSize &&
           std::memcmp(bytes.data() + bytes.size() - kScrambleTagSize, kScrambleTag, kScrambleTagSize) == 0;
}

static void xorBytes(uint8_t* p, size_t n, int key) {
    const uint8_t k = static_cast<uint8_t>(key & 0xff);
    for (size_t i = 0; i < n; ++i) p[i] ^= k;
}

bool scramble(std::vector<uint8_t>& bytes, int key) {
    if (isScrambled(bytes)) return false;
    xorBytes(bytes.data(), bytes.size(), key);
    // Added after the XOR so the tag stays readable to isScrambled; restore therefore drops it
    // before its own XOR.
    bytes.insert(bytes.end(), kScrambleTag, kScrambleTag + kScrambleTagSize);
    return true;
}

bool restore(std::vector<uint8_t>& bytes, int key) {
    if (!isScrambled(bytes)) return false;
    bytes.resize(bytes.size() - kScrambleTagSize);
    xorBytes(bytes.data(), bytes.size(), key);
    return true;
}

}  // namespace tools
