#include "platform/file_primitives.h"

#include <windows.h>

namespace common::native {
namespace {

// Other programs may read and write the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Native(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

const int kNameTooLong = ERROR_FILENAME_EXCED_RANGE;
const int kWriteFault = ERROR_WRITE_FAULT;

OpenOutcome OpenForReading(const std::string& path, Handle& handle, int& error) {
    handle = kNoHandle;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = static_cast<int>(code);
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return OpenOutcome::Missing;
        }
        // A folder cannot be opened as a file: "access denied".
        const DWORD attributes = GetFileAttributesA(path.c_str());
        const bool folder = code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return folder ? OpenOutcome::NotRegular : OpenOutcome::Failed;
    }
    // Only files on disk: a pipe or a device (CON, NUL) would block or never end.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        error = ERROR_ACCESS_DENIED;
        return OpenOutcome::NotRegular;
    }
    error = 0;
    handle = reinterpret_cast<Handle>(h);
    return OpenOutcome::Opened;
}

int SizeOf(Handle handle, uint64_t& size) {
    LARGE_INTEGER value{};
    if (!GetFileSizeEx(Native(handle), &value)) {
        return static_cast<int>(GetLastError());
    }
    size = value.QuadPart < 0 ? 0 : static_cast<uint64_t>(value.QuadPart);
    return 0;
}

int ReadSome(Handle handle, uint8_t* buffer, std::size_t length, std::size_t& got) {
    const DWORD want = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    DWORD n = 0;
    got = 0;
    if (!ReadFile(Native(handle), buffer, want, &n, nullptr)) {
        return static_cast<int>(GetLastError());
    }
    got = n;
    return 0;
}

int Close(Handle handle) {
    return CloseHandle(Native(handle)) ? 0 : static_cast<int>(GetLastError());
}

int OpenLockFile(const std::string& path, Handle& handle) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        handle = kNoHandle;
        return static_cast<int>(GetLastError());
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        handle = kNoHandle;
        return ERROR_ACCESS_DENIED;
    }
    handle = reinterpret_cast<Handle>(h);
    return 0;
}

// The first byte's range, which holds no data: readers of the lock file are never stopped.
TryLockOutcome TryLockExclusive(Handle handle, int& error) {
    OVERLAPPED at{};
    if (LockFileEx(Native(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
        return TryLockOutcome::Locked;
    }
    const DWORD code = GetLastError();
    error = static_cast<int>(code);
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? TryLockOutcome::Held
                                                                     : TryLockOutcome::Failed;
}

void Unlock(Handle handle) {
    OVERLAPPED at{};
    UnlockFileEx(Native(handle), 0, 1, 0, &at);
}

}  // namespace common::native
