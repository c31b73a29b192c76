// The monkey's kills are real: with --monkey-kills the runner's first process starts nothing
// of the game. It forks the game process and stays behind as its supervisor; when the game
// process asks to be killed (at the moment its seed chose: after some store commit or frame
// of an event, or of a launch) it hands over what the next process must carry on with (the
// event counter, the generator, the record read before the kill, the report's history) and
// waits, and the supervisor ends it with SIGKILL: no destructor, no store close, no flush
// runs. It then forks the next game process, which starts the game on the same data folder,
// as a phone starts a killed app, and checks what the kill left. The supervisor's exit code
// is the last game process's (128 + the signal when a signal ended it); SIGTERM and SIGINT
// are passed on to it.
#pragma once

#include <string>

namespace garage_desktop {

/// Called before anything of the game starts (no thread may run yet). Returns true in a game
/// process, with `resume` holding what the process before it handed over ("" for the
/// first); returns false in the supervisor once the game processes are done, with their
/// exit code in `exitCode`.
bool superviseMonkey(std::string& resume, int& exitCode);

/// In a game process under a supervisor: hands `resume` to it and waits for the SIGKILL.
/// Never returns. Without a supervisor (no --monkey-kills) the process kills itself.
[[noreturn]] void killMe(const std::string& resume);

}  // namespace garage_desktop
