// The audio engine: sound effects and one background music stream, behind a backend that
// the program picks (SDL_mixer by default, a recording backend in tests).
//
// Names are resolved through FileUtils' search paths; a sound that cannot be found is
// reported once to the missing-resource list and nothing plays. Main thread only.
//
// What the game asks to be heard (effects started, music started, paused, resumed and
// stopped) is kept by name, in order, whatever the backend does with it (a build or a
// machine without an audio device plays nothing but keeps the same record); takeHeard()
// hands it over and starts a new one. The newest kMaxHeard are kept.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();

    /// One thing the game asked to be heard.
    struct Heard {
        enum class What { EFFECT, MUSIC, MUSIC_PAUSE, MUSIC_RESUME, MUSIC_STOP };
        What what = What::EFFECT;
        std::string name;      ///< the file as the game named it (effects and music started)
        bool loop = false;     ///< an effect that loops, music that loops (as music does)
        bool muted = false;    ///< an effect started while the effects volume is 0
        bool missing = false;  ///< no such file: nothing plays
        /// "effect NAME", "music NAME", "music pause", "music resume", "music stop"; an
        /// effect that loops adds " loop", music that does not " once"; then " muted" and
        /// " missing" where they hold.
        std::string text() const;
    };
    static constexpr size_t kMaxHeard = 4096;
    /// What was asked since the last call, oldest first.
    std::vector<Heard> takeHeard();

    /// Replaces the backend (the old one is ended first). Null puts back the default.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend();

    // --- effects
    /// Plays an effect; returns its handle, or 0 when the file is missing or nothing plays.
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f, float gain = 1.f);
    void stopEffect(int handle);
    void stopAllEffects();
    /// Clamped to 0..1; scales every effect.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }
    void preloadEffect(const std::string& path);

    // --- background music
    void playBackgroundMusic(const std::string& path, bool loop = true);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying();

    /// Stops all sound and closes the device. Safe to call more than once; a later call of
    /// any other operation opens the device again.
    void end();
    /// Opens the audio device now, so the first sound does not stall a frame (the
    /// platform calls it at start).
    void start();

private:
    AudioEngine() = default;
    /// Full path of a sound, or "" after reporting it missing.
    std::string resolve(const std::string& path) const;

    void noteHeard(Heard heard);

    std::unique_ptr<AudioBackend> m_backend;
    float m_effectsVolume = 1.f;
    std::deque<Heard> m_heard;
};

}  // namespace engine
