// The side-log reader on arbitrary bytes: the first four bytes are the id of the database
// reading it (little-endian), the rest is the file. It must take only whole records of a
// file with that id, never crash, read out of bounds or take more than the file holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/StoreSideLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t id = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const std::string file(reinterpret_cast<const char*>(data + 4), size - 4);
    const engine::StoreSideLog::Decoded decoded = engine::StoreSideLog::decode(file, id);
    if (decoded.wholeBytes > file.size()) __builtin_trap();
    if (decoded.owner != engine::StoreSideLog::Owner::Ours && !decoded.records.empty()) __builtin_trap();
    // What was read encodes back to the same bytes.
    std::string again = decoded.owner == engine::StoreSideLog::Owner::Ours ? engine::StoreSideLog::header(id) : "";
    for (const engine::SideRecord& r : decoded.records) again += engine::StoreSideLog::encode(r.generation, r.sets);
    if (decoded.owner == engine::StoreSideLog::Owner::Ours && again != file.substr(0, decoded.wholeBytes)) __builtin_trap();
    return 0;
}
