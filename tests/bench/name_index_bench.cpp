// The name index that a PO import builds over the list's msgctxts when the file's messages do
// not come in the list's order, beside std::unordered_map doing the same, and the whole import
// of such a file for scale: 1M entries, every message looked up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exchange/name_index.h"
#include "exchange/po_exchange.h"
#include "exchange/po_file.h"
#include "platform/file_functions.h"
#include "tests/bench/bench_temp.h"
#include "tests/bench/headless_editor.h"
#include "tests/support/po_in_memory.h"
#include "tests/unit/language_fixture.h"

namespace lexinor {
namespace {

// Also the count that the set-up and the import check their results against.
constexpr uint32_t kEntries = 1'000'000;

// A language file of kEntries opened in the table model, its PO export with the messages
// shuffled, and the msgctxts in the list's order and in the file's.
struct Reordered {
    // Writes and opens a language file, exports it, reads the export back, changes each text,
    // shuffles the messages and writes them as a new PO file. inListOrder is taken from the export
    // and inFileOrder after the shuffle, so both hold the same names in different orders.
    Reordered() : folder(test::BenchTempPath("lexinor-name-index-bench")) {
        std::filesystem::create_directories(folder);
        test::LanguageFixture f;
        for (uint32_t i = 0; i < kEntries; ++i) {
            // The multiplier is odd, so the products stay distinct modulo 2^32 while being spread
            // over the whole range: entry 2 gets 1013904226.
            f.hashes.push_back(i * 2654435761u);
            f.texts.push_back("Race " + std::to_string(i) + " - press Start to continue");
        }
        const std::string path = (folder / "lang.bin").string();
        static_cast<void>(common::ReplaceFileContents(path, f.Build()));
        target.Open(path);
        const std::string exported = test::BuildPoExport(target.list, {}).po;
        read = test::ReadPoFile(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(exported.data()), exported.size()));
        for (const PoMessage& m : read.messages) {
            inListOrder.push_back(*m.context);
        }
        for (PoMessage& m : read.messages) {
            // Makes each message differ from the text in target, so the import has a change to
            // plan for all kEntries entries.
            m.str += '!';
        }
        std::vector<PoOutMessage> out;
        for (const PoMessage& m : read.messages) {
            out.push_back({"ID", *m.context, m.id, m.str});
        }
        // Seeded, so that the order is the same from run to run with the same standard library.
        std::shuffle(out.begin(), out.end(), std::mt19937(7));
        for (const PoOutMessage& m : out) {
            inFileOrder.push_back(m.context);
        }
        po = test::WritePoFile({"Lexinor", "pl"}, out);
        // Stops the program if the export did not give one message per entry, since the timings
        // would then be for another amount of work.
        if (!read.ok || read.messages.size() != kEntries) {
            std::abort();
        }
    }
    ~Reordered() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    test::HeadlessEditor target;
    test::PoFileRead read;
    // A string_view owns nothing, so the names these two vectors refer to have to stay alive and
    // unmoved as long as the vectors are used.
    std::vector<std::string_view> inListOrder;
    std::vector<std::string_view> inFileOrder;
    std::string po;
};

// Built once, on first use, and shared read-only by the three benchmarks, which call it before
// their timed loops.
const Reordered& Files() {
    static const Reordered files;
    return files;
}

void BM_PoImportOfAReorderedFile(benchmark::State& state) {
    const Reordered& files = Files();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(files.po.data()),
                                         files.po.size());
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (auto _ : state) {
        // The planner is made inside the loop, so the time covers the whole import. The plan is
        // not applied to the list, which leaves target the same for the next iteration.
        PoImportPlanner planner(files.target.list, {}, bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            planner.Add(bytes.subspan(at, std::min(kPiece, bytes.size() - at)));
        }
        const PoImportPlan plan = planner.Finish();
        if (!plan.ok || plan.changes.size() != kEntries) {
            state.SkipWithError("the import did not change every entry");
            break;
        }
        benchmark::DoNotOptimize(plan.changes.data());
    }
}

void BM_NameIndexBuiltAndAsked(benchmark::State& state) {
    const Reordered& files = Files();
    for (auto _ : state) {
        NameIndex<std::vector<std::string_view>> index(files.inListOrder);
        // Has to come before the first Find, which looks among the inserted names.
        index.InsertAll();
        std::size_t sum = 0;
        for (const std::string_view name : files.inFileOrder) {
            // Adding up the results gives the lookups a use, so the compiler cannot drop them; the
            // map benchmark does the same.
            sum += index.Find(name);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_UnorderedMapBuiltAndAsked(benchmark::State& state) {
    const Reordered& files = Files();
    for (auto _ : state) {
        std::unordered_map<std::string_view, uint32_t> index;
        // Room for all names up front, so the time contains no rehashing as the map grows.
        index.reserve(files.inListOrder.size());
        for (std::size_t i = 0; i < files.inListOrder.size(); ++i) {
            // try_emplace keeps the first position if a name comes twice.
            index.try_emplace(files.inListOrder[i], static_cast<uint32_t>(i));
        }
        std::size_t sum = 0;
        for (const std::string_view name : files.inFileOrder) {
            const auto found = index.find(name);
            // A name that is not found adds kNoName, which avoids reading through end().
            sum += found == index.end() ? kNoName : found->second;
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_PoImportOfAReorderedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameIndexBuiltAndAsked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapBuiltAndAsked)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lexinor
