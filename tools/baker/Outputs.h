// The non-picture resources: character-map strips, particle files, physics body files,
// WAV sounds and the font copy. Each returns the bytes to write; false with a reason when
// the manifest entry asks for something unknown.
#pragma once

#include <string>
#include <vector>

#include "tools/common/ImageIo.h"
#include "tools/common/Manifest.h"

namespace baker {

/// A one-row strip of cells (cell=WxH), one glyph per cell from glyphs= (UTF-8), drawn
/// from a real font.
bool makeCharmap(const tools::Entry& e, tools::Image& out, std::string& why);
bool makeParticle(const tools::Entry& e, std::vector<uint8_t>& out, std::string& why);
bool makeBody(const tools::Entry& e, std::vector<uint8_t>& out, std::string& why);
bool makeSound(const tools::Entry& e, std::vector<uint8_t>& out, std::string& why);

}  // namespace baker
