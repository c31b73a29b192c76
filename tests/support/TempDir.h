// A fresh folder under the system temp folder, removed with everything in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_io {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "garage-io-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated copy.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        char* made = ::mkdtemp(buf.data());
        // The trailing slash lets file() join names by plain concatenation; the path is empty when
        // no folder could be made.
        m_path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        // With an error_code, a failed removal is not thrown out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the folder while the original still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name; }

    void write(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_io
