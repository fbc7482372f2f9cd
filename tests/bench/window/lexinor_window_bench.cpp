// The real Lexinor window under Wine with big files: a running Lexinor.exe is driven from here as
// a user drives it (File > Open, the open dialog, File > Exit) while its status bar is polled.
// Per size it prints the filling of the list after the dialog closed and the emptying of the
// list before the next dialog shows, each per row, beside the core's open of the same file into
// the table model in this process. Run by hand: tests/bench/window/run.sh.
//
//   lexinor_window_bench.exe WORK_FOLDER [ENTRIES...]
// WORK_FOLDER holds Lexinor.exe, lang.ini and config.ini; the files are written there.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_functions.h"
#include "resources/lexinor/resource_ids.h"
#include "tests/bench/headless_editor.h"
#include "tests/unit/language_fixture.h"

using common::QueryFileSize;
using common::ReplaceFileContents;

namespace lexinor {
namespace {

constexpr const char* kLoadedText = "Language file loaded.";  // Info_Loaded in lang.ini ENG
constexpr double kTimeout = 600;

double Now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Texts of 8 to 70 bytes made of words, as a game's menus and messages are.
std::vector<uint8_t> GenerateLanguageFile(uint32_t entries) {
    static const char* const words[] = {"race",    "Garage", "credits", "lap",   "Career",
                                        "nitrous", "Start",  "the",     "rival", "upgrade",
                                        "Quick",   "track",  "time",    "best",  "WIN"};
    test::LanguageFixture f;
    uint32_t seed = 2024;
    for (uint32_t i = 0; i < entries; ++i) {
        std::string text;
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = 8 + (seed >> 16) % 63;
        while (text.size() < length) {
            seed = seed * 1103515245u + 12345u;
            text += words[(seed >> 16) % std::size(words)];
            text += ' ';
        }
        text += std::to_string(i);
        f.hashes.push_back(i * 2654435761u);
        f.texts.push_back(std::move(text));
    }
    return f.Build();
}

// The core's OpenFile of the same file into the table model, best of three.
double CoreOpenSeconds(const std::string& path) {
    test::HeadlessEditor core;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = Now();
        core.Open(path);
        best = std::min(best, Now() - start);
        if (!core.editor.documentOpen) {
            std::fprintf(stderr, "core open of %s failed\n", path.c_str());
            std::exit(1);
        }
    }
    return best;
}

struct Lexinor {
    PROCESS_INFORMATION process{};
    HWND main = nullptr;
    HWND status = nullptr;
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "lexinor_window_bench: %s\n", what);
    std::exit(1);
}

struct WindowSearch {
    DWORD processId;
    const char* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<WindowSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    if (owner == search->processId && IsWindowVisible(window) &&
        std::string(title) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindProcessWindow(const Lexinor& app, const char* title) {
    WindowSearch search{app.process.dwProcessId, title, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindow(const Lexinor& app, const char* title) {
    const double start = Now();
    while (Now() - start < kTimeout) {
        if (HWND window = FindProcessWindow(app, title)) {
            return window;
        }
        Sleep(1);
    }
    Fail("a window did not appear");
}

// Part 0 of the status bar; a status bar's window text is its first part. The answer comes
// only once Lexinor reads its messages again.
std::string StatusText(const Lexinor& app) {
    char text[512] = {};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(app.status, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_NORMAL, static_cast<UINT>(kTimeout * 1000), &result)) {
        Fail("the status bar did not answer");
    }
    return text;
}

Lexinor Start(const std::string& folder) {
    Lexinor app;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = "\"" + folder + "\\Lexinor.exe\"";
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &app.process)) {
        Fail("cannot start Lexinor.exe");
    }
    app.main = WaitForWindow(app, "Lexinor by Corvane");
    app.status = FindWindowExA(app.main, nullptr, STATUSCLASSNAMEA, nullptr);
    if (app.status == nullptr) {
        Fail("no status bar");
    }
    return app;
}

struct OpenTimes {
    double untilDialog;  // File > Open until the open dialog shows: the old list is emptied first
    double filling;      // the dialog's OK until the status reads loaded
};

OpenTimes Open(const Lexinor& app, const std::string& path) {
    OpenTimes times{};
    const double start = Now();
    PostMessageA(app.main, WM_COMMAND, IDM_OPEN, 0);
    HWND dialog = WaitForWindow(app, "Open");
    times.untilDialog = Now() - start;
    // The file name box of the dialog, then OK.
    HWND name = GetDlgItem(dialog, 0x47c);  // cmb13
    if (name == nullptr) {
        name = GetDlgItem(dialog, 0x480);  // edt1
    }
    if (name == nullptr) {
        Fail("the open dialog has no file name box");
    }
    SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    const double ok = Now();
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    while (StatusText(app) != kLoadedText) {
        if (Now() - ok > kTimeout) {
            Fail("the file did not load");
        }
        Sleep(1);
    }
    times.filling = Now() - ok;
    return times;
}

double Exit(Lexinor& app) {
    const double start = Now();
    PostMessageA(app.main, WM_COMMAND, IDM_EXIT, 0);
    if (WaitForSingleObject(app.process.hProcess, static_cast<DWORD>(kTimeout * 1000)) !=
        WAIT_OBJECT_0) {
        Fail("Lexinor did not end");
    }
    const double seconds = Now() - start;
    CloseHandle(app.process.hProcess);
    CloseHandle(app.process.hThread);
    return seconds;
}

std::string WriteBenchFile(const std::string& folder, uint32_t entries) {
    const std::string path = folder + "\\bench-" + std::to_string(entries) + ".bin";
    const std::vector<uint8_t> bytes = GenerateLanguageFile(entries);
    if (!ReplaceFileContents(path, bytes).ok()) {
        Fail("cannot write a language file");
    }
    return path;
}

}  // namespace
}  // namespace lexinor

int main(int argc, char** argv) {
    using namespace lexinor;
    if (argc < 2) {
        std::fprintf(stderr, "usage: lexinor_window_bench WORK_FOLDER [ENTRIES...]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<uint32_t> sizes;
    for (int i = 2; i < argc; ++i) {
        sizes.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    }
    if (sizes.empty()) {
        sizes = {10'000, 50'000, 200'000};
    }
    const std::string small = WriteBenchFile(folder, 10);

    // The fixed costs of a dialog and of a teardown, on a 10-entry document.
    Lexinor app = Start(folder);
    static_cast<void>(Open(app, small));
    const OpenTimes baseline = Open(app, small);
    const double smallExit = Exit(app);
    std::printf("10-entry document: Open until the dialog %.3f s, filling %.3f s, Exit %.3f s\n",
                baseline.untilDialog, baseline.filling, smallExit);
    std::printf("%8s %12s %14s %12s %14s %12s %10s %10s\n", "entries", "filling s",
                "filling us/row", "emptying s", "emptying us/row", "core open ms", "exit s",
                "file MB");
    for (const uint32_t entries : sizes) {
        const std::string path = WriteBenchFile(folder, entries);
        const double core = CoreOpenSeconds(path);
        app = Start(folder);
        const OpenTimes opened = Open(app, path);
        // The next Open empties the big list before its dialog shows.
        const OpenTimes next = Open(app, small);
        const double emptying = next.untilDialog - baseline.untilDialog;
        const double exitBig = [&] {
            static_cast<void>(Open(app, path));
            return Exit(app) - smallExit;
        }();
        const double filling = opened.filling - baseline.filling;
        const auto bytes = QueryFileSize(path);
        std::printf("%8u %12.3f %14.2f %12.3f %14.2f %12.1f %10.3f %10.1f\n", entries, filling,
                    filling / entries * 1e6, emptying, emptying / entries * 1e6, core * 1e3,
                    exitBig, bytes / 1e6);
        std::fflush(stdout);
        DeleteFileA(path.c_str());
    }
    DeleteFileA(small.c_str());
    return 0;
}
