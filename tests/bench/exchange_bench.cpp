// Text export, import and Find over lists of 10k, 100k and 1M entries, each beside a baseline
// that only moves the same bytes: writing the exported bytes in one piece, reading the file in
// one piece, and reading every Value cell out of the list. The import reads by ID, as the
// editor does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/find.h"
#include "exchange/text_exchange.h"
#include "exchange/text_import.h"
#include "tests/support/table_entry_list.h"
#include "platform/file_functions.h"
#include "tests/bench/bench_temp.h"

using common::QueryFileSize;
using common::ReadFileBytes;
using common::WriteWholeFile;

namespace lexinor {
namespace {

// At most eight digits and the closing null; no leading zeros, so 0 gives "0".
std::string HexOf(uint32_t v) {
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%x", v);
    return buffer;
}

// A list like an opened language file: numbered rows, hashes, texts of a few words, one in a
// hundred holding the word that Find looks for.
const TableEntryList& ListOf(int entries) {
    // Filled on first use and kept until the process ends, so a million rows are built only once
    // for all benchmarks. The map holds pointers, so a returned reference stays valid as more
    // sizes are added.
    static std::map<int, std::unique_ptr<TableEntryList>> lists;
    auto& list = lists[entries];
    if (!list) {
        list = std::make_unique<TableEntryList>();
        // Redrawing is off while the rows go in and on again once the list is complete.
        list->SetRedraw(false);
        for (int i = 0; i < entries; ++i) {
            list->InsertRow(std::to_string(i + 1), i);
            // The odd factor gives every row its own ID, which the import needs to match rows: row
            // 1 gets 9e3779b1.
            list->SetCellText(HexOf(static_cast<uint32_t>(i) * 2654435761u), kColumnLabel, i);
            // Row 200 reads "Race 200 Checkpoint - press Start to continue"; row 201 lacks the
            // word.
            list->SetCellText("Race " + std::to_string(i) + (i % 100 == 0 ? " Checkpoint" : "") +
                                  " - press Start to continue",
                              kColumnValue, i);
        }
        list->SetRedraw(true);
    }
    return *list;
}

std::string FileFor(int entries) {
    return test::BenchTempPath("lexinor-exchange-bench-" + std::to_string(entries) + ".txt")
        .string();
}

// The exported files, removed when the run ends.
struct ExportedFiles {
    std::map<int, std::string> paths;
    ~ExportedFiles() {
        for (const auto& [entries, path] : paths) {
            std::filesystem::remove(path);
        }
    }
};

// Written on the first call for a count, then reused; an empty path marks one not yet written. The
// benchmarks first call it before their timed loops. A failed write ends the process, as there is
// no state here to report it to.
const std::string& ExportedFile(int entries) {
    static ExportedFiles files;
    auto& path = files.paths[entries];
    if (path.empty()) {
        path = FileFor(entries);
        if (WriteListAsText(ListOf(entries), path) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::abort();
        }
    }
    return path;
}

// Callers pass the size of the exported text or file, so an operation and its baseline give
// comparable rates.
void SetEntries(benchmark::State& state, std::size_t bytes) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void Export(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const TableEntryList& list = ListOf(entries);
    const std::string path = FileFor(entries) + ".out";
    for (auto _ : state) {
        if (WriteListAsText(list, path) != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
    // Built once more just for its size, after the timed loop.
    SetEntries(state, BuildListText(list).size());
    std::filesystem::remove(path);
}

void ExportBaselineWrite(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    // Building the text is left out of the timing: only the write counts.
    const std::vector<uint8_t> bytes = BuildListText(ListOf(entries));
    const std::string path = FileFor(entries) + ".raw";
    for (auto _ : state) {
        if (WriteWholeFile(path, bytes.data(), static_cast<int32_t>(bytes.size())) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    SetEntries(state, bytes.size());
    std::filesystem::remove(path);
}

// The same entries with every text changed.
const std::string& ChangedFile(int entries) {
    static ExportedFiles files;
    auto& path = files.paths[entries];
    if (path.empty()) {
        path = FileFor(entries) + ".changed";
        // A copy, because the shared list must keep its original texts. Only the Value column
        // changes, so the IDs still match.
        TableEntryList list = ListOf(entries);
        for (int i = 0; i < entries; ++i) {
            list.SetCellText("Rennen " + std::to_string(i) + " - Start druecken", kColumnValue, i);
        }
        if (WriteListAsText(list, path) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::abort();
        }
    }
    return path;
}

// Read, match by ID, set: every text changes in every run, the files taking turns.
void ImportById(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    // The changed file comes first: the list starts with the exported texts, and importing those
    // would change nothing and fail the count check below.
    const std::string* files[] = {&ChangedFile(entries), &ExportedFile(entries)};
    TableEntryList list = ListOf(entries);
    std::size_t turn = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        if (!ReadTextFile(*files[turn], bytes)) {
            state.SkipWithError("read failed");
            break;
        }
        const ImportPlan plan = PlanTextImport(list, bytes);
        // Guards the measurement: a run that skipped some rows would look faster than the full
        // work.
        if (plan.changes.size() != static_cast<std::size_t>(entries)) {
            state.SkipWithError("not every text changed");
            break;
        }
        ApplyTextImport(list, plan);
        // Flips between 0 and 1, so the next file differs from what the list now holds.
        turn ^= 1;
    }
    // The rate uses the exported file's size for both turns, though the changed texts are shorter.
    SetEntries(state, static_cast<std::size_t>(QueryFileSize(ExportedFile(entries))));
}

void ImportBaselineRead(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string& path = ExportedFile(entries);
    for (auto _ : state) {
        const int32_t size = QueryFileSize(path);
        std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
        if (ReadFileBytes(path, bytes.data(), size, 0) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    SetEntries(state, static_cast<std::size_t>(QueryFileSize(path)));
}

void Find(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const TableEntryList& list = ListOf(entries);
    std::size_t resultSize = 0;
    for (auto _ : state) {
        // A fresh string for each search, so nothing done to it carries over. The texts have
        // "Checkpoint", so the lower-case query finds them only if case is ignored.
        std::string query = "checkpoint";
        const std::string result = FindTexts(list, "Records found:", query);
        resultSize = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    if (resultSize == 0) {
        state.SkipWithError("no result");
    }
    SetEntries(state, BuildListText(list).size());
}

void FindBaselineReadCells(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const TableEntryList& list = ListOf(entries);
    for (auto _ : state) {
        // The sum gives each cell read a use, so that the compiler cannot drop it.
        std::size_t total = 0;
        for (int row = 0; row < list.GetRowCount(); ++row) {
            total += list.GetCellText(kColumnValue, row).size();
        }
        benchmark::DoNotOptimize(total);
    }
    SetEntries(state, BuildListText(list).size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Export)->Apply(Sizes);
BENCHMARK(ExportBaselineWrite)->Apply(Sizes);
BENCHMARK(ImportById)->Apply(Sizes);
BENCHMARK(ImportBaselineRead)->Apply(Sizes);
BENCHMARK(Find)->Apply(Sizes);
BENCHMARK(FindBaselineReadCells)->Apply(Sizes);

}  // namespace
}  // namespace lexinor
