// The language folders the scene screenshot tests draw in, and the screenshot's name in
// each: English under the name as it stands, Chinese with "_chinese" before the extension.
// Under AddressSanitizer, whose runs are slow and whose findings do not hang on which
// pictures are drawn, English alone.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Sanitizers.h"

namespace testing_lang {

inline std::vector<std::string> screenshotFolders() {
#ifdef GARAGE_TEST_ASAN
    return {"english"};
#else
    return {"english", "chinese"};
#endif
}

/// The folders as test parameters.
inline auto eachFolder() { return ::testing::ValuesIn(screenshotFolders()); }
/// Test names that end in the folder: ".../english", ".../chinese".
inline std::string folderName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

/// "catalog_confirm.png" in English, "catalog_confirm_chinese.png" in Chinese.
inline std::string shotName(const std::string& name, const std::string& folder) {
    if (folder == "english") return name;
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + "_" + folder + (dot == std::string::npos ? "" : name.substr(dot));
}
/// That name in the build folder.
inline std::string shotPath(const std::string& name, const std::string& folder) {
    return std::string(GARAGE_BINARY_DIR) + "/" + shotName(name, folder);
}

}  // namespace testing_lang
