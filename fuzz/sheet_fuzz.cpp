// Sheet descriptions on arbitrary bytes, over a 64 x 64 texture: frames that are added must
// lie inside the texture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/io/FileUtils.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once and kept for the whole run, so each input costs only the parsing of its sheet.
    static Texture2D* texture = [] {
        logging::setEchoToStderr(false);
        std::vector<unsigned char> pixels(64 * 64 * 4, 0xFF);
        RefPtr<Image> image(new Image());
        // Gives up the reference from new, leaving the RefPtr as the only owner; the image is
        // freed when the lambda ends.
        image->release();
        image->initWithRawData(pixels.data(), 64, 64);
        auto* t = new Texture2D();
        t->initWithImage(image.get());
        return t;
    }();
    ValueMap sheet =
        FileUtils::getInstance().getValueMapFromData(reinterpret_cast<const char*>(data), size, "fuzz");
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(sheet, texture, "fuzz.plist");
    for (const auto& entry : valueAt(sheet, "frames").asValueMap()) {
        SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
        // An entry the cache turned down is fine; only frames it accepted are checked.
        if (!frame) continue;
        Rect r = frame->getTextureRect();
        // Touching the edge is allowed: x 56 with width 8 ends at 64 and passes, x 60 with width 8
        // ends at 68 and aborts.
        if (r.getMinX() < 0 || r.getMinY() < 0 || r.getMaxX() > 64 || r.getMaxY() > 64) std::abort();
    }
    // Without this, a frame left from an earlier input could answer for a name in the next.
    cache->removeSpriteFrames();
    return 0;
}
