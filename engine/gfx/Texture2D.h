// A picture the renderer can draw: the decoded pixels, kept on the CPU side, plus a slot
// for the renderer's own handle. The renderer uploads lazily on the main thread and is told
// through the destroy hook when a texture goes away. Sizes in points equal pixels.
#pragma once

#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/gfx/Image.h"

namespace engine {

/// How a texture is sampled between its pixels: blended (Linear) or the nearest pixel
/// (Nearest: hard pixel edges, no blur where two copies of a picture meet).
enum class TextureFilter { Linear, Nearest };

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    /// Texture over a decoded image (retained); false for an empty image.
    bool initWithImage(Image* image);
    /// Autoreleased texture over `image`, or nullptr when it is empty.
    static Texture2D* createWithImage(Image* image);

    int getPixelsWide() const { return m_image ? m_image->getWidth() : 0; }
    int getPixelsHigh() const { return m_image ? m_image->getHeight() : 0; }
    Size getContentSize() const { return Size(float(getPixelsWide()), float(getPixelsHigh())); }
    bool hasAlpha() const { return m_image && m_image->hasAlpha(); }

    /// The CPU pixels (RGBA8, rows from the top).
    const Image* getImage() const { return m_image.get(); }
    const unsigned char* getPixels() const { return m_image ? m_image->getData() : nullptr; }

    /// Where the pixels came from, for logs and the cache key.
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

    /// Sampling, Linear by default; the renderer applies a change at the next draw.
    void setFilter(TextureFilter filter) { m_filter = filter; }
    TextureFilter getFilter() const { return m_filter; }

    /// The renderer's handle (0 = not uploaded yet).
    unsigned getBackendHandle() const { return m_backendHandle; }
    void setBackendHandle(unsigned handle) { m_backendHandle = handle; }
    /// Called from every texture's destructor, before its pixels go (main thread).
    static void setDestroyHook(void (*hook)(Texture2D*));

private:
    RefPtr<Image> m_image;
    std::string m_path;
    unsigned m_backendHandle = 0;
    TextureFilter m_filter = TextureFilter::Linear;
};

}  // namespace engine
