// The one reset of the engine's process-wide state between tests. Every shared fixture
// calls it when its test ends (TearDown), so the next test starts as a fresh process would,
// whichever fixture it uses and whatever order the tests run in.
#pragma once

namespace engine::test {

/// Puts the engine's process-wide state back to how a process starts:
///   - waits for the texture loader, so no completion lands in the next test;
///   - destroys the director (running and pending scene, scheduler, actions, listeners,
///     view) and clears the main-thread queue and the autorelease pool;
///   - empties the sprite-frame and texture caches;
///   - closes the key-value store (the next use opens it again from disk);
///   - file access: the current folder as the only search path, the default writable
///     folder, no decode hook;
///   - forgets missing resources, message boxes and the recent log lines.
/// The audio engine is left alone: the fixtures that install a backend take it out again
/// (linking the audio module into every test program brings its sound libraries into
/// programs that never play anything). Game singletons (the player record, the UI kit's
/// settings, the platform facade) are the game fixtures' own business, and the Java VM
/// stays: a process has only one.
void resetEngineState();

}  // namespace engine::test
