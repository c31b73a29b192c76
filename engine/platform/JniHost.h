// The Java VM the program talks to: an embedded VM on the desktop (libjvm loaded with
// dlopen, so a machine without a JDK still runs, with no VM), or, on the phone, the VM that
// loaded the library. Gives each thread its JNIEnv, caches class references as global
// references so that any thread finds the shell's classes, and binds native methods.
//
// Classes are looked up through one class loader: the shell class path's when one is set,
// otherwise the context class loader of the thread that created or handed over the VM
// (so a thread attached from native code later still sees the app's classes). Lookups
// load a class without initialising it.
//
// Native methods are bound with RegisterNatives when their class is resolved, before its
// static initialiser can run, so an initialiser that calls one of them finds it bound. An
// embedded VM does not look for native symbols in the executable, and while a library's
// JNI_OnLoad runs the VM does not look in that library yet; so every native is bound this
// way, also on the phone.
//
// Without a VM every call returns null / false and nothing happens.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace engine {

class JniHost {
public:
    struct Options {
        /// -Djava.class.path of the VM (jars or folders, ':'-separated).
        std::string classPath;
        /// Extra VM options, e.g. "-Xcheck:jni" (see vmOptionsFor for the memory defaults).
        std::vector<std::string> vmOptions;
        /// Path of libjvm.so. Empty: $JAVA_HOME/lib/server/libjvm.so, then the JDK the build
        /// was configured with.
        std::string libjvmPath;
    };

    struct NativeMethod {
        std::string name;
        std::string signature;
        void* function;
    };

    /// The options an embedded VM is made with: `given`, after the memory defaults for
    /// whatever neither `given` nor `environment` (the JAVA_TOOL_OPTIONS and _JAVA_OPTIONS
    /// the VM also reads, blank-separated) sets: a heap of 16 MB that may grow to 32 MB
    /// (any -Xms, -Xmx or -XX:...HeapSize / ...RAM... option counts as setting it) and the
    /// serial collector (any -XX:[+-]Use...GC). The shell needs a few megabytes; a VM left
    /// to size itself takes a quarter of the machine's memory with G1, whose young
    /// generation keeps moving into heap pages it has never touched, so the process grows
    /// for tens of minutes. A fixed small heap with the one-thread collector stays put.
    static std::vector<std::string> vmOptionsFor(const std::vector<std::string>& given, const std::string& environment);

    /// Creates the embedded VM on the calling thread, which becomes the main thread for
    /// class resolution. False (one log line under "jni") when libjvm cannot be loaded or
    /// the VM does not start. A VM already present is kept and true is returned; its class
    /// path cannot change, use setShellClassPath for that.
    static bool create(const Options& options);
    /// Uses a VM created elsewhere (the phone's, or the one that loads the library). The
    /// calling thread must be attached; its context class loader becomes the lookup loader.
    static bool attachExisting(JavaVM* vm);
    static bool isAvailable();
    static JavaVM* vm();

    /// The calling thread's JNIEnv; a thread the VM does not know is attached on first use
    /// and detached again when it exits. Null without a VM.
    static JNIEnv* env();

    /// Resolves classes through a new class loader over `classPath` (':'-separated jars or
    /// folders) instead of the VM's own class path. Drops every cached class reference;
    /// classes with registered natives are resolved again at once. Empty: back to the VM's
    /// class path. Main thread only.
    static bool setShellClassPath(const std::string& classPath);

    /// A global reference to the class "a/b/C", resolved once and cached; null (exception
    /// cleared) when there is no such class or no VM. The class is loaded but not
    /// initialised; its natives are bound at once. Any thread.
    static jclass findClass(const std::string& name);

    /// Natives to bind on `className` whenever it is resolved; bound at once when it already
    /// is. Methods the class does not declare are skipped (logged under "jni").
    static void addNatives(const std::string& className, const std::vector<NativeMethod>& methods);

    /// True when an exception was pending; it is logged under "jni" and cleared.
    static bool clearException(JNIEnv* env, const char* context);

    /// A new local Java string from UTF-8 (through UTF-16, so any character and any
    /// invalid byte is safe: invalid sequences arrive as U+FFFD). Null only when out of memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    /// A Java string as UTF-8 (unpaired surrogates become U+FFFD); "" for null.
    static std::string toUtf8(JNIEnv* env, jstring s);
};

}  // namespace engine
