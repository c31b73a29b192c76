// Sprite sheets: trimming transparent borders, packing frames (some turned 90 degrees
// clockwise) into one texture, and writing the plist description in format 2 or 3.
#pragma once

#include <string>
#include <vector>

#include "tools/common/ImageIo.h"

namespace baker {

struct SheetFrame {
    std::string name;
    tools::Image image;  ///< the whole, untrimmed frame
    bool trim = true;
};

struct PackedSheet {
    tools::Image texture;
    std::string plist;
    int rotated = 0;  ///< how many frames are stored turned
    int trimmed = 0;  ///< how many frames lost transparent borders
};

/// Packs the frames and describes them; textureFile is the name written into the plist.
PackedSheet packSheet(std::vector<SheetFrame> frames, int format, const std::string& textureFile);

/// One picture per sheet showing every frame with its name under it.
tools::Image contactSheet(const std::string& title, const std::vector<SheetFrame>& frames);

}  // namespace baker
