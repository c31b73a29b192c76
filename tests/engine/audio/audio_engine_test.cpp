/*
 * Checks that the audio engine turns sound names into file paths, hands each request to its
 * current backend and keeps its own record of what was asked for. Most tests put a recording
 * backend behind the engine and read back the calls that reached it, while the device tests drive
 * the backend from createDeviceAudioBackend directly. The engine, the resource root and the list
 * of missing files outlive a single test, so the fixture resets them before each one. What the
 * device tests expect depends on whether the build has device backends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/MissingResources.h"

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::RecordingAudioBackend;

namespace {

// A 0.1 s mono 16-bit sine tone, enough for SDL_mixer to decode as effect and as music.
void writeWav(const fs::path& path) {
    // A tenth of 22050 gives 2205 samples, which is 4410 bytes of 16-bit data.
    const uint32_t rate = 22050, samples = rate / 10;
    std::vector<int16_t> pcm(samples);
    for (uint32_t i = 0; i < samples; ++i) pcm[i] = static_cast<int16_t>(8000 * std::sin(i * 0.1));
    // WAV numbers are little-endian and these helpers write the host's own byte order, so they
    // rely on a little-endian machine.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    // The RIFF size leaves out its own first eight bytes: 36 bytes of remaining headers plus 4410
    // of samples make 4446.
    o.write("RIFF", 4); u32(o, 36 + samples * 2); o.write("WAVE", 4);
    // In order: a 16-byte chunk, format 1 (plain PCM), one channel, the sample rate, 44100 bytes
    // per second, 2 bytes per sample frame and 16 bits per sample.
    o.write("fmt ", 4); u32(o, 16); u16(o, 1); u16(o, 1); u32(o, rate); u32(o, rate * 2); u16(o, 2); u16(o, 16);
    o.write("data", 4); u32(o, samples * 2);
    o.write(reinterpret_cast<const char*>(pcm.data()), samples * 2);
}

// Gives each test a temporary resource root holding one real sound, and an engine that talks to a
// fresh recording backend.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::logging::setEchoToStderr(false);
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "audio");
        writeWav(dir / "audio" / "addCoin.wav");
        engine::FileUtils::getInstance().setResourceRoot(dir.string());
        engine::clearMissingResources();
        auto rec = std::make_unique<RecordingAudioBackend>();
        // The raw pointer is taken before ownership moves to the engine. It is good only until the
        // engine is given another backend.
        backend = rec.get();
        AudioEngine::getInstance()->setBackend(std::move(rec));
        // The engine is shared by the tests and one of them leaves the volume at 0, so it is put
        // back here.
        AudioEngine::getInstance()->setEffectsVolume(1.f);
        // Installing a backend and setting the volume are themselves recorded as calls. Dropping
        // them lets a test count from zero.
        backend->clear();
        // Taking the record empties it, so requests from an earlier test do not show up in this
        // one.
        AudioEngine::getInstance()->takeHeard();
    }
    void TearDown() override {
        // A test may have left a device backend in the engine; a recording one takes its place
        // before the sound files are deleted.
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        fs::remove_all(dir);
    }
    std::string full(const std::string& name) { return engine::FileUtils::getInstance().fullPathForFilename(name); }

    fs::path dir;
    RecordingAudioBackend* backend = nullptr;
};

TEST_F(AudioEngineTest, EffectReachesTheBackendWithResolvedPathAndArguments) {
    auto* audio = AudioEngine::getInstance();
    int handle = audio->playEffect("audio/addCoin.wav", true, 1.5f, -0.25f, 0.5f);
    ASSERT_EQ(backend->calls().size(), 1u);
    const auto c = backend->calls()[0];  // a copy: later calls grow the vector
    EXPECT_EQ(c.op, "playEffect");
    // If the name did not resolve, both sides of the next comparison could be empty and still
    // match.
    EXPECT_FALSE(full("audio/addCoin.wav").empty());
    EXPECT_EQ(c.path, full("audio/addCoin.wav"));
    EXPECT_TRUE(c.loop);
    EXPECT_FLOAT_EQ(c.pitch, 1.5f);
    EXPECT_FLOAT_EQ(c.pan, -0.25f);
    EXPECT_FLOAT_EQ(c.gain, 0.5f);
    // The caller gets the backend's own handle, which is what makes the later stopEffect reach the
    // right sound.
    EXPECT_EQ(handle, c.handle);

    audio->stopEffect(handle);
    audio->preloadEffect("audio/addCoin.wav");
    audio->stopAllEffects();
    ASSERT_EQ(backend->calls().size(), 4u);
    EXPECT_EQ(backend->calls()[1].op, "stopEffect");
    EXPECT_EQ(backend->calls()[1].handle, handle);
    EXPECT_EQ(backend->calls()[2].op, "preloadEffect");
    EXPECT_EQ(backend->calls()[2].path, c.path);
    EXPECT_EQ(backend->calls()[3].op, "stopAllEffects");
}

// A name that resolves to no file stops at the engine: the effect's handle is 0 and the backend
// sees no call, be it effect, music or preload.
TEST_F(AudioEngineTest, MissingSoundPlaysNothingAndIsReportedOnce) {
    auto* audio = AudioEngine::getInstance();
    EXPECT_EQ(audio->playEffect("audio/nothere.wav"), 0);
    EXPECT_EQ(audio->playEffect("audio/nothere.wav"), 0);
    audio->playBackgroundMusic("audio/nomusic.wav", true);
    audio->preloadEffect("audio/nothere.wav");
    EXPECT_TRUE(backend->callsOf("playEffect").empty());
    EXPECT_TRUE(backend->callsOf("playBackgroundMusic").empty());
    EXPECT_TRUE(backend->callsOf("preloadEffect").empty());
    // Three requests for one name and one for the other leave two entries, in the order they were
    // first asked for.
    EXPECT_EQ(engine::missingResources(), (std::vector<std::string>{"audio/nothere.wav", "audio/nomusic.wav"}));
    EXPECT_EQ(engine::logging::matching("audio/nothere.wav").size(), 1u);
}

TEST_F(AudioEngineTest, EffectsVolumeIsClampedAndForwarded) {
    auto* audio = AudioEngine::getInstance();
    // Each pair is the volume set and the volume expected. The range is 0 to 1, so 2 becomes 1 and
    // -1 becomes 0.
    for (auto [in, out] : std::vector<std::pair<float, float>>{{0.f, 0.f}, {0.4f, 0.4f}, {2.f, 1.f}, {-1.f, 0.f}}) {
        backend->clear();
        audio->setEffectsVolume(in);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), out);
        // The backend gets one call per change, carrying the value after clamping.
        ASSERT_EQ(backend->callsOf("setEffectsVolume").size(), 1u);
        EXPECT_FLOAT_EQ(backend->callsOf("setEffectsVolume")[0].gain, out);
    }
}

TEST_F(AudioEngineTest, NewBackendIsGivenTheCurrentVolume) {
    auto* audio = AudioEngine::getInstance();
    // Zero differs from the 1 that SetUp chose, so a backend told a fixed full volume would fail
    // the check.
    audio->setEffectsVolume(0.f);
    auto next = std::make_unique<RecordingAudioBackend>();
    RecordingAudioBackend* nextRaw = next.get();
    backend->clear();
    audio->setBackend(std::move(next));
    ASSERT_EQ(nextRaw->calls().size(), 1u);
    EXPECT_EQ(nextRaw->calls()[0].op, "setEffectsVolume");
    EXPECT_FLOAT_EQ(nextRaw->calls()[0].gain, 0.f);
    // The engine has let go of the backend that SetUp created, so the fixture's pointer has to
    // follow the new one.
    backend = nextRaw;
}

TEST_F(AudioEngineTest, MusicStateFollowsPlayPauseResumeStop) {
    auto* audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("audio/addCoin.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    auto music = backend->callsOf("playBackgroundMusic");
    // Resuming continues the same music: it does not reach the backend as a second play.
    ASSERT_EQ(music.size(), 1u);
    EXPECT_TRUE(music[0].loop);
    EXPECT_EQ(music[0].path, full("audio/addCoin.wav"));
}

// Reads the record as text and empties it on the way, so a second call returns only what was asked
// for in between.
std::vector<std::string> heardTexts() {
    std::vector<std::string> out;
    for (const AudioEngine::Heard& h : AudioEngine::getInstance()->takeHeard()) out.push_back(h.text());
    return out;
}

// What the game asked to hear is kept by name and in order on a machine without any audio
// device too: the device backend then plays nothing, and the record is the same.
TEST_F(AudioEngineTest, WhatTheGameAskedToHearIsKeptInOrderWithOrWithoutADevice) {
    auto* audio = AudioEngine::getInstance();
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // The driver named in the environment does not exist, so the backend made here has no device
    // to open.
    audio->setBackend(engine::createDeviceAudioBackend());
    audio->playEffect("audio/addCoin.wav");
    audio->playBackgroundMusic("audio/addCoin.wav", true);
    audio->playEffect("audio/addCoin.wav", true);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    // Volume changes leave no entry of their own, but an effect asked for at volume 0 is marked as
    // muted.
    audio->setEffectsVolume(0.f);
    audio->playEffect("audio/addCoin.wav");
    audio->setEffectsVolume(1.f);
    audio->playEffect("audio/nothere.wav");
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic("audio/addCoin.wav", false);
    ::unsetenv("SDL_AUDIODRIVER");
    // Eleven calls give nine entries, as the two volume changes are left out. Effects are marked
    // when they loop, music when it does not.
    EXPECT_EQ(heardTexts(), (std::vector<std::string>{
                                "effect audio/addCoin.wav", "music audio/addCoin.wav", "effect audio/addCoin.wav loop",
                                "music pause", "music resume", "effect audio/addCoin.wav muted",
                                "effect audio/nothere.wav missing", "music stop", "music audio/addCoin.wav once"}));
    // taken once: the next call starts anew
    EXPECT_TRUE(heardTexts().empty());
    audio->playEffect("audio/addCoin.wav");
    EXPECT_EQ(heardTexts(), std::vector<std::string>{"effect audio/addCoin.wav"});
}

TEST_F(AudioEngineTest, OnlyTheNewestHeardAreKeptUntilTaken) {
    auto* audio = AudioEngine::getInstance();
    audio->playEffect("audio/first.wav");
    // Together with the first effect this makes one request more than the record holds, so the
    // oldest entry has to go.
    for (size_t i = 0; i < AudioEngine::kMaxHeard; ++i) audio->playEffect("audio/addCoin.wav");
    const auto heard = audio->takeHeard();
    ASSERT_EQ(heard.size(), AudioEngine::kMaxHeard);
    for (const auto& h : heard) EXPECT_EQ(h.name, "audio/addCoin.wav");
}

#if GARAGE_DEVICE_BACKENDS
// The SDL_mixer backend against SDL's dummy driver (no sound card needed) and against a
// driver that does not exist (no device at all): it plays on the first and stays silent,
// without crashing, on the second.
TEST_F(AudioEngineTest, SdlMixerBackendPlaysOnDummyDriverAndIsSilentWithoutDevice) {
    // The backend is called here without the engine, which would otherwise resolve the name, so it
    // needs the full path.
    const std::string wav = full("audio/addCoin.wav");
    {
        ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
        auto sdl = engine::createDeviceAudioBackend();
        EXPECT_EQ(sdl->playEffect(wav, false, 1.f, 0.f, 1.f), 0);
        sdl->playBackgroundMusic(wav, true);
        EXPECT_FALSE(sdl->isBackgroundMusicPlaying());
        // No effect was started, so handle 1 belongs to nothing. Stopping it must still be
        // harmless.
        sdl->stopEffect(1);
        sdl->stopAllEffects();
        sdl->setEffectsVolume(0.5f);
        sdl->end();
        // Ending twice is allowed, with or without a device.
        sdl->end();
    }
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto sdl = engine::createDeviceAudioBackend();
        int a = sdl->playEffect(wav, false, 1.f, 0.5f, 1.f);
        // This one loops because the tone lasts only 0.1 s and could be over before stopEffect is
        // reached.
        int b = sdl->playEffect(wav, true, 1.f, -0.5f, 0.2f);
        EXPECT_GT(a, 0);
        // Handles grow from one effect to the next, so two sounds are not mixed up.
        EXPECT_GT(b, a);
        sdl->setEffectsVolume(0.3f);
        sdl->stopEffect(b);
        // A file that cannot be loaded gives 0 even when the device works.
        EXPECT_EQ(sdl->playEffect(dir.string() + "/audio/missing.wav", false, 1.f, 0.f, 1.f), 0);
        sdl->playBackgroundMusic(wav, true);
        EXPECT_TRUE(sdl->isBackgroundMusicPlaying());
        sdl->pauseBackgroundMusic();
        EXPECT_FALSE(sdl->isBackgroundMusicPlaying());
        sdl->resumeBackgroundMusic();
        EXPECT_TRUE(sdl->isBackgroundMusicPlaying());
        sdl->end();
        // Ending also clears the music state, although the music was looping and had not been
        // stopped.
        EXPECT_FALSE(sdl->isBackgroundMusicPlaying());
        sdl->end();
        // Usable again after end(): the device reopens on demand.
        EXPECT_GT(sdl->playEffect(wav, false, 1.f, 0.f, 1.f), 0);
    }
    ::unsetenv("SDL_AUDIODRIVER");
}
#else
// A build without audio devices plays nothing and keeps no music state.
TEST_F(AudioEngineTest, DeviceBackendOfALogicOnlyBuildPlaysNothing) {
    // The factory still returns an object in such a build, so callers need no special case for it.
    auto none = engine::createDeviceAudioBackend();
    EXPECT_EQ(none->playEffect(full("audio/addCoin.wav"), false, 1.f, 0.f, 1.f), 0);
    none->playBackgroundMusic(full("audio/addCoin.wav"), true);
    EXPECT_FALSE(none->isBackgroundMusicPlaying());
    none->end();
}
#endif

}  // namespace
