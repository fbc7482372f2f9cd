/*
 * Finds out whether an existing file can be opened for reading or for writing by opening it and
 * closing it at once. Both queries give 0 or the Windows error code, and leave the content
 * untouched.
 */
#include <windows.h>

#include "platform/file_problem.h"

namespace common {
namespace {

int OpenProblem(const std::string& path, DWORD access) {
    const HANDLE h = CreateFileA(path.c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return static_cast<int>(GetLastError());
    }
    CloseHandle(h);
    return 0;
}

}  // namespace

int QueryReadProblem(const std::string& path) {
    return OpenProblem(path, GENERIC_READ);
}

int QueryWriteProblem(const std::string& path) {
    return OpenProblem(path, GENERIC_WRITE);
}

}  // namespace common
