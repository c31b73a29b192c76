// The process-wide texture cache, keyed by full path. Synchronous loads decode on the
// calling thread; asynchronous loads read the file (decode hook included) and decode it on
// one loader thread and complete on the main thread through the main-thread queue, exactly
// once per request, with nullptr when the picture is missing or undecodable.
// A texture read from a file reads its pixels again from that file when a new GL context
// needs them (Texture2D::setPixelFile); one made from an image handed in keeps its pixels.
#pragma once

#include <functional>
#include <string>

#include "engine/gfx/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();

    /// The cached texture for `path`, else loads it now. nullptr (and a missing-resource
    /// report) when the file is absent or cannot be decoded. Main thread.
    Texture2D* addImage(const std::string& path);
    /// Caches an already decoded image under `key`; a texture already cached under `key`
    /// is returned instead.
    Texture2D* addImage(Image* image, const std::string& key);
    /// Loads on the loader thread; `callback` runs on the main thread when the queue is
    /// drained, never inside this call, even when the texture is already cached.
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);

    /// The cached texture for a full path or a name as passed to addImage, else nullptr.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t getTextureCount() const;
    /// Calls `fn` with every cached texture, in no particular order (main thread).
    void forEachTexture(const std::function<void(Texture2D*)>& fn) const;

    /// Blocks until every request handed to the loader thread has posted its completion.
    void waitForQuiescence();

    ~TextureCache();

private:
    TextureCache();
    struct Impl;
    Impl* m_impl;
};

}  // namespace engine
