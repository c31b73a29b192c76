// Which resource folder holds the language-specific pictures: "chinese" for Chinese as
// used on the mainland, "english" for everything else (Chinese in Taiwan, Hong Kong,
// Singapore and Macao included). The folder is appended to the end of the search path, so
// a file at the resource root wins over one of the same name in the language folder.
#pragma once

#include <string>

struct DeviceLanguage {
    std::string language;  ///< lower case, e.g. "zh", "en"; "" when unknown
    std::string region;    ///< upper case, e.g. "CN", "TW"; "" when none
};

/// "chinese" or "english" for a language and region (ISO codes, any case).
std::string languageFolderFor(const std::string& language, const std::string& region);

/// Parses a locale name such as "zh_CN.UTF-8", "zh-TW", "zh_Hant_HK" or "en_US@euro".
DeviceLanguage parseLocale(const std::string& locale);

/// The device's language: the override when one is set; otherwise, with a Java VM, the
/// platform's default locale as Java reports it (on the phone, the device's); without one
/// (the desktop), environmentLanguage().
DeviceLanguage deviceLanguage();

/// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, parsed.
DeviceLanguage environmentLanguage();

/// A locale name that takes the place of the device's ("" clears it).
void setLanguageOverride(const std::string& locale);

/// Appends the folder for the device's language to the search path; returns the folder.
std::string addLanguageSearchPath();
