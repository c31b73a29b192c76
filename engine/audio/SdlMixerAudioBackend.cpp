// The desktop audio backend over SDL_mixer. The device is opened on first use; when that
// fails (no audio device, as on a build server) the failure is logged once and every call
// becomes a no-op until end() lets the next call try again.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// Both the number of channels requested from the mixer and the length of the per-channel arrays,
// so the two must change together.
constexpr int kChannels = 32;

// ALSA prints its own error lines on standard error when it cannot find a device (eight of
// them without a sound card), before SDL returns the reason, which the warning below
// carries. While the device is probed, ALSA's errors go to a handler that drops them; after
// the probe ALSA's own handler is back. SDL loads the same library (by its soname), so the
// handler set here is the one it uses; without ALSA there is nothing to quieten.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

AlsaSetErrorHandler alsaErrorHandlerSetter() {
    static AlsaSetErrorHandler setter = [] {
        void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);  // kept open for SDL's use
        return lib ? reinterpret_cast<AlsaSetErrorHandler>(dlsym(lib, "snd_lib_error_set_handler")) : nullptr;
    }();
    return setter;
}

class QuietAlsa {
public:
    QuietAlsa() : m_set(alsaErrorHandlerSetter()) {
        if (m_set) m_set(&dropAlsaError);
    }
    ~QuietAlsa() {
        if (m_set) m_set(nullptr);  // ALSA's default handler
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    AlsaSetErrorHandler m_set;
};

class SdlMixerAudioBackend : public AudioBackend {
public:
    ~SdlMixerAudioBackend() override { end(); }

    int playEffect(const std::string& fullPath, bool loop, float /*pitch*/, float pan, float gain) override {
        // SDL_mixer has no pitch control; effects always play at their recorded pitch.
        Mix_Chunk* chunk = chunkFor(fullPath);
        // Covers both a closed device and a file that did not decode.
        if (!chunk) return 0;
        // Channel -1 asks for the first free one. The last argument counts repeats: 0 plays once,
        // -1 loops until halted.
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        // Mix_PlayChannel returns -1 when every channel is busy; the effect is then dropped and no
        // handle is used up.
        if (channel < 0 || channel >= kChannels) return 0;
        int handle = m_nextHandle++;
        // Overwrites the handle of whatever played here before, so an old handle can no longer
        // stop the new sound.
        m_channelHandle[channel] = handle;
        // Must be stored before volumeFor() reads it on the next line.
        m_channelGain[channel] = std::clamp(gain, 0.f, 1.f);
        Mix_Volume(channel, volumeFor(channel));
        float p = std::clamp(pan, -1.f, 1.f);
        // Panning only lowers the far side. For pan 0.5, left is 255 * 0.5 = 127 after truncation
        // and right stays 255; for pan 0 both are 255.
        Uint8 left = static_cast<Uint8>(255 * (p > 0 ? 1 - p : 1));
        Uint8 right = static_cast<Uint8>(255 * (p < 0 ? 1 + p : 1));
        Mix_SetPanning(channel, left, right);
        return handle;
    }

    void stopEffect(int handle) override {
        // Zero marks an unused slot, so it must not reach the search, where it would match all of
        // them.
        if (!m_open || handle <= 0) return;
        for (int ch = 0; ch < kChannels; ++ch) {
            if (m_channelHandle[ch] == handle) {
                Mix_HaltChannel(ch);
                m_channelHandle[ch] = 0;
            }
        }
    }

    void stopAllEffects() override {
        if (!m_open) return;
        Mix_HaltChannel(-1);
        std::fill(std::begin(m_channelHandle), std::end(m_channelHandle), 0);
    }

    void setEffectsVolume(float volume) override {
        m_volume = std::clamp(volume, 0.f, 1.f);
        // While the device is closed the value is just kept; open() applies it later.
        if (!m_open) return;
        for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, volumeFor(ch));
    }

    void preloadEffect(const std::string& fullPath) override { chunkFor(fullPath); }

    void playBackgroundMusic(const std::string& fullPath, bool loop) override {
        if (!open()) return;
        // The previous piece is halted and freed before loading, so a file that fails to decode
        // leaves silence, not the old music.
        stopBackgroundMusic();
        m_music = Mix_LoadMUS(fullPath.c_str());
        if (!m_music) {
            ENGINE_LOG_WARN("audio", "cannot decode music %s: %s", fullPath.c_str(), Mix_GetError());
            return;
        }
        // Mix_PlayMusic counts plays, not repeats: 1 plays the piece once.
        if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0)
            ENGINE_LOG_WARN("audio", "cannot play music %s: %s", fullPath.c_str(), Mix_GetError());
    }

    void pauseBackgroundMusic() override {
        if (m_open) Mix_PauseMusic();
    }
    void resumeBackgroundMusic() override {
        if (m_open) Mix_ResumeMusic();
    }
    void stopBackgroundMusic() override {
        if (!m_open) return;
        // Halting comes first because the mixer may still be reading the piece that is about to be
        // freed.
        Mix_HaltMusic();
        if (m_music) Mix_FreeMusic(m_music);
        m_music = nullptr;
    }
    bool isBackgroundMusicPlaying() const override {
        // Mix_PlayingMusic() stays true during a pause, hence the separate check. A piece that has
        // run out reports false although m_music is still set.
        return m_open && m_music && Mix_PlayingMusic() && !Mix_PausedMusic();
    }

    // Sounds are halted before their data is freed, and the data is freed before the mixer closes.
    // The volume and the handle counter survive, so handles from before do not match effects
    // started after reopening.
    void end() override {
        if (m_open) {
            Mix_HaltChannel(-1);
            stopBackgroundMusic();
            for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
            m_chunks.clear();
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_open = false;
        }
        // Outside the block above because a failed open leaves m_open false; clearing the flag
        // here is what permits another attempt.
        m_failed = false;
        std::fill(std::begin(m_channelHandle), std::end(m_channelHandle), 0);
    }

    void start() override { open(); }

private:
    bool open() {
        if (m_open) return true;
        if (m_failed) return false;
        // SDL's own SIGINT/SIGTERM handlers would turn a stop into an event nobody may read;
        // what a signal does is the application's to decide.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        QuietAlsa quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ENGINE_LOG_WARN("audio", "no audio device, sound is off: %s", SDL_GetError());
            m_failed = true;
            return false;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ENGINE_LOG_WARN("audio", "no audio device, sound is off: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_failed = true;
            return false;
        }
        Mix_AllocateChannels(kChannels);
        m_open = true;
        for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, volumeFor(ch));
        return true;
    }

    // Loads an effect once per path and keeps it until end(). The cache owns the chunk, so callers
    // must not free it. Failures are not cached: each new request tries the file again and logs
    // again.
    Mix_Chunk* chunkFor(const std::string& fullPath) {
        if (!open()) return nullptr;
        auto it = m_chunks.find(fullPath);
        if (it != m_chunks.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
        if (!chunk) {
            ENGINE_LOG_WARN("audio", "cannot decode effect %s: %s", fullPath.c_str(), Mix_GetError());
            return nullptr;
        }
        m_chunks.emplace(fullPath, chunk);
        return chunk;
    }

    int volumeFor(int channel) const {
        // Adding 0.5 rounds to the nearest step. With the mixer's maximum of 128, volume 0.7 and
        // gain 1, 89.6 becomes 90.
        return static_cast<int>(MIX_MAX_VOLUME * m_volume * m_channelGain[channel] + 0.5f);
    }

    bool m_open = false;
    bool m_failed = false;
    float m_volume = 1.f;
    int m_nextHandle = 1;
    int m_channelHandle[kChannels] = {};
    float m_channelGain[kChannels] = {};
    std::map<std::string, Mix_Chunk*> m_chunks;
    Mix_Music* m_music = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> createDeviceAudioBackend() { return std::make_unique<SdlMixerAudioBackend>(); }

}  // namespace engine
