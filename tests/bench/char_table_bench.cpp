// Translating 4 MB through a table of 1,024 pairs: the composed map beside trying every pair
// for every byte, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/char_table.h"

namespace {

constexpr std::size_t kBytes = 4u << 20;

// Built on the first call and then shared. The fixed seed gives the same pairs in every run, so
// timings can be compared.
const lexinor::CharTable& Table() {
    static const lexinor::CharTable table = [] {
        lexinor::CharTable t;
        std::mt19937 random(7);
        for (std::size_t i = 0; i < lexinor::kMaxCharPairs; ++i) {
            // File codes run from 1 to 300, past one byte, so the masking to 8 bits matters: 300
            // becomes 44.
            t.fileCode[i] = static_cast<int32_t>(random() % 300 + 1);
            t.shownCode[i] = static_cast<int32_t>(random() % 255 + 1);
        }
        t.pairCount = lexinor::kMaxCharPairs;
        // The maps are made from the pairs and their count, so both must be set first.
        lexinor::ComposeCharMaps(t);
        return t;
    }();
    return table;
}

std::vector<uint8_t> Text() {
    std::vector<uint8_t> bytes(kBytes);
    std::mt19937 random(11);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random() % 255 + 1);
    }
    return bytes;
}

void ComposedMap(benchmark::State& state) {
    const auto& table = Table();
    auto bytes = Text();
    for (auto _ : state) {
        for (uint8_t& b : bytes) {
            b = table.shownToFile[b];
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void LiteralPairLoop(benchmark::State& state) {
    const auto& table = Table();
    auto bytes = Text();
    for (auto _ : state) {
        for (auto& b : bytes) {
            int32_t value = b;
            // No stop at the first match: a translated value goes on to the later pairs. With 5 to
            // 7 and then 7 to 9, a 5 ends as 9.
            for (uint32_t j = 0; j < table.pairCount; ++j) {
                if (value == table.shownCode[j]) {
                    value = table.fileCode[j] & 0xFF;
                }
            }
            b = static_cast<uint8_t>(value);
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}

void ComposeMaps(benchmark::State& state) {
    // A copy, as the shared table is const and the maps are written anew in each pass.
    auto table = Table();
    for (auto _ : state) {
        lexinor::ComposeCharMaps(table);
        benchmark::DoNotOptimize(table.shownToFile.data());
    }
}

BENCHMARK(ComposedMap)->Unit(benchmark::kMillisecond);
// Each pass makes 4,194,304 times 1,024, about 4.3 billion, comparisons, so the number of passes
// is fixed at three.
BENCHMARK(LiteralPairLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ComposeMaps)->Unit(benchmark::kMicrosecond);

}  // namespace
