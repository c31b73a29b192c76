// wexUiGlobalData: the UI kit's process-wide settings: the font and text colour of the
// kit's labels, the extension added to sound names that have none, and the sound-effect
// switch (kept in the key-value store under "enableMusicEff"; it mutes effects through
// the audio engine's effects volume).
//
// Built on first use and kept until the process ends. Main thread only.
#pragma once

#include <string>

#include "engine/base/Math.h"

class wexUiGlobalData {
public:
    static wexUiGlobalData* getInstance();
    /// Drops the settings; the next getInstance() builds them again (tests).
    static void destroyInstance();

    /// "fonts/jianti.ttf" when that file exists, else the system font "DengXian".
    const std::string& getFontName() const { return m_fontName; }
    void setFontName(const std::string& name) { m_fontName = name; }
    float getFontSize() const { return m_fontSize; }
    void setFontSize(float size) { m_fontSize = size; }
    const engine::Color3B& getTextColor() const { return m_textColor; }
    void setTextColor(const engine::Color3B& color) { m_textColor = color; }
    /// Added to a sound name that holds no "." (".wav").
    const std::string& getDefaultSoundExtension() const { return m_soundExtension; }
    void setDefaultSoundExtension(const std::string& ext) { m_soundExtension = ext; }

    /// Stores the switch under "enableMusicEff" and sets the effects volume to 1 or 0.
    void setEnableMusicEff(bool on);
    bool isEnableMusicEff() const { return m_musicEff; }

private:
    wexUiGlobalData();

    std::string m_fontName;
    float m_fontSize = 30.0f;
    engine::Color3B m_textColor{0, 0, 0};
    std::string m_soundExtension = ".wav";
    bool m_musicEff = true;
};
