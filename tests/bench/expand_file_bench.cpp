// GlobalB.lzc expanded in place: an archive that expands to 8 MiB of table-like records, beside
// the expansion in memory alone and beside writing the same 8 MiB with one fsync, measured in
// the same run.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "installer/expand_file.h"
#include "installer/jdlz.h"
#include "tests/bench/bench_temp.h"
#include "tools/jdlz/jdlz_compress.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 8,388,608 bytes, exactly 65,536 records of 128.
constexpr std::size_t kSize = 8u << 20;

// Records of 128 bytes: a name from a few, a running number, small fields, some noise.
const Bytes& Plain() {
    static const Bytes plain = [] {
        std::mt19937 rng(7);
        Bytes b;
        b.reserve(kSize);
        for (uint32_t id = 0; b.size() < kSize; ++id) {
            uint8_t record[128] = {};
            // At most 9 characters, so the name ends well before the number at offset 32; the
            // zeroed record pads the rest.
            const std::string name = "OBJECT_" + std::to_string(rng() % 24);
            std::memcpy(record, name.data(), name.size());
            std::memcpy(record + 32, &id, 4);
            // The first byte of each group of four gets 0 to 7 and the other three stay zero, as
            // in small little-endian integers.
            for (std::size_t at = 36; at < 128; at += 4) {
                record[at] = static_cast<uint8_t>(rng() % 8);
            }
            // One random byte anywhere in the record, even inside the name or the number, keeps
            // the records from being perfectly regular.
            record[rng() % 128] = static_cast<uint8_t>(rng());
            // The minimum keeps the total at kSize even if that were changed to no multiple of
            // 128.
            b.insert(b.end(), record, record + std::min<std::size_t>(128, kSize - b.size()));
        }
        return b;
    }();
    return plain;
}

// Compressed once and kept, so each expansion starts from the same bytes.
const Bytes& Archive() {
    static const Bytes archive = carsetta::CompressJdlz(Plain());
    return archive;
}

struct Folder {
    Folder() : path(lexinor::test::BenchTempPath("lexinor-bench-expand")) {
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path path;
};

// The stream is closed on return, so nothing is left in its buffer when the file is expanded.
void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// All three rates count the expanded 8 MiB, not the archive's size, so they compare directly.
void Report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
    state.counters["archive_MB"] = static_cast<double>(Archive().size()) / 1e6;
}

void BM_ExpandArchiveFile(benchmark::State& state) {
    const Folder folder;
    const std::string path = (folder.path / "GlobalB.lzc").string();
    for (auto _ : state) {
        // Expansion replaces the archive in its own file, so it must be put back before each run;
        // the pause keeps that out of the time.
        state.PauseTiming();
        Put(path, Archive());
        state.ResumeTiming();
        if (carsetta::ExpandArchiveFile(path) != carsetta::ExpandFileResult::Done) {
            state.SkipWithError("expansion failed");
        }
    }
    Report(state);
}

void BM_ExpandInMemory(benchmark::State& state) {
    // One buffer for every run, so allocating the output is not timed.
    Bytes out(kSize);
    for (auto _ : state) {
        if (carsetta::ExpandJdlz(Archive(), out) != kSize) {
            state.SkipWithError("expansion failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
}

// The cost of putting 8 MiB on disk once: one write and one fsync.
void BM_WriteWithOneFsync(benchmark::State& state) {
    const Folder folder;
    const std::string path = (folder.path / "plain.bin").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A step runs only if the one before succeeded; a short write counts as failure.
        const bool ok = fd >= 0 &&
                        ::write(fd, Plain().data(), kSize) == static_cast<ssize_t>(kSize) &&
                        ::fsync(fd) == 0;
        // close runs after each successful open, even if the write or the fsync failed, because ok
        // is tested last; a failed open never reaches it.
        if (fd < 0 || ::close(fd) != 0 || !ok) {
            state.SkipWithError("write failed");
        }
    }
    Report(state);
}

BENCHMARK(BM_ExpandArchiveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWithOneFsync)->Unit(benchmark::kMillisecond);

}  // namespace
