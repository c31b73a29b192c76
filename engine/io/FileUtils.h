// File access: a resource root with a search path list, whole-file reads that pass
// through the decode hook, existence tests, the writable folder, property-list reading.
//
// Search order: for a relative name, each search path in order (the resource root is the
// first entry), first folder holding the file wins. Absolute paths are used as they are.
// Every whole-file read (any thread) runs the decode hook: when the text after the last
// "." of the requested name is in the extension table and a decode function is set, the
// function is called with (name, bytes, in/out count, key) and the buffer is shrunk to
// the count it leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

/// (file name as requested, bytes, in/out byte count, key)
using DataDecodeFun = void (*)(const std::string& name, unsigned char* data, uint32_t* size, int key);

class FileUtils {
public:
    static FileUtils& getInstance();

    // --- search paths
    /// The folder relative names are looked up in first. Resets the search path list to it.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const;
    /// Appends a folder (relative to the resource root, or absolute) to the end of the list.
    void addSearchPath(const std::string& dir);
    std::vector<std::string> getSearchPaths() const;
    /// Full path of the first match, or "" when no folder holds the file.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // --- reading
    /// Whole-file read through the decode hook; false (and empty out) when the file cannot
    /// be found or read. Safe on any thread.
    bool getContents(const std::string& name, std::vector<unsigned char>& out) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    /// XML property list into a map; an empty map on any failure: missing, malformed, wrong
    /// root, too deep. Each failure joins the missing-resource list (one log line naming the
    /// file, with the parser's reason when it was found but not read).
    ValueMap getValueMapFromFile(const std::string& name) const;
    ValueMap getValueMapFromData(const char* data, size_t size, const std::string& nameForLog) const;
    ValueVector getValueVectorFromFile(const std::string& name) const;

    // --- writing
    /// The folder for files the program writes (the key-value store lives here). Created
    /// on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const;

    // --- the decode hook
    void setDataDecodeFun(DataDecodeFun fn);
    /// Inserts or replaces the key for an extension (exact, case-sensitive, no dot).
    void setEnableDataCrypto(const std::string& extension, int key);
    /// The key registered for the extension of `name`, when a decode function is set.
    bool getDataCryptoKey(const std::string& name, int& key) const;
    /// Back to no decode function and an empty extension table (tests).
    void resetDataCrypto();

private:
    FileUtils();
    struct Impl;
    Impl* m_impl;
};

}  // namespace engine
