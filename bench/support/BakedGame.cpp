/*
 * Prepares one process-wide game world over a throwaway store folder, whose path the setup shares
 * with the exit handler that drops the data singletons and then deletes it.
 */
#include "BakedGame.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/DataDecode.h"
#include "app/HomePage.h"
#include "record/GameData.h"
#include "engine/base/Log.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

using namespace engine;

namespace bench {

namespace {

std::string& storeFolder() {
    static std::string folder;
    return folder;
}

void removeStore() {
    GameData::destroyInstance();
    UserDefault::destroyInstance();
    // With an error code passed in, a failed delete is ignored instead of throwing during exit.
    std::error_code ignored;
    std::filesystem::remove_all(storeFolder(), ignored);
}

}  // namespace

void useBakedGame() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string pattern = (std::filesystem::temp_directory_path() / "garage-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    storeFolder() = pattern;
    // Registered after the folder string is first built, so at exit the handler runs before that
    // string is destroyed.
    std::atexit(removeStore);
    logging::setEchoToStderr(false);
    auto& files = FileUtils::getInstance();
    files.setResourceRoot(std::string(GARAGE_BINARY_DIR) + "/resources");
    files.addSearchPath("english");
    files.setWritablePath(pattern);
    wex_RegisterDataDecode();
    for (const auto& sheet : HomePage::kSheets) SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet[0], sheet[1]);
}

void stand(HeadlessDriver& driver, float seconds) {
    // Rounds up to whole frames: at a dt of 0.25, 1 second gives 4 steps and 1.1 gives 5.
    for (float t = 0.f; t < seconds; t += driver.dt()) {
        TextureCache::getInstance()->waitForQuiescence();
        driver.step(1);
    }
}

}  // namespace bench
