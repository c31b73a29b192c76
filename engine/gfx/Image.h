// A decoded picture in memory: RGBA8 pixels, not premultiplied, rows top to bottom.
// PNG and JPEG are told apart by their signature, never by the file name. Undecodable
// input (truncated, garbage, too large) leaves the image empty and logs one "[image]" line,
// or, when the caller asks for the reason, logs nothing and hands the reason over. A
// scrambled picture (a type with a decode key) cut short has lost its end tag, so it is
// never restored: it is reported as truncated.
// An Image may be built on any thread and handed over to another.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Image : public Ref {
public:
    /// Largest width or height accepted from a file.
    static constexpr int kMaxDimension = 8192;

    Image() = default;

    /// Decodes PNG or JPEG bytes; false when they cannot be decoded. With `error`, the
    /// reason goes there instead of into the log.
    bool initWithImageData(const unsigned char* data, size_t size, std::string* error = nullptr);
    /// Reads the file through FileUtils::getContents (so the decode hook runs) and decodes it.
    bool initWithImageFile(const std::string& path, std::string* error = nullptr);
    /// Copies w * h * 4 bytes of RGBA pixels.
    bool initWithRawData(const unsigned char* rgba, int width, int height);
    /// Copies another image whole: pixels, size, alpha flag and file path. False (and
    /// empty) when it is empty.
    bool initWithCopy(const Image& other);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    /// RGBA8, row by row from the top; writable for in-place recolouring.
    unsigned char* getData() { return m_pixels.data(); }
    const unsigned char* getData() const { return m_pixels.data(); }
    size_t getDataLen() const { return m_pixels.size(); }
    /// True when the source had an alpha channel or a transparent colour.
    bool hasAlpha() const { return m_hasAlpha; }
    bool isEmpty() const { return m_pixels.empty(); }
    /// The file it came from, for logs ("" for data and raw pixels).
    const std::string& getFilePath() const { return m_path; }

    /// Writes the pixels as an RGBA PNG.
    bool saveToFile(const std::string& path) const;

    static bool isPng(const unsigned char* data, size_t size);
    static bool isJpeg(const unsigned char* data, size_t size);

private:
    bool decodePng(const unsigned char* data, size_t size, std::string& error);
    bool decodeJpeg(const unsigned char* data, size_t size, std::string& error);
    void clear();

    // Not zero-filled: a decoder writes every byte before the image counts as decoded, and
    // a bogus header claiming a huge picture costs no page faults before it fails.
    struct Pixels {
        std::unique_ptr<unsigned char[]> bytes;
        size_t count = 0;
        unsigned char* data() const { return bytes.get(); }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        void allocate(size_t n) {
            bytes.reset(new unsigned char[n]);
            count = n;
        }
        void reset() {
            bytes.reset();
            count = 0;
        }
    };

    int m_width = 0;
    int m_height = 0;
    bool m_hasAlpha = false;
    Pixels m_pixels;
    std::string m_path;
};

}  // namespace engine
