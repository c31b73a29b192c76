// Property-list reader on arbitrary bytes: must return a map or nothing, never crash.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/GeometryStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs once, so the log is muted on the first input only.
    static bool muted = (engine::logging::setEchoToStderr(false), true);
    (void)muted;
    engine::ValueMap map = engine::FileUtils::getInstance().getValueMapFromData(
        reinterpret_cast<const char*>(data), size, "fuzz.plist");
    for (const auto& entry : map) {
        if (entry.second.getType() == engine::Value::Type::STRING) {
            // The results are dropped: the geometry parsers only have to survive the text. Strings
            // nested in inner maps or arrays are not tried.
            engine::rectFromString(entry.second.asString());
            engine::pointFromString(entry.second.asString());
        }
    }
    return 0;
}
