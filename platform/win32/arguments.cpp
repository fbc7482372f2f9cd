/*
 * Fetches the process's command line as UTF-16 and gives PairArguments every argument in both the
 * ANSI code page and UTF-8, together with the argv passed in. A failure to split or convert gives
 * an empty list.
 */
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/arguments.h"

namespace common {
namespace {

// The text in a code page; false when it cannot be converted at all.
bool Narrow(const wchar_t* text, UINT codePage, DWORD flags, std::string& out) {
    // A length of -1 includes the terminating zero: "ab" needs 3 bytes, and the last is dropped
    // below.
    const int size = WideCharToMultiByte(codePage, flags, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return false;
    }
    out.assign(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, flags, text, -1, out.data(), size, nullptr, nullptr) !=
        size) {
        return false;
    }
    out.pop_back();  // the terminating zero
    return true;
}

}  // namespace

std::vector<std::string> ArgumentsInUtf8(int argc, const char* const* argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {};
    }
    std::vector<std::string> ansi;
    std::vector<std::string> utf8;
    for (int k = 0; k < count; ++k) {
        std::string a;
        std::string u;
        // One failure drops everything, which keeps both lists in step by index.
        // WC_ERR_INVALID_CHARS makes an unpaired surrogate fail instead of being replaced.
        if (!Narrow(wide[k], CP_ACP, 0, a) || !Narrow(wide[k], CP_UTF8, WC_ERR_INVALID_CHARS, u)) {
            LocalFree(wide);
            return {};
        }
        ansi.push_back(std::move(a));
        utf8.push_back(std::move(u));
    }
    LocalFree(wide);
    return PairArguments(argc, argv, ansi, std::move(utf8));
}

}  // namespace common
