// PNG and JPEG reading and writing for the tools, straight over libpng and libjpeg.
// Pixels are 8-bit RGBA, not premultiplied, rows top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  ///< width * height * 4 bytes
    bool empty() const { return width == 0 || height == 0; }
};

/// Encodes as PNG (colour type RGBA). compression 0..9.
bool encodePng(const Image& img, std::vector<uint8_t>& out, int compression = 6);
/// Encodes as baseline JPEG (alpha dropped).
bool encodeJpeg(const Image& img, std::vector<uint8_t>& out, int quality = 88);

/// Decodes a PNG of any colour type into RGBA; false with a reason on failure.
bool decodePng(const std::vector<uint8_t>& bytes, Image& img, std::string* why = nullptr);
bool decodeJpeg(const std::vector<uint8_t>& bytes, Image& img, std::string* why = nullptr);

bool readFile(const std::string& path, std::vector<uint8_t>& out);
/// Writes the whole file, creating missing parent folders.
bool writeFile(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace tools
