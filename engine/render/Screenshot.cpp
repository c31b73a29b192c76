/*
 * Reads a view's pixels into memory and hands them to an Image, which writes the file.
 */
#include "engine/render/Screenshot.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/core/GLView.h"
#include "engine/gfx/Image.h"

namespace engine {

bool saveScreenshot(GLView* view, const std::string& pngPath) {
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    // The order matters: a null view is caught before the call, and the size is tested only after
    // a successful read.
    if (!view || !view->readPixels(rgba, w, h) || w <= 0 || h <= 0) {
        ENGINE_LOG_ERROR("render", "screenshot '%s': the view has no frame to read", pngPath.c_str());
        return false;
    }
    RefPtr<Image> image(new Image());
    image->release();
    if (!image->initWithRawData(rgba.data(), w, h) || !image->saveToFile(pngPath)) {
        ENGINE_LOG_ERROR("render", "screenshot '%s' could not be written", pngPath.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
