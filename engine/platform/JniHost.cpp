/*
 * Loads or adopts a Java VM, gives native threads their JNIEnv, and looks up Java classes so that
 * registered native methods get bound to them. All shared state sits in one HostState behind one
 * mutex, which is not recursive: env(), isAvailable() and findClass() take it, so none of them may
 * be called with it held. Either create() or attachExisting() supplies the VM, then records the
 * calling thread's class loader and resolves each class that already has natives waiting. From
 * then on findClass() is the central path: it checks the cache, loads through the shell loader or
 * else the app loader, caches the class and binds its natives. Changing the shell class path
 * empties that cache and runs the binding again.
 */
#include "engine/platform/JniHost.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/JniHostUtf16.h"

#ifndef GARAGE_DEFAULT_LIBJVM
// The last resort of libjvmPath(); a build can define its own path instead.
#define GARAGE_DEFAULT_LIBJVM "/usr/lib/jvm/java-17-openjdk-amd64/lib/server/libjvm.so"
#endif

namespace engine {
namespace {

using CreateJavaVMFn = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint (*)(JavaVM**, jsize, jsize*);

// The mutex guards all the other fields. It is held for short reads and swaps and while the VM is
// created, but not while classes are loaded.
struct HostState {
    std::mutex mutex;
    JavaVM* vm = nullptr;
    void* library = nullptr;
    jobject shellLoader = nullptr;  // global ref, or null for the VM's own loader
    jobject appLoader = nullptr;    // global ref: the loader of the thread that gave us the VM
    jclass classClass = nullptr;    // global ref to java/lang/Class
    jmethodID forName = nullptr;    // Class.forName(String, boolean, ClassLoader)
    // Keyed by the name as given to findClass(). The cache owns these references, so callers must
    // not delete them, and they last only until setShellClassPath() empties the map.
    std::map<std::string, jclass> classes;  // global refs
    // Kept when the class cache is emptied, so that the same methods can be bound again to classes
    // loaded by a new loader.
    std::map<std::string, std::vector<JniHost::NativeMethod>> natives;
};

HostState& state() {
    static HostState* s = new HostState();  // Java threads may call in during static destruction
    return *s;
}

// Detaches, at thread exit, a thread that env() attached.
struct ThreadAttachment {
    // Stays null on a thread that was already attached when env() ran, so such a thread is not
    // detached here.
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

// Registers the methods one by one, so that one the class does not declare is logged and skipped
// while the others are still bound. The error the VM raises for it is cleared, because a pending
// exception would spoil the JNI calls that follow.
void registerNatives(JNIEnv* env, jclass cls, const std::string& className,
                     const std::vector<JniHost::NativeMethod>& methods) {
    for (const auto& m : methods) {
        JNINativeMethod jm{const_cast<char*>(m.name.c_str()), const_cast<char*>(m.signature.c_str()), m.function};
        if (env->RegisterNatives(cls, &jm, 1) != JNI_OK) {
            env->ExceptionClear();
            ENGINE_LOG_DEBUG("jni", "%s does not declare native %s%s", className.c_str(), m.name.c_str(),
                             m.signature.c_str());
        }
    }
}

// Class.forName wants dots where FindClass wants slashes: java/lang/String becomes
// java.lang.String.
std::string dotted(std::string name) {
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// Resolves a class without touching the cache and without initialising it, so that its
// natives can be bound before its static initialiser runs (which may call one); a new
// global ref or null. JNI's FindClass would initialise the class, so it is used only when
// no loader is known.
jclass resolveClass(JNIEnv* env, const std::string& name, jobject loader, jclass classClass, jmethodID forName) {
    jclass local = nullptr;
    if (loader && forName) {
        jstring jname = JniHost::newString(env, dotted(name));
        if (jname) local = static_cast<jclass>(env->CallStaticObjectMethod(classClass, forName, jname, JNI_FALSE, loader));
        if (jname) env->DeleteLocalRef(jname);
    } else {
        local = env->FindClass(name.c_str());
    }
    // clearException comes first so that it runs even when local is null; no exception is left
    // pending for the caller.
    if (JniHost::clearException(env, name.c_str()) || !local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

// Keeps, as the loader for every later class lookup, the context class loader of the calling
// thread (the system class loader when it has none). On the phone the VM is handed over on
// a Java thread of the app, whose loader sees the app's classes; threads attached from
// native code later do not, so their lookups must go through this loader.
void captureAppLoader(JNIEnv* env) {
    jclass threadCls = env->FindClass("java/lang/Thread");
    jclass loaderCls = env->FindClass("java/lang/ClassLoader");
    jclass classCls = env->FindClass("java/lang/Class");
    jobject loader = nullptr;
    jmethodID forName = nullptr;
    if (!JniHost::clearException(env, "class loader")) {
        jmethodID current = env->GetStaticMethodID(threadCls, "currentThread", "()Ljava/lang/Thread;");
        jmethodID context = env->GetMethodID(threadCls, "getContextClassLoader", "()Ljava/lang/ClassLoader;");
        jmethodID system = env->GetStaticMethodID(loaderCls, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
        forName = env->GetStaticMethodID(classCls, "forName", "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;");
        if (!JniHost::clearException(env, "class loader")) {
            jobject thread = env->CallStaticObjectMethod(threadCls, current);
            if (thread && !env->ExceptionCheck()) loader = env->CallObjectMethod(thread, context);
            if (thread) env->DeleteLocalRef(thread);
            if (JniHost::clearException(env, "context class loader")) loader = nullptr;
            // Reached both when the thread has no context loader and when asking for it threw.
            if (!loader) loader = env->CallStaticObjectMethod(loaderCls, system);
            if (JniHost::clearException(env, "system class loader")) loader = nullptr;
        }
    }
    {
        // The lock is taken only now, after the calls into Java, and covers just the swap of the
        // references.
        std::lock_guard<std::mutex> lock(state().mutex);
        HostState& s = state();
        if (s.appLoader) env->DeleteGlobalRef(s.appLoader);
        s.appLoader = loader ? env->NewGlobalRef(loader) : nullptr;
        // java/lang/Class and its method stay once found: lookups on other threads may be
        // using them.
        if (!s.classClass && forName) {
            s.classClass = static_cast<jclass>(env->NewGlobalRef(classCls));
            s.forName = forName;
        }
    }
    for (jobject o : {loader, static_cast<jobject>(threadCls), static_cast<jobject>(loaderCls),
                      static_cast<jobject>(classCls)})
        if (o) env->DeleteLocalRef(o);
}

// Binds natives that were added before there was a VM, or before the current loader was set. The
// names are copied first because findClass() takes the same mutex and would deadlock inside the
// loop.
void resolveClassesWithNatives() {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        for (const auto& entry : state().natives) names.push_back(entry.first);
    }
    for (const auto& n : names) JniHost::findClass(n);
}

// An explicit path wins and is returned unchecked, so a bad one shows up when it is loaded.
// JAVA_HOME counts only if its libjvm.so is readable; otherwise the built-in default is used.
std::string libjvmPath(const JniHost::Options& options) {
    if (!options.libjvmPath.empty()) return options.libjvmPath;
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) {
        std::string p = std::string(home) + "/lib/server/libjvm.so";
        if (::access(p.c_str(), R_OK) == 0) return p;
    }
    return GARAGE_DEFAULT_LIBJVM;
}

// The embedded VM's memory defaults (see vmOptionsFor).
constexpr const char* kDefaultHeap[] = {"-Xms16m", "-Xmx32m"};
constexpr const char* kDefaultCollector = "-XX:+UseSerialGC";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// True for options such as -Xmx64m, -XX:MaxHeapSize=64m or -XX:MaxRAMPercentage=50. One match
// drops both heap defaults, since mixing them can contradict: a given -Xms64m beside the default
// -Xmx32m would ask for an initial heap above the maximum, and the VM would not start.
bool setsHeap(const std::string& o) {
    if (startsWith(o, "-Xmx") || startsWith(o, "-Xms")) return true;
    if (!startsWith(o, "-XX:")) return false;
    return o.find("HeapSize") != std::string::npos || o.find("RAM") != std::string::npos;
}

// Compares only the part before any equals sign. -XX:+UseG1GC and -XX:-UseSerialGC match;
// -XX:+UseGCOverheadLimit does not, as it does not end in GC. Without this test the default
// collector could be requested next to another one, which the VM rejects as a conflict.
bool setsCollector(const std::string& o) {
    const size_t eq = o.find('=');
    const std::string name = o.substr(0, eq);
    return (startsWith(name, "-XX:+Use") || startsWith(name, "-XX:-Use")) && name.size() > 2 &&
           name.compare(name.size() - 2, 2, "GC") == 0;
}

// The environment's options the VM reads besides ours.
std::string environmentVmOptions() {
    // Each value gets a trailing space, so the last option of one variable does not run into the
    // first of the next.
    std::string out;
    for (const char* name : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"}) {
        if (const char* v = std::getenv(name); v && *v) {
            out += v;
            out += ' ';
        }
    }
    return out;
}

}  // namespace

// The environment text only decides which defaults are left out; its options are not returned,
// because the VM reads them itself. Defaults go before the given options. With -Xmx64m given and
// an empty environment the result is -XX:+UseSerialGC, -Xmx64m.
std::vector<std::string> JniHost::vmOptionsFor(const std::vector<std::string>& given, const std::string& environment) {
    std::vector<std::string> all = given;
    for (size_t start = 0; start < environment.size();) {
        const size_t end = std::min(environment.find_first_of(" \t\n", start), environment.size());
        // Runs of blanks yield no empty options. For "-Xmx64m  -ea" with two spaces, the first
        // token is 0 to 7, the pass at 8 finds end equal to start and adds nothing, and the pass
        // at 9 takes -ea up to the size, 12.
        if (end > start) all.push_back(environment.substr(start, end - start));
        start = end + 1;
    }
    bool heap = false, collector = false;
    for (const std::string& o : all) {
        heap = heap || setsHeap(o);
        collector = collector || setsCollector(o);
    }
    std::vector<std::string> out;
    if (!heap) out.insert(out.end(), std::begin(kDefaultHeap), std::end(kDefaultHeap));
    if (!collector) out.push_back(kDefaultCollector);
    out.insert(out.end(), given.begin(), given.end());
    return out;
}

// Does nothing more once a VM is known. A failure leaves the VM null, so the call can be repeated.
bool JniHost::create(const Options& options) {
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        HostState& s = state();
        if (s.vm) return true;
        std::string path = libjvmPath(options);
        // The handle is kept even when a later step fails, and a repeated call uses it again
        // whatever path its options name.
        s.library = s.library ? s.library : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!s.library) {
            ENGINE_LOG_WARN("jni", "no Java VM: cannot load %s (%s)", path.c_str(), ::dlerror());
            return false;
        }
        auto getCreated = reinterpret_cast<GetCreatedJavaVMsFn>(::dlsym(s.library, "JNI_GetCreatedJavaVMs"));
        auto createVm = reinterpret_cast<CreateJavaVMFn>(::dlsym(s.library, "JNI_CreateJavaVM"));
        if (!getCreated || !createVm) {
            ENGINE_LOG_WARN("jni", "no Java VM: %s lacks the invocation interface", path.c_str());
            return false;
        }
        JavaVM* existing = nullptr;
        jsize count = 0;
        // A process can hold only one VM, so one that is already running is adopted; the class
        // path and VM options given here then have no effect on it.
        if (getCreated(&existing, 1, &count) == JNI_OK && count > 0) {
            s.vm = existing;
        } else {
            std::vector<std::string> texts;
            texts.push_back("-Djava.class.path=" + options.classPath);
            for (const auto& o : vmOptionsFor(options.vmOptions, environmentVmOptions())) texts.push_back(o);
            std::vector<JavaVMOption> vmOptions(texts.size());
            // These pointers lead into the strings of texts, so texts must be complete before this
            // loop and must outlive the createVm call. Adding to it afterwards could move the
            // strings.
            for (size_t i = 0; i < texts.size(); ++i) vmOptions[i].optionString = const_cast<char*>(texts[i].c_str());
            JavaVMInitArgs args{};
            args.version = JNI_VERSION_1_8;
            args.nOptions = static_cast<jint>(vmOptions.size());
            args.options = vmOptions.data();
            // An option the VM does not know makes creation fail instead of being skipped.
            args.ignoreUnrecognized = JNI_FALSE;
            JNIEnv* env = nullptr;
            // On success the calling thread is already attached as the VM's main thread, so env()
            // finds it attached and does not mark it for detaching.
            jint rc = createVm(&s.vm, reinterpret_cast<void**>(&env), &args);
            if (rc != JNI_OK) {
                s.vm = nullptr;
                ENGINE_LOG_WARN("jni", "no Java VM: JNI_CreateJavaVM failed (%d)", static_cast<int>(rc));
                return false;
            }
        }
        ENGINE_LOG_INFO("jni", "Java VM ready, class path %s", options.classPath.c_str());
    }
    // Runs after the lock is released, since env() takes it again through vm().
    if (JNIEnv* e = env()) captureAppLoader(e);
    resolveClassesWithNatives();
    return true;
}

// Replaces whatever VM was known and returns false only for null. Call it on a thread whose
// context class loader sees the app's classes, because that loader is captured here. Classes
// already cached stay as they are.
bool JniHost::attachExisting(JavaVM* vm) {
    if (!vm) return false;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().vm = vm;
    }
    if (JNIEnv* e = env()) captureAppLoader(e);
    resolveClassesWithNatives();
    return true;
}

bool JniHost::isAvailable() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().vm != nullptr;
}

JavaVM* JniHost::vm() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().vm;
}

JNIEnv* JniHost::env() {
    JavaVM* jvm = vm();
    if (!jvm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = jvm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; on another error, such as an unsupported
    // JNI version, the result is null.
    if (rc != JNI_EDETACHED) return nullptr;
    // Daemon: a thread of ours must never keep the VM (and so the process) from ending.
    if (jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    t_attachment.vm = jvm;
    return env;
}

// Builds a URLClassLoader over the colon-separated entries and makes it the first choice for
// lookups; an empty path removes it, so lookups go back to the app loader. The new loader is
// complete before anything is swapped, so a false return leaves the old loader and the class cache
// untouched.
bool JniHost::setShellClassPath(const std::string& classPath) {
    JNIEnv* e = env();
    if (!e) return false;
    jobject loader = nullptr;
    if (!classPath.empty()) {
        jclass fileCls = e->FindClass("java/io/File");
        jclass uriCls = e->FindClass("java/net/URI");
        jclass urlCls = e->FindClass("java/net/URL");
        jclass loaderCls = e->FindClass("java/net/URLClassLoader");
        jclass baseLoaderCls = e->FindClass("java/lang/ClassLoader");
        if (clearException(e, "shell class loader")) return false;
        jmethodID fileCtor = e->GetMethodID(fileCls, "<init>", "(Ljava/lang/String;)V");
        jmethodID toUri = e->GetMethodID(fileCls, "toURI", "()Ljava/net/URI;");
        jmethodID toUrl = e->GetMethodID(uriCls, "toURL", "()Ljava/net/URL;");
        jmethodID loaderCtor = e->GetMethodID(loaderCls, "<init>", "([Ljava/net/URL;Ljava/lang/ClassLoader;)V");
        jmethodID systemLoader = e->GetStaticMethodID(baseLoaderCls, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
        if (clearException(e, "shell class loader")) return false;

        std::vector<std::string> parts;
        // Empty entries are dropped. For a.jar::b.jar the passes start at 0, 6 and 7; the one at 6
        // finds the second colon at once and adds nothing, so two parts result.
        for (size_t start = 0; start <= classPath.size();) {
            size_t end = classPath.find(':', start);
            if (end == std::string::npos) end = classPath.size();
            if (end > start) parts.push_back(classPath.substr(start, end - start));
            start = end + 1;
        }
        jobjectArray urls = e->NewObjectArray(static_cast<jsize>(parts.size()), urlCls, nullptr);
        for (size_t i = 0; urls && i < parts.size(); ++i) {
            jstring path = newString(e, parts[i]);
            jobject file = e->NewObject(fileCls, fileCtor, path);
            // Going through File.toURI escapes characters such as spaces and ends an existing
            // directory's URL with a slash, without which URLClassLoader would take it for a jar.
            jobject uri = file ? e->CallObjectMethod(file, toUri) : nullptr;
            jobject url = uri && !e->ExceptionCheck() ? e->CallObjectMethod(uri, toUrl) : nullptr;
            if (url && !e->ExceptionCheck()) e->SetObjectArrayElement(urls, static_cast<jsize>(i), url);
            // Freed on each pass, so a long class path does not pile up local references.
            for (jobject o : {static_cast<jobject>(path), file, uri, url})
                if (o) e->DeleteLocalRef(o);
        }
        // With the system loader as parent, a class it can see is taken from there before the new
        // path is searched.
        jobject parent = clearException(e, "shell class path") ? nullptr : e->CallStaticObjectMethod(baseLoaderCls, systemLoader);
        jobject local = urls && !clearException(e, "shell class path") ? e->NewObject(loaderCls, loaderCtor, urls, parent) : nullptr;
        if (clearException(e, "shell class loader")) local = nullptr;
        if (local) loader = e->NewGlobalRef(local);
        for (jobject o : {static_cast<jobject>(urls), parent, local, static_cast<jobject>(fileCls),
                          static_cast<jobject>(uriCls), static_cast<jobject>(urlCls),
                          static_cast<jobject>(loaderCls), static_cast<jobject>(baseLoaderCls)})
            if (o) e->DeleteLocalRef(o);
        if (!loader) return false;
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        HostState& s = state();
        // The cached classes came from the previous loader; dropping them makes the next lookup of
        // each name go through the new one. Any jclass obtained earlier from findClass() must be
        // looked up again.
        for (auto& entry : s.classes) e->DeleteGlobalRef(entry.second);
        s.classes.clear();
        if (s.shellLoader) e->DeleteGlobalRef(s.shellLoader);
        s.shellLoader = loader;
    }
    resolveClassesWithNatives();
    return true;
}

// Returns the cache's own global reference, or null when there is no VM or the class cannot be
// loaded. A failure is not remembered, so a later call tries again.
jclass JniHost::findClass(const std::string& name) {
    JNIEnv* e = env();
    if (!e) return nullptr;
    jobject loader;
    jclass classClass;
    jmethodID forName;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        const HostState& s = state();
        auto it = s.classes.find(name);
        if (it != s.classes.end()) return it->second;
        jobject chosen = s.shellLoader ? s.shellLoader : s.appLoader;
        // The local reference keeps the loader alive after the lock is released, even if another
        // thread replaces it and deletes the global reference meanwhile.
        loader = chosen ? e->NewLocalRef(chosen) : nullptr;
        classClass = s.classClass;
        forName = s.forName;
    }
    // Resolved outside the lock: loading runs Java code (the class loader's), which may
    // call back into natives from other threads.
    jclass cls = resolveClass(e, name, loader, classClass, forName);
    if (loader) e->DeleteLocalRef(loader);
    if (!cls) return nullptr;
    std::vector<NativeMethod> natives;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        // Another thread may have cached the same name during loading. Its entry wins, the
        // reference made here is freed, and binding the natives is left to that thread.
        auto [it, inserted] = state().classes.emplace(name, cls);
        if (!inserted) {
            e->DeleteGlobalRef(cls);
            return it->second;
        }
        // Copied under the same lock as the insertion, so no method is missed: one that
        // addNatives() stored earlier is in this copy, and one stored later finds the class in the
        // cache and is bound by addNatives() itself.
        auto n = state().natives.find(name);
        if (n != state().natives.end()) natives = n->second;
    }
    registerNatives(e, cls, name, natives);
    return cls;
}

// Can be called before there is a VM; the methods are then only stored. Otherwise a cached class
// gets just the new methods, while a class not yet cached is looked up, which binds its whole
// list.
void JniHost::addNatives(const std::string& className, const std::vector<NativeMethod>& methods) {
    jclass cls = nullptr;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& list = state().natives[className];
        list.insert(list.end(), methods.begin(), methods.end());
        auto it = state().classes.find(className);
        if (it != state().classes.end()) cls = it->second;
    }
    if (!isAvailable()) return;
    if (cls) {
        if (JNIEnv* e = env()) registerNatives(e, cls, className, methods);
    } else {
        findClass(className);
    }
}

// Returns true if an exception was pending, so callers use it as their failure test. The exception
// is cleared before it is described, because toString() cannot be called while one is pending. If
// toString() itself throws, that is cleared too and the plain word is logged.
bool JniHost::clearException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable t = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "exception";
    if (jclass objectCls = env->FindClass("java/lang/Object")) {
        jmethodID toString = env->GetMethodID(objectCls, "toString", "()Ljava/lang/String;");
        auto s = toString ? static_cast<jstring>(env->CallObjectMethod(t, toString)) : nullptr;
        if (env->ExceptionCheck()) env->ExceptionClear();
        else if (s) text = toUtf8(env, s);
        if (s) env->DeleteLocalRef(s);
        env->DeleteLocalRef(objectCls);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(t);
    ENGINE_LOG_DEBUG("jni", "%s: %s", context, text.c_str());
    return true;
}

// Goes through UTF-16 because JNI's NewStringUTF expects a modified UTF-8 that differs for
// characters above U+FFFF. U+1F600, four bytes in UTF-8, becomes two UTF-16 units here. The result
// is a local reference the caller should delete.
jstring JniHost::newString(JNIEnv* env, const std::string& utf8) {
    std::u16string u = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is UTF-16");
    return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
}

// A null string and a failure to get its characters both give an empty string, the latter with its
// exception cleared.
std::string JniHost::toUtf8(JNIEnv* env, jstring s) {
    if (!s) return std::string();
    jsize len = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return std::string();
    }
    // The length is passed along because the characters from GetStringChars need not end in a
    // zero.
    std::string out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(len));
    env->ReleaseStringChars(s, chars);
    return out;
}

}  // namespace engine
