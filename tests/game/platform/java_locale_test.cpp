// With a Java VM the device's language is the VM's default locale, whatever the process
// environment says; the override still comes first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ShellFixture.h"
#include "app/AppDelegate.h"
#include "app/LanguageFolder.h"
#include "engine/platform/JniHost.h"

using engine::JniHost;

namespace {

// Saves the VM's default locale and LC_ALL before each test and restores them afterwards. Both
// belong to the whole process and would otherwise leak into later tests.
class JavaLocaleTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        JNIEnv* env = JniHost::env();
        m_locale = JniHost::findClass("java/util/Locale");
        ASSERT_NE(m_locale, nullptr);
        jmethodID getDefault = env->GetStaticMethodID(m_locale, "getDefault", "()Ljava/util/Locale;");
        // A local reference is not meant to be kept in a field across calls, so the saved locale
        // is held by a global one until TearDown deletes it.
        m_original = env->NewGlobalRef(env->CallStaticObjectMethod(m_locale, getDefault));
        ASSERT_FALSE(JniHost::clearException(env, "getDefault"));
        // The optional stays empty when LC_ALL was not set, which TearDown must tell from a
        // variable set to an empty string.
        if (const char* v = std::getenv("LC_ALL")) m_lcAll = v;
    }
    void TearDown() override {
        JNIEnv* env = JniHost::env();
        // gtest runs TearDown even when an assertion in SetUp failed, so the saved locale may
        // still be null here.
        if (m_original) {
            setDefault(m_original);
            env->DeleteGlobalRef(m_original);
        }
        if (m_lcAll) setenv("LC_ALL", m_lcAll->c_str(), 1);
        else unsetenv("LC_ALL");
        AppDelegate::setLanguageOverride("");
        ShellTest::TearDown();
    }

    void setDefault(jobject locale) {
        JNIEnv* env = JniHost::env();
        jmethodID set = env->GetStaticMethodID(m_locale, "setDefault", "(Ljava/util/Locale;)V");
        env->CallStaticVoidMethod(m_locale, set, locale);
        ASSERT_FALSE(JniHost::clearException(env, "setDefault"));
    }
    // Builds a java.util.Locale from the two codes and hands it to the overload above. An empty
    // country is allowed and gives a locale with a language alone.
    void setDefault(const std::string& language, const std::string& country) {
        JNIEnv* env = JniHost::env();
        jmethodID ctor = env->GetMethodID(m_locale, "<init>", "(Ljava/lang/String;Ljava/lang/String;)V");
        jstring l = JniHost::newString(env, language);
        jstring c = JniHost::newString(env, country);
        jobject locale = env->NewObject(m_locale, ctor, l, c);
        // A fatal assertion in a helper returns from the helper alone; the test that called it
        // goes on.
        ASSERT_FALSE(JniHost::clearException(env, "new Locale"));
        setDefault(locale);
        for (jobject o : {static_cast<jobject>(l), static_cast<jobject>(c), locale}) env->DeleteLocalRef(o);
    }

    jclass m_locale = nullptr;
    jobject m_original = nullptr;
    std::optional<std::string> m_lcAll;
};

TEST_F(JavaLocaleTest, LanguageFolderFollowsTheJavaDefaultLocale) {
    setenv("LC_ALL", "zh_CN.UTF-8", 1);  // the environment disagrees with most rows
    // Of these rows, zh with CN or with no country leads to "chinese"; zh with TW or HK gets
    // "english", so the language code alone does not decide.
    struct Case {
        const char* language;
        const char* country;
        const char* folder;
    } cases[] = {
        {"zh", "CN", "chinese"},
        {"zh", "TW", "english"},
        {"zh", "HK", "english"},
        {"zh", "", "chinese"},
        {"en", "US", "english"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "_" + c.country);
        setDefault(c.language, c.country);
        // Asked anew in each row, so a language remembered from the first call would fail on the
        // second row.
        DeviceLanguage device = deviceLanguage();
        EXPECT_EQ(device.language, c.language);
        EXPECT_EQ(device.region, c.country);
        EXPECT_EQ(languageFolderFor(device.language, device.region), c.folder);
    }

    // The runner's --lang override still wins over the VM.
    setDefault("en", "US");
    // LC_ALL is still zh_CN here, but the loop showed that the VM's locale beats it, so "chinese"
    // can come from the override alone.
    AppDelegate::setLanguageOverride("zh_CN");
    EXPECT_EQ(languageFolderFor(deviceLanguage().language, deviceLanguage().region), "chinese");
}

}  // namespace
