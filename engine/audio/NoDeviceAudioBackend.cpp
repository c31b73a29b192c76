// The device backend of a build without audio devices (the logic-only arm64 build, where a
// phone brings its own audio): it plays nothing. The first request is logged once under
// "audio", so a build that forgot its audio says so.
#include "engine/audio/AudioBackend.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

class NoDeviceAudioBackend : public AudioBackend {
public:
    int playEffect(const std::string&, bool, float, float, float) override {
        noteSilence();
        return 0;
    }
    void stopEffect(int) override {}
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
    void preloadEffect(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override { noteSilence(); }
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void stopBackgroundMusic() override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    void end() override {}

private:
    void noteSilence() {
        if (m_noted) return;
        m_noted = true;
        ENGINE_LOG_INFO("audio", "this build has no audio device: sounds are not played");
    }
    bool m_noted = false;
};

}  // namespace

std::unique_ptr<AudioBackend> createDeviceAudioBackend() { return std::make_unique<NoDeviceAudioBackend>(); }

}  // namespace engine
