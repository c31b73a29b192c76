#include "engine/gfx/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

namespace engine {

namespace {
struct Request {
    std::string name;      // as the caller gave it, for the decode hook and logs
    std::string fullPath;  // "" when no search folder holds it
    std::function<void(Texture2D*)> callback;
};
}  // namespace

struct TextureCache::Impl {
    // Main thread only.
    std::unordered_map<std::string, RefPtr<Texture2D>> textures;

    // Shared with the loader thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Request> queue;
    bool busy = false;
    bool stopping = false;
    std::thread loader;

    // Starts the thread at the first request that needs it. addImageAsync calls this with the
    // mutex held, so the new thread waits at its first lock until the request is queued and the
    // mutex is free.
    void ensureLoader() {
        if (!loader.joinable()) loader = std::thread([this] { run(); });
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;  // stopping with nothing left
            Request req = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // Decoding runs unlocked so that the main thread can go on queueing requests; busy
            // tells waiters that work is still under way although the queue may be empty.
            lock.unlock();

            Image* image = nullptr;
            std::string error;
            // An unresolved name skips decoding but still goes through a completion, so its
            // failure is reported and called back like any other.
            if (!req.fullPath.empty()) {
                image = new Image();
                if (!image->initWithImageFile(req.name, &error)) {
                    image->release();
                    image = nullptr;
                }
            }
            // The completion owns the image from here on; this thread touches neither again
            // (reference counts are not atomic).
            RefPtr<Image> owned(image);
            // The RefPtr took its own reference, so the one from new is given up here, before the
            // image is handed over.
            if (image) image->release();
            runOnMainThread([this, req = std::move(req), owned = std::move(owned), error = std::move(error)]() mutable {
                complete(req, owned.get(), error);
            });

            lock.lock();
            // Cleared only after the completion was posted, so when waitForQuiescence returns, the
            // completions of finished requests have been posted.
            busy = false;
            if (queue.empty()) idle.notify_all();
        }
    }

    // Main thread: turns a decoded image into a cached texture and calls back.
    void complete(Request& req, Image* image, const std::string& error) {
        Texture2D* texture = nullptr;
        if (!req.fullPath.empty()) {
            auto it = textures.find(req.fullPath);
            if (it != textures.end()) texture = it->second.get();
        }
        if (!texture && image) texture = insert(req.fullPath, image, true);
        if (!texture)
            reportMissingResource(req.fullPath.empty() ? "file" : "picture", req.name,
                                  "TextureCache::addImageAsync", error);
        // Keep the texture alive through the callback even if it removes it from the cache.
        RefPtr<Texture2D> hold(texture);
        if (req.callback) req.callback(texture);
    }

    // `fromFile`: the key is the picture's full path, which gives the pixels again.
    Texture2D* insert(const std::string& key, Image* image, bool fromFile) {
        auto* texture = new Texture2D();
        texture->setPath(key);
        if (!texture->initWithImage(image)) {
            texture->release();
            return nullptr;
        }
        if (fromFile) texture->setPixelFile(key);
        textures[key] = texture;
        texture->release();  // the cache's RefPtr holds it now
        return texture;
    }
};

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

TextureCache::TextureCache() : m_impl(new Impl) {
    // The loader thread uses these; make them exist before (and so outlive) the cache.
    FileUtils::getInstance();
    MainThreadQueue::instance();
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Set under the mutex so that the loader cannot miss it between testing its condition and
        // going to sleep.
        m_impl->stopping = true;
        // Requests not started yet are dropped; their callbacks would have nobody to run them.
        m_impl->queue.clear();
    }
    m_impl->wake.notify_all();
    // Waits for a decode in progress. The main-thread queue can be cleared only after this,
    // because until then the loader may still post a completion.
    if (m_impl->loader.joinable()) m_impl->loader.join();
    // Completions still queued for the main thread point at this cache.
    MainThreadQueue::instance().clear();
    delete m_impl;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) {
        reportMissingResource("file", path, "TextureCache::addImage");
        return nullptr;
    }
    auto it = m_impl->textures.find(full);
    if (it != m_impl->textures.end()) return it->second.get();

    RefPtr<Image> image(new Image());
    image->release();
    std::string error;
    if (!image->initWithImageFile(path, &error)) {
        reportMissingResource("picture", path, "TextureCache::addImage", error);
        return nullptr;
    }
    return m_impl->insert(full, image.get(), true);
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    auto it = m_impl->textures.find(key);
    if (it != m_impl->textures.end()) return it->second.get();
    return m_impl->insert(key, image, false);
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback) {
    Request req{path, FileUtils::getInstance().fullPathForFilename(path), std::move(callback)};
    if (!req.fullPath.empty()) {
        auto it = m_impl->textures.find(req.fullPath);
        if (it != m_impl->textures.end()) {
            // The lambda holds its own reference, so the texture survives until the callback even
            // if it leaves the cache first.
            RefPtr<Texture2D> texture = it->second;
            runOnMainThread([cb = std::move(req.callback), texture]() {
                if (cb) cb(texture.get());
            });
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        m_impl->queue.push_back(std::move(req));
        m_impl->ensureLoader();
    }
    m_impl->wake.notify_one();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    // The key is tried as given first, for textures added under a key of the caller's choice, and
    // then as a file name resolved to its full path.
    auto it = m_impl->textures.find(key);
    if (it != m_impl->textures.end()) return it->second.get();
    std::string full = FileUtils::getInstance().fullPathForFilename(key);
    if (full.empty()) return nullptr;
    it = m_impl->textures.find(full);
    return it != m_impl->textures.end() ? it->second.get() : nullptr;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = m_impl->textures.begin(); it != m_impl->textures.end(); ++it) {
        if (it->second.get() == texture) {
            // One match is enough, since insert makes a new texture for each key. Erasing drops
            // just the cache's reference; a sprite that holds the texture keeps it.
            m_impl->textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_impl->textures.erase(key)) return;
    std::string full = FileUtils::getInstance().fullPathForFilename(key);
    if (!full.empty()) m_impl->textures.erase(full);
}

void TextureCache::removeAllTextures() {
    // Textures still held elsewhere live on, and loading such a file again makes a second texture
    // beside the old one.
    m_impl->textures.clear();
}

size_t TextureCache::getTextureCount() const {
    return m_impl->textures.size();
}

void TextureCache::forEachTexture(const std::function<void(Texture2D*)>& fn) const {
    for (const auto& [key, texture] : m_impl->textures) fn(texture.get());
}

void TextureCache::waitForQuiescence() {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    // Both parts are needed: while the last picture is being decoded the queue is already empty.
    // Callbacks may still be waiting for the main thread when this returns.
    m_impl->idle.wait(lock, [this] { return m_impl->queue.empty() && !m_impl->busy; });
}

}  // namespace engine
