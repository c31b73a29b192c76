// Whole-file read of a 4 MB scrambled picture through the decode hook, against a plain
// read of the same bytes plus a memory copy of them. The goal: within 1.25 times.
//
//   build/bench/decode_bench --benchmark_min_time=1
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DataDecode.h"
#include "engine/io/FileUtils.h"

namespace {

constexpr size_t kPictureSize = 4u << 20;

// A temporary folder holding the same scrambled bytes twice: as "big.png" (decoded on
// read) and as "big.dat" (an extension with no key, read as stored).
struct Fixture {
    std::string dir;
    Fixture() {
        char pattern[] = "/tmp/decode_bench_XXXXXX";
        dir = mkdtemp(pattern);
        std::vector<unsigned char> bytes(kPictureSize);
        uint32_t x = 12345;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<unsigned char>(x >> 24);
        }
        wex_DataXor(bytes.data(), static_cast<uint32_t>(bytes.size()), kDataEncryptoKey);
        bytes.insert(bytes.end(), kDataEncryptoTag, kDataEncryptoTag + kDataEncryptoTagSize);
        for (const char* name : {"/big.png", "/big.dat"})
            std::ofstream(dir + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        engine::FileUtils::getInstance().setResourceRoot(dir);
        wex_RegisterDataDecode();
    }
    ~Fixture() { std::filesystem::remove_all(dir); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadScrambledPngThroughDecodeHook(benchmark::State& state) {
    fixture();
    std::vector<unsigned char> out;
    for (auto _ : state) {
        engine::FileUtils::getInstance().getContents("big.png", out);
        benchmark::DoNotOptimize(out.data());
        if (out.size() != kPictureSize) state.SkipWithError("not decoded");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureSize));
}
BENCHMARK(BM_ReadScrambledPngThroughDecodeHook)->Unit(benchmark::kMicrosecond);

void BM_ReadPlainPlusMemcpy(benchmark::State& state) {
    fixture();
    std::vector<unsigned char> out;
    std::vector<unsigned char> copy(kPictureSize + kDataEncryptoTagSize);
    for (auto _ : state) {
        engine::FileUtils::getInstance().getContents("big.dat", out);
        std::memcpy(copy.data(), out.data(), out.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureSize));
}
BENCHMARK(BM_ReadPlainPlusMemcpy)->Unit(benchmark::kMicrosecond);

// The decode step alone against a memory copy, both on bytes already in memory.
void BM_DecodeInMemory(benchmark::State& state) {
    std::vector<unsigned char> bytes(kPictureSize, 0x5a);
    for (auto _ : state) {
        wex_DataXor(bytes.data(), static_cast<uint32_t>(bytes.size()), kDataEncryptoKey);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureSize));
}
BENCHMARK(BM_DecodeInMemory)->Unit(benchmark::kMicrosecond);

void BM_MemcpyInMemory(benchmark::State& state) {
    std::vector<unsigned char> from(kPictureSize, 0x5a), to(kPictureSize);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureSize));
}
BENCHMARK(BM_MemcpyInMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
