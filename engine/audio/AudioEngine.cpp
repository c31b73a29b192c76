/*
 * Turns each sound request into an optional log line, an entry in the record of requests, and a
 * call on the installed backend. Paths pass through resolve() first, and a file that is not found
 * stops there, recorded but never sent on. The backend is created on first need by backend(),
 * which also hands it the volume kept here, so that volume outlasts a change of backend. The entry
 * is written before the backend is called, so the record does not depend on what the backend
 * manages to play.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

namespace engine {

// The instance is never deleted, so its destructor does not run at exit; end() or setBackend() is
// what closes a backend.
AudioEngine* AudioEngine::getInstance() {
    static AudioEngine* instance = new AudioEngine();  // lives to process exit, like the device
    return instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The old backend is ended while it is still owned, before the assignment destroys it. A null
    // argument leaves the pointer empty, and the next backend() call then creates the device
    // backend.
    if (m_backend) m_backend->end();
    m_backend = std::move(backend);
    // A new backend knows nothing of the volume set earlier, so it is passed on here, as in
    // backend().
    if (m_backend) m_backend->setEffectsVolume(m_effectsVolume);
}

AudioBackend& AudioEngine::backend() {
    if (!m_backend) {
        m_backend = createDeviceAudioBackend();
        m_backend->setEffectsVolume(m_effectsVolume);
    }
    return *m_backend;
}

std::string AudioEngine::resolve(const std::string& path) const {
    // An empty path skips the search and is reported as missing like any other unknown name.
    std::string full = path.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(path);
    if (full.empty()) reportMissingResource("sound", path, "AudioEngine");
    return full;
}

std::string AudioEngine::Heard::text() const {
    std::string s;
    // The pause, resume and stop cases return at once, so only started sounds reach the suffixes.
    // A looping effect a.wav started at volume 0 gives "effect a.wav loop muted".
    switch (what) {
        case What::EFFECT: s = "effect " + name + (loop ? " loop" : ""); break;
        case What::MUSIC: s = "music " + name + (loop ? "" : " once"); break;
        case What::MUSIC_PAUSE: return "music pause";
        case What::MUSIC_RESUME: return "music resume";
        case What::MUSIC_STOP: return "music stop";
    }
    if (muted) s += " muted";
    if (missing) s += " missing";
    return s;
}

void AudioEngine::noteHeard(Heard heard) {
    // Dropping the oldest entry before appending keeps the size at kMaxHeard or below.
    if (m_heard.size() >= kMaxHeard) m_heard.pop_front();
    m_heard.push_back(std::move(heard));
}

std::vector<AudioEngine::Heard> AudioEngine::takeHeard() {
    // The entries are moved out, which leaves hollow ones in the deque; the clear() that follows
    // removes them.
    std::vector<Heard> out(std::make_move_iterator(m_heard.begin()), std::make_move_iterator(m_heard.end()));
    m_heard.clear();
    return out;
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::string full = resolve(path);
    Heard heard;
    heard.what = Heard::What::EFFECT;
    heard.name = path;
    heard.loop = loop;
    // Only the effects volume counts here: an effect started with a gain of 0 is not marked muted.
    heard.muted = m_effectsVolume <= 0.f;
    heard.missing = full.empty();
    noteHeard(std::move(heard));
    if (full.empty()) return 0;
    return backend().playEffect(full, loop, pitch, pan, gain);
}

void AudioEngine::stopEffect(int handle) { backend().stopEffect(handle); }
void AudioEngine::stopAllEffects() { backend().stopAllEffects(); }

void AudioEngine::setEffectsVolume(float volume) {
    // Stored before backend() is called, so a backend created by that call already starts with the
    // new value.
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
    ENGINE_LOG_DEBUG("audio", "music play %s%s", path.c_str(), loop ? " (loop)" : "");
    Heard heard;
    heard.what = Heard::What::MUSIC;
    heard.name = path;
    heard.loop = loop;
    heard.missing = full.empty();
    noteHeard(std::move(heard));
    // When the file is missing the backend is not called, so music already playing carries on.
    if (!full.empty()) backend().playBackgroundMusic(full, loop);
}

void AudioEngine::pauseBackgroundMusic() {
    ENGINE_LOG_DEBUG("audio", "music pause");
    // The values follow the field order of Heard: what, name, loop, muted, missing. Reordering
    // those fields would change their meaning here.
    noteHeard({Heard::What::MUSIC_PAUSE, "", false, false, false});
    backend().pauseBackgroundMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    ENGINE_LOG_DEBUG("audio", "music resume");
    noteHeard({Heard::What::MUSIC_RESUME, "", false, false, false});
    backend().resumeBackgroundMusic();
}

void AudioEngine::stopBackgroundMusic() {
    ENGINE_LOG_DEBUG("audio", "music stop");
    noteHeard({Heard::What::MUSIC_STOP, "", false, false, false});
    backend().stopBackgroundMusic();
}
bool AudioEngine::isBackgroundMusicPlaying() { return backend().isBackgroundMusicPlaying(); }

void AudioEngine::start() { backend().start(); }

void AudioEngine::end() {
    // Uses the pointer directly, since backend() would create a backend merely to end it. The
    // ended backend stays installed for later calls.
    if (m_backend) m_backend->end();
}

}  // namespace engine
