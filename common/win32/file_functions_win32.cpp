// Win32 file functions: the same result codes as the POSIX ones.
#include <windows.h>

#include <cstdio>

#include "core/file_functions.h"

namespace lexinor {
namespace {

// Other programs may read and write the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenForReading(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// A file counts as existing only if it opens for reading, so a folder or a file with denied access
// gives false.
bool FileExists(const std::string& path) {
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(h);
    return true;
}

// An empty file gives 0; one that cannot be opened or measured, or is larger than 2^31 - 1 bytes,
// gives -1.
int32_t QueryFileSize(const std::string& path) {
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return -1;
    }
    LARGE_INTEGER size{};
    const BOOL ok = GetFileSizeEx(h, &size);
    CloseHandle(h);
    if (!ok || size.QuadPart > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(size.QuadPart);
}

// The order of the tests decides the code when several apply. With a 100-byte file, offset 90 and
// count 20 give -2, offset -5 and count 10 give -3, and offset 100 with count 0 gives -4.
int32_t ReadFileBytes(const std::string& path, uint8_t* buffer, int32_t count, int32_t offset) {
    const int32_t size = QueryFileSize(path);
    if (size == -1) {
        return -1;
    }
    // Added in 64 bits, since two large int32_t values would overflow.
    if (int64_t{offset} + int64_t{count} > int64_t{size}) {
        return -2;
    }
    if (offset < 0) {
        return -3;
    }
    if (count <= 0) {
        return -4;
    }
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return -1;
    }
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    DWORD got = 0;
    // The file is opened anew after its size was asked and may have shrunk, so a short read counts
    // as a failure.
    const bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
                    ReadFile(h, buffer, static_cast<DWORD>(count), &got, nullptr) &&
                    got == static_cast<DWORD>(count);
    CloseHandle(h);
    return ok ? 0 : -1;
}

int32_t WriteWholeFile(const std::string& path, const uint8_t* bytes, int32_t length) {
    // A read-only, hidden or system file can be replaced.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Refused before CREATE_ALWAYS empties the file, so its old bytes remain.
    if (length <= 0) {
        return -1;
    }
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return -2;
    }
    DWORD written = 0;
    bool ok = WriteFile(h, bytes, static_cast<DWORD>(length), &written, nullptr) &&
              written == static_cast<DWORD>(length);
    // The call stands before "&& ok" so that flushing and closing happen even after a failed
    // write.
    ok = FlushFileBuffers(h) && ok;
    ok = CloseHandle(h) && ok;
    return ok ? 0 : -2;
}

bool MoveFileReplacing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// The file is renamed, not copied: after success nothing is left at path.
bool MakeBackup(const std::string& path) {
    const auto backup = BackupName(path);
    return backup && MoveFileReplacing(path, *backup);
}

// OPEN_EXISTING neither creates nor empties the file, so this test leaves its contents alone.
bool CanOpenForWriting(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(h);
    return true;
}

// A file that is already gone counts as removed; a missing folder is a different error and gives
// false.
bool RemoveFile(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace lexinor
