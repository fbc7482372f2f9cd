/*
 * Finds out why a file cannot be read by opening it and closing it again, and turns a system error
 * number into text. A nonzero result of QueryReadProblem is the number SystemErrorText takes.
 */
#include <windows.h>

#include "core/file_problem.h"

namespace lexinor {

int QueryReadProblem(const std::string& path) {
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    CloseHandle(h);
    return 0;
}

std::string SystemErrorText(int systemError) {
    char buffer[512] = {};
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(systemError), 0, buffer, sizeof buffer, nullptr);
    // For a number the system has no text for, n is 0 and the result becomes, for instance, "error
    // 99999".
    std::string text(buffer, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(systemError) : text;
}

}  // namespace lexinor
