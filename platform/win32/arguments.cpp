#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/arguments.h"

namespace common {
namespace {

// The argument in a code page; false when a character cannot be converted at all.
bool Narrow(const wchar_t* text, UINT codePage, DWORD flags, std::string& out) {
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
    std::vector<std::string> arguments;
    if (count == argc) {
        arguments.emplace_back(argc > 0 ? argv[0] : "");
        std::string ansi;
        std::string utf8;
        for (int k = 1; k < argc; ++k) {
            // The C runtime splits the command line by its own rules: an argument is taken
            // only where its ANSI form is the one argv holds.
            if (!Narrow(wide[k], CP_ACP, 0, ansi) || ansi != argv[k] ||
                !Narrow(wide[k], CP_UTF8, WC_ERR_INVALID_CHARS, utf8)) {
                arguments.clear();
                break;
            }
            arguments.push_back(utf8);
        }
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace common
