/*
 * Gives the automation protocol text access to the key-value store and readies the folder the
 * store lives in. Reads and writes both choose the store's typed call through typeOf, so a key
 * keeps the type the game uses for it. A successful write or removal drops the GameData instance,
 * while a failed one returns its error first and leaves the record loaded. At startup the folder
 * is prepared, then set as the writable path, and only then claimed.
 */
#include "desktop/StoreAccess.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "record/GameData.h"
#include "engine/io/UserDefault.h"

using engine::UserDefault;

namespace garage_desktop {

namespace {

// Switches other parts of the game keep in the store, with the default they read.
struct OtherKey {
    const char* key;
    char type;
    const char* defaultValue;
};
// Defaults are kept as text because defaultText returns them unconverted; the type letters are
// those GameData::keyType uses.
constexpr OtherKey kOtherKeys[] = {
    {"enableMusicEff", 'b', "true"},  // the UI kit's effects switch
    {"EnableShake", 'b', "false"},    // the platform facade's vibration switch
};

const OtherKey* otherKey(const std::string& key) {
    for (const OtherKey& k : kOtherKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// The text of what the game reads for a key never written; none for a key it has no
// default for.
std::optional<std::string> defaultText(const std::string& key) {
    int64_t value = 0;
    if (GameData::keyDefault(key, value)) {
        if (GameData::keyType(key) == 'b') return std::string(value ? "true" : "false");
        return std::to_string(value);
    }
    if (const OtherKey* k = otherKey(key)) return std::string(k->defaultValue);
    return std::nullopt;
}

// The record's own keys, then the few switches other parts keep in the store; else the
// value's look decides.
char typeOf(const std::string& key, const std::string* value) {
    // A zero from keyType means the record does not know the key, and the search goes on.
    if (char t = GameData::keyType(key)) return t;
    if (const OtherKey* k = otherKey(key)) return k->type;
    // Matches only at the start of the key. Such a key stays a string even for a value like "500",
    // which would otherwise be typed 'i'.
    if (key.rfind("DecorationPrice", 0) == 0) return 's';
    // storeGet passes no value, so a key unknown to both tables is read back as a string.
    if (!value) return 's';
    if (*value == "true" || *value == "false") return 'b';
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(value->c_str(), &end, 10);
    // The whole text must be a number in range: "2147483647" gives 'i', "2147483648" gives 'l',
    // and "12x" or a number too big for long long gives 's'.
    if (!value->empty() && end && *end == '\0' && errno == 0) return (n >= -2147483648LL && n <= 2147483647LL) ? 'i' : 'l';
    return 's';
}

// Sets `out` even on failure, so test the result before using it. The empty check is needed
// because strtoll reports no error for "".
bool parseInt(const std::string& v, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(v.c_str(), &end, 10);
    return !v.empty() && end && *end == '\0' && errno == 0;
}

}  // namespace

std::optional<std::string> storeGet(const std::string& key) {
    UserDefault* store = UserDefault::getInstance();
    if (!store->hasKey(key)) return defaultText(key);
    switch (typeOf(key, nullptr)) {
        case 'b': return std::string(store->getBoolForKey(key) ? "true" : "false");
        case 'i': return std::to_string(store->getIntegerForKey(key));
        case 'l': return std::to_string(store->getLargeIntForKey(key));
        default: return store->getStringForKey(key);
    }
}

std::string storeSet(const std::string& key, const std::string& value) {
    UserDefault* store = UserDefault::getInstance();
    long long n = 0;
    switch (typeOf(key, &value)) {
        case 'b':
            if (value == "true" || value == "1") store->setBoolForKey(key, true);
            else if (value == "false" || value == "0") store->setBoolForKey(key, false);
            else return key + " takes true or false";
            break;
        case 'i':
            // The range test makes the cast to int below lossless.
            if (!parseInt(value, n) || n < -2147483648LL || n > 2147483647LL) return key + " takes a 32-bit integer";
            store->setIntegerForKey(key, static_cast<int>(n));
            break;
        case 'l':
            if (!parseInt(value, n)) return key + " takes an integer";
            store->setLargeIntForKey(key, n);
            break;
        default: store->setStringForKey(key, value); break;
    }
    if (store->lastWriteFailed()) return key + " was not saved: " + store->lastWriteError();
    // The record keeps what it loaded; the next use reads the store again.
    GameData::destroyInstance();
    return "";
}

std::string storeUnset(const std::string& key) {
    UserDefault* store = UserDefault::getInstance();
    store->deleteValueForKey(key);
    if (store->lastWriteFailed()) return key + " was not removed: " + store->lastWriteError();
    GameData::destroyInstance();
    return "";
}

std::string storeNote() {
    return UserDefault::getInstance()->isPersistent() ? "" : " (store in memory: values are not saved)";
}

std::string prepareSaveFolder(const std::string& dir) {
    if (dir.empty()) return "the data folder is empty";
    std::string partial;
    // Runs one step past the end so the last folder is made without a trailing slash: "/a/b" tries
    // "/a", then "/a/b".
    for (size_t i = 0; i <= dir.size(); ++i) {
        if ((i == dir.size() || dir[i] == '/') && !partial.empty()) {
            struct stat st;
            if (::stat(partial.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) return "the data folder " + dir + " cannot be made: " + partial + " is a file";
            } else if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                return "the data folder " + dir + " cannot be made: " + std::strerror(errno);
            }
        }
        if (i < dir.size()) partial += dir[i];
    }
    ::signal(SIGXFSZ, SIG_IGN);
    return "";
}

std::string claimSaveFolder(const std::string& dir) {
    // An empty owner means no other process holds the store.
    const std::string owner = UserDefault::getInstance()->heldElsewhere();
    return owner.empty() ? "" : "the data folder " + dir + " is in use by " + owner;
}

}  // namespace garage_desktop
