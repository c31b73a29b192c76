/*
 * Appends one record per backend call and keeps two flags that imitate the state of a music
 * stream. Effects get handles but are not tracked as sounding, while the music flags follow play,
 * pause, resume, stop and end so that the playing query gives a plausible answer. Queries are not
 * recorded.
 */
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {
namespace {
RecordingAudioBackend::Call named(const char* op) {
    RecordingAudioBackend::Call c;
    c.op = op;
    return c;
}
}  // namespace

int RecordingAudioBackend::playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) {
    Call c;
    c.op = "playEffect";
    c.path = fullPath;
    c.loop = loop;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    // Handles count up from 1, so 0 keeps its meaning of "nothing plays". Neither clear() nor
    // end() restarts the count.
    c.handle = m_nextHandle++;
    m_calls.push_back(c);
    return c.handle;
}

// The handle is recorded as given, even if no effect was started with it.
void RecordingAudioBackend::stopEffect(int handle) {
    Call c;
    c.op = "stopEffect";
    c.handle = handle;
    m_calls.push_back(c);
}

void RecordingAudioBackend::stopAllEffects() { m_calls.push_back(named("stopAllEffects")); }

void RecordingAudioBackend::setEffectsVolume(float volume) {
    Call c;
    c.op = "setEffectsVolume";
    // The volume goes into the gain field exactly as received, without clamping.
    c.gain = volume;
    m_calls.push_back(c);
}

void RecordingAudioBackend::preloadEffect(const std::string& fullPath) {
    Call c;
    c.op = "preloadEffect";
    c.path = fullPath;
    m_calls.push_back(c);
}

void RecordingAudioBackend::playBackgroundMusic(const std::string& fullPath, bool loop) {
    Call c;
    c.op = "playBackgroundMusic";
    c.path = fullPath;
    c.loop = loop;
    m_calls.push_back(c);
    m_musicStarted = true;
    m_musicPaused = false;
}

void RecordingAudioBackend::pauseBackgroundMusic() {
    m_calls.push_back(named("pauseBackgroundMusic"));
    // A pause before any music has started is recorded but leaves the state alone.
    if (m_musicStarted) m_musicPaused = true;
}

void RecordingAudioBackend::resumeBackgroundMusic() {
    m_calls.push_back(named("resumeBackgroundMusic"));
    m_musicPaused = false;
}

void RecordingAudioBackend::stopBackgroundMusic() {
    m_calls.push_back(named("stopBackgroundMusic"));
    m_musicStarted = false;
    m_musicPaused = false;
}

bool RecordingAudioBackend::isBackgroundMusicPlaying() const { return m_musicStarted && !m_musicPaused; }

// Resets the music state but keeps the recorded calls, so they can still be examined after
// shutdown.
void RecordingAudioBackend::end() {
    m_calls.push_back(named("end"));
    m_musicStarted = false;
    m_musicPaused = false;
}

// Returns copies in call order, which stay valid after clear().
std::vector<RecordingAudioBackend::Call> RecordingAudioBackend::callsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const auto& c : m_calls)
        if (c.op == op) out.push_back(c);
    return out;
}

}  // namespace engine
