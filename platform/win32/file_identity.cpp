#include "platform/file_identity.h"

#include <windows.h>

#include <string>

#include "platform/path.h"

namespace common {
namespace {

// No access asked: nothing waits for a pipe's peer, and a file held by another program
// still answers. Folders open too, with backup semantics.
HANDLE OpenName(const std::string& path) {
    return CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IdentityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = OpenName(path);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

// Where a name leads, as the system spells it, without the "\\?\" prefix and a trailing
// separator. Empty when it cannot be told.
std::string FinalPathOf(const std::string& path) {
    HANDLE h = OpenName(path);
    if (h == INVALID_HANDLE_VALUE) {
        return {};
    }
    char buffer[MAX_PATH * 4] = {};
    const DWORD n = GetFinalPathNameByHandleA(h, buffer, sizeof buffer, VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= sizeof buffer) {
        return {};
    }
    std::string final(buffer, n);
    if (final.rfind("\\\\?\\", 0) == 0) {
        final.erase(0, 4);
    }
    while (!final.empty() && final.back() == '\\') {
        final.pop_back();
    }
    return final;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return IdentityOf(a, first) && IdentityOf(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool IsLink(const std::string& path) {
    // The folder entry itself, so that a link whose target is gone still shows.
    WIN32_FIND_DATAA entry{};
    HANDLE find = FindFirstFileA(path.c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return true;
    }
    // Under Wine a Unix symlink shows as what it leads to. It is a link when the name leads
    // nowhere, or somewhere other than itself in its own folder.
    HANDLE h = OpenName(path);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    CloseHandle(h);
    const std::string folder = FolderOf(path);
    const std::string final = FinalPathOf(path);
    const std::string folderFinal = FinalPathOf(folder.empty() ? std::string(".") : folder);
    if (final.empty() || folderFinal.empty()) {
        return false;
    }
    return lstrcmpiA(final.c_str(), (folderFinal + "\\" + entry.cFileName).c_str()) != 0;
}

}  // namespace common
