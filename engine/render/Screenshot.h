// Screenshots: the last frame a view drew, saved as an RGBA PNG.
#pragma once

#include <string>

namespace engine {

class GLView;

/// Reads the view's last frame back and writes it to `pngPath`; false (logged) when the view
/// has no surface or the file cannot be written.
bool saveScreenshot(GLView* view, const std::string& pngPath);

}  // namespace engine
