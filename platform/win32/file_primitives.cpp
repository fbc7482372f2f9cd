#include "platform/file_primitives.h"

#include <windows.h>

#include <cstring>
#include <vector>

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

OpenOutcome OpenForReading(const std::string& path, Handle& handle, int& error, bool /*noFollow*/) {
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

int Seek(Handle handle, uint64_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(Native(handle), at, nullptr, FILE_BEGIN)
               ? 0
               : static_cast<int>(GetLastError());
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

// Asking for no access at all opens no data stream, so nothing waits for a pipe's peer. A link
// (a symlink or junction here, a Unix symlink under Wine) is the user's own set-up: the file it
// leads to is the one to replace, in its own folder.
int InspectReplaceTarget(const std::string& path, ReplaceTarget& target) {
    target = {};
    target.path = path;
    HANDLE h = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info{};
        target.notRegular = GetFileType(h) != FILE_TYPE_DISK ||
                            (GetFileInformationByHandle(h, &info) &&
                             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
        char buffer[MAX_PATH * 4] = {};
        const DWORD n = target.notRegular
                            ? 0
                            : GetFinalPathNameByHandleA(h, buffer, sizeof buffer, VOLUME_NAME_DOS);
        CloseHandle(h);
        if (n != 0 && n < sizeof buffer) {
            std::string resolved(buffer, n);
            if (resolved.rfind("\\\\?\\UNC\\", 0) == 0) {
                resolved = "\\\\" + resolved.substr(8);
            } else if (resolved.rfind("\\\\?\\", 0) == 0) {
                resolved = resolved.substr(4);
            }
            // The ANSI file functions take no longer paths; the path as given still names the
            // file.
            if (resolved.size() < MAX_PATH) {
                target.path = resolved;
            }
        }
    }
    if (target.notRegular) {
        target.notRegularError = ERROR_ACCESS_DENIED;
        return 0;
    }
    target.attributes = GetFileAttributesA(target.path.c_str());
    target.exists = target.attributes != INVALID_FILE_ATTRIBUTES;
    return 0;
}

// A program holding the target without delete sharing stops the replace.
int CheckReplaceable(const ReplaceTarget& target) {
    if (!target.exists) {
        return 0;
    }
    HANDLE h = CreateFileA(target.path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION ? static_cast<int>(error) : 0;
    }
    CloseHandle(h);
    return 0;
}

CreateOutcome CreateExclusive(const std::string& path, const ReplaceTarget& /*target*/,
                              Handle& handle, int& error) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        handle = reinterpret_cast<Handle>(h);
        error = 0;
        return CreateOutcome::Created;
    }
    handle = kNoHandle;
    const DWORD code = GetLastError();
    error = static_cast<int>(code);
    // Something of that name is there (a folder gives "access denied"): another name will do.
    const bool taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
                       GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    return taken ? CreateOutcome::NameTaken : CreateOutcome::Failed;
}

int WriteAll(Handle handle, const uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(Native(handle), bytes, chunk, &written, nullptr)) {
            const DWORD code = GetLastError();
            return code != 0 ? static_cast<int>(code) : kWriteFault;
        }
        if (written == 0) {
            return kWriteFault;
        }
        bytes += written;
        length -= written;
    }
    return 0;
}

namespace {

// The error of the last call that failed, never 0.
int LastError() {
    const DWORD code = GetLastError();
    return code != 0 ? static_cast<int>(code) : kWriteFault;
}

}  // namespace

int Flush(Handle handle) {
    return FlushFileBuffers(Native(handle)) ? 0 : LastError();
}

void KeepOwner(const ReplaceTarget& /*target*/, const std::string& /*temp*/) {
    // Owner rights need privileges a user lacks; the access rights follow in MoveIntoPlace.
}

LinkOutcome HardLink(const std::string& existing, const std::string& name) {
    if (CreateHardLinkA(name.c_str(), existing.c_str(), nullptr)) {
        return LinkOutcome::Linked;
    }
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? LinkOutcome::NameTaken
                                                                       : LinkOutcome::NotSupported;
}

namespace {

constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// The new file takes over the target's access rights, so that a rename does not swap them for
// the folder's defaults. Owner and audit rights need privileges a user lacks: left alone.
void CopyAccessRights(const std::string& from, const std::string& to) {
    DWORD needed = 0;
    GetFileSecurityA(from.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) {
        return;
    }
    std::vector<uint8_t> descriptor(needed);
    if (GetFileSecurityA(from.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                         &needed)) {
        SetFileSecurityA(to.c_str(), DACL_SECURITY_INFORMATION, descriptor.data());
    }
}

}  // namespace

// The new file keeps the target's access rights and attributes, but for read-only, which goes
// as WriteWholeFile's reset did.
int MoveIntoPlace(const std::string& temp, const ReplaceTarget& target) {
    const DWORD attributes = target.attributes;
    if (target.exists) {
        CopyAccessRights(target.path, temp);
        const DWORD kept =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        SetFileAttributesA(temp.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    }
    // A read-only target cannot be renamed over; it gets its attribute back if that fails.
    const bool readOnly = target.exists && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) {
        const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
        SetFileAttributesA(target.path.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (MoveFileExA(temp.c_str(), target.path.c_str(), kMoveFlags)) {
        return 0;
    }
    const DWORD error = GetLastError();
    if (readOnly) {
        SetFileAttributesA(target.path.c_str(), attributes);
    }
    return static_cast<int>(error);
}

bool MoveReplacing(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(), kMoveFlags) != 0;
}

void RemoveName(const std::string& path) {
    DeleteFileA(path.c_str());
}

void SyncFolderOf(const std::string& /*path*/) {
    // MOVEFILE_WRITE_THROUGH has made the rename last.
}

std::vector<FolderEntry> FilesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<FolderEntry> files;
    WIN32_FIND_DATAA entry{};
    HANDLE find = FindFirstFileA((folder + prefix + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return files;
    }
    constexpr DWORD kNoFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    // FILETIME counts 100 ns from 1601; 11644473600 s lie between 1601 and 1970.
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr int64_t kSecondsTo1970 = 11644473600;
    do {
        const std::string name = entry.cFileName;
        if ((entry.dwFileAttributes & kNoFile) == 0 &&
            name.compare(0, prefix.size(), prefix) == 0) {
            const auto ticks =
                static_cast<int64_t>((uint64_t{entry.ftLastWriteTime.dwHighDateTime} << 32) |
                                     entry.ftLastWriteTime.dwLowDateTime);
            files.push_back({name, ticks / kTicksPerSecond - kSecondsTo1970});
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return files;
}

int OpenLockFile(const std::string& path, Handle& handle) {
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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
