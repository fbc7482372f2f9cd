// JDLZ expansion of 8 MiB each of game-like data, of noisier records and of English-like text,
// compressed by our compressor, beside memcpy and LZ4_decompress_safe of the same bytes. Each
// JDLZ benchmark also reports its speed as a ratio to LZ4's and to memcpy's, measured in the
// same run.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "installer/jdlz.h"
#include "tools/jdlz/jdlz_compress.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 8,388,608 bytes. Each generator appends until it reaches this size and then cuts the surplus.
// The value must also fit in an int, because the LZ4 calls below take their sizes as int.
constexpr std::size_t kSize = 8u << 20;

// A game's data tables: records of 200 bytes made from a few templates (an ASCII name, a
// running number, small integers and flags), each with a few fields changed by small amounts,
// and about 2% of random bytes as noise.
Bytes GameLike() {
    // The position in this array is also the position in templates, so kind picks a matching name
    // and record. The longest name has 12 characters; with '_' and a number up to 39 it takes 15
    // bytes, well short of the running number at byte 32.
    const char* const names[] = {"ROAD_SEGMENT", "LAMP_POST",   "BARRIER_A",  "TREE_PINE",
                                 "SIGN_STOP",    "HOUSE_SMALL", "CAR_PARKED", "BRIDGE_MID",
                                 "TUNNEL_END",   "FENCE"};
    // The fixed seed gives the same bytes in each run, so results can be compared between runs.
    // Adding, removing or moving an rng() call changes all the data after it.
    std::mt19937 rng(42);
    std::vector<Bytes> templates;
    for (const char* name : names) {
        Bytes t(200, 0);
        std::memcpy(t.data(), name, std::strlen(name));
        // Thirty fields, at bytes 40, 44 and so on up to 156. Just the first byte of each is set,
        // to 0 to 63, which leaves three zero bytes after it, like a small little-endian integer.
        for (std::size_t at = 40; at < 160; at += 4) {
            t[at] = static_cast<uint8_t>(rng() % 64);
        }
        for (std::size_t at = 160; at < 176; ++at) {
            t[at] = static_cast<uint8_t>(rng() % 2);
        }
        templates.push_back(t);
    }
    Bytes b;
    // The last record can run past kSize by less than its 200 bytes, so the spare 256 keep the
    // vector from reallocating.
    b.reserve(kSize + 256);
    uint32_t id = 0;
    while (b.size() < kSize) {
        const std::size_t kind = rng() % templates.size();
        // Works on a copy, so the changes below do not build up in the template and later records
        // of the same kind stay close to it.
        Bytes record = templates[kind];
        std::string name = names[kind];
        name += '_';
        name += std::to_string(rng() % 40);
        std::copy(name.begin(), name.end(), record.begin());
        std::memcpy(record.data() + 32, &id, 4);
        ++id;
        // rng() is drawn once, in the initialiser, for 0 to 3 changes. The position formula
        // reaches the same thirty bytes the template filled, and adding 0 to 4 may leave a value
        // as it was.
        for (int change = static_cast<int>(rng() % 4); change > 0; --change) {
            const std::size_t at = 40 + 4 * (rng() % 30);
            record[at] = static_cast<uint8_t>(record[at] + rng() % 5);
        }
        for (int noise = 0; noise < 4; ++noise) {
            // Four bytes of 200 make the 2%. The position covers the whole record, so noise can
            // also land in the name or the running number.
            record[rng() % 200] = static_cast<uint8_t>(rng());
        }
        b.insert(b.end(), record.begin(), record.end());
    }
    // 41,943 full records take 8,388,600 bytes, so just the first 8 bytes of the last record
    // remain.
    b.resize(kSize);
    return b;
}

// A harder mix: every record has fresh random values in a third of its fields, so matches
// are short and tokens many.
Bytes NoisyRecords() {
    const char* const names[] = {"ROAD_SEGMENT", "LAMP_POST",   "BARRIER_A",  "TREE_PINE",
                                 "SIGN_STOP",    "HOUSE_SMALL", "CAR_PARKED", "BRIDGE_MID",
                                 "TUNNEL_END",   "FENCE"};
    std::mt19937 rng(42);
    Bytes b;
    b.reserve(kSize + 256);
    uint32_t id = 0;
    while (b.size() < kSize) {
        // The 10 must equal the number of names above. Records are built from scratch here,
        // without templates, so two of them share just the name, the zeros and chance values.
        std::string name = names[rng() % 10];
        name += '_';
        name += std::to_string(rng() % 40);
        Bytes record(200, 0);
        std::copy(name.begin(), name.end(), record.begin());
        for (std::size_t at = 32; at < 128; at += 4) {
            // The eight fields at bytes 32 to 60 all repeat the running number, which gives short
            // matches inside a record. The sixteen from 64 to 124 get fresh values of 0 to 255,
            // whose upper three bytes are zero.
            const uint32_t v = (at < 64) ? id : rng() % 256;
            std::memcpy(record.data() + at, &v, 4);
        }
        for (std::size_t at = 128; at < 144; ++at) {
            record[at] = static_cast<uint8_t>(rng() % 3);
        }
        // About one record in four gets eight fully random bytes; in the others these stay zero,
        // as bytes 152 to 199 do in all of them.
        if (rng() % 4 == 0) {
            for (std::size_t at = 144; at < 152; ++at) {
                record[at] = static_cast<uint8_t>(rng());
            }
        }
        ++id;
        b.insert(b.end(), record.begin(), record.end());
    }
    b.resize(kSize);
    return b;
}

// Sentences of common English words with punctuation and paragraphs.
Bytes EnglishLike() {
    // The order matters, since earlier words are picked more often, and each word has to start
    // with a lower-case letter for the capitalisation below.
    const char* const words[] = {
        "the",   "of",     "and",    "to",      "a",      "in",    "is",     "it",     "you",
        "that",  "he",     "was",    "for",     "on",     "are",   "with",   "as",     "his",
        "they",  "be",     "at",     "one",     "have",   "this",  "from",   "or",     "had",
        "by",    "word",   "but",    "what",    "some",   "we",    "can",    "out",    "other",
        "were",  "all",    "there",  "when",    "up",     "use",   "your",   "how",    "said",
        "an",    "each",   "she",    "which",   "do",     "their", "time",   "if",     "will",
        "way",   "about",  "many",   "then",    "them",   "write", "would",  "like",   "so",
        "these", "her",    "long",   "make",    "thing",  "see",   "him",    "two",    "has",
        "look",  "more",   "day",    "could",   "go",     "come",  "did",    "number", "sound",
        "no",    "most",   "people", "my",      "over",   "know",  "water",  "than",   "call",
        "first", "who",    "may",    "down",    "side",   "been",  "now",    "find",   "road",
        "car",   "engine", "driver", "night",   "city",   "race",  "street", "light",  "fast",
        "turn",  "corner", "police", "morning", "garage", "wheel"};
    std::mt19937 rng(7);
    std::string text;
    text.reserve(kSize + 64);
    while (text.size() < kSize) {
        const int sentence = 4 + static_cast<int>(rng() % 14);
        for (int i = 0; i < sentence; ++i) {
            // Favour the first words, as English does.
            const std::size_t pick = std::min(rng() % std::size(words), rng() % std::size(words));
            std::string w = words[pick];
            if (i == 0) {
                // Shifts an ASCII letter to upper case: "the" becomes "The". w is a copy, so the
                // word list stays as it is.
                w[0] = static_cast<char>(w[0] - 'a' + 'A');
            }
            text += w;
            // The last word of a sentence ends in "? " one time in five, otherwise in ". "; a word
            // before it gets a comma one time in nine.
            text += (i + 1 == sentence) ? (rng() % 5 == 0 ? "? " : ". ")
                                        : (rng() % 9 == 0 ? ", " : " ");
        }
        if (rng() % 6 == 0) {
            text += "\n\n";
        }
    }
    text.resize(kSize);
    return {text.begin(), text.end()};
}

// One set of bytes in three forms. plain is both the memcpy source and the expected result, and
// its size is the size of each output buffer.
struct Dataset {
    Bytes plain;
    Bytes jdlz;
    Bytes lz4;
};

// Compresses plain in both formats before moving it into the result; the move has to stay last, as
// both compressors read from it.
Dataset Make(Bytes plain) {
    Dataset d;
    d.jdlz = carsetta::CompressJdlz(plain);
    // LZ4_compressBound is the worst case for incompressible input, so the buffer is large enough.
    // It is then cut to the n bytes written, because LZ4_decompress_safe needs the exact
    // compressed size.
    d.lz4.resize(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(plain.size()))));
    const int n = LZ4_compress_default(
        reinterpret_cast<const char*>(plain.data()), reinterpret_cast<char*>(d.lz4.data()),
        static_cast<int>(plain.size()), static_cast<int>(d.lz4.size()));
    d.lz4.resize(static_cast<std::size_t>(n));
    d.plain = std::move(plain);
    return d;
}

// The data is made on the first call and shared by the benchmarks that use it. They pass it as an
// argument to Run, so making it falls outside the timed loop, and a set whose benchmarks are
// filtered out is not made at all.
const Dataset& Game() {
    static const Dataset d = Make(GameLike());
    return d;
}
const Dataset& Noisy() {
    static const Dataset d = Make(NoisyRecords());
    return d;
}
const Dataset& Text() {
    static const Dataset d = Make(EnglishLike());
    return d;
}

// This and the next two share one signature so that Run and BestRates can take any of them. out
// must already have the size of d.plain. The result tells just whether the length is right; Run
// compares the contents.
bool ExpandJdlzOnce(const Dataset& d, Bytes& out) {
    return carsetta::ExpandJdlz(d.jdlz, out) == d.plain.size();
}
bool Lz4Once(const Dataset& d, Bytes& out) {
    // Returns the number of bytes written, or a negative number for malformed input, so one
    // comparison covers both failure and a short result.
    return LZ4_decompress_safe(reinterpret_cast<const char*>(d.lz4.data()),
                               reinterpret_cast<char*>(out.data()), static_cast<int>(d.lz4.size()),
                               static_cast<int>(out.size())) == static_cast<int>(d.plain.size());
}
bool MemcpyOnce(const Dataset& d, Bytes& out) {
    std::memcpy(out.data(), d.plain.data(), d.plain.size());
    // Makes the compiler assume that the copied bytes are read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
    return true;
}

struct Rates {
    double jdlz = 0;
    double lz4 = 0;
    double memcpy = 0;
};

// Output MB/s of the three, best of many rounds that take turns, so that a busy machine slows
// all three alike.
Rates BestRates(const Dataset& d) {
    // All rounds write to one buffer, so the cost of first touching its pages falls on the first
    // round, which the best-of rule can discard.
    Bytes out(d.plain.size());
    Rates best;
    // A failed call returns before its time is counted, and a rate stays 0 if no round succeeds.
    const auto time = [&](auto fn, double& rate) {
        const auto start = std::chrono::steady_clock::now();
        if (!fn(d, out)) {
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // MB here means 1,000,000 bytes of output: 8,388,608 bytes in 4 ms give about 2097 MB/s.
        rate = std::max(rate, static_cast<double>(d.plain.size()) / 1e6 / took.count());
    };
    for (int round = 0; round < 25; ++round) {
        time(ExpandJdlzOnce, best.jdlz);
        time(Lz4Once, best.lz4);
        time(MemcpyOnce, best.memcpy);
    }
    return best;
}

// Times fn over d and checks the length in each iteration, but the contents just once, after the
// loop, so that the comparison is not timed.
template <typename Fn>
void Run(benchmark::State& state, const Dataset& d, Fn fn, bool compare) {
    Bytes out(d.plain.size());
    for (auto _ : state) {
        if (!fn(d, out)) {
            state.SkipWithError("expansion failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    if (out != d.plain) {
        state.SkipWithError("output differs from the input");
        return;
    }
    // Counts expanded bytes, not compressed ones, so the three methods' speeds are on the same
    // scale.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.plain.size()));
    // Compressed size over plain size, so 0.25 means a quarter and smaller is better. These two
    // are sizes; vs_lz4 and vs_memcpy below are speeds, where larger is better.
    state.counters["jdlz_ratio"] =
        static_cast<double>(d.jdlz.size()) / static_cast<double>(d.plain.size());
    state.counters["lz4_ratio"] =
        static_cast<double>(d.lz4.size()) / static_cast<double>(d.plain.size());
    // BestRates runs after the timed loop and does not add to the benchmark's own time, but it
    // does lengthen the run by 75 more passes over the data.
    if (compare) {
        const Rates r = BestRates(d);
        state.counters["jdlz_MBps"] = r.jdlz;
        state.counters["lz4_MBps"] = r.lz4;
        state.counters["memcpy_MBps"] = r.memcpy;
        state.counters["vs_lz4"] = r.jdlz / r.lz4;
        state.counters["vs_memcpy"] = r.jdlz / r.memcpy;
    }
}

void BM_ExpandJdlz_Game(benchmark::State& s) {
    Run(s, Game(), ExpandJdlzOnce, true);
}
void BM_Lz4Decompress_Game(benchmark::State& s) {
    Run(s, Game(), Lz4Once, false);
}
void BM_Memcpy_Game(benchmark::State& s) {
    Run(s, Game(), MemcpyOnce, false);
}
// The noisy set has no memcpy benchmark of its own; its memcpy speed appears in this one's
// memcpy_MBps counter.
void BM_ExpandJdlz_NoisyRecords(benchmark::State& s) {
    Run(s, Noisy(), ExpandJdlzOnce, true);
}
void BM_Lz4Decompress_NoisyRecords(benchmark::State& s) {
    Run(s, Noisy(), Lz4Once, false);
}
void BM_ExpandJdlz_Text(benchmark::State& s) {
    Run(s, Text(), ExpandJdlzOnce, true);
}
void BM_Lz4Decompress_Text(benchmark::State& s) {
    Run(s, Text(), Lz4Once, false);
}
void BM_Memcpy_Text(benchmark::State& s) {
    Run(s, Text(), MemcpyOnce, false);
}

// The unit changes just how times are shown.
BENCHMARK(BM_ExpandJdlz_Game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress_Game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_Game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandJdlz_NoisyRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress_NoisyRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandJdlz_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4Decompress_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_Text)->Unit(benchmark::kMillisecond);

}  // namespace
