// The native half of the Java launcher (cn/quorvan/toolkit/GameLauncher in the shell
// stand-in): what a phone's engine glue does once the library is loaded and its surface
// exists, for a plain Java process on the desktop. The launcher's natives call these on the
// launcher's thread, which becomes the game's main thread.
#pragma once

#include <string>

namespace launcher {

/// Sets the resource root and the writable folder, calls the native entry with the caller's
/// Java environment and the launcher's class in place of an activity, and launches the game
/// on a view without a surface (headless; audio through SDL's silent driver unless
/// SDL_AUDIODRIVER says otherwise). False, with one log line under "launcher", when the
/// resource folder does not exist, a game is already running, or the launch fails.
bool start(const std::string& resources, const std::string& writable, void* env, void* activity);

/// One frame of `dt` seconds (the main-thread queue, timers, actions, scene changes).
void frame(float dt);

/// What the running game shows, as space-separated key=value words:
///   scene=<class of the running scene's layer, or none>
///   banner=shown|none     (the facade has been told of a banner)
///   notices=<N>           (how many "BannerShow" notifications the game has posted)
///   language=<the language folder appended to the search path, or none>
std::string status();

/// Ends the game: the delegate, the director and the running scene. Safe without a start.
void stop();

/// Binds the launcher class's natives (nativeStart, nativeFrame, nativeStatus, nativeStop)
/// through the JNI host, now or whenever the class is resolved. JNI_OnLoad calls it.
void registerNatives();

}  // namespace launcher
