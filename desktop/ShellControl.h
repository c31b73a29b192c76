// The desktop runner's Java side: the embedded VM with the desktop shell on its class
// path, and the shell's controls for the automation protocol.
#pragma once

#include <string>
#include <vector>

namespace garage_desktop {

/// Starts the VM with the desktop shell (or `classPath` when given). false, logged, when
/// there is no JDK: the game then runs as without a shell.
bool startJava(const std::string& classPath, const std::string& profile);
/// "" or an error.
std::string shellSetProfile(const std::string& profile);
std::string shellReport(const std::string& kind);
/// The calls the game made to the shell since the last time, oldest first
/// ("FunctionLibrary.setBannerVisible(false)"); "" or an error (no VM, another shell).
std::string shellTakeCalls(std::vector<std::string>& calls);

}  // namespace garage_desktop
