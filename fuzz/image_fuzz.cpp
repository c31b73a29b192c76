// PNG and JPEG decoders on arbitrary bytes: an image is either empty or has exactly
// width x height x 4 bytes.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/gfx/Image.h"

namespace {
// Mutated PNG chunks almost never carry a valid CRC, so libpng would reject them before
// decoding anything; rewrite the CRC of every whole chunk so mutations reach the decoder.
void fixPngCrcs(std::vector<uint8_t>& bytes) {
    size_t pos = 8;
    while (pos + 12 <= bytes.size()) {
        uint32_t length = (uint32_t(bytes[pos]) << 24) | (uint32_t(bytes[pos + 1]) << 16) |
                          (uint32_t(bytes[pos + 2]) << 8) | bytes[pos + 3];
        if (length > bytes.size() - pos - 12) break;
        uLong crc = crc32(0L, bytes.data() + pos + 4, static_cast<uInt>(length + 4));
        uint8_t* out = bytes.data() + pos + 8 + length;
        out[0] = uint8_t(crc >> 24);
        out[1] = uint8_t(crc >> 16);
        out[2] = uint8_t(crc >> 8);
        out[3] = uint8_t(crc);
        pos += 12 + length;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool muted = (engine::logging::setEchoToStderr(false), true);
    (void)muted;
    std::vector<uint8_t> bytes(data, data + size);
    if (engine::Image::isPng(bytes.data(), bytes.size())) fixPngCrcs(bytes);
    engine::Image image;
    bool ok = image.initWithImageData(bytes.data(), bytes.size());
    if (ok != !image.isEmpty()) std::abort();
    if (ok && image.getDataLen() != size_t(image.getWidth()) * size_t(image.getHeight()) * 4) std::abort();
    if (ok) {
        // Touch every byte so a short buffer shows up under the address sanitizer.
        unsigned sum = 0;
        for (size_t i = 0; i < image.getDataLen(); ++i) sum += image.getData()[i];
        if (sum == 0xFFFFFFFFu) std::abort();
    }
    return 0;
}
