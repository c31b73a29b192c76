// One key-value set: the SQLite store (a committed WAL transaction per set) beside a
// whole-file store that rewrites an XML file of 60 keys on every set (temporary file, then
// rename). Neither syncs to disk per set.
//
// Every set is timed on its own; the counters give the median, the 99th and 99.9th
// percentiles and the longest set in microseconds, how many sets took over 1 ms, and the
// size of the store's log (the "-wal" file): the largest it grew to ("log_max_bytes",
// sampled every 1,000 sets) and what it holds at the end. The sets run back to back, the
// worst case for the log; the "Paced" run spreads a million sets over bursts of 50 with 2 ms
// between them, closer to a game that writes on every pickup (and still far busier). Also
// counted: the rounds of the store's checkpoint thread, how many of them took the turn of a
// writer that had not paused, how often the thread started the log again, and the sets that
// went to the side log meanwhile ("sets_aside"; "side_max_bytes" the most it held).
//
//   build/bench/kvstore_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <thread>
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

// Per-set times in microseconds, summarised into the run's counters.
class SetTimes {
public:
    explicit SetTimes(size_t expected) { m_us.reserve(expected); }
    template <typename Fn>
    void time(Fn&& set) {
        auto t0 = std::chrono::steady_clock::now();
        set();
        auto t1 = std::chrono::steady_clock::now();
        m_us.push_back(std::chrono::duration<float, std::micro>(t1 - t0).count());
    }
    void report(benchmark::State& state) {
        if (m_us.empty()) return;
        std::sort(m_us.begin(), m_us.end());
        auto at = [&](double q) { return m_us[std::min(m_us.size() - 1, static_cast<size_t>(q * m_us.size()))]; };
        state.counters["median_us"] = at(0.5);
        state.counters["p99_us"] = at(0.99);
        state.counters["p999_us"] = at(0.999);
        state.counters["max_us"] = m_us.back();
        state.counters["over_1ms"] = static_cast<double>(m_us.end() - std::upper_bound(m_us.begin(), m_us.end(), 1000.f));
        state.counters["sets"] = static_cast<double>(m_us.size());
    }

private:
    std::vector<float> m_us;
};

uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

// `burst` sets back to back, then `pause` (none when zero), for the run's iterations.
void runUserDefaultSets(benchmark::State& state, const char* dirName, int burst, std::chrono::microseconds pause) {
    engine::logging::setEchoToStderr(false);
    engine::UserDefault::destroyInstance();
    engine::FileUtils::getInstance().setWritablePath(benchDir(dirName));
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const std::string log = store->getFilePath() + "-wal";
    const std::string side = store->getFilePath() + "-side";
    auto keys = keyNames();
    for (const auto& k : keys) store->setIntegerForKey(k, 0);
    SetTimes times(static_cast<size_t>(state.max_iterations));
    uintmax_t logMax = 0, sideMax = 0;
    int i = 0;
    for (auto _ : state) {
        times.time([&] { store->setIntegerForKey(keys[i % kKeys], i); });
        ++i;
        if (i % 1000 == 0) {
            logMax = std::max(logMax, fileSize(log));
            sideMax = std::max(sideMax, fileSize(side));
        }
        if (pause.count() > 0 && i % burst == 0) {
            state.PauseTiming();
            std::this_thread::sleep_for(pause);
            state.ResumeTiming();
        }
    }
    const uintmax_t logEnd = fileSize(log);
    times.report(state);
    state.counters["log_max_bytes"] = static_cast<double>(std::max(logMax, logEnd));
    state.counters["log_end_bytes"] = static_cast<double>(logEnd);
    const auto stats = store->checkpointStats();
    state.counters["checkpoints"] = static_cast<double>(stats.rounds);
    state.counters["turns_taken"] = static_cast<double>(stats.turnsTaken);
    state.counters["restarts"] = static_cast<double>(stats.restarts);
    state.counters["writer_waits"] = static_cast<double>(stats.writerWaits);
    state.counters["sets_aside"] = static_cast<double>(stats.setsAside);
    state.counters["side_max_bytes"] = static_cast<double>(sideMax);
    engine::UserDefault::destroyInstance();
}

void BM_UserDefaultSet(benchmark::State& state) { runUserDefaultSets(state, "sqlite", 0, {}); }
BENCHMARK(BM_UserDefaultSet)->Iterations(200000)->Unit(benchmark::kMicrosecond);

void BM_UserDefaultMillionSets(benchmark::State& state) { runUserDefaultSets(state, "sqlite-million", 0, {}); }
BENCHMARK(BM_UserDefaultMillionSets)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

void BM_UserDefaultMillionSetsPaced(benchmark::State& state) {
    runUserDefaultSets(state, "sqlite-paced", 50, std::chrono::microseconds(2000));
}
BENCHMARK(BM_UserDefaultMillionSetsPaced)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

void BM_XmlWholeFileStoreSet(benchmark::State& state) {
    XmlFileStore store(benchDir("xml") + "UserDefault.xml");
    auto keys = keyNames();
    for (const auto& k : keys) store.setString(k, "0");
    SetTimes times(static_cast<size_t>(state.max_iterations));
    int i = 0;
    for (auto _ : state) {
        times.time([&] { store.setString(keys[i % kKeys], std::to_string(i)); });
        ++i;
    }
    times.report(state);
}
BENCHMARK(BM_XmlWholeFileStoreSet)->Iterations(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
