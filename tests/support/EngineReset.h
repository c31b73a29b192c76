// The one reset of the process-wide state between tests. The shared test main runs it
// after every test (once its fixture is gone), so the next test starts as a fresh process
// would, whichever fixture it uses and whatever order the tests run in (a binary run whole,
// shuffled, or one test per process under ctest). Fixtures may call it too.
#pragma once

namespace engine::test {

/// Puts the process-wide state back to how a process starts:
///   - first the steps added with addResetStep(), in the order they were added (the game's
///     own singletons, see tests/support/game/GameReset.cpp);
///   - waits for the texture loader, so no completion lands in the next test;
///   - destroys the director (running and pending scene, scheduler, actions, listeners,
///     view) and clears the main-thread queue and the autorelease pool;
///   - empties the sprite-frame and texture caches;
///   - closes the key-value store (the next use opens it again from disk);
///   - file access: the current folder as the only search path, the default writable
///     folder, no decode hook;
///   - the Java VM (a process has only one, so it stays) resolves classes through its own
///     class path again: no shell a test put on it answers the next test, and the shell
///     classes' static state goes with their class loader;
///   - forgets missing resources, message boxes and the recent log lines.
/// The audio engine is left alone here: the game's step takes out any backend a test
/// installed (linking the audio module into every test program brings its sound libraries
/// into programs that never play anything).
void resetEngineState();

/// Adds a step that resetEngineState() runs before the engine's own resets. A step runs
/// whatever a test did, so it must cope with singletons that were never made.
void addResetStep(void (*step)());

}  // namespace engine::test
