// Opening a language file into the table model and saving it unchanged, beside a baseline of
// reading and writing the same bytes. Sizes: 10k, 100k and 1M entries of about 40 bytes each.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_functions.h"
#include "editor/editor.h"
#include "editor/ini_file.h"
#include "headless/recording_status_bar.h"
#include "headless/recording_window.h"
#include "headless/scripted_dialogs.h"
#include "headless/table_entry_list.h"

namespace lexinor {
namespace {

void Put(std::vector<uint8_t>& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
}

std::vector<uint8_t> GenerateLanguageFile(uint32_t entries) {
    std::vector<uint8_t> pool;
    std::vector<uint32_t> offsets;
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < entries; ++i) {
        offsets.push_back(static_cast<uint32_t>(pool.size()));
        seed = seed * 1103515245u + 12345u;
        const uint32_t length = 20 + (seed >> 16) % 41;  // 20..60, about 40 on average
        for (uint32_t k = 0; k < length; ++k) {
            pool.push_back(static_cast<uint8_t>('a' + (i + k) % 26));
        }
        pool.push_back(0);
    }
    std::vector<uint8_t> out;
    Put(out, 0x39000);
    Put(out, static_cast<uint32_t>(24 + 8 * entries + pool.size()));
    Put(out, 16);
    Put(out, entries);
    Put(out, 16);
    Put(out, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        Put(out, i * 2654435761u);
        Put(out, offsets[i]);
    }
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
}

class BenchFiles {
public:
    explicit BenchFiles(uint32_t entries) {
        folder_ =
            std::filesystem::temp_directory_path() / ("lexinor-bench-" + std::to_string(entries));
        std::filesystem::create_directories(folder_);
        path = (folder_ / "lang.bin").string();
        copy = (folder_ / "copy.bin").string();
        bytes = GenerateLanguageFile(entries);
        static_cast<void>(WriteWholeFile(path, bytes.data(), static_cast<int32_t>(bytes.size())));
    }
    ~BenchFiles() {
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

struct BenchEditor {
    BenchEditor() : editor(EditorSeams{list, status, window, dialogs, messages, settings, uiText}) {
        settings.SetPath("missing-config.ini");
        uiText.SetPath("missing-lang.ini");
    }
    void Open(const std::string& path) {
        dialogs.QueueAnswer(path);
        editor.OpenFile();
    }

    TableEntryList list;
    RecordingStatusBar status;
    RecordingWindow window;
    ScriptedFileDialogs dialogs;
    ScriptedMessages messages;
    IniFile settings;
    IniFile uiText;
    Editor editor;
};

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

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ReadWriteBaseline)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_SaveUnchanged)->Apply(Sizes);
BENCHMARK(BM_OpenAndSave)->Apply(Sizes);

}  // namespace
}  // namespace lexinor
