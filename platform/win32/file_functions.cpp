// Win32 file functions: the same result codes as the POSIX ones.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/file_functions.h"
#include "platform/replace_file.h"

namespace common {
namespace {

// Other programs may read and write the file meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Only files on disk: a pipe or a device (CON, NUL) would block or never end.
HANDLE OpenForReading(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

}  // namespace

bool FileExists(const std::string& path) {
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(h);
    return true;
}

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

std::optional<FileHead> ReadFileHead(const std::string& path, std::span<uint8_t> head) {
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size) || size.QuadPart < 0) {
        CloseHandle(h);
        return std::nullopt;
    }
    FileHead result{static_cast<uint64_t>(size.QuadPart), 0};
    const std::size_t want = head.size();
    while (result.headSize < want) {
        DWORD got = 0;
        if (!ReadFile(h, head.data() + result.headSize, static_cast<DWORD>(want - result.headSize),
                      &got, nullptr)) {
            CloseHandle(h);
            return std::nullopt;
        }
        if (got == 0) {
            break;  // the end of the file
        }
        result.headSize += got;
    }
    CloseHandle(h);
    return result;
}

int32_t ReadFileBytes(const std::string& path, uint8_t* buffer, int32_t count, int32_t offset) {
    const int32_t size = QueryFileSize(path);
    if (size == -1) {
        return -1;
    }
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
    const bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
                    ReadFile(h, buffer, static_cast<DWORD>(count), &got, nullptr) &&
                    got == static_cast<DWORD>(count);
    CloseHandle(h);
    return ok ? 0 : -1;
}

int32_t WriteWholeFile(const std::string& path, const uint8_t* bytes, int32_t length) {
    if (length <= 0) {
        return -1;
    }
    const auto size = static_cast<std::size_t>(length);
    return ReplaceFileContents(path, std::span<const uint8_t>(bytes, size)).ok() ? 0 : -2;
}

bool CanOpenForWriting(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(h);
    return true;
}

bool RemoveFile(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND;
}

namespace {

// A step's outcome as the test seam may override it: false, with error set, when it failed.
bool Checked(ReplaceStep step, bool succeeded, DWORD& error) {
    const DWORD saved = GetLastError();
    if (const int injected = InjectedReplaceFailure(step)) {
        error = static_cast<DWORD>(injected);
        return false;
    }
    if (!succeeded) {
        error = saved;
        return false;
    }
    return true;
}

ReplaceResult Failure(ReplaceStatus status, DWORD error) {
    return ReplaceFailure(status, static_cast<int>(error));
}

struct Target {
    std::string path;         // where the file lives: links followed
    bool notRegular = false;  // a folder or a device (pipe, console, NUL)
};

// Asking for no access at all opens no data stream, so nothing waits for a pipe's peer. A link
// (a symlink or junction here, a Unix symlink under Wine) is the user's own set-up: the file it
// leads to is the one to replace, in its own folder.
Target InspectTarget(const std::string& path) {
    Target target{path};
    HANDLE h = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return target;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    target.notRegular =
        GetFileType(h) != FILE_TYPE_DISK || (GetFileInformationByHandle(h, &info) &&
                                             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
    char buffer[MAX_PATH * 4] = {};
    const DWORD n = target.notRegular
                        ? 0
                        : GetFinalPathNameByHandleA(h, buffer, sizeof buffer, VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= sizeof buffer) {
        return target;
    }
    std::string resolved(buffer, n);
    if (resolved.rfind("\\\\?\\UNC\\", 0) == 0) {
        resolved = "\\\\" + resolved.substr(8);
    } else if (resolved.rfind("\\\\?\\", 0) == 0) {
        resolved = resolved.substr(4);
    }
    // The ANSI file functions take no longer paths; the path as given still names the file.
    if (resolved.size() < MAX_PATH) {
        target.path = resolved;
    }
    return target;
}

bool WriteAll(HANDLE h, const uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const DWORD chunk = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(h, bytes, chunk, &written, nullptr)) {
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes += written;
        length -= written;
    }
    return true;
}

// Creates a file of its own next to target (never opening anything already there), writes what
// the producer gives, flushes and closes it. On success tempPath names it; on failure nothing
// is left.
ReplaceResult WriteTemporary(const std::string& target, const ContentProducer& produce,
                             std::string& tempPath) {
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kReplaceTempAttempts && h == INVALID_HANDLE_VALUE; ++attempt) {
        tempPath = ReplaceTempPath(target, NextReplaceToken());
        if (tempPath.empty()) {
            return Failure(ReplaceStatus::TempCreateFailed, ERROR_FILENAME_EXCED_RANGE);
        }
        if (const int injected = InjectedReplaceFailure(ReplaceStep::CreateTemp)) {
            return Failure(ReplaceStatus::TempCreateFailed, static_cast<DWORD>(injected));
        }
        h = CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            break;
        }
        error = GetLastError();
        // Something of that name is there (a folder gives "access denied"): take another name.
        const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                           GetFileAttributesA(tempPath.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (!taken) {
            break;
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        return Failure(ReplaceStatus::TempCreateFailed, error);
    }
    DWORD writeError = 0;
    ReplaceWriteSink sink([h, &writeError](const uint8_t* bytes, std::size_t length) {
        if (WriteAll(h, bytes, length)) {
            return true;
        }
        writeError = GetLastError();
        return false;
    });
    bool produced = false;
    bool written = false;
    try {
        produced = produce(sink);
        written = produced && sink.Finish();
    } catch (...) {
        CloseHandle(h);
        DeleteFileA(tempPath.c_str());
        throw;
    }
    if (!produced) {
        CloseHandle(h);
        DeleteFileA(tempPath.c_str());
        return Failure(ReplaceStatus::ProducerFailed, 0);
    }
    error = 0;
    if (const int injected = InjectedReplaceFailure(ReplaceStep::Write)) {
        error = static_cast<DWORD>(injected);
    } else if (!written) {
        error = writeError != 0 ? writeError : ERROR_WRITE_FAULT;
    }
    const bool flushed = error == 0 && Checked(ReplaceStep::Flush, FlushFileBuffers(h) != 0, error);
    const bool closed = CloseHandle(h) != 0;
    if (!flushed || !Checked(ReplaceStep::Close, closed, error)) {
        DeleteFileA(tempPath.c_str());
        return Failure(ReplaceStatus::WriteFailed, error != 0 ? error : ERROR_WRITE_FAULT);
    }
    return {};
}

// A second name for the current content under a fresh temporary name, for the backup: a hard
// link where the file system has them, a flushed copy otherwise. Empty when neither works.
std::string LinkBackup(const std::string& target) {
    if (InjectedReplaceFailure(ReplaceStep::LinkBackup) != 0) {
        return {};
    }
    for (int attempt = 0; attempt < kReplaceTempAttempts; ++attempt) {
        const std::string name = ReplaceTempPath(target, NextReplaceToken());
        if (name.empty()) {
            return {};
        }
        if (CreateHardLinkA(name.c_str(), target.c_str(), nullptr)) {
            return name;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            break;
        }
    }
    HANDLE h = OpenForReading(target);
    if (h == INVALID_HANDLE_VALUE) {
        return {};
    }
    // Copied a chunk at a time: the old content is never held whole.
    const auto copy = [h](ContentSink& sink) {
        std::vector<uint8_t> chunk(65536);
        while (true) {
            DWORD got = 0;
            if (!ReadFile(h, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
                return false;
            }
            if (got == 0) {
                return true;
            }
            sink.Append(std::span<const uint8_t>(chunk.data(), got));
        }
    };
    std::string name;
    bool ok = false;
    try {
        ok = WriteTemporary(target, copy, name).ok();
    } catch (...) {
        ok = false;
    }
    CloseHandle(h);
    return ok ? name : std::string();
}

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

// Puts temp in target's place in one step (a rename). The new file keeps the target's access
// rights and attributes, but for read-only, which goes as WriteWholeFile's reset did.
DWORD MoveIntoPlace(const std::string& temp, const std::string& target, DWORD attributes) {
    if (const int injected = InjectedReplaceFailure(ReplaceStep::Replace)) {
        return static_cast<DWORD>(injected);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        CopyAccessRights(target, temp);
        const DWORD kept =
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        SetFileAttributesA(temp.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
    }
    // A read-only target cannot be renamed over; it gets its attribute back if that fails.
    const bool readOnly =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) {
        const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
        SetFileAttributesA(target.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL);
    }
    if (MoveFileExA(temp.c_str(), target.c_str(), kMoveFlags)) {
        return 0;
    }
    const DWORD error = GetLastError();
    if (readOnly) {
        SetFileAttributesA(target.c_str(), attributes);
    }
    return error;
}

// Whether the target can be renamed over at all: a program holding it without delete sharing
// stops the replace, and is found before any temporary file is made.
DWORD CheckReplaceable(const std::string& target) {
    HANDLE h = CreateFileA(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION ? error : 0;
    }
    CloseHandle(h);
    return 0;
}

}  // namespace

ReplaceResult ReplaceFileContents(const std::string& path, const ContentProducer& produce,
                                  const ReplaceOptions& options) {
    const Target inspected = InspectTarget(path);
    if (inspected.notRegular) {
        return Failure(ReplaceStatus::NotRegularFile, ERROR_ACCESS_DENIED);
    }
    const std::string& target = inspected.path;
    const DWORD attributes = GetFileAttributesA(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (const DWORD error = exists ? CheckReplaceable(target) : 0; error != 0) {
        return Failure(ReplaceStatus::ReplaceFailed, error);
    }
    std::string temp;
    if (ReplaceResult written = WriteTemporary(target, produce, temp); !written.ok()) {
        return written;
    }
    const auto backup = options.keepBackup && exists ? BackupName(target) : std::nullopt;
    const std::string backupTemp = backup ? LinkBackup(target) : std::string();

    if (const DWORD error = MoveIntoPlace(temp, target, attributes); error != 0) {
        DeleteFileA(temp.c_str());
        if (!backupTemp.empty()) {
            DeleteFileA(backupTemp.c_str());
        }
        return Failure(ReplaceStatus::ReplaceFailed, error);
    }
    ReplaceResult result;
    if (!backupTemp.empty()) {
        result.backupMade = InjectedReplaceFailure(ReplaceStep::MoveBackup) == 0 &&
                            MoveFileExA(backupTemp.c_str(), backup->c_str(), kMoveFlags);
        if (!result.backupMade) {
            DeleteFileA(backupTemp.c_str());
        }
    }
    return result;
}

std::string SystemErrorText(int systemError) {
    char* buffer = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n != 0 && buffer ? std::string(buffer, n) : std::string();
    if (buffer) {
        LocalFree(buffer);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(systemError) : text;
}

}  // namespace common
