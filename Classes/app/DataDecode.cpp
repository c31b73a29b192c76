#include "app/DataDecode.h"

#include <cstring>

#include "engine/io/FileUtils.h"

void wex_DataXor(unsigned char* data, uint32_t size, int key) {
    const unsigned char k = static_cast<unsigned char>(key & 0xff);
    // Pictures run to megabytes and are decoded on every load: 64 bytes a step in four
    // 16-byte vectors (plain SIMD on x86-64 and ARM), then the tail byte by byte.
    typedef unsigned char Block __attribute__((vector_size(16)));
    Block pattern;
    std::memset(&pattern, k, sizeof pattern);
    constexpr uint32_t kStep = 4 * sizeof(Block);
    uint32_t i = 0;
    for (; size - i >= kStep; i += kStep) {
        Block b[4];
        std::memcpy(b, data + i, sizeof b);
        b[0] ^= pattern;
        b[1] ^= pattern;
        b[2] ^= pattern;
        b[3] ^= pattern;
        std::memcpy(data + i, b, sizeof b);
    }
    for (; i < size; ++i) data[i] ^= k;
}

void wex_DataDecodeFun(const std::string& /*name*/, unsigned char* data, uint32_t* size, int key) {
    if (!size || *size < kDataEncryptoTagSize) return;
    const uint32_t payload = *size - kDataEncryptoTagSize;
    if (std::memcmp(data + payload, kDataEncryptoTag, kDataEncryptoTagSize) != 0) return;
    *size = payload;
    wex_DataXor(data, payload, key);
}

void wex_RegisterDataDecode() {
    auto& files = engine::FileUtils::getInstance();
    files.setDataDecodeFun(wex_DataDecodeFun);
    files.setEnableDataCrypto("png", kDataEncryptoKey);
    files.setEnableDataCrypto("jpg", kDataEncryptoKey);
}
