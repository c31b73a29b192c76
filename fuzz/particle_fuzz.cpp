// Particle property lists on arbitrary bytes: the loader (keys, numbers, embedded base64 /
// gzip / PNG / TIFF textures) and a few simulated and drawn frames must never crash.
#include <cstddef>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/RenderQueue.h"
#include "engine/gfx/ParticleSystem.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool muted = (engine::logging::setEchoToStderr(false), true);
    (void)muted;
    engine::random::seed(1);
    engine::ValueMap dict = engine::FileUtils::getInstance().getValueMapFromData(
        reinterpret_cast<const char*>(data), size, "fuzz.plist");
    {
        engine::RefPtr<engine::ParticleSystemQuad> system =
            engine::ParticleSystemQuad::createWithDictionary(dict, "");
        if (system) {
            engine::RenderQueue queue;
            for (int i = 0; i < 5; ++i) {
                system->update(1.f / 30.f);
                queue.clear();
                system->draw(queue, engine::AffineTransform::identity());
            }
        }
    }
    engine::AutoreleasePool::current().drain();
    engine::TextureCache::getInstance()->removeAllTextures();  // decode again next time
    return 0;
}
