// Win32 file functions: the same result codes as the POSIX ones.
#include <windows.h>

#include "platform/file_functions.h"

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
