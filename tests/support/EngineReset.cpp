/*
 * Returns process-wide engine state to its starting point between tests. Registered steps run
 * first, while the engine singletons they may use are still in place, then the engine's own state
 * is torn down in a fixed order.
 */
#include "support/EngineReset.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"
#include "engine/io/UserDefault.h"
#include "engine/platform/JniHost.h"
#include "engine/platform/MessageBox.h"

namespace engine::test {

namespace {
std::vector<void (*)()>& resetSteps() {
    // Built on first use, so a step can be added even during static initialisation of another
    // source file.
    static std::vector<void (*)()> steps;
    return steps;
}
}  // namespace

void addResetStep(void (*step)()) {
    // Null is dropped here because the reset loop calls each entry unchecked.
    if (step) resetSteps().push_back(step);
}

void resetEngineState() {
    for (void (*step)() : resetSteps()) step();

    TextureCache::getInstance()->waitForQuiescence();
    Director::destroyInstance();
    MainThreadQueue::instance().clear();
    AutoreleasePool::current().drain();

    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    // Drained again for anything that emptying the caches left in the pool.
    AutoreleasePool::current().drain();

    UserDefault::destroyInstance();
    FileUtils& files = FileUtils::getInstance();
    files.resetDataCrypto();
    files.setResourceRoot("");
    files.setWritablePath("");

    if (JniHost::isAvailable()) JniHost::setShellClassPath("");

    clearMissingResources();
    clearMessageBoxes();
    logging::clear();
}

}  // namespace engine::test
