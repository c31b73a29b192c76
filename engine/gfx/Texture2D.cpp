/*
 * Ties a decoded image to a texture object and announces each texture's destruction through one
 * process-wide hook.
 */
#include "engine/gfx/Texture2D.h"

#include <atomic>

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
    // A path set beforehand wins: TextureCache sets its key first, and the image's own path must
    // not replace it.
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

void Texture2D::setDestroyHook(void (*hook)(Texture2D*)) {
    g_destroyHook.store(hook, std::memory_order_release);
}

}  // namespace engine
