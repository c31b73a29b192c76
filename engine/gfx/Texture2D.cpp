/*
 * Keeps a picture's size and alpha flag on record while its pixels may come and go. initWithImage
 * records them, releasePixels drops only the image, and makePixelsAgain accepts a replacement only
 * at the recorded size. The destructor calls one hook shared by all textures, held in an atomic
 * pointer.
 */
#include "engine/gfx/Texture2D.h"

#include <atomic>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<void (*)(Texture2D*)> g_destroyHook{nullptr};
}

Texture2D::~Texture2D() {
    if (auto hook = g_destroyHook.load(std::memory_order_acquire)) hook(this);
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->isEmpty()) return false;
    m_image = image;
    m_width = image->getWidth();
    m_height = image->getHeight();
    m_hasAlpha = image->hasAlpha();
    // A path set before this call wins over the image's own.
    if (m_path.empty()) m_path = image->getFilePath();
    return true;
}

Texture2D* Texture2D::createWithImage(Image* image) {
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

void Texture2D::setPixelFile(const std::string& name) { m_pixelFile = name; }

void Texture2D::setPixelSource(PixelSource source) { m_source = std::move(source); }

bool Texture2D::releasePixels() {
    if (!m_image || !canMakePixelsAgain()) return false;
    m_image = nullptr;
    return true;
}

RefPtr<Image> Texture2D::readPixelFile(const std::string& name, std::string* error) {
    RefPtr<Image> image(new Image());
    // Drops the reference from new, so the RefPtr alone owns the image and frees it on failure.
    image->release();
    if (!image->initWithImageFile(name, error)) return nullptr;
    return image;
}

bool Texture2D::makePixelsAgain(Image* decoded) {
    if (m_image) return true;
    RefPtr<Image> image(decoded);
    std::string error;
    // The given image comes first, then the file; the source is asked only when no file is set.
    if (!image && !m_pixelFile.empty()) image = readPixelFile(m_pixelFile, &error);
    else if (!image && m_source) image = m_source();
    if (!image || image->isEmpty()) {
        ENGINE_LOG_ERROR("texture", "the pixels of '%s' cannot be made again%s%s", m_path.c_str(),
                         error.empty() ? "" : ": ", error.c_str());
        return false;
    }
    // Frame rects and texture coordinates rest on the recorded size, so a 64x32 image is refused
    // for a 64x64 texture.
    if (image->getWidth() != m_width || image->getHeight() != m_height) {
        ENGINE_LOG_ERROR("texture", "the pixels of '%s' came back %dx%d, not %dx%d", m_path.c_str(),
                         image->getWidth(), image->getHeight(), m_width, m_height);
        return false;
    }
    m_image = image;
    return true;
}

void Texture2D::setDestroyHook(void (*hook)(Texture2D*)) {
    g_destroyHook.store(hook, std::memory_order_release);
}

}  // namespace engine
