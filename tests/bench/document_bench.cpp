// Opening a language file into the table model and saving it unchanged, beside a baseline of
// reading and writing the same bytes. Sizes: 10k, 100k and 1M entries of about 40 bytes each.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_functions.h"
#include "tests/bench/bench_temp.h"
#include "tests/bench/headless_editor.h"
#include "tests/unit/language_fixture.h"

using common::QueryFileSize;
using common::ReadFileBytes;
using common::WriteWholeFile;

namespace lexinor {
namespace {

// The same count gives the same file each time: the seed is fixed and the letters follow from the
// entry's index.
std::vector<uint8_t> GenerateLanguageFile(uint32_t entries) {
    test::LanguageFixture f;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < entries; ++i) {
        // Unsigned arithmetic wraps at 2^32. The length is taken from the upper half, as the low
        // bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        const uint32_t length = 20 + (seed >> 16) % 41;  // 20..60, about 40 on average
        std::string text;
        for (uint32_t k = 0; k < length; ++k) {
            text.push_back(static_cast<char>('a' + (i + k) % 26));
        }
        // An odd factor modulo 2^32 maps different indexes to different hashes, so none repeats: 1
        // gives 2654435761 and 2 gives 1013904226.
        f.hashes.push_back(i * 2654435761u);
        f.texts.push_back(std::move(text));
    }
    return f.Build();
}

// Owns a folder with one generated language file for the length of a benchmark. Copying is barred,
// since the first copy destroyed would remove the folder under the other.
class BenchFiles {
public:
    explicit BenchFiles(uint32_t entries) {
        folder_ = test::BenchTempPath("lexinor-bench-" + std::to_string(entries));
        std::filesystem::create_directories(folder_);
        path = (folder_ / "lang.bin").string();
        copy = (folder_ / "copy.bin").string();
        bytes = GenerateLanguageFile(entries);
        static_cast<void>(WriteWholeFile(path, bytes.data(), static_cast<int32_t>(bytes.size())));
    }
    ~BenchFiles() {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    std::string path;
    std::string copy;
    std::vector<uint8_t> bytes;

private:
    std::filesystem::path folder_;
};

using BenchEditor = test::HeadlessEditor;

// The rate counts the file's size once per iteration, even where it is both read and written, so
// the benchmarks compare directly. file_MB is in units of 1,000,000 bytes.
void SetBytes(benchmark::State& state, const BenchFiles& files) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(files.bytes.size()));
    state.counters["file_MB"] = static_cast<double>(files.bytes.size()) / 1e6;
}

// Reading the file whole and writing the same bytes to another file.
void BM_ReadWriteBaseline(benchmark::State& state) {
    const BenchFiles files(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        const int32_t size = QueryFileSize(files.path);
        std::vector<uint8_t> buffer(static_cast<std::size_t>(size));
        if (ReadFileBytes(files.path, buffer.data(), size, 0) != 0 ||
            WriteWholeFile(files.copy, buffer.data(), size) != 0) {
            state.SkipWithError("baseline I/O failed");
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    SetBytes(state, files);
}

// One editor serves the whole loop, so from the second iteration on a document is already open
// when the file is opened again.
void BM_Open(benchmark::State& state) {
    const BenchFiles files(static_cast<uint32_t>(state.range(0)));
    BenchEditor e;
    for (auto _ : state) {
        e.Open(files.path);
        if (!e.editor.documentOpen) {
            state.SkipWithError("open failed");
        }
    }
    SetBytes(state, files);
}

// Opened once, outside the timing; no edit comes between the saves. The editor is declared after
// the files and so is destroyed before their folder goes.
void BM_SaveUnchanged(benchmark::State& state) {
    const BenchFiles files(static_cast<uint32_t>(state.range(0)));
    BenchEditor e;
    e.Open(files.path);
    for (auto _ : state) {
        if (!e.editor.SaveFile()) {
            state.SkipWithError("save failed");
        }
    }
    SetBytes(state, files);
}

void BM_OpenAndSave(benchmark::State& state) {
    const BenchFiles files(static_cast<uint32_t>(state.range(0)));
    BenchEditor e;
    for (auto _ : state) {
        e.Open(files.path);
        if (!e.editor.SaveFile()) {
            state.SkipWithError("save failed");
        }
    }
    SetBytes(state, files);
}

// Each count reaches the benchmark as state.range(0); sharing the list keeps the baseline at the
// same sizes as the rest.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReadWriteBaseline)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_SaveUnchanged)->Apply(Sizes);
BENCHMARK(BM_OpenAndSave)->Apply(Sizes);

}  // namespace
}  // namespace lexinor
