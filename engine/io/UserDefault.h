// The key-value store: typed values under string keys in one SQLite database in the
// writable folder ("UserDefault.sqlite"). WAL journal; every set is its own committed
// transaction, handed to the operating system before the setter returns, so it survives
// the process being killed (synchronous=NORMAL: a power loss may lose the last sets, never
// the file). A damaged database is moved aside (kept) and a fresh store started; a store
// that cannot be opened for other reasons (a locked file, no folder) runs in memory and
// says so in the log. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class UserDefault {
public:
    static UserDefault* getInstance();
    /// Closes the store; the next getInstance() opens it again (tests, writable path change).
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    int64_t getLargeIntForKey(const std::string& key, int64_t defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setLargeIntForKey(const std::string& key, int64_t value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    /// Full path of the database file.
    std::string getFilePath() const;

    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
