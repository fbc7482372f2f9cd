// diff, merge and the PO export and import of language files of 10k and 100k entries, each
// beside the time to open the files it reads into the table model, as lexinor-cli does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/language_diff.h"
#include "core/language_merge.h"
#include "exchange/po_exchange.h"
#include "platform/file_functions.h"
#include "tests/bench/bench_temp.h"
#include "tests/bench/headless_editor.h"
#include "tests/support/po_in_memory.h"
#include "tests/unit/language_fixture.h"

using common::ReplaceFileContents;

namespace lexinor {
namespace {

// An original of a few words per text, and an update of it: one entry in 20 reworded, one in
// 50 removed, one in 50 added, and one hash in 100 repeated.
test::LanguageFixture Original(uint32_t entries, bool updated) {
    // Both files come from the same loop, so an entry that is kept has the same hash in each. The
    // special cases use different remainders and do not meet: a reworded entry is never a removed
    // or a repeated one.
    test::LanguageFixture f;
    for (uint32_t i = 0; i < entries; ++i) {
        // Entries 7, 57, 107 and so on are left out of the update.
        if (updated && i % 50 == 7) {
            continue;
        }
        // Entry 3 takes the hash of entry 2, entry 103 that of 102. This happens in both files,
        // and neither half of such a pair is ever removed.
        const uint32_t hash = (i % 100 == 3 ? i - 1 : i) * 2654435761u;
        std::string text = "Race " + std::to_string(i) + " - press Start to continue";
        if (updated && i % 20 == 5) {
            text += " now";
        }
        f.hashes.push_back(hash);
        f.texts.push_back(std::move(text));
        // The new entry goes in right after entry 11, 61 and so on, not at the end, so the rows
        // after it shift. Per 100 entries two are removed and two added, so the update has as many
        // entries as the original.
        if (updated && i % 50 == 11) {
            f.hashes.push_back(i * 40503u + 1);
            f.texts.push_back("A new text " + std::to_string(i));
        }
    }
    return f;
}

// Keeps each file both as bytes and on disk: diff and merge read the bytes, the benchmarks that
// open a file use the paths.
struct Files {
    explicit Files(uint32_t entries)
        : folder(test::BenchTempPath("lexinor-translation-bench-" + std::to_string(entries))) {
        std::filesystem::create_directories(folder);
        original = Original(entries, false).Build();
        updated = Original(entries, true).Build();
        originalPath = (folder / "original.bin").string();
        updatedPath = (folder / "updated.bin").string();
        static_cast<void>(ReplaceFileContents(originalPath, original));
        static_cast<void>(ReplaceFileContents(updatedPath, updated));
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A copy would remove the folder in its destructor while the other object still uses it.
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    std::filesystem::path folder;
    std::vector<uint8_t> original;
    std::vector<uint8_t> updated;
    std::string originalPath;
    std::string updatedPath;
};

using Opened = test::HeadlessEditor;

void BM_OpenOne(benchmark::State& state) {
    const Files files(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        // The editor is made and destroyed within the iteration, so its set-up and teardown are
        // part of the time.
        Opened a;
        a.Open(files.originalPath);
        benchmark::DoNotOptimize(a.editor.documentOpen);
    }
}

// Both editors stay alive until the end of the iteration, so the time and memory are those of
// having two documents open at once.
void BM_OpenBoth(benchmark::State& state) {
    const Files files(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        Opened a;
        Opened b;
        a.Open(files.originalPath);
        b.Open(files.updatedPath);
        benchmark::DoNotOptimize(b.editor.documentOpen);
    }
}

// Works on the bytes in memory; neither reading from disk nor filling the table model is in this
// time.
void BM_Diff(benchmark::State& state) {
    const Files files(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) {
        const LanguageDiff diff =
            DiffLanguageFiles(LanguageFileView(files.original), LanguageFileView(files.updated));
        benchmark::DoNotOptimize(diff.rows.data());
    }
}

void BM_Merge(benchmark::State& state) {
    const Files files(static_cast<uint32_t>(state.range(0)));
    // The base is the original itself, passed by pointer, so the span has to outlive the calls in
    // the loop.
    const std::span<const uint8_t> base(files.original);
    for (auto _ : state) {
        const MergeResult merged = MergeTranslation(files.original, files.updated, &base);
        benchmark::DoNotOptimize(merged.image.data());
    }
}

// Opens the file before the loop, so just the building of the export from the filled list is
// timed.
void BM_PoExport(benchmark::State& state) {
    const Files files(static_cast<uint32_t>(state.range(0)));
    Opened a;
    a.Open(files.originalPath);
    for (auto _ : state) {
        const test::PoExportBuilt po = test::BuildPoExport(a.list, {});
        benchmark::DoNotOptimize(po.po.data());
    }
}

// Imports the update's texts into the original's list, so the planner meets reworded, added and
// removed entries. po must outlive bytes, which just points into it.
void BM_PoImport(benchmark::State& state) {
    const Files files(static_cast<uint32_t>(state.range(0)));
    Opened source;
    source.Open(files.updatedPath);
    const std::string po = test::BuildPoExport(source.list, {}).po;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(po.data()), po.size());
    Opened target;
    target.Open(files.originalPath);
    // In pieces of 1 MiB, as lexinor-cli reads the file.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (auto _ : state) {
        PoImportPlanner planner(target.list, {}, bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            // The last piece is whatever remains: with 2.5 MiB the pieces are 1, 1 and 0.5 MiB.
            planner.Add(bytes.subspan(at, std::min(kPiece, bytes.size() - at)));
        }
        // Comes after the last piece, as the plan has to take in the whole file.
        const PoImportPlan plan = planner.Finish();
        benchmark::DoNotOptimize(plan.changes.data());
    }
}

// The two arguments reach the benchmarks as state.range(0), the number of entries. Sharing them
// here keeps the opening times comparable with the operations beside them.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_OpenOne)->Apply(Sizes);
BENCHMARK(BM_OpenBoth)->Apply(Sizes);
BENCHMARK(BM_Diff)->Apply(Sizes);
BENCHMARK(BM_Merge)->Apply(Sizes);
BENCHMARK(BM_PoExport)->Apply(Sizes);
BENCHMARK(BM_PoImport)->Apply(Sizes);

}  // namespace
}  // namespace lexinor
