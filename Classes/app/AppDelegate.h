// The application delegate: the game's side of the engine's life cycle. The launch
// registers the picture decoder, adds the language folder and fixes the 1280 by 720
// show-all design resolution; background and foreground stop and restart the drawing
// loop and the music, and the return to the foreground posts "resumeClip" so scenes can
// rebuild what was interrupted. The move to the background also checkpoints the key-value
// store (its database file alone then holds every value); the delegate's end closes it.
// One per process, made by the native entry.
#pragma once

#include <string>

#include "engine/platform/Application.h"

class AppDelegate : public engine::Application {
public:
    /// Seeds lrand48's generator with the time in seconds.
    AppDelegate();
    /// Shuts the audio engine down and closes the key-value store.
    ~AppDelegate() override;

    /// 8-bit red, green, blue and alpha, 24-bit depth, 8-bit stencil, no multisampling.
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    /// A locale name ("zh_TW") used in place of the device's when choosing the language
    /// folder; "" goes back to the device's. Set before launching (the desktop's --lang).
    static void setLanguageOverride(const std::string& locale);
};
