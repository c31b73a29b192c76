/*
 * Calls static Java methods through JNI, with one helper for each signature it supports. A helper
 * resolves the method with find, wraps string arguments in LocalStrings, makes the call and clears
 * a pending Java exception before handing back the result. A failed lookup ends the helper early
 * with its default. Constructing the singleton is a separate job: it binds the native entries
 * through which Java calls back.
 */
#include "platform/CJavaHelper.h"

#include <initializer_list>

#include "platform/JavaBridge.h"
#include "engine/platform/JniHost.h"
#include "engine/platform/MessageBox.h"

using engine::JniHost;

namespace {

// A resolved static method, or nothing (everything null) when it cannot be called.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;  // cached global reference, not released per call
    jmethodID id = nullptr;
    // Testing the id alone is enough, because find fills all three fields together or leaves them
    // all null.
    explicit operator bool() const { return id != nullptr; }
};

// Resolves the method anew on every call. The signature has to match the Java declaration exactly:
// "(I)V" does not find a method that takes a long.
StaticMethod find(const std::string& cls, const std::string& method, const char* signature) {
    StaticMethod m;
    JNIEnv* env = JniHost::env();
    if (!env) return m;
    jclass c = JniHost::findClass(cls);
    if (!c) return m;
    jmethodID id = env->GetStaticMethodID(c, method.c_str(), signature);
    // GetStaticMethodID leaves an error pending in the VM when it finds nothing. It is cleared
    // here because ordinary JNI calls are not allowed while an exception is pending.
    if (JniHost::clearException(env, method.c_str()) || !id) return m;
    m.env = env;
    m.cls = c;
    m.id = id;
    return m;
}

void reportMissing(const std::string& method) { engine::showMessageBox("function not exist!", method); }

// Argument strings made for one call, released when it returns.
class LocalStrings {
public:
    // Takes at most three strings, the size of m_refs. One that fails to convert is stored as null
    // and still counted, so the indexes keep matching the argument order.
    LocalStrings(JNIEnv* env, std::initializer_list<const std::string*> values) : m_env(env) {
        for (const std::string* v : values) m_refs[m_count++] = JniHost::newString(env, *v);
    }
    // The VM frees local references by itself only when native code returns to Java, so a
    // long-running native loop would pile them up without this.
    ~LocalStrings() {
        for (int i = 0; i < m_count; ++i)
            if (m_refs[i]) m_env->DeleteLocalRef(m_refs[i]);
    }
    jstring operator[](int i) const { return m_refs[i]; }
    // False if even one string could not be made; callers then skip the Java call instead of
    // passing it a null.
    bool ok() const {
        for (int i = 0; i < m_count; ++i)
            if (!m_refs[i]) return false;
        return true;
    }

private:
    JNIEnv* m_env;
    jstring m_refs[3] = {};
    int m_count = 0;
};

// The returned string as UTF-8, releasing the local reference; "" after an exception.
std::string takeString(JNIEnv* env, jobject result, const std::string& method) {
    // The exception has to be cleared first, since the conversion may not run with one pending.
    // After a throw the result holds no usable string.
    bool threw = JniHost::clearException(env, method.c_str());
    auto s = static_cast<jstring>(result);
    std::string out = threw ? std::string() : JniHost::toUtf8(env, s);
    if (s) env->DeleteLocalRef(s);
    return out;
}

}  // namespace

// Runs once, on the first getInstance(). The static helpers do not trigger it; CPlatformDelegate's
// constructor does, when it fetches this singleton to set the class name.
CJavaHelper::CJavaHelper() {
    // An embedded desktop VM does not look up native symbols in the process: the shell's
    // entries are bound by hand, whichever way the VM came.
    registerJavaNatives();
}

void CJavaHelper::callStaticVoidVoidFunction(const std::string& cls, const std::string& method) {
    if (auto m = find(cls, method, "()V")) {
        m.env->CallStaticVoidMethod(m.cls, m.id);
        JniHost::clearException(m.env, method.c_str());
    }
}

bool CJavaHelper::callStaticBoolVoidFunction(const std::string& cls, const std::string& method) {
    auto m = find(cls, method, "()Z");
    if (!m) return false;
    jboolean r = m.env->CallStaticBooleanMethod(m.cls, m.id);
    // The exception check stands left of && so that it runs whatever r holds. After a throw r has
    // no meaning and false is returned.
    return !JniHost::clearException(m.env, method.c_str()) && r == JNI_TRUE;
}

std::string CJavaHelper::callStaticStringVoidFunction(const std::string& cls, const std::string& method) {
    auto m = find(cls, method, "()Ljava/lang/String;");
    if (!m) return std::string();
    return takeString(m.env, m.env->CallStaticObjectMethod(m.cls, m.id), method);
}

void CJavaHelper::callStaticVoidString3Function(const std::string& cls, const std::string& method,
                                                const std::string& a, const std::string& b, const std::string& c) {
    auto m = find(cls, method, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!m) return;
    LocalStrings s(m.env, {&a, &b, &c});
    if (s.ok()) m.env->CallStaticVoidMethod(m.cls, m.id, s[0], s[1], s[2]);
    // Also covers a failed string conversion, which can leave an OutOfMemoryError pending although
    // no method was called.
    JniHost::clearException(m.env, method.c_str());
}

void CJavaHelper::callStaticVoidStringFunction(const std::string& cls, const std::string& method, const std::string& value) {
    auto m = find(cls, method, "(Ljava/lang/String;)V");
    if (!m) return;
    LocalStrings s(m.env, {&value});
    if (s.ok()) m.env->CallStaticVoidMethod(m.cls, m.id, s[0]);
    JniHost::clearException(m.env, method.c_str());
}

float CJavaHelper::callStaticFloatVoidFunction(const std::string& cls, const std::string& method) {
    auto m = find(cls, method, "()F");
    if (!m) return 0.f;
    jfloat r = m.env->CallStaticFloatMethod(m.cls, m.id);
    return JniHost::clearException(m.env, method.c_str()) ? 0.f : r;
}

void CJavaHelper::callStaticVoidBoolFunction(const std::string& cls, const std::string& method, bool value) {
    if (auto m = find(cls, method, "(Z)V")) {
        m.env->CallStaticVoidMethod(m.cls, m.id, value ? JNI_TRUE : JNI_FALSE);
        JniHost::clearException(m.env, method.c_str());
    }
}

void CJavaHelper::callStaticVoidIntFunction(const std::string& cls, const std::string& method, int value,
                                            bool reportMissingMethod) {
    auto m = find(cls, method, "(I)V");
    if (!m) {
        if (reportMissingMethod) reportMissing(method);
        return;
    }
    m.env->CallStaticVoidMethod(m.cls, m.id, static_cast<jint>(value));
    JniHost::clearException(m.env, method.c_str());
}

std::string CJavaHelper::callStaticString_StringFunction(const std::string& cls, const std::string& method,
                                                         const std::string& value) {
    auto m = find(cls, method, "(Ljava/lang/String;)Ljava/lang/String;");
    if (!m) return std::string();
    LocalStrings s(m.env, {&value});
    if (!s.ok()) return std::string();
    return takeString(m.env, m.env->CallStaticObjectMethod(m.cls, m.id, s[0]), method);
}

void CJavaHelper::callStaticVoidString_IntFunction(const std::string& cls, const std::string& method,
                                                   const std::string& value, int number) {
    auto m = find(cls, method, "(Ljava/lang/String;I)V");
    if (!m) {
        // Unlike callStaticVoidIntFunction, this helper has no switch to keep a missing method
        // quiet.
        reportMissing(method);
        return;
    }
    LocalStrings s(m.env, {&value});
    if (s.ok()) m.env->CallStaticVoidMethod(m.cls, m.id, s[0], static_cast<jint>(number));
    JniHost::clearException(m.env, method.c_str());
}

int CJavaHelper::callStaticIntVoidFunction(const std::string& cls, const std::string& method) {
    auto m = find(cls, method, "()I");
    if (!m) return 0;
    jint r = m.env->CallStaticIntMethod(m.cls, m.id);
    return JniHost::clearException(m.env, method.c_str()) ? 0 : static_cast<int>(r);
}

bool CJavaHelper::callStaticBoolString2Function(const std::string& cls, const std::string& method,
                                                const std::string& a, const std::string& b) {
    auto m = find(cls, method, "(Ljava/lang/String;Ljava/lang/String;)Z");
    if (!m) return false;
    LocalStrings s(m.env, {&a, &b});
    if (!s.ok()) {
        JniHost::clearException(m.env, method.c_str());
        return false;
    }
    jboolean r = m.env->CallStaticBooleanMethod(m.cls, m.id, s[0], s[1]);
    return !JniHost::clearException(m.env, method.c_str()) && r == JNI_TRUE;
}
