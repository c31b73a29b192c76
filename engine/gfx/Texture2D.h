// A picture the renderer can draw: the decoded pixels on the CPU side, plus a slot for the
// renderer's own handle. The renderer uploads lazily on the main thread and is told through
// the destroy hook when a texture goes away. Sizes in points equal pixels.
//
// A texture whose pixels can be had again (a picture file read again through the decode
// hook, or a source that makes them again: a label's text rendered again, the car body
// painted again) lets them go once the renderer has them on the GPU, and makes them again
// when a new GL context needs them; one without (pixels made in memory) keeps them.
#pragma once

#include <functional>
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
    /// Makes the texture's pixels again: an image of the same size, or null when it cannot.
    using PixelSource = std::function<RefPtr<Image>()>;

    Texture2D() = default;
    ~Texture2D() override;

    /// Texture over a decoded image (retained); false for an empty image.
    bool initWithImage(Image* image);
    /// Autoreleased texture over `image`, or nullptr when it is empty.
    static Texture2D* createWithImage(Image* image);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(float(m_width), float(m_height)); }
    bool hasAlpha() const { return m_hasAlpha; }

    /// The CPU pixels (RGBA8, rows from the top); null while they are let go (see releasePixels).
    const Image* getImage() const { return m_image.get(); }
    const unsigned char* getPixels() const { return m_image ? m_image->getData() : nullptr; }

    /// Where the pixels came from, for logs and the cache key.
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }

    /// The pixels are the picture file `name` (read again through FileUtils, so through the
    /// decode hook). Any thread may read it again: see readPixelFile.
    void setPixelFile(const std::string& name);
    const std::string& getPixelFile() const { return m_pixelFile; }
    /// The pixels are whatever `source` makes (main thread), when no file is set.
    void setPixelSource(PixelSource source);
    /// True when the pixels can be had again once let go.
    bool canMakePixelsAgain() const { return !m_pixelFile.empty() || bool(m_source); }
    /// Lets the CPU pixels go when they can be had again; true when they went.
    bool releasePixels();
    /// Makes the pixels again after releasePixels(), from `decoded` when given (the pixel
    /// file read elsewhere), else from the file or the source. True when the texture has
    /// pixels afterwards; a picture that cannot be had or has another size is logged and
    /// leaves none.
    bool makePixelsAgain(Image* decoded = nullptr);
    /// The pixel file decoded (any thread), or null with the reason in `error`.
    static RefPtr<Image> readPixelFile(const std::string& name, std::string* error);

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
    int m_width = 0, m_height = 0;
    bool m_hasAlpha = false;
    std::string m_path;
    std::string m_pixelFile;
    PixelSource m_source;
    unsigned m_backendHandle = 0;
    TextureFilter m_filter = TextureFilter::Linear;
};

}  // namespace engine
