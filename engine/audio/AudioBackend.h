// The small interface an audio output implements: effects on channels, one background
// music stream. The facade (AudioEngine) resolves paths and keeps the volume; a backend
// only plays what it is given. The device backend is SDL_mixer on the desktop; a build
// without device backends has one that plays nothing; tests use a recording one.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Starts an effect from a resolved path; returns a handle > 0, or 0 when nothing plays
    /// (no device, undecodable file). The backend scales `gain` by the effects volume.
    virtual int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopEffect(int handle) = 0;
    virtual void stopAllEffects() = 0;
    /// 0..1, applied to every effect that is sounding now and to later ones.
    virtual void setEffectsVolume(float volume) = 0;
    /// Decodes and caches an effect so the first play does not stall.
    virtual void preloadEffect(const std::string& fullPath) = 0;

    virtual void playBackgroundMusic(const std::string& fullPath, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    /// True while music is started and not paused.
    virtual bool isBackgroundMusicPlaying() const = 0;

    /// Stops everything and frees the device; the backend may be used again afterwards.
    virtual void end() = 0;
    /// Opens the output device ahead of the first sound (it is opened on first use anyway).
    virtual void start() {}
};

/// The output device of this build, used when nothing else was installed: SDL_mixer on the
/// default (or SDL_AUDIODRIVER) device on the desktop; in a build without device backends,
/// a backend that plays nothing. Without a device every call is a silent no-op; the failure
/// is logged once under "audio".
std::unique_ptr<AudioBackend> createDeviceAudioBackend();

}  // namespace engine
