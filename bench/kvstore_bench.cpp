// One key-value set: the SQLite store (a committed WAL transaction per set) beside a
// whole-file store that rewrites an XML file of 60 keys on every set (temporary file, then
// rename). Neither syncs to disk per set. Reports the median microseconds per set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"

namespace {

constexpr int kKeys = 60;

std::string benchDir(const char* name) {
    std::string dir = std::string(GARAGE_BINARY_DIR) + "/bench-kvstore/" + name + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<std::string> keyNames() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("playerValue" + std::to_string(i));
    return keys;
}

// The yardstick: the whole store as one XML document, rewritten on every set.
class XmlFileStore {
public:
    explicit XmlFileStore(std::string path) : m_path(std::move(path)) {}
    void setString(const std::string& key, const std::string& value) {
        m_values[key] = value;
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("userDefaultRoot");
        for (const auto& [k, v] : m_values) root.append_child(k.c_str()).text().set(v.c_str());
        std::string tmp = m_path + ".tmp";
        if (doc.save_file(tmp.c_str())) std::rename(tmp.c_str(), m_path.c_str());
    }

private:
    std::string m_path;
    std::map<std::string, std::string> m_values;
};

void reportMedian(benchmark::State& state, std::vector<double>& samplesUs) {
    if (samplesUs.empty()) return;
    std::nth_element(samplesUs.begin(), samplesUs.begin() + samplesUs.size() / 2, samplesUs.end());
    state.counters["median_us"] = samplesUs[samplesUs.size() / 2];
}

void BM_UserDefaultSet(benchmark::State& state) {
    engine::logging::setEchoToStderr(false);
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance().setWritablePath(benchDir("sqlite"));
    engine::UserDefault* store = engine::UserDefault::getInstance();
    auto keys = keyNames();
    for (const auto& k : keys) store->setIntegerForKey(k, 0);
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        store->setIntegerForKey(keys[i % kKeys], i);
        auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++i;
    }
    reportMedian(state, samples);
    engine::UserDefault::destroyInstance();
}
BENCHMARK(BM_UserDefaultSet)->Iterations(20000);

void BM_XmlWholeFileStoreSet(benchmark::State& state) {
    XmlFileStore store(benchDir("xml") + "UserDefault.xml");
    auto keys = keyNames();
    for (const auto& k : keys) store.setString(k, "0");
    std::vector<double> samples;
    int i = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        store.setString(keys[i % kKeys], std::to_string(i));
        auto t1 = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++i;
    }
    reportMedian(state, samples);
}
BENCHMARK(BM_XmlWholeFileStoreSet)->Iterations(5000);

}  // namespace
