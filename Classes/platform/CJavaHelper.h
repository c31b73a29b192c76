// Typed calls of static Java methods in the app's shell, one helper per method signature.
// Each takes the fully qualified class name ("a/b/C"), the method name and the arguments.
// A method that cannot be found (no VM, no class, no method with that signature) makes the
// call do nothing and return false, 0, 0.0 or ""; the two int-argument helpers also show
// the message box "function not exist!" titled with the method name. A Java exception
// thrown by the method is cleared and the call returns the same defaults.
//
// Strings cross as UTF-16, so any character (emoji included) reaches Java intact and
// invalid UTF-8 bytes arrive as U+FFFD instead of breaking the VM. Main thread.
#pragma once

#include <string>

#include "platform/CSingleton.h"

class CJavaHelper : public CSingleton<CJavaHelper> {
public:
    /// The class every CAndroidIosDelegate call goes to.
    const std::string& getClassName() const { return m_className; }
    void setClassName(const std::string& name) { m_className = name; }

    static void callStaticVoidVoidFunction(const std::string& cls, const std::string& method);
    static bool callStaticBoolVoidFunction(const std::string& cls, const std::string& method);
    static std::string callStaticStringVoidFunction(const std::string& cls, const std::string& method);
    static void callStaticVoidString3Function(const std::string& cls, const std::string& method,
                                              const std::string& a, const std::string& b, const std::string& c);
    static void callStaticVoidStringFunction(const std::string& cls, const std::string& method, const std::string& s);
    static float callStaticFloatVoidFunction(const std::string& cls, const std::string& method);
    static void callStaticVoidBoolFunction(const std::string& cls, const std::string& method, bool value);
    /// `reportMissing` false: a missing method stays silent (vibration).
    static void callStaticVoidIntFunction(const std::string& cls, const std::string& method, int value,
                                          bool reportMissing = true);
    static std::string callStaticString_StringFunction(const std::string& cls, const std::string& method,
                                                       const std::string& s);
    static void callStaticVoidString_IntFunction(const std::string& cls, const std::string& method,
                                                 const std::string& s, int value);
    static int callStaticIntVoidFunction(const std::string& cls, const std::string& method);
    /// "(Ljava/lang/String;Ljava/lang/String;)Z"; false when missing.
    static bool callStaticBoolString2Function(const std::string& cls, const std::string& method,
                                              const std::string& a, const std::string& b);

private:
    friend class CSingleton<CJavaHelper>;
    CJavaHelper();

    std::string m_className;
};
