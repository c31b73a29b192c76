/*
 * Turns sound names into full paths and hands the requests to a single backend, which is created
 * when first needed. A name that cannot be resolved stops here, so the backend sees no empty path.
 * The effects volume is kept on this side and given to each backend as it is installed or created,
 * so a swap does not lose it.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

namespace engine {

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine();  // lives to process exit, like the device
    return instance;
}

// Ending the old backend first releases its device before the new one is put to use. With null,
// m_backend stays empty and the next backend() call creates the device backend.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (m_backend) m_backend->end();
    m_backend = std::move(backend);
    if (m_backend) m_backend->setEffectsVolume(m_effectsVolume);
}

// Even a stop or a query creates the backend if none is set; end() is the exception.
AudioBackend& AudioEngine::backend() {
    if (!m_backend) {
        m_backend = createDeviceAudioBackend();
        m_backend->setEffectsVolume(m_effectsVolume);
    }
    return *m_backend;
}

std::string AudioEngine::resolve(const std::string& path) const {
    // An empty name skips the lookup but is still reported as missing.
    std::string full = path.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) reportMissingResource("sound", path, "AudioEngine");
    return full;
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::string full = resolve(path);
    if (full.empty()) return 0;
    return backend().playEffect(full, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(int handle) { backend().stopEffect(handle); }
void AudioEngine::stopAllEffects() { backend().stopAllEffects(); }

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(volume, 0.f, 1.f);
    backend().setEffectsVolume(m_effectsVolume);
}

void AudioEngine::preloadEffect(const std::string& path) {
    std::string full = resolve(path);
    if (!full.empty()) backend().preloadEffect(full);
}

// The music's state changes are rare and are what a player notices, so each one is logged.
void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string full = resolve(path);
    // Logged before the path is checked, so a request for a missing piece shows up too.
    ENGINE_LOG_DEBUG("audio", "music play %s%s", path.c_str(), loop ? " (loop)" : "");
    if (!full.empty()) backend().playBackgroundMusic(full, loop);
}

void AudioEngine::pauseBackgroundMusic() {
    ENGINE_LOG_DEBUG("audio", "music pause");
    backend().pauseBackgroundMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    ENGINE_LOG_DEBUG("audio", "music resume");
    backend().resumeBackgroundMusic();
}

void AudioEngine::stopBackgroundMusic() {
    ENGINE_LOG_DEBUG("audio", "music stop");
    backend().stopBackgroundMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() { return backend().isBackgroundMusicPlaying(); }

void AudioEngine::start() { backend().start(); }

void AudioEngine::end() {
    // Tests m_backend directly, since going through backend() would create one merely to end it.
    if (m_backend) m_backend->end();
}

}  // namespace engine
