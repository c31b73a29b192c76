// The damaged-store reader on arbitrary bytes: the first four bytes give the length of the
// database part (big-endian, cut to what follows), the rest is the log. It must return
// whatever rows it finds, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/StoreSalvage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t split = (size_t(data[0]) << 24) | (size_t(data[1]) << 16) | (size_t(data[2]) << 8) | data[3];
    const char* rest = reinterpret_cast<const char*>(data + 4);
    const size_t restSize = size - 4;
    if (split > restSize) split = restSize;
    const std::string database(rest, split);
    const std::string log(rest + split, restSize - split);
    engine::SalvageResult result = engine::salvageStore(database, log);
    size_t total = 0;
    for (const auto& v : result.values) total += v.key.size() + v.bytes.size();
    return total == SIZE_MAX ? 1 : 0;
}
