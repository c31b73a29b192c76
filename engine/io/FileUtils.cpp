/*
 * Turns requested names into bytes from disk and writes files back. A read resolves its name
 * against a copy of the search list, loads the whole file into a local buffer, passes that through
 * the decode function when the extension has a key, and only then hands it to the caller. The
 * getters that load by file name go through getContents and record a failure in the
 * missing-resource list. One mutex guards paths and keys; it is not recursive, so code holding it
 * must not call a method that locks it again. Set the resource root before adding search folders,
 * because setting it discards them.
 */
#include "engine/io/FileUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/io/MissingResources.h"
#include "engine/io/PlistReader.h"

namespace engine {

namespace {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// stat follows symbolic links, so a link to a regular file passes. A folder fails the test, so it
// cannot hide a file of the same name further down the search list.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Grows the path character by character and calls mkdir at each slash and at the end: "/a/b/"
// tries "/a/", then "/a/b/". EEXIST counts as success, so parents that exist already do not stop
// it. An empty path creates nothing and returns true.
bool makeDirs(const std::string& dir) {
    std::string partial;
    for (size_t i = 0; i < dir.size(); ++i) {
        partial += dir[i];
        if ((dir[i] == '/' || i + 1 == dir.size()) && partial != "/") {
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

std::string currentDir() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) return withSlash(buf);
    return "./";
}

// A variable that is set but empty counts as unset, and the next choice is tried. With HOME as
// "/home/u" and no override the result is "/home/u/.local/share/garage/". Each branch ends in a
// slash, so a file name can be appended directly.
std::string defaultWritablePath() {
    if (const char* env = std::getenv("GARAGE_WRITABLE_PATH"); env && *env) return withSlash(env);
    if (const char* home = std::getenv("HOME"); home && *home)
        return withSlash(home) + ".local/share/garage/";
    return currentDir() + "writable/";
}

// Extension used by the decode hook: the text after the last ".", none without a ".".
bool extensionOf(const std::string& name, std::string& ext) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    ext = name.substr(dot + 1);
    return true;
}

}  // namespace

struct FileUtils::Impl {
    mutable std::mutex mutex;  // guards everything below; reads happen on the loader thread too
    std::string root;
    std::vector<std::string> searchPaths;  // absolute, ending in "/", root first
    std::string writablePath;
    std::unordered_map<std::string, int> cryptoKeys;
    // Atomic because getContents and getDataCryptoKey load it without holding the mutex.
    std::atomic<DataDecodeFun> decode{nullptr};
};

FileUtils& FileUtils::getInstance() {
    // Never destroyed: the texture loader may still read files while statics go away.
    static FileUtils* instance = new FileUtils();
    return *instance;
}

FileUtils::FileUtils() : m_impl(new Impl) {
    m_impl->root = currentDir();
    m_impl->searchPaths = {m_impl->root};
}

void FileUtils::setResourceRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    // An empty argument selects the current folder. A relative one is anchored to the current
    // folder now, so a later chdir does not move the root.
    std::string root = withSlash(dir.empty() ? currentDir() : dir);
    if (!isAbsolute(root)) root = currentDir() + root;
    m_impl->root = root;
    m_impl->searchPaths = {root};
}

const std::string& FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->root;
}

void FileUtils::addSearchPath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::string path = withSlash(isAbsolute(dir) ? dir : m_impl->root + dir);
    // Compares the finished text, so "data" and "data/" count as one folder and the earlier
    // position is kept. An empty argument resolves to the root itself, which is already listed,
    // and adds nothing.
    for (const auto& p : m_impl->searchPaths)
        if (p == path) return;
    m_impl->searchPaths.push_back(path);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->searchPaths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    // getSearchPaths returns a copy, so the mutex is not held during the stat calls and another
    // thread may change the list meanwhile.
    for (const auto& dir : getSearchPaths()) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::getContents(const std::string& name, std::vector<unsigned char>& out) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;

    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    struct stat st;
    // Asks the open handle rather than the path, so the type and size belong to the file that will
    // be read even if the path was replaced after the lookup.
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    size_t length = static_cast<size_t>(st.st_size);
    std::vector<unsigned char> buffer(length);
    // An empty file skips fread and is a success with no bytes, not a failure.
    size_t got = length ? std::fread(buffer.data(), 1, length, f) : 0;
    std::fclose(f);
    if (got != length) {
        ENGINE_LOG_ERROR("file", "short read of '%s' (%zu of %zu bytes)", path.c_str(), got, length);
        return false;
    }

    std::string ext;
    DataDecodeFun decode = m_impl->decode.load(std::memory_order_acquire);
    if (decode && extensionOf(name, ext)) {
        int key = 0;
        bool registered = false;
        {
            // The lock covers just the table lookup and is released before the decode function
            // runs, so that function can call back into this class without deadlocking.
            std::lock_guard<std::mutex> lock(m_impl->mutex);
            auto it = m_impl->cryptoKeys.find(ext);
            if (it != m_impl->cryptoKeys.end()) {
                key = it->second;
                registered = true;
            }
        }
        if (registered) {
            // The decode function takes a 32-bit count, and a longer file would be passed with a
            // truncated one. Files that are not decoded have no such limit.
            if (length > UINT32_MAX) {
                ENGINE_LOG_ERROR("file", "'%s' is too large to decode", path.c_str());
                return false;
            }
            // For 100 bytes read, a count left at 84 shortens the result to 84 bytes, while a
            // count of 120 is ignored and the result stays at 100.
            uint32_t count = static_cast<uint32_t>(length);
            decode(name, buffer.data(), &count, key);
            // The function may only shrink the data; a larger count would expose bytes
            // that were never read.
            if (count < length) buffer.resize(count);
        }
    }
    // Reached only when every step succeeded; the earlier returns leave out empty as cleared at
    // the top.
    out.swap(buffer);
    return true;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::vector<unsigned char> data;
    if (!getContents(name, data)) reportMissingResource("file", name, "FileUtils::getDataFromFile");
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> data;
    if (!getContents(name, data)) {
        reportMissingResource("file", name, "FileUtils::getStringFromFile");
        return "";
    }
    // Built from the byte range, so zero bytes inside the file stay in the string.
    return std::string(data.begin(), data.end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    std::vector<unsigned char> data;
    if (!getContents(name, data)) {
        reportMissingResource("file", name, "FileUtils::getValueMapFromFile");
        return ValueMap();
    }
    std::string error;
    // parseMap does not log, which leaves the single log line to reportMissingResource; readMap
    // would add a second. A file of zero bytes arrives here too and fails with "no data".
    ValueMap map = PlistReader::parseMap(reinterpret_cast<const char*>(data.data()), data.size(), error);
    if (!error.empty()) reportMissingResource("property list", name, "FileUtils::getValueMapFromFile", error);
    return map;
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size, const std::string& nameForLog) const {
    return PlistReader::readMap(data, size, nameForLog);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    std::vector<unsigned char> data;
    if (!getContents(name, data)) {
        reportMissingResource("file", name, "FileUtils::getValueVectorFromFile");
        return ValueVector();
    }
    std::string error;
    ValueVector vector = PlistReader::parseVector(reinterpret_cast<const char*>(data.data()), data.size(), error);
    if (!error.empty()) reportMissingResource("property list", name, "FileUtils::getValueVectorFromFile", error);
    return vector;
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        // Empty means not chosen yet. After setWritablePath("") the default is therefore worked
        // out again on the next call.
        if (m_impl->writablePath.empty()) m_impl->writablePath = defaultWritablePath();
        path = m_impl->writablePath;
    }
    // Runs on every call and outside the lock, so a folder deleted meanwhile is created again. On
    // failure the path is still returned, and later writes into it report their own errors.
    if (!makeDirs(path)) ENGINE_LOG_ERROR("file", "cannot create writable folder '%s'", path.c_str());
    return path;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::string path = withSlash(dir);
    if (!path.empty() && !isAbsolute(path)) path = currentDir() + path;
    m_impl->writablePath = path;
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const {
    // Write beside the target and rename, so a reader never sees a half-written file.
    std::string tmp = fullPath + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        ENGINE_LOG_ERROR("file", "cannot write '%s'", fullPath.c_str());
        return false;
    }
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose writes out what stdio still buffers, so a full disk may show only here. It comes
    // first in the expression so that the file is closed even after a failed fwrite.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), fullPath.c_str()) == 0;
    if (!ok) {
        // A failed write drops the temporary file and leaves the previous contents of the target
        // in place.
        std::remove(tmp.c_str());
        ENGINE_LOG_ERROR("file", "cannot write '%s'", fullPath.c_str());
    }
    return ok;
}

void FileUtils::setDataDecodeFun(DataDecodeFun fn) {
    m_impl->decode.store(fn, std::memory_order_release);
}

void FileUtils::setEnableDataCrypto(const std::string& extension, int key) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->cryptoKeys[extension] = key;
}

bool FileUtils::getDataCryptoKey(const std::string& name, int& key) const {
    std::string ext;
    // Without a decode function this returns false even for a registered extension, matching
    // getContents, which would leave such a file as it is. key is untouched on false.
    if (!m_impl->decode.load(std::memory_order_acquire) || !extensionOf(name, ext)) return false;
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    auto it = m_impl->cryptoKeys.find(ext);
    if (it == m_impl->cryptoKeys.end()) return false;
    key = it->second;
    return true;
}

void FileUtils::resetDataCrypto() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->cryptoKeys.clear();
    m_impl->decode.store(nullptr, std::memory_order_release);
}

}  // namespace engine
