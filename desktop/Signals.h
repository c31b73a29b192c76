// The runner's stop signals. SIGTERM and SIGINT end the run cleanly: the handler only
// records the signal and wakes the main loop, which stops at the next frame or line and
// shuts down as after "quit" (the exit status is then 128 + the signal). SIGPIPE is
// ignored, so a closed standard output shows up as a failed write, not as death.
#pragma once

namespace garage_desktop {

/// Installs the handlers; call after everything that might install its own (the Java VM,
/// SDL), so that these are the ones in force.
void installStopSignals();
/// The signal that asked the runner to stop, or 0.
int stopSignal();
/// A descriptor that becomes readable once a stop signal has arrived (for poll), or -1.
int stopWakeFd();

}  // namespace garage_desktop
