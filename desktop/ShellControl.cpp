/*
 * Starts the embedded Java VM and then drives the desktop shell through static methods of one Java
 * class, looked up by name on each call. startJava has to succeed first; until then the controls
 * return an error text and do nothing. In the controls an empty string means success, and Java
 * exceptions are cleared and turned into error texts, so none stays pending for the next JNI call.
 */
#include "desktop/ShellControl.h"

#include "app/LanguageFolder.h"
#include "engine/base/Log.h"
#include "engine/platform/JniHost.h"

using engine::JniHost;

namespace garage_desktop {

namespace {
constexpr const char* kShellClass = "cn/quorvan/toolkit/DesktopShell";

// Serves the shell methods that are static, take one String and return a boolean, which is what
// the signature "(Ljava/lang/String;)Z" says. A false from Java becomes "<method> refused <arg>".
std::string callBoolString(const char* method, const std::string& arg) {
    if (!JniHost::isAvailable()) return "no Java VM";
    JNIEnv* env = JniHost::env();
    jclass cls = JniHost::findClass(kShellClass);
    if (!env || !cls) return "the shell has no DesktopShell class";
    jmethodID id = env->GetStaticMethodID(cls, method, "(Ljava/lang/String;)Z");
    if (!id) {
        // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        JniHost::clearException(env, method);
        return std::string("the shell has no ") + method;
    }
    jstring s = JniHost::newString(env, arg);
    jboolean ok = env->CallStaticBooleanMethod(cls, id, s);
    // Native code that does not return to Java keeps its local references, so they are released by
    // hand. This call is allowed even with an exception pending.
    env->DeleteLocalRef(s);
    // Tested before `ok` is used, as the result means nothing when the method threw.
    if (JniHost::clearException(env, method)) return std::string(method) + " threw";
    return ok ? "" : std::string(method) + " refused " + arg;
}
}  // namespace

bool startJava(const std::string& classPath, const std::string& profile) {
    JniHost::Options options;
    options.classPath = classPath.empty() ? std::string(GARAGE_DEFAULT_SHELL_JAR) : classPath;
    // The VM must not take SIGTERM and SIGINT for its own shutdown: the runner ends on them.
    options.vmOptions.push_back("-Xrs");
    if (!profile.empty()) options.vmOptions.push_back("-Dgarage.shell.profile=" + profile);
    // The game asks the VM for the device's locale. A JVM takes it from the environment only
    // when the system has that locale installed, so hand it over as the environment names it.
    const DeviceLanguage locale = environmentLanguage();
    if (!locale.language.empty()) {
        options.vmOptions.push_back("-Duser.language=" + locale.language);
        options.vmOptions.push_back("-Duser.country=" + locale.region);
    }
    if (!JniHost::create(options)) {
        ENGINE_LOG_WARN("runner", "no Java VM; running without the shell");
        return false;
    }
    return true;
}

std::string shellTakeCalls(std::vector<std::string>& calls) {
    // Emptied before the first check, so a caller never sees old calls next to an error.
    calls.clear();
    if (!JniHost::isAvailable()) return "no Java VM: the game's calls reach no shell";
    JNIEnv* env = JniHost::env();
    jclass cls = JniHost::findClass(kShellClass);
    if (!env || !cls) return "the shell has no DesktopShell class";
    jmethodID id = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
    if (!id) {
        JniHost::clearException(env, "takeCalls");
        return "the shell has no takeCalls";
    }
    auto* text = static_cast<jstring>(env->CallStaticObjectMethod(cls, id));
    if (JniHost::clearException(env, "takeCalls")) return "takeCalls threw";
    const std::string all = JniHost::toUtf8(env, text);
    if (text) env->DeleteLocalRef(text);
    size_t from = 0;
    while (from < all.size()) {
        // The last line may lack its newline. "a\nb" and "a\nb\n" both give two calls, since the
        // loop stops once `from` reaches the end.
        size_t end = all.find('\n', from);
        if (end == std::string::npos) end = all.size();
        calls.push_back(all.substr(from, end - from));
        from = end + 1;
    }
    return "";
}

std::string shellSetProfile(const std::string& profile) { return callBoolString("setProfile", profile); }
std::string shellReport(const std::string& kind) { return callBoolString("report", kind); }

}  // namespace garage_desktop
