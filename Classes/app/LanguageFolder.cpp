/*
 * Turns a locale into one of two resource folders. addLanguageSearchPath asks deviceLanguage,
 * which tries the override, then Java, then the environment, and passes the result to
 * languageFolderFor. The override is the one piece of shared state and is guarded by a mutex; it
 * is read when the folder is chosen, so setting it later does not change a folder already added.
 */
#include "app/LanguageFolder.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/JavaBridge.h"
#include "engine/io/FileUtils.h"

namespace {

std::mutex s_overrideMutex;
std::string s_override;

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An empty string passes, so isRegionCode checks the length first.
bool allOf(const std::string& s, int (*test)(int)) {
    for (char c : s)
        if (!test(static_cast<unsigned char>(c))) return false;
    return true;
}

// Two letters ("TW"), or three digits for an area ("419").
bool isRegionCode(const std::string& part) {
    return (part.size() == 2 && allOf(part, isalpha)) || (part.size() == 3 && allOf(part, isdigit));
}

}  // namespace

std::string languageFolderFor(const std::string& language, const std::string& region) {
    // An unknown language is empty and so gets "english"; "zh" without a region falls through to
    // "chinese".
    if (lower(language) != "zh") return "english";
    const std::string r = upper(region);
    if (r == "TW" || r == "HK" || r == "SG" || r == "MO") return "english";
    return "chinese";
}

DeviceLanguage parseLocale(const std::string& locale) {
    // language[_territory][.codeset][@modifier], with "-" accepted for "_"
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    DeviceLanguage result;
    size_t start = 0;
    bool first = true;
    while (start <= name.size()) {
        size_t end = name.find_first_of("_-", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        // "zh_Hant_HK" gives zh, skips Hant because it is no region code, and takes HK; a second
        // region would be ignored.
        if (first) {
            result.language = lower(part);
            first = false;
        } else if (result.region.empty() && isRegionCode(part)) {
            result.region = upper(part);
        }
        start = end + 1;
    }
    // The C and POSIX locales name no language: "C.UTF-8" ends up empty here.
    if (result.language == "c" || result.language == "posix") result.language.clear();
    return result;
}

DeviceLanguage deviceLanguage() {
    {
        // The enclosing block frees the mutex before the Java bridge is called.
        std::lock_guard<std::mutex> lock(s_overrideMutex);
        if (!s_override.empty()) return parseLocale(s_override);
    }
    std::string language, region;
    if (javaDefaultLocale(language, region)) return {lower(language), upper(region)};
    return environmentLanguage();
}

DeviceLanguage environmentLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first value set decides even when it names no language: LC_ALL=C hides LANG=zh_CN.
        if (value && *value) return parseLocale(value);
    }
    return {};
}

void setLanguageOverride(const std::string& locale) {
    std::lock_guard<std::mutex> lock(s_overrideMutex);
    s_override = locale;
}

std::string addLanguageSearchPath() {
    const DeviceLanguage device = deviceLanguage();
    std::string folder = languageFolderFor(device.language, device.region);
    engine::FileUtils::getInstance().addSearchPath(folder);
    return folder;
}
