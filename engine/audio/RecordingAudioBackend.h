// An audio backend that plays nothing and keeps every call with its arguments, so tests
// can check what the game asked the audio engine to do.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class RecordingAudioBackend : public AudioBackend {
public:
    struct Call {
        std::string op;    ///< the backend method name, e.g. "playEffect"
        std::string path;  ///< resolved path, when the call has one
        bool loop = false;
        float pitch = 0.f, pan = 0.f, gain = 0.f;  ///< playEffect; gain also for setEffectsVolume
        int handle = 0;    ///< returned by playEffect, passed to stopEffect
    };

    int playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(int handle) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    void preloadEffect(const std::string& fullPath) override;
    void playBackgroundMusic(const std::string& fullPath, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void end() override;

    const std::vector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    /// Calls whose op equals `op`.
    std::vector<Call> callsOf(const std::string& op) const;

private:
    std::vector<Call> m_calls;
    int m_nextHandle = 1;
    bool m_musicStarted = false;
    bool m_musicPaused = false;
};

}  // namespace engine
